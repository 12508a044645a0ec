#pragma once

#include <QString>
#include <QStringList>

#include "catalogue/Branches.h"

// A catalogue archive: one .zip that carries a catalogue whole to another computer or program,
// keys and pictures included. It holds catalogue.json first (every item in tree order: key,
// parent, level, name, description, the file of its picture and those of its further
// pictures), then the pictures as they are stored, under pictures/ (KEY.png, KEY-1.jpg...).
// Written and read entry by entry, so the pictures are never all held at once.

// Writes the archive of the catalogue (or of the branch under the item KEY), whole or not at all;
// gives the number of items. Throws EDatabaseError saying what failed.
int ExportCatalogueArchive(const QString& catalogue, const QString& path,
                           const TBranches& branch = TBranches());

struct TArchiveImportReport {
    int Items = 0;
    int Pictures = 0;
    QStringList Refused;  // "item KEY: why"
};

// Makes the new catalogue DEST from an archive, with the archive's keys and pictures; never
// overwrites DEST. Items it cannot take are refused with their dependents and listed; throws
// EDatabaseError, leaving nothing, when the archive cannot be read or no item can be taken.
TArchiveImportReport ImportCatalogueArchive(const QString& path, const QString& dest);
