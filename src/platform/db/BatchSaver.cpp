#include "platform/db/BatchSaver.h"

#include <algorithm>
#include <functional>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"

namespace {

QString Q(const QString& name) { return Quoted(name); }

bool SameColumn(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TBatchSaver::TBatchSaver(TCatalogueStore& store, const QHash<QString, TTableRules>& rules)
    : FStore(store), FRules(rules) {}

const TTableRules& TBatchSaver::Rules(const QString& table) const {
    static const TTableRules none;
    const auto it = FRules.constFind(table);
    return it == FRules.constEnd() ? none : *it;
}

bool TBatchSaver::IsDerived(const QString& table, const QString& column) const {
    return IsCopy(table, column) || IsTreeDerived(table, column);
}

bool TBatchSaver::IsCopy(const QString& table, const QString& column) const {
    for (const QString& d : Rules(table).Derived)
        if (SameColumn(d, column)) return true;
    return false;
}

bool TBatchSaver::IsTreeDerived(const QString& table, const QString& column) const {
    const TTableRules& r = Rules(table);
    if (!r.Tree.Valid()) return false;
    if (SameColumn(r.Tree.HasChildren, column)) return true;
    for (const QString& l : r.Tree.Levels)
        if (SameColumn(l, column)) return true;
    return false;
}

int TBatchSaver::NewLevel(const TItemEdit& item) const {
    const TTreeShape& tree = Rules(item.Table).Tree;
    for (int i = 0; i < tree.Levels.size(); ++i)
        if (const TFieldEdit* f = item.Field(tree.Levels[i]); f && f->Value.toBool()) return i + 1;
    return 0;
}

bool TBatchSaver::Exists(const QString& table, qint64 key) {
    auto q = FStore.Query(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(Q(table), FStore.RowKey(table)));
    q->Bind(1, key);
    return q->Step();
}

// The order the statements run in, so that none meets a state the batch has not reached yet:
// new items first, each after the new item it goes under; then the deletions that free the items
// above them (a move may take such an item where what was below it could not stand); then the
// changed ones, a move after the move of the item it goes under; then the deletions of items
// that other items are moved away from. A deletion comes after those below it. Otherwise the
// order the user worked in.
QList<TItemEdit> TBatchSaver::InSavingOrder(const QList<TItemEdit>& items) const {
    QList<TItemEdit> ordered;
    QSet<TItemRef> placed;
    QMultiHash<TItemRef, const TItemEdit*> deletedUnder;
    QSet<TItemRef> movedFrom;  // items that another is moved away from
    for (const TItemEdit& item : items) {
        const TFieldEdit* parent = item.Field(Rules(item.Table).Tree.Parent);
        if (!parent) continue;
        if (item.Kind == TPendingKind::Deleted)
            deletedUnder.insert(TItemRef{item.Table, parent->Value.toLongLong()}, &item);
        else if (item.Kind == TPendingKind::Changed && !VarIsNull(parent->Read))
            movedFrom.insert(TItemRef{item.Table, parent->Read.toLongLong()});
    }
    // A deletion waits for the moves when an item is moved away from it, or from one below it.
    QHash<TItemRef, bool> waits;
    std::function<bool(const TItemEdit&)> waitsForMoves = [&](const TItemEdit& item) {
        const TItemRef ref{item.Table, item.Key};
        if (const auto known = waits.constFind(ref); known != waits.cend()) return *known;
        waits.insert(ref, false);  // a loop of deletions in damaged data ends here
        bool wait = movedFrom.contains(ref);
        for (const TItemEdit* below : deletedUnder.values(ref)) wait |= waitsForMoves(*below);
        waits.insert(ref, wait);
        return wait;
    };
    const auto kind = [&](const TItemEdit& e) {
        switch (e.Kind) {
            case TPendingKind::Created:
                return 0;
            case TPendingKind::Changed:
                return 2;
            case TPendingKind::Deleted:
                break;
        }
        return waitsForMoves(e) ? 3 : 1;
    };
    std::function<void(const TItemEdit&)> place = [&](const TItemEdit& item) {
        const TItemRef ref{item.Table, item.Key};
        if (placed.contains(ref)) return;
        placed.insert(ref);
        const TTreeShape& tree = Rules(item.Table).Tree;
        if (tree.Valid()) {
            // Created or changed: the item it goes under first. Deleted: the items below it first.
            if (item.Kind != TPendingKind::Deleted) {
                if (const TFieldEdit* parent = item.Field(tree.Parent))
                    if (const TItemEdit* above =
                            FItems.value(TItemRef{item.Table, parent->Value.toLongLong()});
                        above && kind(*above) == kind(item))
                        place(*above);
            } else {
                for (const TItemEdit* below : deletedUnder.values(ref)) place(*below);
            }
        }
        ordered << item;
    };
    for (int k = 0; k < 4; ++k)
        for (const TItemEdit& item : items)
            if (kind(item) == k) place(item);
    return ordered;
}

bool TBatchSaver::PlaceChanges(const TItemRef& item) const {
    const TItemEdit* edit = FItems.value(item);
    if (!edit) return false;
    const TTreeShape& tree = Rules(item.first).Tree;
    if (edit->Changes(tree.Parent)) return true;
    for (const QString& l : tree.Levels)
        if (edit->Changes(l)) return true;
    return false;
}

TSaveOutcome TBatchSaver::Save(const QList<TItemEdit>& batch) {
    FItems.clear();
    FMarks.clear();
    FStatements.clear();
    for (const TItemEdit& item : batch) FItems.insert(TItemRef{item.Table, item.Key}, &item);
    const QList<TItemEdit> items = InSavingOrder(batch);
    FItems.clear();
    for (const TItemEdit& item : items) FItems.insert(TItemRef{item.Table, item.Key}, &item);
    // Every statement is written before any is sent: none depends on another's answer, so a
    // server takes the whole save in one request, one transaction.
    QList<int> primary;  // each item's statement, or -1 when it writes nothing of its own
    QList<TItemRef> refs;
    for (const TItemEdit& item : items) {
        refs << TItemRef{item.Table, item.Key};
        switch (item.Kind) {
            case TPendingKind::Created:
                primary << Created(item);
                break;
            case TPendingKind::Changed:
                primary << Changed(item);
                break;
            case TPendingKind::Deleted:
                primary << Deleted(item);
                break;
        }
    }
    DeriveTree(items);
    const QList<QList<qint64>> answers = FStore.Save(FStatements, refs);
    TSaveOutcome outcome;
    QList<const TItemEdit*> refused;
    for (int i = 0; i < items.size(); ++i) {
        const TItemEdit& item = items[i];
        bool written = primary[i] < 0 || !answers.value(primary[i]).isEmpty();
        // Left out: a new row there already, or a deleted one gone already, is this save done
        // again after its answer was lost.
        if (!written && item.Kind == TPendingKind::Created) written = Exists(item.Table, item.Key);
        if (!written && item.Kind == TPendingKind::Deleted) written = !Exists(item.Table, item.Key);
        if (written)
            outcome.Saved << refs[i];
        else
            refused << &item;
    }
    // What each refused item met, read after the save as it now stands.
    for (const TItemEdit* item : refused) outcome.Collisions << Describe(*item);
    return outcome;
}

int TBatchSaver::Add(const QString& sql, const QVariantList& params) {
    FStatements << TStatement{sql, params};
    return int(FStatements.size()) - 1;
}

int TBatchSaver::Created(const TItemEdit& item) {
    const TTreeShape& tree = Rules(item.Table).Tree;
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    QStringList columns{key}, values{FStore.Parameter(item.Table, key)};
    QVariantList params{item.Key};
    for (const TFieldEdit& f : item.Fields) {
        if (SameColumn(f.Column, key)) continue;
        columns << Q(f.Column);
        values << FStore.Parameter(item.Table, f.Column);
        params << f.Value;
    }
    // Saved again after a lost reply: the row is there already and nothing is written twice.
    QString where = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2=%3)")
                        .arg(table, key, FStore.Parameter(item.Table, key));
    params << item.Key;
    // Under a parent that still exists and has room below it.
    if (tree.Valid())
        if (const TFieldEdit* parent = item.Field(tree.Parent)) {
            if (!VarSameValue(parent->Value, tree.Root)) {
                where += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 p WHERE p.%2=%3")
                             .arg(table, key, FStore.Parameter(item.Table, key));
                params << parent->Value;
                // A parent the batch moves has its room checked by its own move.
                if (!tree.Levels.isEmpty() &&
                    !PlaceChanges(TItemRef{item.Table, parent->Value.toLongLong()}))
                    where +=
                        QStringLiteral(" AND NOT coalesce(p.%1, false)").arg(Q(tree.Levels.last()));
                where += u')';
            }
            FMarks << TItemRef{item.Table, parent->Value.toLongLong()};
        }
    return Add(QStringLiteral("INSERT INTO %1(%2) SELECT %3 WHERE %4 RETURNING %5")
                   .arg(table, columns.join(u','), values.join(u','), where, key),
               params);
}

// Made with the owner's key when it is not there yet (the owner still there), otherwise changed
// where each field still holds what was read or already what is written.
int TBatchSaver::Extended(const TItemEdit& item) {
    const TTableRules& rules = Rules(item.Table);
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    QStringList columns{key}, values{FStore.Parameter(item.Table, key)}, sets, conditions;
    QVariantList params{item.Key}, conditionParams;
    for (const TFieldEdit& f : item.Fields) {
        columns << Q(f.Column);
        values << FStore.Parameter(item.Table, f.Column);
        params << f.Value;
        sets << QStringLiteral("%1=excluded.%1").arg(Q(f.Column));
        const QString holds = table + u'.' + FStore.Holds(item.Table, f.Column);
        conditions << QStringLiteral("(%1 OR %2)").arg(holds, holds);
        conditionParams << f.Read << f.Value;
    }
    if (sets.isEmpty()) return -1;
    const QString owner = Q(rules.OwnerTable), ownerKey = FStore.RowKey(rules.OwnerTable);
    params << item.Key;
    return Add(QStringLiteral("INSERT INTO %1(%2) SELECT %3 WHERE EXISTS (SELECT 1 FROM %4 WHERE "
                              "%5=%6) ON CONFLICT(%7) DO UPDATE SET %8 WHERE %9 RETURNING %7")
                   .arg(table, columns.join(u','), values.join(u','), owner, ownerKey,
                        FStore.Parameter(rules.OwnerTable, ownerKey), key, sets.join(u','),
                        conditions.join(QStringLiteral(" AND "))),
               params + conditionParams);
}

int TBatchSaver::Changed(const TItemEdit& item) {
    if (!Rules(item.Table).OwnerTable.isEmpty()) return Extended(item);
    const TTreeShape& tree = Rules(item.Table).Tree;
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    QStringList sets;
    QStringList conditions{QStringLiteral("%1=%2").arg(key, FStore.Parameter(item.Table, key))};
    QVariantList setParams, conditionParams{item.Key};
    for (const TFieldEdit& f : item.Fields) {
        if (IsTreeDerived(item.Table, f.Column)) continue;  // the tree gives them, below
        sets << QStringLiteral("%1=%2").arg(Q(f.Column), FStore.Parameter(item.Table, f.Column));
        setParams << f.Value;
        if (IsCopy(item.Table, f.Column)) continue;
        // Still what was read, or already what is written (this save, done again).
        const QString holds = FStore.Holds(item.Table, f.Column);
        conditions << QStringLiteral("(%1 OR %2)").arg(holds, holds);
        conditionParams << f.Read << f.Value;
    }
    // Only derived fields (levels below a moved item, a dependents mark): the tree gives them.
    if (sets.isEmpty()) return -1;
    if (tree.Valid())
        if (const TFieldEdit* parent = item.Field(tree.Parent)) {
            // A move changes the marks of the parent it left and of the one it went under.
            FMarks << TItemRef{item.Table, parent->Value.toLongLong()};
            if (!VarIsNull(parent->Read)) FMarks << TItemRef{item.Table, parent->Read.toLongLong()};
            if (!VarSameValue(parent->Value, tree.Root)) {
                // The new parent still exists, stands where the move put it, and is neither the
                // item itself nor below it. Its level is checked where it stands now; a parent
                // the batch moves too is checked by its own move, and the levels follow from
                // the tree after both.
                const QString p = FStore.Parameter(item.Table, key);
                QString there =
                    QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.%2=%3").arg(table, key, p);
                const int level = NewLevel(item);
                const bool parentMoves =
                    PlaceChanges(TItemRef{item.Table, parent->Value.toLongLong()});
                if (!parentMoves && level > 1 && level - 2 < tree.Levels.size())
                    there +=
                        QStringLiteral(" AND coalesce(p.%1, false)").arg(Q(tree.Levels[level - 2]));
                conditions << there + u')';
                conditionParams << parent->Value;
                conditions << QStringLiteral(
                                  "NOT EXISTS (WITH RECURSIVE up(k, n) AS (SELECT %1, 0 UNION "
                                  "SELECT s.%2, up.n + 1 FROM %3 s JOIN up ON s.%4 = up.k WHERE "
                                  "up.n < 64) SELECT 1 FROM up WHERE up.k = %1)")
                                  .arg(p, Q(tree.Parent), table, key);
                conditionParams << parent->Value << item.Key;
            }
        }
    return Add(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                   .arg(table, sets.join(u','), conditions.join(QStringLiteral(" AND ")), key),
               setParams + conditionParams);
}

int TBatchSaver::Deleted(const TItemEdit& item) {
    const TTreeShape& tree = Rules(item.Table).Tree;
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    QString where = QStringLiteral("%1=%2").arg(key, FStore.Parameter(item.Table, key));
    QVariantList params{item.Key};
    if (tree.Valid()) {
        // Never out from under items another user put below it meanwhile.
        where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.%2=%3)")
                     .arg(table, Q(tree.Parent), FStore.Parameter(item.Table, tree.Parent));
        params << item.Key;
        // Its parent's mark follows (the parent it had when deleted, and before a move).
        if (const TFieldEdit* parent = item.Field(tree.Parent)) {
            FMarks << TItemRef{item.Table, parent->Value.toLongLong()};
            if (!VarIsNull(parent->Read)) FMarks << TItemRef{item.Table, parent->Read.toLongLong()};
        }
    }
    return Add(QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING %3").arg(table, where, key),
               params);
}

// The level flags and dependents marks, from the tree as the save leaves it: levels from the top
// down, each from its parent's; marks from the items below. Made for items whatever became of
// their own statements: a refused one gets the levels and mark of where it stands, which is sound.
void TBatchSaver::DeriveTree(const QList<TItemEdit>& items) {
    QList<const TItemEdit*> levels;
    for (const TItemEdit& item : items) {
        const TTreeShape& tree = Rules(item.Table).Tree;
        if (!tree.Valid() || item.Kind == TPendingKind::Deleted) continue;
        bool levelEdited = false;
        for (const QString& l : tree.Levels) levelEdited |= item.Changes(l);
        if (levelEdited || item.Changes(tree.Parent)) levels << &item;
        if (!tree.HasChildren.isEmpty() &&
            (item.Changes(tree.HasChildren) || item.Kind == TPendingKind::Created))
            FMarks << TItemRef{item.Table, item.Key};
    }
    // Each from the number of items above it as the save leaves the tree, whatever the order the
    // items are derived in and whatever flags their parents hold meanwhile.
    for (const TItemEdit* item : levels) {
        const TTreeShape& tree = Rules(item->Table).Tree;
        if (tree.Levels.isEmpty()) continue;
        const QString table = Q(item->Table), key = FStore.RowKey(item->Table);
        const QString p = FStore.Parameter(item->Table, key);
        QStringList columns, flags;
        for (int i = 0; i < tree.Levels.size(); ++i) {
            columns << Q(tree.Levels[i]);
            flags << QStringLiteral("d.n = %1").arg(i + 1);
        }
        Add(QStringLiteral("UPDATE %1 SET (%2) = (SELECT %3 FROM (WITH RECURSIVE up(k, n) AS "
                           "(SELECT %4, 1 FROM %1 WHERE %5=%6 UNION ALL SELECT s.%4, up.n + 1 "
                           "FROM %1 s JOIN up ON s.%5 = up.k WHERE up.n < 64) "
                           "SELECT max(n) AS n FROM up) d) WHERE %5=%6")
                .arg(table, columns.join(u','), flags.join(u','), Q(tree.Parent), key, p),
            {item->Key, item->Key});
    }
    // Every item whose dependents may have changed: marked after what it holds now.
    for (const TItemRef& item : FMarks) {
        const TTreeShape& tree = Rules(item.first).Tree;
        if (tree.HasChildren.isEmpty() || VarSameValue(QVariant(item.second), tree.Root)) continue;
        const QString table = Q(item.first), key = FStore.RowKey(item.first);
        Add(QStringLiteral("UPDATE %1 SET %2=EXISTS (SELECT 1 FROM %1 c WHERE c.%3=%1.%4) "
                           "WHERE %4=%5")
                .arg(table, Q(tree.HasChildren), Q(tree.Parent), key,
                     FStore.Parameter(item.first, key)),
            {item.second});
    }
}

TCollision TBatchSaver::Describe(const TItemEdit& item) {
    const TTableRules& rules = Rules(item.Table);
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    TCollision c{{item.Table, item.Key}, QString(), TCollisionKind::FieldsChanged, {}};
    if (const TFieldEdit* name = item.Field(rules.NameColumn)) c.Name = name->Value.toString();
    QStringList columns;
    for (const TFieldEdit& f : item.Fields)
        if (!IsDerived(item.Table, f.Column)) columns << Q(f.Column);
    if (!rules.NameColumn.isEmpty()) columns << Q(rules.NameColumn);
    auto q = FStore.Query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(columns.join(u','), table, key));
    q->Bind(1, item.Key);
    const bool exists = q->Step();
    if (exists && c.Name.isEmpty() && !rules.NameColumn.isEmpty())
        c.Name = q->ColumnText(int(columns.size()) - 1);
    if (!rules.OwnerTable.isEmpty()) {
        const QString nameColumn = Rules(rules.OwnerTable).NameColumn;
        if (!nameColumn.isEmpty()) {
            auto owner = FStore.Query(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                    .arg(Q(nameColumn), Q(rules.OwnerTable), FStore.RowKey(rules.OwnerTable)));
            owner->Bind(1, item.Key);
            if (owner->Step()) c.Name = owner->ColumnText(0);
        }
    }
    switch (item.Kind) {
        case TPendingKind::Deleted:
            c.Kind = TCollisionKind::GainedDependents;
            return c;
        case TPendingKind::Created: {
            const TFieldEdit* parent = item.Field(rules.Tree.Parent);
            q.reset();
            c.Kind = parent && Exists(item.Table, parent->Value.toLongLong())
                         ? TCollisionKind::TooDeep
                         : TCollisionKind::ParentGone;
            return c;
        }
        case TPendingKind::Changed:
            break;
    }
    if (!exists) {
        c.Kind = TCollisionKind::DeletedByOther;
        return c;
    }
    int column = 0;
    for (const TFieldEdit& f : item.Fields) {
        if (IsDerived(item.Table, f.Column)) continue;
        const QVariant theirs = q->Column(column++);
        const auto same = [](const QVariant& a, const QVariant& b) {
            return VarIsNull(a) == VarIsNull(b) && (VarIsNull(a) || VarToStr(a) == VarToStr(b));
        };
        if (!same(theirs, f.Read) && !same(theirs, f.Value))
            c.Fields << TCollisionField{f.Column, theirs, f.Value};
    }
    if (c.Fields.isEmpty()) {
        // Its fields were free: the place it was moved to was not.
        const TFieldEdit* parent = item.Field(rules.Tree.Parent);
        q.reset();
        c.Kind = parent && !Exists(item.Table, parent->Value.toLongLong())
                     ? TCollisionKind::ParentGone
                     : TCollisionKind::MoveRefused;
    }
    return c;
}
