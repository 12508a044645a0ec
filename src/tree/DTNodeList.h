#pragma once

#include <QString>
#include <QVariant>
#include <vector>

struct TVirtualNode;

// What a tree node refers to: the record's key text, the caption and the owner's free value.
class TDTNodeItem {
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
// binary search. The list owns its entries.
class TDTNodeList {
public:
    TDTNodeList() = default;
    ~TDTNodeList();
    TDTNodeList(const TDTNodeList&) = delete;
    TDTNodeList& operator=(const TDTNodeList&) = delete;

    int Count() const { return int(FItems.size()); }
    TDTNodeItem* Items(int index) const { return FItems.at(size_t(index)); }
    int Search(const QString& AID) const;
    TDTNodeItem* InsertItem(const QString& AID, TVirtualNode* ANode);
    void DeleteItem(const QString& AID);  // removes without freeing
    void Delete(int index);                // removes without freeing
    TVirtualNode* NodeByID(const QString& AID) const;
    void FreeItems();

    static int CompareIDs(const QString& A, const QString& B);

private:
    TVirtualNode* GetNodes(int index) const { return FItems[size_t(index)]->Node(); }
    const QString& GetIDs(int index) const { return FItems[size_t(index)]->Key(); }
    int FindInsertIndex(const QString& AID) const;

    std::vector<TDTNodeItem*> FItems;
};
