/*
 * Reads the catalogue's items once and lays them out as a tree that can be listed in display
 * order, whole or by branch. The constructor loads the items sorted by key, packs the children of
 * all the items into one array, and then picks the tops, including one for items that only a loop
 * of parents leads to. Items walks that structure with a stack of its own instead of recursion, so
 * a deep tree cannot exhaust the call stack. The structure refers to items by their position in
 * the sorted list, and the list does not change once it is built.
 */
#include "catalogue/TreeOrder.h"

#include <algorithm>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

TTreeOrder::TTreeOrder(TCatalogueStore& store) {
    using namespace ItemSchema;
    // The sort by key is not just for show: Position searches the list by halves, and siblings get
    // their order from it.
    const auto q = store.LargeQuery(
        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1")
            .arg(Name(PK), Name(NODE), Name(NOME), Name(DESCRICAO), QLatin1String(TableName)));
    while (q->Step()) {
        TOrderedItem item;
        item.Key = q->ColumnInt(0);
        // A null parent is read as 0, which stands for the top.
        item.Parent = q->ColumnIsNull(1) ? 0 : q->ColumnInt(1);
        item.Name = q->ColumnBytes(2);
        if (!q->ColumnIsNull(3)) item.Description = q->ColumnBytes(3);
        FItems.push_back(std::move(item));
    }
    const int count = int(FItems.size());
    std::vector<int> parentOf(size_t(count), -1);
    FFirstChild.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        // A parent that is named but not in the catalogue gives -1 as well, so such an item
        // becomes a top, and so does one that names itself.
        const int parent = FItems[size_t(i)].Parent == 0 ? -1 : Position(FItems[size_t(i)].Parent);
        if (parent < 0 || parent == i) {
            FRoots.push_back(i);
        } else {
            parentOf[size_t(i)] = parent;
            // Counts the children one slot further on, so that the sums below turn the counts into
            // starting points. Take keys 1 to 4, with 2 and 3 under 1, and 4 under 2: the slots
            // hold 0, 2, 1, 0, 0.
            ++FFirstChild[size_t(parent) + 1];
        }
    }
    // Running sums: 0, 2, 1, 0, 0 becomes 0, 2, 3, 3, 3. The item at position 0 has its children
    // in slots 0 and 1, the one at position 1 in slot 2, and the others have an empty range.
    for (int i = 0; i < count; ++i) FFirstChild[size_t(i) + 1] += FFirstChild[size_t(i)];
    FChildren.resize(size_t(FFirstChild[size_t(count)]));
    // The next free slot of each parent, starting at its first. It is a copy, because FFirstChild
    // must keep the starting points for later walks.
    std::vector<int> filled(FFirstChild.begin(), FFirstChild.end() - 1);
    for (int i = 0; i < count; ++i)  // in key order, so siblings stay sorted
        if (parentOf[size_t(i)] >= 0) FChildren[size_t(filled[size_t(parentOf[size_t(i)])]++)] = i;
    // Items in a loop are reached from no top item: each loop is shown from its smallest key.
    FDetached.assign(size_t(count), 0);
    std::vector<char> reached(size_t(count), 0);
    std::vector<int> stack;
    // Marks what can be reached from one top. Detached items are not entered from their parent, as
    // they are tops in their own right.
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
    // With 2 under 3 and 3 under 2 there is no ordinary top. Key 2 comes first and is detached,
    // and the walk from it reaches 3 but does not go back to 2: the list shows 2 at level 1 and 3
    // at level 2. Marking it before the walk is what opens the loop.
    for (int i = 0; i < count; ++i) {
        if (reached[size_t(i)]) continue;
        FDetached[size_t(i)] = 1;
        FRoots.push_back(i);
        reach(i);
    }
    // Detached items were added behind the ordinary tops. Positions follow the keys, so sorting
    // them puts all the tops in key order.
    std::sort(FRoots.begin(), FRoots.end());
}

// Needs FItems sorted by key, and finds an item in a number of steps that grows with the logarithm
// of their count.
int TTreeOrder::Position(qint64 key) const {
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                                     [](const TOrderedItem& i, qint64 k) { return i.Key < k; });
    return it != FItems.end() && it->Key == key ? int(it - FItems.begin()) : -1;
}

// The entries point into FItems, so they may be used only while this TTreeOrder lives.
std::vector<TPlacedItem> TTreeOrder::Items(qint64 branch) const {
    std::vector<int> stack;
    if (branch == 0) {
        // The stack gives back last what was put in first, so the tops go in reversed and the
        // smallest key comes out first.
        stack.assign(FRoots.rbegin(), FRoots.rend());
    } else {
        const int at = Position(branch);
        if (at < 0) throw EDatabaseError(UserText("No item has the key %1.").arg(branch));
        stack.push_back(at);
    }
    std::vector<TPlacedItem> out;
    // For a branch 64 is only a first guess at the size; the list grows as needed.
    out.reserve(branch == 0 ? FItems.size() : 64);
    std::vector<int> depth(FItems.size(), 0);
    // The starting items are level 1 even when the branch lies deep in the catalogue, so levels
    // are relative to what was asked for.
    for (int i : stack) depth[size_t(i)] = 1;
    std::vector<char> seen(FItems.size(), 0);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (seen[size_t(i)]) continue;  // a loop inside a branch
        seen[size_t(i)] = 1;
        out.push_back({&FItems[size_t(i)], depth[size_t(i)]});
        // Pushed from the last child to the first, for the same reason as the tops: the smallest
        // key is taken next, with its whole branch listed before its next sibling. An item without
        // children has an empty range, and nothing is pushed.
        for (int c = FFirstChild[size_t(i) + 1] - 1; c >= FFirstChild[size_t(i)]; --c) {
            const int child = FChildren[size_t(c)];
            // A detached item is listed as a top, so leaving it out here keeps it from appearing
            // twice.
            if (FDetached[size_t(child)]) continue;
            depth[size_t(child)] = depth[size_t(i)] + 1;
            stack.push_back(child);
        }
    }
    return out;
}
