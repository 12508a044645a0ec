#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "VirtualNode.h"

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

// The node index: entries sorted by key text (ordinal over UTF-16 code units), found by
// binary search. It owns nothing: entries belong to their nodes.
class TDTNodeList {
public:
    int Count() const { return int(FItems.size()); }
    TDTNodeItem* Items(int index) const { return FItems.at(size_t(index)); }
    int Search(const QString& AID) const;
    // Makes the entry of a node (the node keeps it) and indexes it; a key already indexed
    // raises before anything is made.
    TDTNodeItem* InsertItem(const QString& AID, TVirtualNode* ANode);
    // Indexes an entry made elsewhere; raises on a key already indexed.
    void Insert(TDTNodeItem* AItem);
    void DeleteItem(const QString& AID);  // forgets the entry of that key, if any
    void Delete(int index);
    TVirtualNode* NodeByID(const QString& AID) const;
    void Clear() { FItems.clear(); }

    static int CompareIDs(const QString& A, const QString& B);

private:
    TVirtualNode* GetNodes(int index) const { return FItems[size_t(index)]->Node(); }
    const QString& GetIDs(int index) const { return FItems[size_t(index)]->Key(); }
    int FindInsertIndex(const QString& AID) const;

    std::vector<TDTNodeItem*> FItems;
};
