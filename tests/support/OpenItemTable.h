#pragma once

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "support/CatalogueGenerator.h"

// The item table of a catalogue (a file or a server's address), open and sorted by key, on a
// connection of its own.
struct TOpenItemTable {
    TADOConnection Connection;
    TADOTable Table;
    explicit TOpenItemTable(const QString& catalogue) {
        PrepareItemTable(Connection, Table, catalogue);
        Table.Open();
        Table.SetSort(QStringLiteral("PK"));
    }
};
