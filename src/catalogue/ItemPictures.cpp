/*
 * Keeps each item's ordered list of further pictures in a table of its own, one row per picture
 * with item, position and bytes. Reading sorts by POS and then PK, so positions need only order
 * the rows; gaps between them do no harm. Add alone makes the table, and readers take its absence
 * as an empty list. Where a change depends on another row still being there, the test is mostly
 * inside the SQL itself; Move instead reads the keys first and then writes every position afresh.
 */
#include "catalogue/ItemPictures.h"

#include <algorithm>

#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"

namespace ItemPictures {

namespace {

QString Table() { return QLatin1String(ItemSchema::PicturesTable); }

}  // namespace

bool Exists(TCatalogueStore& store) { return store.TableExists(Table()); }

namespace {

void MakeTable(TCatalogueStore& store) {
    if (!Exists(store)) store.Save(store.PicturesTableSql(ItemSchema::Description()), {});
}

// Sorted exactly as in Of, so an index into these keys is the place of the same picture in the
// list Of gives. Move relies on that.
QList<qint64> KeysOf(TCatalogueStore& store, qint64 item) {
    QList<qint64> keys;
    if (!Exists(store)) return keys;
    auto q =
        store.Query(QStringLiteral("SELECT PK FROM %1 WHERE ITEM=? ORDER BY POS, PK").arg(Table()));
    q->Bind(1, item);
    while (q->Step()) keys << q->ColumnInt(0);
    return keys;
}

// The positions written afresh as 1, 2, 3... in the order given.
QList<TStatement> Renumbered(const QList<qint64>& keys) {
    QList<TStatement> statements;
    // Keys 7, 4, 9 get the positions 1, 2, 3, which also closes gaps left by Remove. A key whose
    // row has gone meanwhile matches nothing.
    for (int i = 0; i < keys.size(); ++i)
        statements.append({QStringLiteral("UPDATE %1 SET POS=? WHERE PK=?").arg(Table()),
                           {QVariant(i + 1), QVariant(keys[i])}});
    return statements;
}

}  // namespace

QList<TFurtherPicture> Of(TCatalogueStore& store, qint64 item) {
    QList<TFurtherPicture> pictures;
    if (!Exists(store)) return pictures;
    auto q = store.Query(
        QStringLiteral("SELECT PK, IMAGEM FROM %1 WHERE ITEM=? ORDER BY POS, PK").arg(Table()));
    q->Bind(1, item);
    while (q->Step()) pictures.append({q->ColumnInt(0), q->ColumnBytes(1)});
    return pictures;
}

QHash<qint64, int> Counts(TCatalogueStore& store) {
    QHash<qint64, int> counts;
    if (!Exists(store)) return counts;
    // One grouped query for the whole catalogue spares a reader such as TItemStream a query per
    // item. Items without further pictures are absent, so look them up with a default of 0.
    auto q =
        store.Query(QStringLiteral("SELECT ITEM, count(*) FROM %1 GROUP BY ITEM").arg(Table()));
    while (q->Step()) counts.insert(q->ColumnInt(0), int(q->ColumnInt(1)));
    return counts;
}

void Add(TCatalogueStore& store, qint64 item, const QByteArray& bytes) {
    MakeTable(store);
    // The next position is worked out inside the insert: after positions 1, 2, 5 the new picture
    // gets 6, and the first one of an item gets 0 + 1.
    store.Save({{QStringLiteral("INSERT INTO %1(ITEM, POS, IMAGEM) SELECT ?, coalesce((SELECT "
                                "max(POS) FROM %1 WHERE ITEM=?), 0) + 1, ?")
                     .arg(Table()),
                 {QVariant(item), QVariant(item), QVariant(bytes)}}},
               {});
}

void CopyAll(TCatalogueStore& store, const QList<QPair<qint64, qint64>>& fromTo) {
    if (fromTo.isEmpty() || !Exists(store)) return;
    using namespace ItemSchema;
    QList<TStatement> statements;
    // Copies keep the source's POS values. PK is left to the database, and the rows are inserted
    // in list order because PK settles ties. The values bind as new owner, source, then the new
    // owner again for the existence test.
    for (const auto& [from, to] : fromTo)
        statements.append(
            {QStringLiteral("INSERT INTO %1(ITEM, POS, IMAGEM) SELECT ?, POS, IMAGEM FROM %1 WHERE "
                            "ITEM=? AND EXISTS (SELECT 1 FROM %2 WHERE %3=?) ORDER BY POS, PK")
                 .arg(Table(), QLatin1String(TableName), Name(PK)),
             {QVariant(to), QVariant(from), QVariant(to)}});
    store.Save(statements, {});
}

void Remove(TCatalogueStore& store, qint64 item, qint64 picture) {
    if (!Exists(store)) return;
    // Asking for the item as well as the key means that a picture of another item is left alone.
    // The positions of the rest are not closed up.
    store.Save({{QStringLiteral("DELETE FROM %1 WHERE PK=? AND ITEM=?").arg(Table()),
                 {QVariant(picture), QVariant(item)}}},
               {});
}

void Move(TCatalogueStore& store, qint64 item, qint64 picture, int to) {
    QList<qint64> keys = KeysOf(store, item);
    const qsizetype from = keys.indexOf(picture);
    // Not found covers a picture already removed, one of another item, and a catalogue without the
    // table.
    if (from < 0) return;
    // The place counts in the list as it stands after the move, and one out of range goes to the
    // nearest end: with keys 5, 6, 7, moving 5 to place 9 gives 6, 7, 5. The list holds at least
    // one key here, so the clamp's upper bound is never below 0.
    keys.move(from, std::clamp<qsizetype>(to, 0, keys.size() - 1));
    store.Save(Renumbered(keys), {});
}

void MakeMain(TCatalogueStore& store, qint64 item, qint64 picture) {
    using namespace ItemSchema;
    const QString items = QLatin1String(TableName), key = Name(PK), own = Name(IMAGEM);
    // This test takes two values, picture and then item, which is why both close the value lists
    // of the first two statements. With own picture A and a list of B, C, choosing C puts A in at
    // C's position, makes C the item's own and deletes its row, leaving B, A. An item with no
    // picture of its own inserts nothing, and its list just gets shorter.
    const QString theirs =
        QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE PK=? AND ITEM=?)").arg(Table());
    // The item's own picture goes into the list just before the chosen one, which then takes
    // its place in the item and leaves the list; each step only where the other can follow.
    store.Save(
        {{QStringLiteral("INSERT INTO %1(ITEM, POS, IMAGEM) SELECT %2, (SELECT POS FROM %1 WHERE "
                         "PK=?), %3 FROM %4 WHERE %2=? AND %3 IS NOT NULL AND %5")
              .arg(Table(), key, own, items, theirs),
          {QVariant(picture), QVariant(item), QVariant(picture), QVariant(item)}},
         {QStringLiteral("UPDATE %1 SET %2=(SELECT IMAGEM FROM %3 WHERE PK=?) WHERE %4=? AND %5")
              .arg(items, own, Table(), key, theirs),
          {QVariant(picture), QVariant(item), QVariant(picture), QVariant(item)}},
         {QStringLiteral("DELETE FROM %1 WHERE PK=? AND ITEM=? AND EXISTS (SELECT 1 FROM %2 "
                         "WHERE %3=?)")
              .arg(Table(), items, key),
          {QVariant(picture), QVariant(item), QVariant(item)}}},
        {});
}

}  // namespace ItemPictures
