/*
 * Routes each request about a catalogue by one prefix test on its location: a server's address
 * goes to TServerStore, anything else is taken as a file's path. Opening, building and the three
 * location helpers share that test and keep no state between calls.
 */
#include "platform/db/store/StoreFactory.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/DatabaseFile.h"
#include "platform/db/store/FileStore.h"
#include "platform/db/store/ServerStore.h"
#include "platform/pg/PgConnection.h"

bool IsServerAddress(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<TCatalogueStore> OpenCatalogueStore(const QString& location,
                                                    const TStoreOptions& options) {
    if (IsServerAddress(location)) return std::make_unique<TServerStore>(location, options);
    // What lies at the path is told from its first bytes before the engine touches it; a tool
    // that checks the file looks at it whatever it is.
    if (!options.ForChecking) {
        // Another kind of file ends here with a message describing it, before a TFileStore is
        // made.
        const TDatabaseFileKind kind = InspectDatabaseFile(location);
        if (kind != TDatabaseFileKind::SQLite)
            throw EDatabaseError(DescribeDatabaseFileKind(kind, location));
    }
    return std::make_unique<TFileStore>(location, options);
}

std::unique_ptr<TCatalogueBuilder> BuildCatalogue(const QString& location,
                                                  const TTableSchema& schema, TBuildMode mode) {
    // The mode matters to a server only; a file's builder is not given it.
    if (IsServerAddress(location)) return TServerStore::Build(location, schema, mode);
    return TFileStore::Build(location, schema);
}

QString AbsoluteLocation(const QString& location) {
    return IsServerAddress(location) ? location : QFileInfo(location).absoluteFilePath();
}

QString ShownLocation(const QString& location) {
    return IsServerAddress(location) ? ShownAddress(location) : QDir::toNativeSeparators(location);
}

QString LocalFile(const QString& location) {
    return IsServerAddress(location) ? QString() : location;
}
