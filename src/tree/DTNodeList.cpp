/*
 * Keeps an index from key text to tree entry in an unordered map whose pointers refer to entries
 * owned by their nodes. Finding, adding and removing go straight to the map. Items sorts a fresh
 * list through CompareIDs on each call, and Search counts along that list, so a position holds
 * only until the index changes.
 */
#include "tree/DTNodeList.h"

#include <algorithm>
#include <memory>

#include "platform/db/DBTypes.h"
#include "tree/DTCommon.h"

// "10" sorts before "9", because '1' is less than '9', and "1" sorts before "10".
int TDTNodeList::CompareIDs(const QString& A, const QString& B) {
    // Ordinal over UTF-16 code units; a proper prefix sorts first.
    const qsizetype n = std::min(A.size(), B.size());
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

QList<TDTNodeItem*> TDTNodeList::Items() const {
    QList<TDTNodeItem*> items;
    items.reserve(Count());
    for (const auto& [key, item] : FItems) items.append(item);
    std::sort(items.begin(), items.end(), [](const TDTNodeItem* a, const TDTNodeItem* b) {
        return CompareIDs(a->Key(), b->Key()) < 0;
    });
    return items;
}

int TDTNodeList::Search(const QString& AID) const {
    if (!Contains(AID)) return -1;
    const QList<TDTNodeItem*> items = Items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->Key() == AID) return i;
    return -1;
}

TDTNodeItem* TDTNodeList::Find(const QString& AID) const {
    const auto it = FItems.find(AID);
    return it == FItems.end() ? nullptr : it->second;
}

void TDTNodeList::CheckAbsent(const QString& AID) const {
    if (Contains(AID)) throw EDatabaseError(FormatResource(DTResources::SDuplicateListKey, {AID}));
}

TDTNodeItem* TDTNodeList::InsertItem(const QString& AID, TVirtualNode* ANode) {
    // Must come first: assigning Data below replaces the entry the node already holds.
    CheckAbsent(AID);
    auto entry = std::make_unique<TDTNodeItem>(AID, ANode);
    TDTNodeItem* item = entry.get();
    ANode->Data = std::move(entry);
    FItems.emplace(AID, item);
    return item;
}

void TDTNodeList::Insert(TDTNodeItem* AItem) {
    CheckAbsent(AItem->Key());
    FItems.emplace(AItem->Key(), AItem);
}

void TDTNodeList::DeleteItem(const QString& AID) { FItems.erase(AID); }

// Compares the pointer as well as the key, so an old entry cannot remove a newer one indexed under
// the same key.
void TDTNodeList::Remove(const TDTNodeItem* AItem) {
    const auto it = FItems.find(AItem->Key());
    if (it != FItems.end() && it->second == AItem) FItems.erase(it);
}

TVirtualNode* TDTNodeList::NodeByID(const QString& AID) const {
    const TDTNodeItem* item = Find(AID);
    return item ? item->Node() : nullptr;
}
