#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A catalogue made from a CSV file of items (as the export writes them): one row per item, in a
// header-named column "Name", with "Description", and the item's place by "Key" and "Parent"
// (keys of other rows) or, without them, by "Path" (the names above it, separated by '/').
// Items are created level by level, in one transaction, into a new file; rows that cannot be
// taken (too deep, a name too long or empty, bad encoding, a parent not in the file) are refused
// with their dependents and listed.
struct TCsvImportReport {
    int Items = 0;
    QStringList Refused;  // "row N: why"
};

// Never overwrites DEST; throws EDatabaseError, writing nothing, when the CSV cannot be read or
// is not a list of items.
TCsvImportReport ImportCsv(const QString& csv, const QString& dest,
                           const std::function<void(int done, int total)>& progress = {});
