/*
 * Reads the table of changes, and uses it to list deleted items and put them back. Absent gathers
 * each item's latest deletion into a TGone; IsTop and BranchOf arrange these into branches, from
 * which Deleted makes its list and RestoreDeleted its inserts. Entry IDs give the order of events:
 * a greater one is a later change. Kept tells whether the catalogue has a history; Dates and
 * OldPicture do not ask it, so their callers must know that it does.
 */
#include "catalogue/ItemHistory.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/SearchFolding.h"
#include "text/UserText.h"

namespace ItemHistory {

namespace {

using namespace ItemSchema;

QString Table() { return QLatin1String(HistoryTable); }
QString State() { return QLatin1String(HistoryStateTable); }
QString Items() { return QLatin1String(TableName); }

// EntryOf reads these by position, so the two change together. Of an old picture only its presence
// is read here; OldPicture fetches the bytes.
constexpr const char* Columns =
    "ID, ITEM, ACTION, FIELD, CHANGED_BY, CHANGED_AT, CHANGE_ID, OLD_VALUE, NEW_VALUE, "
    "OLD_PICTURE IS NOT NULL";

THistoryEntry EntryOf(const TStoreQuery& q) {
    THistoryEntry e;
    e.Id = q.ColumnInt(0);
    e.Item = q.ColumnInt(1);
    e.Action = q.ColumnText(2);
    e.Field = q.ColumnText(3);
    e.Who = q.ColumnText(4);
    e.At = q.ColumnText(5);
    e.Change = q.ColumnIsNull(6) ? 0 : q.ColumnInt(6);
    if (!q.ColumnIsNull(7)) e.Old = q.ColumnText(7);
    if (!q.ColumnIsNull(8)) e.New = q.ColumnText(8);
    e.OldPicture = q.Column(9).toBool();
    return e;
}

// An item not in the catalogue, as its latest deletion left it.
struct TGone {
    qint64 Parent = 0;
    QString Name, Description;
    qint64 PictureEntry = 0;         // the entry that keeps its picture's bytes
    QHash<QString, QString> Values;  // of the catalogue's fields, by their columns
    QStringList Tags;
    qint64 Deletion = 0;  // the deletion's last entry: later ones came after it
    QString Who, At;
};

// Every item deleted and not there now. An item deleted twice (put back between) counts by its
// latest deletion: the entries of one save, read newest first.
QHash<qint64, TGone> Absent(TCatalogueStore& store) {
    auto q = store.Query(
        QStringLiteral("SELECT ID, ITEM, FIELD, OLD_VALUE, CHANGED_BY, CHANGED_AT, CHANGE_ID FROM "
                       "%1 h WHERE ACTION='deleted' AND NOT EXISTS (SELECT 1 FROM %2 i WHERE "
                       "i.%3=h.ITEM) ORDER BY ID DESC")
            .arg(Table(), Items(), Name(PK)));
    QHash<qint64, TGone> gone;
    QHash<qint64, QString> save;  // item -> the save of its latest deletion
    while (q->Step()) {
        const qint64 item = q->ColumnInt(1);
        // Entries without a CHANGE_ID are grouped by who and when instead, so that the rows of one
        // deletion still belong together.
        const QString change =
            q->ColumnIsNull(6) ? q->ColumnText(4) + u'@' + q->ColumnText(5) : q->ColumnText(6);
        // An item's newest row is met first and fixes its save. If item 7 was deleted in save 3
        // and again in save 9, the rows of 9 fill it and those of 3 are passed over.
        auto it = gone.find(item);
        if (it == gone.end()) {
            it = gone.insert(item, {});
            it->Deletion = q->ColumnInt(0);
            it->Who = q->ColumnText(4);
            it->At = q->ColumnText(5);
            save.insert(item, change);
        } else if (save.value(item) != change) {
            continue;  // an earlier deletion of the same item
        }
        // Each row holds one field's last value. Tags come one to a row and add up; a null value
        // of a catalogue field is left out of Values.
        const QString field = q->ColumnText(2);
        if (field == Name(NODE))
            it->Parent = q->ColumnText(3).toLongLong();
        else if (field == Name(NOME))
            it->Name = q->ColumnText(3);
        else if (field == Name(DESCRICAO))
            it->Description = q->ColumnText(3);
        else if (field == Name(IMAGEM))
            it->PictureEntry = q->ColumnInt(0);
        else if (field == QLatin1String(TagsField))
            it->Tags << q->ColumnText(3);
        else if (!q->ColumnIsNull(3))
            it->Values.insert(field, q->ColumnText(3));
    }
    return gone;
}

// A deleted item and its dependents, top down: the items deleted under it before it went or
// with it (a parent goes only once its dependents have gone).
QList<qint64> BranchOf(const QHash<qint64, TGone>& gone, qint64 top) {
    // Each deleted item under its parent once, so a walk is linear, not a scan per item.
    QMultiHash<qint64, qint64> children;
    for (auto it = gone.constBegin(); it != gone.constEnd(); ++it)
        children.insert(it->Parent, it.key());
    QList<qint64> branch{top};
    QSet<qint64> seen{top};
    // With the top deleted at entry 50, a dependent deleted at 40 belongs to the branch and one
    // deleted at 60 does not.
    const qint64 until = gone.value(top).Deletion;
    // The list grows while it is walked, so the loop goes by index. Each item lands after its
    // parent, an order RestoreDeleted needs. Equal keys lie side by side in the hash, so the inner
    // loop ends at the first other key; seen stops parents that go round.
    for (qsizetype i = 0; i < branch.size(); ++i)
        for (auto it = children.constFind(branch[i]);
             it != children.constEnd() && it.key() == branch[i]; ++it)
            if (gone[it.value()].Deletion <= until && !seen.contains(it.value())) {
                seen.insert(it.value());
                branch << it.value();
            }
    return branch;
}

// Whether an item is a branch's top: its parent was not deleted after it.
bool IsTop(const QHash<qint64, TGone>& gone, const TGone& item) {
    // A parent that gone lacks, such as one still in the catalogue, makes the item a top. With the
    // parent deleted at entry 50 and the item at 40, the item is none: it belongs to its parent's
    // branch.
    const auto parent = gone.constFind(item.Parent);
    return parent == gone.constEnd() || parent->Deletion < item.Deletion;
}

// Gives -1 for an item not in the catalogue, 0 for one with no level flag set, else its first set
// flag counted from 1. RestoreDeleted takes 0 or more to mean that the item is there.
int LevelOf(TCatalogueStore& store, qint64 item) {
    QStringList flags;
    for (TItemField f : LevelFields) flags << Name(f);
    auto q = store.Query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(flags.join(u','), Items(), Name(PK)));
    q->Bind(1, item);
    if (!q->Step()) return -1;
    for (int i = 0; i < LevelCount; ++i)
        if (q->Column(i).toBool()) return i + 1;
    return 0;
}

}  // namespace

// Fixed width and UTC make text order the same as time order, which the comparisons of CHANGED_AT
// in Read and Prune need. 09:00 at UTC+2 becomes 07:00:00Z.
QString Stamp(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

bool Kept(TCatalogueStore& store) { return store.TableExists(State()); }

TItemDates Dates(TCatalogueStore& store, qint64 item) {
    // Each half has its own order and limit, for the first creation and the last change. Either
    // row may be lacking, so they are told apart by ACTION and not by position.
    auto q = store.Query(
        QStringLiteral("SELECT * FROM (SELECT ACTION, CHANGED_BY, CHANGED_AT FROM %1 WHERE "
                       "ITEM=? AND ACTION='created' ORDER BY ID LIMIT 1) made UNION ALL SELECT * "
                       "FROM (SELECT ACTION, CHANGED_BY, CHANGED_AT FROM %1 WHERE ITEM=? AND "
                       "ACTION='changed' ORDER BY ID DESC LIMIT 1) changed")
            .arg(Table()));
    q->BindAll({item, item});
    TItemDates dates;
    while (q->Step()) {
        if (q->ColumnText(0) == QLatin1String("created")) {
            dates.Created = true;
            dates.CreatedBy = q->ColumnText(1);
            dates.CreatedAt = q->ColumnText(2);
        } else {
            dates.Changed = true;
            dates.ChangedBy = q->ColumnText(1);
            dates.ChangedAt = q->ColumnText(2);
        }
    }
    return dates;
}

QList<THistoryEntry> Read(TCatalogueStore& store, qint64 item, const QDateTime& since, int limit) {
    QList<THistoryEntry> entries;
    if (!Kept(store)) return entries;
    // Item 0 means all items, and an invalid since means no time limit. Conditions and params grow
    // in step, because the marks are filled by position.
    QStringList where;
    QVariantList params;
    if (item) {
        where << QStringLiteral("ITEM=?");
        params << item;
    }
    if (since.isValid()) {
        where << QStringLiteral("CHANGED_AT>=?");
        params << Stamp(since);
    }
    auto q = store.Query(
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ID DESC LIMIT %4")
            .arg(QLatin1String(Columns), Table(),
                 where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
            .arg(limit));
    q->BindAll(params);
    while (q->Step()) entries << EntryOf(*q);
    q.reset();
    // A description's new value is not copied into the history: it is what the next change
    // found, or the item's value now. The newest entries are always among those read.
    QHash<QPair<qint64, QString>, QVariant> after;
    for (THistoryEntry& e : entries) {
        const QPair<qint64, QString> key{e.Item, e.Field};
        // Going from newest to oldest, after holds what the following change found. For a
        // description that went A, B, C, the last entry takes C from the item and leaves B, which
        // the entry before it takes as its new value. A deletion gets no new value, but its old
        // one serves the change before it, when the item itself can no longer be asked.
        if (e.Field == Name(DESCRICAO) && e.Action != QLatin1String("deleted")) {
            if (!after.contains(key)) {
                auto now = store.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                           .arg(Name(DESCRICAO), Items(), Name(PK)));
                now->Bind(1, e.Item);
                after.insert(key, now->Step() && !now->ColumnIsNull(0)
                                      ? QVariant(now->ColumnText(0))
                                      : QVariant());
            }
            e.New = after.value(key);
        }
        after.insert(key, e.Old);
    }
    return entries;
}

QByteArray OldPicture(TCatalogueStore& store, qint64 entry) {
    auto q = store.Query(QStringLiteral("SELECT OLD_PICTURE FROM %1 WHERE ID=?").arg(Table()));
    q->Bind(1, entry);
    return q->Step() ? q->ColumnBytes(0) : QByteArray();
}

QList<TDeletedItem> Deleted(TCatalogueStore& store, int limit) {
    QList<TDeletedItem> tops;
    if (!Kept(store)) return tops;
    const QHash<qint64, TGone> gone = Absent(store);
    QList<qint64> newest = gone.keys();
    std::sort(newest.begin(), newest.end(),
              [&](qint64 a, qint64 b) { return gone[a].Deletion > gone[b].Deletion; });
    for (const qint64 item : std::as_const(newest)) {
        const TGone& g = gone[item];
        // Items deleted under or with a parent are counted with their top instead; the minus one
        // takes the top itself off that count.
        if (!IsTop(gone, g)) continue;
        tops << TDeletedItem{item, g.Name, g.Who, g.At, int(BranchOf(gone, item).size()) - 1};
        if (tops.size() >= limit) break;
    }
    return tops;
}

// The checks that throw come first, then the statements are gathered, and the one Save at the end
// is all that writes. A refusal therefore leaves the catalogue as it was.
int RestoreDeleted(TCatalogueStore& store, qint64 item) {
    if (!Kept(store)) throw EDatabaseError(UserText("This catalogue keeps no history of changes."));
    if (LevelOf(store, item) >= 0)
        throw EDatabaseError(UserText("Item %1 is in the catalogue already.").arg(item));
    const QHash<qint64, TGone> gone = Absent(store);
    if (!gone.contains(item))
        throw EDatabaseError(UserText("The history holds no deletion of item %1.").arg(item));
    const qint64 parent = gone[item].Parent;
    const int parentLevel = parent == 0 ? 0 : LevelOf(store, parent);
    if (parentLevel < 0)
        throw EDatabaseError(UserText("Item %1 cannot be put back: the item it stood under (%2) "
                                      "is not in the catalogue. Put that one back first.")
                                 .arg(item)
                                 .arg(parent));
    const QList<qint64> branch = BranchOf(gone, item);
    // Levels are worked out afresh from where the parent stands now: under a parent at level 2 the
    // item gets 3 and its dependents 4. Parents must come before dependents here, since value
    // gives 0 for a key not yet entered.
    QHash<qint64, int> level{{item, parentLevel + 1}};
    QSet<qint64> parents;
    for (const qint64 k : branch) {
        if (k == item) continue;
        level.insert(k, level.value(gone[k].Parent) + 1);
        parents.insert(gone[k].Parent);
    }
    // With five levels, an item going back under one at level 4 gets 5; a dependent of it would
    // need 6, so the whole branch is refused.
    for (const qint64 k : branch)
        if (level[k] > LevelCount)
            throw EDatabaseError(UserText("Item %1 cannot be put back: its branch would stand "
                                          "deeper than %2 levels.")
                                     .arg(item)
                                     .arg(LevelCount));
    QStringList columns, values;
    const TTableSchema& schema = Description();
    // The rows built below give their values in this same order, the folded name last. A column
    // added to the schema needs a value at the same place there.
    for (const TSchemaColumn& c : schema.Columns) {
        columns << c.Name;
        values << store.Parameter(Items(), c.Name);
    }
    columns << schema.FoldedColumn;
    values << store.Parameter(Items(), schema.FoldedColumn);
    const QString insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                               .arg(Items(), columns.join(u','), values.join(u','));
    QList<TStatement> statements;
    for (const qint64 k : branch) {
        const TGone& g = gone[k];
        QVariantList row{k, g.Parent, g.Name};
        // Just one flag is true: level 3 of five gives false, false, true, false, false.
        for (int l = 1; l <= LevelCount; ++l) row << (level[k] == l);
        const QByteArray picture =
            g.PictureEntry ? OldPicture(store, g.PictureEntry) : QByteArray();
        // The dependents flag comes from the branch being put back, not from the history, so it
        // agrees with the rows inserted.
        row << parents.contains(k)
            << (g.Description.isNull() ? QVariant() : QVariant(g.Description))
            << (picture.isNull() ? QVariant() : QVariant(picture)) << FoldedForSearch(g.Name);
        statements << TStatement{insert, row};
    }
    // The values of the catalogue's fields that are fields still.
    const QString valuesTable = QLatin1String(ValuesTable);
    // Stays empty where there is no values table, and the loop below then ends at once. Names are
    // compared in upper case.
    QSet<QString> columnsNow;
    if (store.TableExists(valuesTable))
        for (const TColumnInfo& c : store.TableInfo(valuesTable))
            if (!c.PrimaryKey) columnsNow.insert(c.Name.toUpper());
    for (const qint64 k : branch) {
        if (columnsNow.isEmpty()) break;
        QStringList names{QStringLiteral("ITEM")}, marks{store.Parameter(valuesTable, names[0])};
        QVariantList row{k};
        for (auto v = gone[k].Values.constBegin(); v != gone[k].Values.constEnd(); ++v) {
            if (!columnsNow.contains(v.key().toUpper())) continue;
            names << v.key();
            marks << store.Parameter(valuesTable, v.key());
            row << v.value();
        }
        // A row of size 1 holds the key alone: an item with no values to put back gets no row.
        if (row.size() > 1)
            statements << TStatement{QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                         .arg(valuesTable, names.join(u','), marks.join(u',')),
                                     row};
    }
    // Its tags, where the catalogue keeps tags still.
    const QString tagsTable = QLatin1String(TagsTable);
    if (store.TableExists(tagsTable)) {
        const QString insertTag =
            QStringLiteral("INSERT INTO %1(ITEM, TAG, TAG_CI) VALUES(?, ?, ?)").arg(tagsTable);
        for (const qint64 k : branch) {
            // Tags with the same folded form go in once per item, the first one read being kept.
            QSet<QString> folded;
            for (const QString& tag : gone[k].Tags)
                if (const QString f = FoldedForSearch(tag); !folded.contains(f)) {
                    folded.insert(f);
                    statements << TStatement{insertTag, {k, tag, f}};
                }
        }
    }
    // The parent may have lost its last dependent since, so its flag is set again. Parent 0 is the
    // top and has no row.
    if (parent != 0)
        statements << TStatement{
            QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
                .arg(Items(), Name(HasDependent), store.Parameter(Items(), Name(HasDependent)),
                     Name(PK), store.Parameter(Items(), Name(PK))),
            {true, parent}};
    store.Save(statements, {});
    return int(branch.size());
}

// 365 days stand in both where no history is kept and where the state table has no row.
int KeepDays(TCatalogueStore& store) {
    if (!Kept(store)) return 365;
    auto q = store.Query(QStringLiteral("SELECT KEEP_DAYS FROM %1").arg(State()));
    return q->Step() ? int(q->ColumnInt(0)) : 365;
}

void SetKeepDays(TCatalogueStore& store, int days) {
    if (!Kept(store)) throw EDatabaseError(UserText("This catalogue keeps no history of changes."));
    store.Save({{QStringLiteral("UPDATE %1 SET KEEP_DAYS=%2").arg(State()).arg(days), {}}}, {});
}

int Prune(TCatalogueStore& store, const QDateTime& now) {
    if (!Kept(store)) return 0;
    // With 30 days kept, an entry stamped exactly 30 days before now stays and one a second older
    // goes. An item whose deletion is pruned can no longer be put back, as RestoreDeleted reads
    // the same table.
    const QString before = Stamp(now.addDays(-KeepDays(store)));
    const QList<QList<qint64>> gone = store.Save(
        {{QStringLiteral("DELETE FROM %1 WHERE CHANGED_AT<? RETURNING ID").arg(Table()), {before}}},
        {});
    return int(gone.value(0).size());
}

}  // namespace ItemHistory
