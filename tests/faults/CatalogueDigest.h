#pragma once

#include <QByteArray>
#include <QString>

namespace SQLite {
class Database;
}
class TCatalogueStore;

// A fingerprint of every item of a catalogue, every field, and its row counter: two files with
// the same items have the same one.
QByteArray CatalogueDigest(SQLite::Database& db);
// The same of the items a query's source gives (a connection's, with its pending changes over the
// saved ones) and the count another query gives.
QByteArray CatalogueDigest(SQLite::Database& db, const QString& items, const QString& countSql);
QByteArray CatalogueDigest(const QString& path);  // raises when the file cannot be read
// The same through a store of either engine (a server's catalogue): comparable only with digests
// read the same way.
QByteArray CatalogueDigest(TCatalogueStore& store, const QString& items, const QString& countSql);
