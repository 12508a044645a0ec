#include "catalogue/CatalogueTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

using namespace ItemSchema;

constexpr qint64 MaxKey = std::numeric_limits<qint32>::max();  // what the key field holds
// Levels that are no level:
constexpr int Unreachable = -1;  // hangs from a missing parent, or from a loop
// Kept apart from Unreachable because Mend moves the items of a loop to the top but leaves those
// hanging from the loop under their parents.
constexpr int InLoop = -2;
// Parent indexes that are no item:
constexpr int Top = -1;
// Must differ from Top: Find gives -1 for a key it does not find, the same number as Top, so
// ParentIndexes has to translate it.
constexpr int Missing = -3;

using TItem = TTreeRow;

struct TTable {
    TTreeRows Items;  // in key order
    int Find(qint64 key) const {
        const auto it = std::lower_bound(Items.begin(), Items.end(), key,
                                         [](const TItem& i, qint64 k) { return i.Key < k; });
        return it != Items.end() && it->Key == key ? int(it - Items.begin()) : -1;
    }
};

TTable ReadTable(TCatalogueStore& store) {
    QStringList columns = {Name(PK), Name(NODE)};
    for (TItemField f : LevelFields) columns.append(Name(f));
    columns.append(Name(HasDependent));
    const auto q = store.LargeQuery(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(columns.join(QLatin1Char(',')), QLatin1String(TableName), Name(PK)));
    TTable t;
    // Room for every row at once: grown by doubling, the vector held up to twice the rows.
    {
        const auto count =
            store.Query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(TableName)));
        if (count->Step()) t.Items.reserve(size_t(std::max<qint64>(0, count->ColumnInt(0))));
    }
    while (q->Step()) {
        TItem item;
        item.Key = q->ColumnInt(0);
        item.ParentNull = q->ColumnIsNull(1);
        item.Parent = item.ParentNull ? 0 : q->ColumnInt(1);
        for (int i = 0; i < LevelCount; ++i)
            if (!q->ColumnIsNull(2 + i) && q->ColumnInt(2 + i) != 0) item.Flags |= qint8(1 << i);
        const int mark = 2 + LevelCount;
        item.Dependents = qint8(q->ColumnIsNull(mark) ? -1 : (q->ColumnInt(mark) != 0 ? 1 : 0));
        t.Items.push_back(std::move(item));
    }
    return t;
}

// Each item's parent as an index, Top, or Missing.
TMappedVector<int> ParentIndexes(const TTable& t) {
    const qint64 root = QString::fromLatin1(RootParent).toLongLong();
    TMappedVector<int> index(t.Items.size());
    for (size_t i = 0; i < t.Items.size(); ++i) {
        const TItem& item = t.Items[i];
        if (item.ParentNull) {
            index[i] = Missing;
        } else if (item.Parent == root) {
            index[i] = Top;
        } else {
            const int p = t.Find(item.Parent);
            index[i] = p < 0 ? Missing : p;
        }
    }
    return index;
}

// Each item's level from the top (1 for a top-level item), Unreachable under a missing parent or
// a loop, InLoop for the items of a loop. Walks each chain once, without recursion.
TMappedVector<int> Levels(const TMappedVector<int>& parent) {
    const size_t n = parent.size();
    TMappedVector<int> level(n, 0);  // 0: not known yet
    TMappedVector<char> onPath(n, 0);
    std::vector<int> path;  // one chain, short
    for (size_t start = 0; start < n; ++start) {
        if (level[start] != 0) continue;
        path.clear();
        int i = int(start);
        int above = 0;  // the level above the first item of the path, once found
        while (true) {
            if (level[size_t(i)] != 0) {
                above = level[size_t(i)] < 0 ? Unreachable : level[size_t(i)];
                break;
            }
            if (onPath[size_t(i)]) {
                // A loop: from i round to i again.
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    level[size_t(*it)] = InLoop;
                    if (*it == i) break;
                }
                above = Unreachable;
                break;
            }
            onPath[size_t(i)] = 1;
            path.push_back(i);
            const int p = parent[size_t(i)];
            if (p == Top) {
                above = 0;
                break;
            }
            if (p == Missing) {
                level[size_t(i)] = Unreachable;
                path.pop_back();
                onPath[size_t(i)] = 0;
                above = Unreachable;
                break;
            }
            i = p;
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            onPath[size_t(*it)] = 0;
            if (level[size_t(*it)] == InLoop) continue;
            level[size_t(*it)] = above == Unreachable ? Unreachable : ++above;
        }
    }
    return level;
}

// The item by key and name; names are read only for the few items listed.
QString Describe(TCatalogueStore& store, qint64 key) {
    const auto q = store.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(Name(NOME), QLatin1String(TableName), Name(PK)));
    q->Bind(1, key);
    // A null name and a missing row both give an empty name, so a report line can still be made.
    const QString name = q->Step() && !q->ColumnIsNull(0) ? q->ColumnText(0) : QString();
    return QStringLiteral("item %1 \"%2\"").arg(key).arg(name);
}

struct TPlan {
    TMappedVector<qint64> Parent;
    TMappedVector<int> Level;
    TMappedVector<int> Children;
};

// The tree as it should be: parents moved where needed, then levels and dependents counted.
TPlan Mend(const TTable& t) {
    const size_t n = t.Items.size();
    TPlan plan;
    plan.Parent.resize(n);
    for (size_t i = 0; i < n; ++i) plan.Parent[i] = t.Items[i].Parent;
    const qint64 root = QString::fromLatin1(RootParent).toLongLong();
    TMappedVector<int> parent = ParentIndexes(t);
    TMappedVector<int> level = Levels(parent);
    // Items of a loop, and items whose parent is missing, go to the top.
    for (size_t i = 0; i < n; ++i)
        if (level[i] == InLoop || parent[i] == Missing) {
            plan.Parent[i] = root;
            parent[i] = Top;
        }
    level = Levels(parent);
    // Items below the fifth level go under their fourth-level ancestor, shallowest first.
    TMappedVector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return level[a] < level[b]; });
    TMappedVector<int> fourth(n, -1);
    for (size_t i : order) {
        if (level[i] == LevelCount - 1) fourth[i] = int(i);
        if (level[i] >= LevelCount) fourth[i] = fourth[size_t(parent[i])];
        if (level[i] > LevelCount) {
            plan.Parent[i] = t.Items[size_t(fourth[i])].Key;
            level[i] = LevelCount;
        }
    }
    // parent[] still names the old parents of moved items; count dependents from plan.Parent.
    plan.Children.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (plan.Parent[i] != root)
            if (const int p = t.Find(plan.Parent[i]); p >= 0) ++plan.Children[size_t(p)];
    plan.Level = std::move(level);
    return plan;
}

void Add(const std::function<QString(qint64)>& describe, TTreeCheck& check,
         TTreeProblem::TKind kind, const TItem& item, const QString& text) {
    // Count goes on past the limit, while the list stops at MaxListed; describe, which may query
    // the store, runs only for problems that are listed.
    ++check.Count;
    if (check.Problems.size() < TTreeCheck::MaxListed)
        check.Problems.append({kind, item.Key, describe(item.Key) + QStringLiteral(": ") + text});
}

void Note(TCatalogueStore& store, TTreeRepair& report, qint64 key, const QString& change) {
    // Describe looks the item up by key, so key must be the one the item has at this moment;
    // GiveNewKeys therefore passes the fresh key, after its updates.
    ++report.ChangedCount;
    if (report.Changes.size() < TTreeCheck::MaxListed)
        report.Changes.append(Describe(store, key) + QStringLiteral(": ") + change);
}

// Items whose key the program cannot hold get new keys after the highest ever given; their
// dependents follow them.
void GiveNewKeys(TCatalogueStore& store, const TTable& t, TTreeRepair& report) {
    const QString table = QLatin1String(TableName);
    // Numbering goes on from the highest usable key or the store's counter, whichever is greater,
    // so that a deleted item's key is not given again. With keys up to 40 and a counter at 57, an
    // item with key -3 gets 58, and its dependents' parent becomes 58.
    qint64 next = 0;
    for (const TItem& item : t.Items)
        if (item.Key > 0 && item.Key <= MaxKey) next = std::max(next, item.Key);
    next = std::max(next, std::min<qint64>(store.KeyCounter(Description()), MaxKey));
    const QString sql = QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(table);
    bool renumbered = false;
    for (const TItem& item : t.Items) {
        if (item.Key > 0 && item.Key <= MaxKey) continue;
        const qint64 fresh = ++next;
        for (const TItemField field : {PK, NODE}) {
            // A key of 0 is the top's mark in the parent field, not this item.
            if (field == NODE && item.Key == 0) continue;
            const auto update = store.Query(sql.arg(Name(field)));
            update->Bind(1, fresh);
            update->Bind(2, item.Key);
            update->Step();
        }
        renumbered = true;
        Note(store, report, fresh,
             QStringLiteral("given the key %1 (was %2)").arg(fresh).arg(item.Key));
    }
    // The counter has to learn of the keys given here, or a later item could be assigned one of
    // them.
    if (renumbered) store.RaiseKeyCounter(Description(), next);
}

// Whether the engine finds the tree sound by itself, holding no more than one branch's path:
// walked from the top, depth first, every item must be reached at a level of one to five with
// the flags and the mark that level and its dependents call for, and no key may lie out of
// range. Anything else, however harmless, sends the check to the whole reading, which names it.
// The values are read as that reading reads them (a number from whatever is stored).
bool EngineFindsTreeSound(TCatalogueStore& store) {
    const auto flag = [](const QString& row, TItemField f) {
        return QStringLiteral("coalesce(CAST(%1.%2 AS INTEGER) <> 0, 0)").arg(row, Name(f));
    };
    const auto sound = [&](const QString& row, const QString& level) {
        QStringList terms;
        for (int i = 0; i < LevelCount; ++i)
            terms << QStringLiteral("%1 = (%2 = %3)")
                         .arg(flag(row, LevelFields[i]), level)
                         .arg(i + 1);
        terms << QStringLiteral("%1 = EXISTS (SELECT 1 FROM %2 d WHERE d.%3 = %4.%5)")
                     .arg(flag(row, HasDependent), QLatin1String(TableName), Name(NODE), row,
                          Name(PK));
        return terms.join(QStringLiteral(" AND "));
    };
    const QString table = QLatin1String(TableName);
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE walk(pk, lvl, ok) AS ("
            "SELECT t.%1, 1, %2 FROM %3 t WHERE t.%4 = %5 "
            "UNION ALL SELECT t.%1, w.lvl + 1, %6 FROM walk w JOIN %3 t ON t.%4 = w.pk "
            "WHERE w.lvl <= %7 ORDER BY 2 DESC) "
            "SELECT (SELECT count(*) FROM walk WHERE lvl <= %7 AND ok) = (SELECT count(*) FROM %3) "
            "AND NOT EXISTS (SELECT 1 FROM %3 WHERE %1 < 1 OR %1 > %8)")
            .arg(Name(PK), sound(QStringLiteral("t"), QStringLiteral("1")), table, Name(NODE),
                 QLatin1String(RootParent), sound(QStringLiteral("t"), QStringLiteral("w.lvl + 1")))
            .arg(LevelCount)
            .arg(MaxKey);
    const auto q = store.LargeQuery(sql);
    return q->Step() && q->ColumnInt(0) == 1;
}

}  // namespace

// The name given belongs to no existing file: first c.db.before-repair, then c.db.before-repair.1,
// .2 and so on. Earlier copies are thus kept, and a failed repair that removes its own copy cannot
// take one of them.
QString RepairCopyName(const QString& path) {
    QString name = path + QStringLiteral(".before-repair");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".before-repair.%1").arg(n);
    return name;
}

TTreeCheck CheckCatalogueTree(TCatalogueStore& store) {
    store.BeginReading();
    // A file's tree is first walked by the engine, reading nothing into memory (the whole
    // reading holds some 37 bytes an item); a server's rows would have to come over anyway.
    if (!IsServerAddress(store.Location()) && EngineFindsTreeSound(store)) {
        store.EndReading();
        return {};
    }
    TTreeCheck check = CheckTreeRows(ReadTable(store).Items,
                                     [&store](qint64 key) { return Describe(store, key); });
    store.EndReading();
    return check;
}

TTreeCheck CheckTreeRows(TTreeRows rows, const std::function<QString(qint64)>& describe) {
    TTable t;
    t.Items = std::move(rows);
    const auto byKey = [](const TItem& a, const TItem& b) { return a.Key < b.Key; };
    if (!std::is_sorted(t.Items.begin(), t.Items.end(), byKey))
        std::sort(t.Items.begin(), t.Items.end(), byKey);
    const size_t n = t.Items.size();
    const TMappedVector<int> parent = ParentIndexes(t);
    const TMappedVector<int> level = Levels(parent);
    TMappedVector<int> children(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (parent[i] >= 0) ++children[size_t(parent[i])];
    TTreeCheck check;
    for (size_t i = 0; i < n; ++i) {
        const TItem& item = t.Items[i];
        if (item.Key <= 0 || item.Key > MaxKey)
            Add(describe, check, TTreeProblem::BadKey, item,
                QStringLiteral("its key is out of range (1 to %1)").arg(MaxKey));
        if (item.ParentNull)
            Add(describe, check, TTreeProblem::MissingParent, item,
                QStringLiteral("it has no parent value"));
        else if (parent[i] == Missing)
            Add(describe, check, TTreeProblem::MissingParent, item,
                QStringLiteral("its parent %1 does not exist").arg(item.Parent));
        if (level[i] == InLoop)
            Add(describe, check, TTreeProblem::Cycle, item,
                QStringLiteral("its parents lead back to itself"));
        if (level[i] > LevelCount)
            Add(describe, check, TTreeProblem::TooDeep, item,
                QStringLiteral("it lies at level %1, below the fifth").arg(level[i]));
        if (level[i] >= 1 && level[i] <= LevelCount && item.Flags != 1 << (level[i] - 1))
            Add(describe, check, TTreeProblem::WrongLevelFlags, item,
                QStringLiteral("its level flags do not say level %1").arg(level[i]));
        if ((item.Dependents == 1) != (children[i] > 0) &&
            !(item.Dependents == -1 && children[i] == 0))
            Add(describe, check, TTreeProblem::WrongDependentsMark, item,
                children[i] > 0
                    ? QStringLiteral("it has %1 dependents but is not marked so").arg(children[i])
                    : QStringLiteral("it is marked as having dependents but has none"));
    }
    return check;
}

qint64 CountItems(TCatalogueStore& store, qint64* said) {
    const auto read = [&store](const QString& sql) {
        const auto q = store.Query(sql);
        return q->Step() ? q->ColumnInt(0) : qint64(-1);
    };
    *said = store.TableExists(QLatin1String(RowCounterTable))
                ? read(QStringLiteral("SELECT n FROM %1").arg(QLatin1String(RowCounterTable)))
                : -1;
    return read(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(TableName)));
}

TTreeRepair RepairCatalogueTree(const QString& location, bool removeForeign) {
    TTreeRepair report;
    TStoreOptions options;
    options.RemoveForeignObjects = removeForeign;
    const std::unique_ptr<TCatalogueStore> opened = OpenCatalogueStore(location, options);
    TCatalogueStore& store = *opened;
    // A server's repair is one transaction of its own, undone whole by anything that fails: no
    // copy is made of it.
    const QString file = LocalFile(location);
    if (!file.isEmpty()) report.Backup = RepairCopyName(file);
    try {
        // The catalogue held alone, found sound below the tree, copied; then one transaction.
        store.BeginRepair(Description(), report.Backup);
    } catch (...) {
        if (!report.Backup.isEmpty()) QFile::remove(report.Backup);
        report.Backup.clear();
        throw;
    }
    GiveNewKeys(store, ReadTable(store), report);
    const TTable t = ReadTable(store);
    const TPlan plan = Mend(t);
    QStringList sets = {Name(NODE) + QStringLiteral("=?")};
    for (TItemField f : LevelFields) sets.append(Name(f) + QStringLiteral("=?"));
    sets.append(Name(HasDependent) + QStringLiteral("=?"));
    const QString updateSql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
            .arg(QLatin1String(TableName), sets.join(QLatin1Char(',')), Name(PK));
    for (size_t i = 0; i < t.Items.size(); ++i) {
        const TItem& item = t.Items[i];
        if (plan.Level[i] < 1) continue;  // every item has a place by now
        const int flags = 1 << (plan.Level[i] - 1);
        const bool marked = plan.Children[i] > 0;
        const bool moved = item.ParentNull || plan.Parent[i] != item.Parent;
        const bool markWrong =
            (item.Dependents == 1) != marked && !(item.Dependents == -1 && !marked);
        if (!moved && item.Flags == flags && !markWrong) continue;
        {
            const auto update = store.Query(updateSql);
            update->Bind(1, plan.Parent[i]);
            for (int l = 0; l < LevelCount; ++l) update->Bind(2 + l, bool((flags >> l) & 1));
            update->Bind(2 + LevelCount, marked);
            update->Bind(3 + LevelCount, item.Key);
            update->Step();
        }
        QStringList what;
        if (moved)
            what << (plan.Parent[i] == 0 ? QStringLiteral("made a top-level item")
                                         : QStringLiteral("put under item %1").arg(plan.Parent[i]));
        if (item.Flags != flags)
            what << QStringLiteral("level flags set to level %1").arg(plan.Level[i]);
        if (markWrong)
            what << (marked ? QStringLiteral("marked as having dependents")
                            : QStringLiteral("marked as having none"));
        Note(store, report, item.Key, what.join(QStringLiteral(", ")));
    }
    // The item counter, which the window shows and another program may have left wrong, says
    // what the table holds again.
    qint64 said = -1;
    const qint64 held = CountItems(store, &said);
    if (said >= 0 && said != held) {
        const auto set =
            store.Query(QStringLiteral("UPDATE %1 SET n=?").arg(QLatin1String(RowCounterTable)));
        set->Bind(1, held);
        set->Step();
        report.Changes.append(
            QStringLiteral("the item counter said %1 items; it says %2 now").arg(said).arg(held));
    }
    store.CommitRepair();
    return report;
}
