#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A catalogue on a PostgreSQL server: the same item table as in a file (its eleven fields, keys
// from an identity column, the folded name, the indexes and the row counter), made empty, or
// filled from a catalogue file, or copied back into one. Each is one transaction: on any error
// nothing is left half done. Raises EDatabaseError naming the address without its password.

// The channel on which every saved change of the items is announced.
inline constexpr const char* CatalogueChangedChannel = "pelidor_catalogue_changed";

using TCopyProgress = std::function<void(qint64 done, qint64 total)>;

// Refuses a database that holds a catalogue already.
void CreateServerCatalogue(const QString& address);
// The server's database must hold no items; returns how many were copied.
qint64 PushCatalogue(const QString& file, const QString& address,
                     const TCopyProgress& progress = {});
// What is wrong with a server's catalogue (empty when it is usable), and the shape of its tree,
// checked as a file's is; nothing is written.
struct TTreeCheck;
QStringList CheckServerCatalogue(const QString& address, TTreeCheck& tree);
// FILE must not exist; returns how many items were copied.
qint64 PullCatalogue(const QString& address, const QString& file,
                     const TCopyProgress& progress = {});

// The data layer's engine for an address: the program's connections open servers through it.
class TServerStore;
std::unique_ptr<TServerStore> OpenServerCatalogue(const QString& address);
// Refuses a server database that holds no catalogue of this program.
class TADOConnection;
void VerifyServerCatalogue(TADOConnection* connection);
