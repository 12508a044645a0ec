#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A catalogue made from a CSV file of items (as the export writes them, or a spreadsheet: fields
// separated by commas, semicolons or tabs; UTF-8, else Windows-1252): one row per item, in a
// header-named column "Name", with "Description", and the item's place by "Key" and "Parent"
// (keys of other rows, kept as the items' keys where they are numbers the catalogue holds) or,
// without them, by "Path" (the names above it, separated by '/'; names a path gives that no row
// has are made). Items are created level by level, in one transaction, into a new file; rows
// that cannot be taken (too deep, a name too long or empty, a key another row has, a parent not
// in the file, parents that go round) are refused with their dependents and listed.
struct TCsvImportReport {
    int Items = 0;
    QStringList Notes;    // how the file was read, and what was made for it
    QStringList Refused;  // "row N: why"
};

// Never overwrites DEST; throws EDatabaseError, writing nothing, when the CSV cannot be read, is
// not a list of items, or not one row of it can be taken.
TCsvImportReport ImportCsv(const QString& csv, const QString& dest,
                           const std::function<void(int done, int total)>& progress = {});
