/*
 * Loads the keys and parents of a whole catalogue and hands its items out depth first. The
 * constructor reads the rows by key, packs the children of all items into one shared array and
 * picks the tops, so later walks need no more queries. A cursor then works from a stack of
 * positions, and Items runs one to its end. The placed items point into the order's own list, so
 * they and the cursor are good only while the order lives.
 */
#include "catalogue/TreeOrder.h"

#include <algorithm>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

TTreeOrder::TTreeOrder(TCatalogueStore& store, bool texts) {
    using namespace ItemSchema;
    {
        const auto count =
            store.Query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(TableName)));
        if (count->Step()) FItems.reserve(size_t(std::max<qint64>(0, count->ColumnInt(0))));
    }
    const QString columns = texts ? QStringLiteral("%1, %2, %3, %4")
                                        .arg(Name(PK), Name(NODE), Name(NOME), Name(DESCRICAO))
                                  : QStringLiteral("%1, %2").arg(Name(PK), Name(NODE));
    // Position's binary search and the order of siblings both rest on this sort.
    const auto q = store.LargeQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                        .arg(columns, QLatin1String(TableName), Name(PK)));
    while (q->Step()) {
        TOrderedItem item;
        item.Key = q->ColumnInt(0);
        item.Parent = q->ColumnIsNull(1) ? 0 : q->ColumnInt(1);
        FItems.push_back(item);
        if (!texts) continue;
        TItemTexts t;
        t.Name = q->ColumnBytes(2);
        if (!q->ColumnIsNull(3)) t.Description = q->ColumnBytes(3);
        FTexts.push_back(std::move(t));
    }
    const int count = int(FItems.size());
    std::vector<int> parentOf(size_t(count), -1);
    FFirstChild.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int parent = FItems[size_t(i)].Parent == 0 ? -1 : Position(FItems[size_t(i)].Parent);
        if (parent < 0 || parent == i) {
            FRoots.push_back(i);
        } else {
            parentOf[size_t(i)] = parent;
            // Counted one slot further on, so that the running sum below turns counts into starts:
            // with three items, two of them under the first, 0 2 0 0 becomes 0 2 2 2, and the
            // first item's children are slots 0 and 1.
            ++FFirstChild[size_t(parent) + 1];
        }
    }
    for (int i = 0; i < count; ++i) FFirstChild[size_t(i) + 1] += FFirstChild[size_t(i)];
    FChildren.resize(size_t(FFirstChild[size_t(count)]));
    std::vector<int> filled(FFirstChild.begin(), FFirstChild.end() - 1);
    for (int i = 0; i < count; ++i)  // in key order, so siblings stay sorted
        if (parentOf[size_t(i)] >= 0) FChildren[size_t(filled[size_t(parentOf[size_t(i)])]++)] = i;
    // Items in a loop are reached from no top item: each loop is shown from its smallest key.
    FDetached.assign(size_t(count), 0);
    std::vector<char> reached(size_t(count), 0);
    std::vector<int> stack;
    const auto reach = [&](int from) {
        stack.assign(1, from);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            if (reached[size_t(i)]) continue;
            reached[size_t(i)] = 1;
            for (int c = FFirstChild[size_t(i)]; c < FFirstChild[size_t(i) + 1]; ++c)
                if (!FDetached[size_t(FChildren[size_t(c)])]) stack.push_back(FChildren[size_t(c)]);
        }
    };
    for (int root : FRoots) reach(root);
    // Going up by position meets the smallest unreached key first. If 5 and 8 are each other's
    // parent, 5 becomes a top and reaches 8, whose child 5 is then not followed, here or in the
    // cursor.
    for (int i = 0; i < count; ++i) {
        if (reached[size_t(i)]) continue;
        FDetached[size_t(i)] = 1;
        FRoots.push_back(i);
        reach(i);
    }
    // Positions follow the keys, so this puts the tops found in loops among the others in key
    // order.
    std::sort(FRoots.begin(), FRoots.end());
}

int TTreeOrder::Position(qint64 key) const {
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                                     [](const TOrderedItem& i, qint64 k) { return i.Key < k; });
    return it != FItems.end() && it->Key == key ? int(it - FItems.begin()) : -1;
}

TTreeOrder::TCursor::TCursor(const TTreeOrder& order, const TBranches& branches)
    : FOrder(order), FDepth(order.FItems.size(), 0), FSeen(order.FItems.size(), 0) {
    if (branches.All()) {
        // The stack gives its last entry first, so tops go in backwards, as children do in Next.
        FStack.assign(order.FRoots.rbegin(), order.FRoots.rend());
    } else {
        for (auto it = branches.Tops.rbegin(); it != branches.Tops.rend(); ++it) {
            const int at = order.Position(*it);
            if (at < 0) throw EDatabaseError(UserText("No item has the key %1.").arg(*it));
            FStack.push_back(at);
        }
    }
    for (int i : FStack) FDepth[size_t(i)] = 1;
}

bool TTreeOrder::TCursor::Next(TPlacedItem* item) {
    while (!FStack.empty()) {
        const int i = FStack.back();
        FStack.pop_back();
        if (FSeen[size_t(i)]) continue;  // a loop inside a branch
        // The first visit counts: a branch asked for twice, or one inside another already walked,
        // is not given again.
        FSeen[size_t(i)] = 1;
        *item = {&FOrder.FItems[size_t(i)], FDepth[size_t(i)]};
        for (int c = FOrder.FFirstChild[size_t(i) + 1] - 1; c >= FOrder.FFirstChild[size_t(i)];
             --c) {
            const int child = FOrder.FChildren[size_t(c)];
            if (FOrder.FDetached[size_t(child)]) continue;
            FDepth[size_t(child)] = FDepth[size_t(i)] + 1;
            FStack.push_back(child);
        }
        return true;
    }
    return false;
}

std::vector<TPlacedItem> TTreeOrder::Items(const TBranches& branches) const {
    TCursor cursor(*this, branches);
    std::vector<TPlacedItem> out;
    // A branch's size is not known beforehand; 64 is only a start the list grows from.
    out.reserve(branches.All() ? FItems.size() : 64);
    for (TPlacedItem item{}; cursor.Next(&item);) out.push_back(item);
    return out;
}
