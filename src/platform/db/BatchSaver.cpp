#include "platform/db/BatchSaver.h"

#include <algorithm>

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

TSaveOutcome TBatchSaver::Save(const QList<TItemEdit>& items) {
    FItems.clear();
    FMarks.clear();
    for (const TItemEdit& item : items) FItems.insert(TItemRef{item.Table, item.Key}, &item);
    TSaveOutcome outcome;
    QList<const TItemEdit*> refused;
    FStore.BeginSave();
    try {
        for (const TItemEdit& item : items) {
            TResult result = TResult::Written;
            switch (item.Kind) {
                case TPendingKind::Created:
                    result = SaveCreated(item);
                    break;
                case TPendingKind::Changed:
                    result = SaveChanged(item);
                    break;
                case TPendingKind::Deleted:
                    result = SaveDeleted(item);
                    break;
            }
            if (result == TResult::Written)
                outcome.Saved << TItemRef{item.Table, item.Key};
            else
                refused << &item;
        }
        DeriveTree(items, outcome.Saved);
        FStore.CommitSave();
    } catch (...) {
        FStore.AbandonSave();
        throw;
    }
    // What each refused item met, read after the save as it now stands.
    for (const TItemEdit* item : refused) outcome.Collisions << Describe(*item);
    return outcome;
}

TBatchSaver::TResult TBatchSaver::SaveCreated(const TItemEdit& item) {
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
        if (const TFieldEdit* parent = item.Field(tree.Parent);
            parent && !VarSameValue(parent->Value, tree.Root)) {
            where += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 p WHERE p.%2=%3")
                         .arg(table, key, FStore.Parameter(item.Table, key));
            params << parent->Value;
            if (!tree.Levels.isEmpty())
                where +=
                    QStringLiteral(" AND NOT coalesce(p.%1, false)").arg(Q(tree.Levels.last()));
            where += u')';
        }
    auto q = FStore.Query(QStringLiteral("INSERT INTO %1(%2) SELECT %3 WHERE %4 RETURNING %5")
                              .arg(table, columns.join(u','), values.join(u','), where, key));
    q->BindAll(params);
    if (q->Step()) {
        if (tree.Valid())
            if (const TFieldEdit* parent = item.Field(tree.Parent))
                FMarks << TItemRef{item.Table, parent->Value.toLongLong()};
        return TResult::Written;
    }
    q.reset();
    return Exists(item.Table, item.Key) ? TResult::Written : TResult::Refused;
}

TBatchSaver::TResult TBatchSaver::SaveChanged(const TItemEdit& item) {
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
    if (sets.isEmpty()) return TResult::Written;
    if (tree.Valid())
        if (const TFieldEdit* parent = item.Field(tree.Parent);
            parent && !VarSameValue(parent->Value, tree.Root)) {
            // The new parent still exists, stands where the move put it, and is neither the item
            // itself nor below it.
            const QString p = FStore.Parameter(item.Table, key);
            QString there =
                QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.%2=%3").arg(table, key, p);
            // Its level is checked where it stands now; a parent the batch moves too is checked
            // by its own move, and the levels follow from the tree after both.
            const int level = NewLevel(item);
            const TItemEdit* movedParent =
                FItems.value(TItemRef{item.Table, parent->Value.toLongLong()});
            const bool parentMoves = movedParent && movedParent->Changes(tree.Parent);
            if (!parentMoves && level > 1 && level - 2 < tree.Levels.size())
                there +=
                    QStringLiteral(" AND coalesce(p.%1, false)").arg(Q(tree.Levels[level - 2]));
            conditions << there + u')';
            conditionParams << parent->Value;
            conditions << QStringLiteral(
                              "NOT EXISTS (WITH RECURSIVE up(k, n) AS (SELECT %1, 0 UNION SELECT "
                              "s.%2, up.n + 1 FROM %3 s JOIN up ON s.%4 = up.k WHERE up.n < 64) "
                              "SELECT 1 FROM up WHERE up.k = %1)")
                              .arg(p, Q(tree.Parent), table, key);
            conditionParams << parent->Value << item.Key;
        }
    auto q = FStore.Query(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
            .arg(table, sets.join(u','), conditions.join(QStringLiteral(" AND ")), key));
    q->BindAll(setParams + conditionParams);
    if (!q->Step()) return TResult::Refused;
    // A move changes the marks of the parent it left and of the one it went under.
    if (tree.Valid())
        if (const TFieldEdit* parent = item.Field(tree.Parent)) {
            FMarks << TItemRef{item.Table, parent->Value.toLongLong()};
            if (!VarIsNull(parent->Read)) FMarks << TItemRef{item.Table, parent->Read.toLongLong()};
        }
    return TResult::Written;
}

TBatchSaver::TResult TBatchSaver::SaveDeleted(const TItemEdit& item) {
    const TTreeShape& tree = Rules(item.Table).Tree;
    const QString table = Q(item.Table), key = FStore.RowKey(item.Table);
    QString where = QStringLiteral("%1=%2").arg(key, FStore.Parameter(item.Table, key));
    QVariantList params{item.Key};
    // Never out from under items another user put below it meanwhile.
    if (tree.Valid()) {
        where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.%2=%3)")
                     .arg(table, Q(tree.Parent), FStore.Parameter(item.Table, tree.Parent));
        params << item.Key;
    }
    auto q = FStore.Query(QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING %3")
                              .arg(table, where, tree.Valid() ? Q(tree.Parent) : key));
    q->BindAll(params);
    if (q->Step()) {
        if (tree.Valid() && !q->ColumnIsNull(0)) FMarks << TItemRef{item.Table, q->ColumnInt(0)};
        return TResult::Written;
    }
    q.reset();
    // Gone already (another user deleted it, or this save done again): nothing is left to do.
    return Exists(item.Table, item.Key) ? TResult::Refused : TResult::Written;
}

// The level flags and dependents marks of the saved items, from the tree as the save leaves it:
// levels from the top down, each from its parent's; marks from the items below.
void TBatchSaver::DeriveTree(const QList<TItemEdit>& items, const QList<TItemRef>& saved) {
    QList<const TItemEdit*> levels;
    for (const TItemEdit& item : items) {
        const TTreeShape& tree = Rules(item.Table).Tree;
        if (!tree.Valid() || item.Kind == TPendingKind::Deleted) continue;
        if (!saved.contains(TItemRef{item.Table, item.Key})) continue;
        bool levelEdited = false;
        for (const QString& l : tree.Levels) levelEdited |= item.Changes(l);
        if (levelEdited || item.Changes(tree.Parent)) levels << &item;
        if (!tree.HasChildren.isEmpty() &&
            (item.Changes(tree.HasChildren) || item.Kind == TPendingKind::Created))
            FMarks << TItemRef{item.Table, item.Key};
    }
    std::stable_sort(levels.begin(), levels.end(), [this](const TItemEdit* a, const TItemEdit* b) {
        return NewLevel(*a) < NewLevel(*b);
    });
    for (const TItemEdit* item : levels) {
        const TTreeShape& tree = Rules(item->Table).Tree;
        if (tree.Levels.isEmpty()) continue;
        const QString table = Q(item->Table), key = FStore.RowKey(item->Table);
        const QString parentOf = QStringLiteral("(SELECT %4 FROM %1 p WHERE p.%2=%1.%3)")
                                     .arg(table, key, Q(tree.Parent));
        QStringList sets{QStringLiteral("%1=NOT EXISTS (SELECT 1 FROM %2 p WHERE p.%3=%2.%4)")
                             .arg(Q(tree.Levels[0]), table, key, Q(tree.Parent))};
        for (int i = 1; i < tree.Levels.size(); ++i)
            sets << QStringLiteral("%1=coalesce(%2, false)")
                        .arg(Q(tree.Levels[i]), QString(parentOf).replace(QStringLiteral("%4"),
                                                                          Q(tree.Levels[i - 1])));
        auto q =
            FStore.Query(QStringLiteral("UPDATE %1 SET %2 WHERE %3=%4")
                             .arg(table, sets.join(u','), key, FStore.Parameter(item->Table, key)));
        q->Bind(1, item->Key);
        q->Step();
    }
    // Every item whose dependents may have changed: marked after what it holds now.
    for (const TItemRef& item : FMarks) {
        const TTreeShape& tree = Rules(item.first).Tree;
        if (tree.HasChildren.isEmpty() || VarSameValue(QVariant(item.second), tree.Root)) continue;
        const QString table = Q(item.first), key = FStore.RowKey(item.first);
        auto q = FStore.Query(
            QStringLiteral("UPDATE %1 SET %2=EXISTS (SELECT 1 FROM %1 c WHERE c.%3=%1.%4) "
                           "WHERE %4=%5")
                .arg(table, Q(tree.HasChildren), Q(tree.Parent), key,
                     FStore.Parameter(item.first, key)));
        q->Bind(1, item.second);
        q->Step();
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
