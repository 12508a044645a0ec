#include "DTNodeList.h"

#include <algorithm>
#include <memory>

#include "DBTypes.h"
#include "DTCommon.h"

int TDTNodeList::CompareIDs(const QString& A, const QString& B) {
    // Ordinal over UTF-16 code units; a proper prefix sorts first.
    const qsizetype n = std::min(A.size(), B.size());
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

int TDTNodeList::Search(const QString& AID) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareIDs(GetIDs(mid), AID);
        if (c == 0) return mid;
        if (c == 1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

int TDTNodeList::FindInsertIndex(const QString& AID) const {
    int lo = 0, hi = Count() - 1;
    if (hi < 0) return 0;
    while (lo <= hi) {
        // The ends first: keys that arrive in order are placed with one comparison.
        if (CompareIDs(AID, GetIDs(hi)) == 1) return hi + 1;
        if (CompareIDs(AID, GetIDs(lo)) == -1) return lo;
        const int mid = (lo + hi) / 2;
        const int c = CompareIDs(AID, GetIDs(mid));
        if (c == -1)
            hi = mid - 1;
        else if (c == 1)
            lo = mid + 1;
        else
            throw EDatabaseError(FormatResource(DTResources::SDuplicateListKey, {AID}));
    }
    return lo;
}

TDTNodeItem* TDTNodeList::InsertItem(const QString& AID, TVirtualNode* ANode) {
    const int index = FindInsertIndex(AID);
    auto entry = std::make_unique<TDTNodeItem>(AID, ANode);
    TDTNodeItem* item = entry.get();
    ANode->Data = std::move(entry);
    FItems.insert(FItems.begin() + index, item);
    return item;
}

void TDTNodeList::Insert(TDTNodeItem* AItem) {
    FItems.insert(FItems.begin() + FindInsertIndex(AItem->Key()), AItem);
}

void TDTNodeList::DeleteItem(const QString& AID) {
    const int index = Search(AID);
    if (index >= 0) Delete(index);
}

void TDTNodeList::Delete(int index) { FItems.erase(FItems.begin() + index); }

TVirtualNode* TDTNodeList::NodeByID(const QString& AID) const {
    const int index = Search(AID);
    return index >= 0 ? GetNodes(index) : nullptr;
}
