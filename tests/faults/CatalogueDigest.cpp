/*
 * Hashes a catalogue's rows in key order with SHA-1, then its row counter, and gives the result as
 * hex text. The two short overloads end in the SQLite one that takes a source and a count query;
 * the store overload runs the same row query through TCatalogueStore. Both select the columns by
 * name in the order of ItemSchema::Columns, so the table's own column order does not matter.
 */
#include "faults/CatalogueDigest.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>

#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"

QByteArray CatalogueDigest(SQLite::Database& db) {
    return CatalogueDigest(
        db, QLatin1String(ItemSchema::TableName),
        QStringLiteral("SELECT n FROM ") + QLatin1String(ItemSchema::RowCounterTable));
}

namespace {
QString ItemsInKeyOrder(const QString& items) {
    QString columns;
    for (const ItemSchema::TColumn& c : ItemSchema::Columns)
        columns += (columns.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1String(c.Name);
    // items goes in as raw SQL, so it can be a table's name or any other source that FROM accepts.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(columns, items, ItemSchema::Name(ItemSchema::PK));
}
}  // namespace

QByteArray CatalogueDigest(SQLite::Database& db, const QString& items, const QString& countSql) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    SQLite::Statement q(db, ItemsInKeyOrder(items).toStdString());
    while (q.executeStep()) {
        for (int i = 0; i < q.getColumnCount(); ++i) {
            // The type must be read before getBytes(), which turns a number into text in place;
            // the braces keep that order. An integer 42 gives type 1, length 2 and the bytes "42".
            const SQLite::Column c = q.getColumn(i);
            // The type and the length go in too, so no two rows can run into each other.
            const qint32 head[2] = {c.getType(), c.getBytes()};
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
            if (!c.isNull())
                hash.addData(
                    QByteArrayView(static_cast<const char*>(c.getBlob()), qsizetype(c.getBytes())));
        }
    }
    const qint64 counted = db.execAndGet(countSql.toStdString()).getInt64();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&counted), sizeof counted));
    return hash.result().toHex();
}

QByteArray CatalogueDigest(const QString& path) {
    // Without OPEN_CREATE a missing file raises instead of becoming a new, empty one.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    return CatalogueDigest(db);
}

QByteArray CatalogueDigest(TCatalogueStore& store, const QString& items, const QString& countSql) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto q = store.Query(ItemsInKeyOrder(items));
    const int columns = int(std::size(ItemSchema::Columns));
    while (q->Step()) {
        for (int i = 0; i < columns; ++i) {
            const bool null = q->ColumnIsNull(i);
            const QByteArray bytes = null ? QByteArray() : q->ColumnBytes(i);
            // The head holds a null flag where the SQLite overload has the column's type, hence
            // digests that differ for the same rows. Null gives {1, 0}, an empty value {0, 0}.
            const qint32 head[2] = {null ? 1 : 0, qint32(bytes.size())};
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
            hash.addData(bytes);
        }
    }
    const auto count = store.Query(countSql);
    // A count query without a row is hashed as -1, apart from a true count of 0.
    const qint64 counted = count->Step() ? count->ColumnInt(0) : -1;
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&counted), sizeof counted));
    return hash.result().toHex();
}
