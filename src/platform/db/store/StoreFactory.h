#pragma once

#include <QString>
#include <memory>

#include "platform/db/store/CatalogueStore.h"

// Where a catalogue lies is told by its location: a server's address
// ("postgresql://user@host:port/db") or a file's path. This is the one place that tells them
// apart and picks the engine; everything above works through TCatalogueStore.

bool IsServerAddress(const QString& text);

// Opens the catalogue store at the location; raises EDatabaseError saying what is wrong.
std::unique_ptr<TCatalogueStore> OpenCatalogueStore(const QString& location,
                                                    const TStoreOptions& options = {});

// Starts a new catalogue at the location: a file that must not exist yet, or a server's
// database (empty, or holding an empty catalogue when mode allows it).
std::unique_ptr<TCatalogueBuilder> BuildCatalogue(const QString& location,
                                                  const TTableSchema& schema, TBuildMode mode);

// A location as given on a command line or in a dialog: a file's path made absolute, an address
// as it is.
QString AbsoluteLocation(const QString& location);
// What a message shows of it: a path with the system's separators, an address without its
// password.
QString ShownLocation(const QString& location);
// The file a location names, or empty for a server's address (for what only a file has: a
// missing file, an older Access file to convert, a file dialog's folder).
QString LocalFile(const QString& location);
