#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "catalogue/CatalogueFields.h"

// A catalogue made from a CSV file of items (as the export writes them, or a spreadsheet: fields
// separated by commas, semicolons or tabs; UTF-8, else Windows-1252): one row per item, in a
// header-named column "Name", with "Description", and the item's place by "Key" and "Parent"
// (keys of other rows, kept as the items' keys where they are numbers the catalogue holds) or,
// without them, by "Path" (the names above it, separated by '/'; names a path gives that no row
// has are made). Items are created in the order of their keys, in one transaction, into a new
// file, their places worked out in a scratch file of the temporary folder (memory does not grow
// with the file); rows that cannot be taken (too deep, a name too long or empty, a key another
// row has, a parent not in the file, parents that go round) are refused with their dependents
// and listed.
struct TCsvImportReport {
    int Items = 0;
    QStringList Notes;    // how the file was read, and what was made for it
    QStringList Refused;  // "row N: why"
};

// What a column of the file becomes: one of the item's own (by the names the export gives them:
// "name", "description", "key", "parent", "path", "tags"), a field of the new catalogue, or
// nothing.
struct TCsvColumn {
    QString Header;  // as the file names it
    QString Own;     // the item's own column it fills, in lower case; empty: none
    bool IsField = false;
    CatalogueFields::TDefinition Field;  // named after the header unless renamed
};

// The file's columns as its header names them: the item's own by their names; the others as
// new fields (of the kind their first thousand values suggest) when createFields, else left
// out. Throws EDatabaseError when the file cannot be read.
QList<TCsvColumn> ProposeCsvColumns(const QString& csv, bool createFields);

// Never overwrites DEST; throws EDatabaseError, writing nothing, when the CSV cannot be read, is
// not a list of items, or not one row of it can be taken. progress is told the items written of
// those to write, and (0, 0) now and then while there is nothing to count; what it throws gives
// the import up, leaving nothing written.
// The columns are taken as given (none: as the header names them, the others left out); a value
// that is not one of its field's kind is left out and listed.
TCsvImportReport ImportCsv(const QString& csv, const QString& dest,
                           const std::function<void(int done, int total)>& progress = {},
                           const std::optional<QList<TCsvColumn>>& columns = std::nullopt);
