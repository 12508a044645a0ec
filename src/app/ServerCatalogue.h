#pragma once

#include <QString>
#include <functional>

// A catalogue on a PostgreSQL server: the same item table as in a file (its eleven fields, keys
// from an identity column, the folded name, the indexes and the row counter), made empty, or
// filled from a catalogue file, or copied back into one. Each is one transaction: on any error
// nothing is left half done. Raises EDatabaseError naming the address without its password.

using TCopyProgress = std::function<void(qint64 done, qint64 total)>;

// Refuses a database that holds a catalogue already.
void CreateServerCatalogue(const QString& address);
// The server's database must hold no items; returns how many were copied.
qint64 PushCatalogue(const QString& file, const QString& address,
                     const TCopyProgress& progress = {});
// FILE must not exist; returns how many items were copied.
qint64 PullCatalogue(const QString& address, const QString& file,
                     const TCopyProgress& progress = {});
