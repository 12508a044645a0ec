#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <unordered_map>

#include "platform/vtree/VirtualNode.h"

// What a tree node refers to: the record's key text, the caption and the owner's free value.
// The node owns its entry; the node index only finds it.
class TDTNodeItem : public TVirtualNodeData {
public:
    TDTNodeItem(const QString& AKey, TVirtualNode* ANode) : FNode(ANode), FKey(AKey) {}

    TVirtualNode* Node() const { return FNode; }
    const QString& Key() const { return FKey; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    const QVariant& FieldValues() const { return FFieldValues; }
    void SetFieldValues(const QVariant& value) { FFieldValues = value; }
    const QVariant& Param() const { return FParam; }
    void SetParam(const QVariant& value) { FParam = value; }

private:
    TVirtualNode* FNode;
    QString FKey;
    QString FCaption;
    QVariant FParam;
    QVariant FFieldValues;
};

// The node index: finds the entry of a key text in constant time, so finding, adding and
// removing an entry cost the same however many nodes are loaded. Listed, the entries come in
// key-text order (ordinal over UTF-16 code units). It owns nothing: entries belong to their nodes.
class TDTNodeList {
public:
    int Count() const { return int(FItems.size()); }
    // The entries in key order, and an entry's place in that order (-1 when absent); both sort
    // the index, for looking at it, not for the tree's work.
    QList<TDTNodeItem*> Items() const;
    int Search(const QString& AID) const;
    TDTNodeItem* Find(const QString& AID) const;
    bool Contains(const QString& AID) const { return FItems.count(AID) > 0; }
    // Makes the entry of a node (the node keeps it) and indexes it; a key already indexed
    // raises before anything is made.
    TDTNodeItem* InsertItem(const QString& AID, TVirtualNode* ANode);
    // The same for a node made only when the key is new (one search for both); none when the
    // key is indexed already.
    template <class TMakeNode>
    TDTNodeItem* InsertNew(const QString& AID, TMakeNode makeNode) {
        const auto [it, added] = FItems.try_emplace(AID, nullptr);
        if (!added) return nullptr;
        TVirtualNode* node = nullptr;
        try {
            node = makeNode();
        } catch (...) {
            FItems.erase(it);
            throw;
        }
        auto entry = std::make_unique<TDTNodeItem>(AID, node);
        it->second = entry.get();
        node->Data = std::move(entry);
        return it->second;
    }
    // Indexes an entry made elsewhere; raises on a key already indexed.
    void Insert(TDTNodeItem* AItem);
    void DeleteItem(const QString& AID);    // forgets the entry of that key, if any
    void Remove(const TDTNodeItem* AItem);  // forgets this entry, if it is the one indexed
    TVirtualNode* NodeByID(const QString& AID) const;
    void Clear() { FItems.clear(); }

    static int CompareIDs(const QString& A, const QString& B);

private:
    struct THash {
        size_t operator()(const QString& key) const { return qHash(key); }
    };
    void CheckAbsent(const QString& AID) const;

    std::unordered_map<QString, TDTNodeItem*, THash> FItems;
};
