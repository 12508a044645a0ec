#pragma once

#include <QString>

// What lies at a path, told from its first bytes, before any database engine touches it.
enum class TDatabaseFileKind { Missing, NotAFile, Unreadable, Empty, SQLite, Jet, Unknown };

TDatabaseFileKind InspectDatabaseFile(const QString& path);

// A sentence for the user about a file that is not an SQLite database; empty for SQLite.
QString DescribeDatabaseFileKind(TDatabaseFileKind kind, const QString& path);

// Whether the file lies on a network file system (NFS, SMB/CIFS), where SQLite's write-ahead log
// is not safe: its shared memory is not shared between computers.
bool OnNetworkFileSystem(const QString& path);
