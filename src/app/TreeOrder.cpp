/*
 * Reads the item table once, links the items to their parents and cuts the loops, so that a tree
 * walk can start from the roots alone. Items then walks those links depth first, for the whole
 * catalogue or one branch, without going back to the database. The links are positions in FItems,
 * not keys, so nothing may reorder or shorten that list once they are made. The placed items point
 * into it too, and are good only while the TTreeOrder lives.
 */
#include "app/TreeOrder.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "platform/db/DBTypes.h"
#include "platform/db/UserText.h"
#include "schema/ItemSchema.h"

TTreeOrder::TTreeOrder(SQLite::Database& db) {
    using namespace ItemSchema;
    // The order by key is needed by Position's binary search, and it also puts siblings in key
    // order, since children are appended as the rows come.
    SQLite::Statement q(
        db, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1")
                .arg(Name(PK), Name(NODE), Name(NOME), Name(DESCRICAO), QLatin1String(TableName))
                .toStdString());
    while (q.executeStep()) {
        TOrderedItem item;
        item.Key = q.getColumn(0).getInt64();
        item.Parent = q.getColumn(1).isNull() ? 0 : q.getColumn(1).getInt64();
        item.Name = QString::fromUtf8(q.getColumn(2).getText());
        const SQLite::Column d = q.getColumn(3);
        if (!d.isNull()) item.Description = QString::fromUtf8(d.getText(), d.getBytes());
        FItems.push_back(std::move(item));
    }
    FChildren.resize(FItems.size());
    for (int i = 0; i < int(FItems.size()); ++i) {
        const int parent = FItems[size_t(i)].Parent == 0 ? -1 : Position(FItems[size_t(i)].Parent);
        // An item that names itself as its parent goes to the top here: as its own child it would
        // be reached from no root.
        if (parent < 0 || parent == i)
            FRoots.push_back(i);
        else
            FChildren[size_t(parent)].push_back(i);
    }
    // Items in a loop are reached from no top item: each loop is shown from its smallest key.
    std::vector<char> reached(FItems.size(), 0);
    // No test for items already reached is needed in this pass: an item stands in one list at
    // most, so a walk from a root cannot come back to where it was.
    std::vector<int> stack(FRoots.rbegin(), FRoots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        reached[size_t(i)] = 1;
        for (int c : FChildren[size_t(i)]) stack.push_back(c);
    }
    for (int i = 0; i < int(FItems.size()); ++i) {
        if (reached[size_t(i)]) continue;
        // The item leaves its parent's list before it becomes a root, or the walk would lead back
        // to it. With 3 under 5 and 5 under 3, 3 is met first: it is taken from 5's list and made
        // a root, and 5 stays below it.
        for (auto& siblings : FChildren)
            siblings.erase(std::remove(siblings.begin(), siblings.end(), i), siblings.end());
        FRoots.push_back(i);
        stack.assign(1, i);
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            reached[size_t(j)] = 1;
            for (int c : FChildren[size_t(j)])
                if (!reached[size_t(c)]) stack.push_back(c);
        }
    }
    // Roots found in the second pass were added at the end; positions rise with keys, so this
    // restores key order.
    std::sort(FRoots.begin(), FRoots.end());
}

int TTreeOrder::Position(qint64 key) const {
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                                     [](const TOrderedItem& i, qint64 k) { return i.Key < k; });
    return it != FItems.end() && it->Key == key ? int(it - FItems.begin()) : -1;
}

// The walk keeps its own stack, so a deep tree costs no call depth. Roots and children are pushed
// in reverse, so that the smallest key is popped first: with 2 and 3 under 1, and 4 at the top,
// the stack goes 4 1, then 4 3 2, and gives 1, 2, 3, 4.
std::vector<TPlacedItem> TTreeOrder::Items(qint64 branch) const {
    std::vector<int> stack;
    if (branch == 0) {
        stack.assign(FRoots.rbegin(), FRoots.rend());
    } else {
        const int at = Position(branch);
        if (at < 0) throw EDatabaseError(UserText("No item has the key %1.").arg(branch));
        stack.push_back(at);
    }
    std::vector<TPlacedItem> out;
    out.reserve(branch == 0 ? FItems.size() : 64);
    std::vector<int> depth(FItems.size(), 0);
    for (int i : stack) depth[size_t(i)] = 1;
    std::vector<char> seen(FItems.size(), 0);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (seen[size_t(i)]) continue;  // a loop inside a branch
        seen[size_t(i)] = 1;
        out.push_back({&FItems[size_t(i)], depth[size_t(i)]});
        const auto& children = FChildren[size_t(i)];
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            depth[size_t(*it)] = depth[size_t(i)] + 1;
            stack.push_back(*it);
        }
    }
    return out;
}
