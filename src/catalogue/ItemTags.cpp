/*
 * Stores tags as rows holding the item, the tag as typed and TAG_CI, its folded form, which
 * sorting, grouping and removal go by. Add cleans and folds what it is given, and Remove does the
 * same so that both arrive at the same TAG_CI. Only Add makes the table; without it the readers
 * give nothing and the other changes do nothing. Joined and Split work on text alone and are each
 * other's counterpart for cleaned tags.
 */
#include "catalogue/ItemTags.h"

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/SearchFolding.h"
#include "text/UserText.h"

namespace ItemTags {

namespace {

QString Table() { return QLatin1String(ItemSchema::TagsTable); }

void MakeTable(TCatalogueStore& store) {
    if (!Exists(store)) store.Save(store.TagsTableSql(ItemSchema::Description()), {});
}

}  // namespace

bool Exists(TCatalogueStore& store) { return store.TableExists(Table()); }

QString Cleaned(const QString& typed) { return typed.simplified(); }

QString Joined(const QStringList& tags) {
    QStringList escaped;
    for (const QString& tag : tags) {
        QString e;
        for (QChar c : tag) {
            // The backslash is escaped as well as the separator, or Split could not tell a tag's
            // own backslash from an escape. The tags "a;b" and "c" join as "a\;b; c".
            if (c == u';' || c == u'\\') e += u'\\';
            e += c;
        }
        escaped << e;
    }
    return escaped.join(QStringLiteral("; "));
}

QStringList Split(const QString& joined) {
    QStringList tags;
    QString tag;
    // Cleaning drops the blank that Joined writes after each separator, and empty pieces vanish:
    // "a;; b" gives a and b.
    const auto done = [&] {
        if (const QString kept = Cleaned(tag); !kept.isEmpty()) tags << kept;
        tag.clear();
    };
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const QChar c = joined[i];
        // The character after a backslash is taken as it is, so an escaped ';' does not end the
        // tag. A lone backslash at the very end has nothing to escape and is kept as text.
        if (c == u'\\' && i + 1 < joined.size())
            tag += joined[++i];
        else if (c == u';')
            done();
        else
            tag += c;
    }
    // No separator follows the last tag, so it is finished here.
    done();
    return tags;
}

QStringList Of(TCatalogueStore& store, qint64 item) {
    QStringList tags;
    if (!Exists(store)) return tags;
    auto q =
        store.Query(QStringLiteral("SELECT TAG FROM %1 WHERE ITEM=? ORDER BY TAG_CI").arg(Table()));
    q->Bind(1, item);
    while (q->Step()) tags << q->ColumnText(0);
    return tags;
}

QList<QPair<QString, qint64>> All(TCatalogueStore& store) {
    QList<QPair<QString, qint64>> tags;
    if (!Exists(store)) return tags;
    // Spellings that fold alike, such as "Garden" and "garden", form one group with one count and
    // one spelling shown.
    auto q = store.Query(QStringLiteral("SELECT min(TAG), count(*) FROM %1 GROUP BY TAG_CI ORDER "
                                        "BY TAG_CI")
                             .arg(Table()));
    while (q->Step()) tags.append({q->ColumnText(0), q->ColumnInt(1)});
    return tags;
}

QHash<qint64, QStringList> OfAll(TCatalogueStore& store) {
    QHash<qint64, QStringList> tags;
    if (!Exists(store)) return tags;
    // Sorting by TAG_CI within each item means that appending row by row leaves every list in
    // folded order.
    auto q =
        store.Query(QStringLiteral("SELECT ITEM, TAG FROM %1 ORDER BY ITEM, TAG_CI").arg(Table()));
    while (q->Step()) tags[q->ColumnInt(0)] << q->ColumnText(1);
    return tags;
}

void Add(TCatalogueStore& store, qint64 item, const QString& tag) {
    using namespace ItemSchema;
    const QString kept = Cleaned(tag);
    if (kept.isEmpty()) return;
    // The length is measured after cleaning, so surplus blanks do not count against it: 60 passes,
    // 61 is refused. This comes before MakeTable, so a refused tag does not bring the table into
    // being.
    if (kept.size() > MaxLength)
        throw EDatabaseError(UserText("A tag is at most %1 characters long; '%2' is longer.")
                                 .arg(MaxLength)
                                 .arg(kept));
    MakeTable(store);
    // Selecting the values instead of listing them lets the insert depend on the item's row: with
    // no such item it adds nothing. On a conflict the row already there stays, with its spelling.
    store.Save(
        {{QStringLiteral("INSERT INTO %1(ITEM, TAG, TAG_CI) SELECT ?, ?, ? WHERE EXISTS "
                         "(SELECT 1 FROM %2 WHERE %3=?) ON CONFLICT DO NOTHING")
              .arg(Table(), QLatin1String(TableName), Name(PK)),
          {QVariant(item), QVariant(kept), QVariant(FoldedForSearch(kept)), QVariant(item)}}},
        {});
}

void Remove(TCatalogueStore& store, qint64 item, const QString& tag) {
    if (!Exists(store)) return;
    // Any spelling that folds to the same text removes the tag, whatever blanks surround it.
    store.Save({{QStringLiteral("DELETE FROM %1 WHERE ITEM=? AND TAG_CI=?").arg(Table()),
                 {QVariant(item), QVariant(FoldedForSearch(Cleaned(tag)))}}},
               {});
}

void CopyAll(TCatalogueStore& store, const QList<QPair<qint64, qint64>>& fromTo) {
    if (fromTo.isEmpty() || !Exists(store)) return;
    using namespace ItemSchema;
    QList<TStatement> statements;
    // The folded form is copied along with the tag, not worked out again. Tags the copy already
    // has are kept, and the conflicting rows are skipped.
    for (const auto& [from, to] : fromTo)
        statements.append({QStringLiteral("INSERT INTO %1(ITEM, TAG, TAG_CI) SELECT ?, TAG, TAG_CI "
                                          "FROM %1 WHERE ITEM=? AND EXISTS (SELECT 1 FROM %2 "
                                          "WHERE %3=?) ON CONFLICT DO NOTHING")
                               .arg(Table(), QLatin1String(TableName), Name(PK)),
                           {QVariant(to), QVariant(from), QVariant(to)}});
    store.Save(statements, {});
}

}  // namespace ItemTags
