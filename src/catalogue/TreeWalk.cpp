#include "catalogue/TreeWalk.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "catalogue/CheckStamp.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {
constexpr qint64 Before = std::numeric_limits<qint64>::min();
}

TTreeWalk::TTreeWalk(TCatalogueStore& store, const TBranches& branches, TProgress progress)
    : FStore(store),
      FBranches(branches.Tops),
      FBranch(branches.All() ? 0 : branches.Tops[0]),
      FProgress(std::move(progress)) {
    using namespace ItemSchema;
    const QString table = QLatin1String(TableName), pk = Name(PK), node = Name(NODE);
    FChildSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %1>? ORDER BY %1 LIMIT %4")
                    .arg(pk, table, node)
                    .arg(Page);
    // At the top: no parent, found by the parents' index; the items whose parent is themselves
    // or not there are listed apart (FDamagedTops).
    FTopSql = QStringLiteral(
                  "SELECT min(k) FROM (SELECT min(%1) AS k FROM %2 WHERE %3=0 AND %1>? UNION ALL "
                  "SELECT min(%1) FROM %2 WHERE %3 IS NULL AND %1>?) AS t")
                  .arg(pk, table, node);
    for (qint64 branch : FBranches) {
        const auto q = store.Query(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(table, pk));
        q->Bind(1, branch);
        if (!q->Step()) throw EDatabaseError(UserText("No item has the key %1.").arg(branch));
    }
    if (FProgress) {
        FProgress(0, 0);
        if (branches.All()) FTotal = int(ItemCount());
    }
    FindLoops();
}

qint64 TTreeWalk::ItemCount() {
    if (FItemCount < 0) {
        const auto q = FStore.Query(
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ItemSchema::TableName)));
        FItemCount = q->Step() ? q->ColumnInt(0) : 0;
    }
    return FItemCount;
}

// Items in a loop are reached from no top item: a walk that misses some finds them. Each loop
// is then shown from its smallest key, the items below it with it.
void TTreeWalk::FindLoops() {
    // A file whose last sound check still holds has none, nor any item at the top for a parent
    // that is itself or not there.
    if (StampHolds(FStore)) return;
    using namespace ItemSchema;
    const QString table = QLatin1String(TableName);
    const QString pk = Name(PK), node = Name(NODE);
    bool climbs = false;
    {
        // One pass over the parents finds those items, and whether any parent has a larger key
        // than its item's: a loop of parents has one, so where none has, there is no loop.
        const auto q = FStore.LargeQuery(
            QStringLiteral("SELECT a.%1, CASE WHEN a.%3=a.%1 OR p.%1 IS NULL THEN 1 ELSE 0 END "
                           "FROM %2 a LEFT JOIN %2 p ON p.%1=a.%3 WHERE a.%3<>0 AND (a.%3=a.%1 OR "
                           "p.%1 IS NULL OR p.%1>a.%1) ORDER BY a.%1")
                .arg(pk, table, node));
        while (q->Step()) {
            if (q->ColumnInt(1))
                FDamagedTops.push_back(q->ColumnInt(0));
            else
                climbs = true;
        }
    }
    if (!climbs) return;
    const qint64 total = ItemCount();
    qint64 reachedCount = 0;
    {
        // The items the walk reaches, counted by the engine from the same tops down: a file's
        // depth first, so that it holds one branch's path, not a whole level (a server's engine
        // takes no order there, and its memory is not ours).
        const bool file = !IsServerAddress(FStore.Location());
        const auto q = FStore.LargeQuery(
            QStringLiteral(
                "WITH RECURSIVE t(k, d) AS (SELECT a.%1, 1 FROM %2 a WHERE a.%3 IS NULL OR "
                "a.%3=0 OR a.%3=a.%1 OR NOT EXISTS (SELECT 1 FROM %2 b WHERE b.%1=a.%3) UNION ALL "
                "SELECT c.%1, t.d+1 FROM t JOIN %2 c ON c.%3=t.k AND c.%1<>t.k%4) SELECT COUNT(*) "
                "FROM t")
                .arg(pk, table, node, file ? QStringLiteral(" ORDER BY 2 DESC") : QString()));
        if (q->Step()) reachedCount = q->ColumnInt(0);
    }
    const qint64 branch = FBranch;
    const std::vector<qint64> branches = std::exchange(FBranches, {});
    FBranch = 0;
    if (reachedCount < total) {
        std::vector<qint64> reached;
        reached.reserve(size_t(reachedCount));
        Restart();
        while (Step()) reached.push_back(Key());
        std::sort(reached.begin(), reached.end());
        std::vector<qint64> unreached;
        {
            const auto q = FStore.LargeQuery(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(Name(PK), table));
            while (q->Step()) {
                const qint64 key = q->ColumnInt(0);
                if (!std::binary_search(reached.begin(), reached.end(), key))
                    unreached.push_back(key);
            }
        }
        std::unordered_set<qint64> reachedLater;
        for (qint64 key : unreached) {
            if (reachedLater.count(key)) continue;
            FDetached.push_back(key);  // in key order, so the list stays sorted
            FBranch = key;
            Restart();
            while (Step()) reachedLater.insert(Key());
        }
    }
    FBranch = branch;
    FBranches = branches;
    Restart();
}

void TTreeWalk::Restart() {
    FPath.clear();
    FAhead.clear();
    FLastTop = 0;
    FStarted = FDone = false;
}

// The first child of parent after the key `after`, from the page read ahead for the children's
// depth; a page is read where that one is another item's, used up, or behind.
std::optional<qint64> TTreeWalk::ReadChild(qint64 parent, qint64 after) {
    const size_t depth = FPath.size();
    if (FAhead.size() <= depth) FAhead.resize(depth + 1);
    TAhead& a = FAhead[depth];
    if (a.Parent != parent || (a.Next > 0 && a.Keys[a.Next - 1] != after) ||
        (a.Next == 0 && after != Before))
        a = TAhead{parent, {}, 0, false};
    if (a.Next == a.Keys.size()) {
        if (a.AtEnd) return std::nullopt;
        const auto q = FStore.Query(FChildSql);
        q->Bind(1, parent);
        q->Bind(2, after);
        a.Keys.clear();
        a.Next = 0;
        while (q->Step()) a.Keys.push_back(q->ColumnInt(0));
        a.AtEnd = int(a.Keys.size()) < Page;
        if (a.Keys.empty()) return std::nullopt;
    }
    return a.Keys[a.Next++];
}

std::optional<qint64> TTreeWalk::NextChild(qint64 parent, qint64 after) {
    for (;;) {
        const std::optional<qint64> child = ReadChild(parent, after);
        if (!child) return std::nullopt;
        const qint64 key = *child;
        // Not itself, not the branch's own item again (a loop inside the branch), not a loop's
        // item that is shown at the top.
        if (key != parent && !(FBranch != 0 && key == FBranch) &&
            !std::binary_search(FDetached.begin(), FDetached.end(), key))
            return key;
        after = key;
    }
}

std::optional<qint64> TTreeWalk::NextTop(qint64 after) {
    std::optional<qint64> top;
    {
        const auto q = FStore.Query(FTopSql);
        q->Bind(1, after);
        q->Bind(2, after);
        if (q->Step() && !q->ColumnIsNull(0)) top = q->ColumnInt(0);
    }
    for (const std::vector<qint64>* listed : {&FDamagedTops, &FDetached}) {
        const auto next = std::upper_bound(listed->begin(), listed->end(), after);
        if (next != listed->end() && (!top || *next < *top)) top = *next;
    }
    return top;
}

bool TTreeWalk::Step() {
    if (FDone) return false;
    if (!FStarted) {
        FStarted = true;
        const std::optional<qint64> top = FBranch != 0 ? FBranch : NextTop(Before);
        if (!top) {
            FDone = true;
            return false;
        }
        FPath.assign(1, *top);
        FLastTop = *top;
        return true;
    }
    if (const auto child = NextChild(FPath.back(), Before)) {
        FPath.push_back(*child);
        return true;
    }
    while (FPath.size() > 1) {
        const qint64 done = FPath.back();
        FPath.pop_back();
        if (const auto sibling = NextChild(FPath.back(), done)) {
            FPath.push_back(*sibling);
            return true;
        }
    }
    if (FBranch != 0 && FBranchAt + 1 < FBranches.size()) {
        FBranch = FBranches[++FBranchAt];
        Restart();
        return Step();
    }
    const std::optional<qint64> top = FBranch != 0 ? std::nullopt : NextTop(FLastTop);
    if (!top) {
        FPath.clear();
        FDone = true;
        return false;
    }
    FPath.assign(1, *top);
    FLastTop = *top;
    return true;
}
