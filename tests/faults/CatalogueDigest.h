#pragma once

#include <QByteArray>
#include <QString>

namespace SQLite {
class Database;
}

// A fingerprint of every item of a catalogue, every field, and its row counter: two files with
// the same items have the same one. Read inside an open batch, it is what that batch will save.
QByteArray CatalogueDigest(SQLite::Database& db);
QByteArray CatalogueDigest(const QString& path);  // raises when the file cannot be read
