#pragma once

#include <QString>
#include <QStringList>

// A catalogue file damaged below the tree (the database itself, as the engine's integrity check
// finds it) mended: its indexes rebuilt when only they are damaged, else every item that can
// still be read (with its pictures) carried into a new file put in its place. The damaged file is
// first copied beside it, as it is.
struct TMendReport {
    bool Damaged = false;    // false: the file was sound, nothing was done
    bool Reindexed = false;  // only the indexes were rebuilt; every item stayed
    qint64 Saved = 0;        // items in the mended file
    qint64 Lost = 0;         // items the damaged file was known to hold that could not be read
    QString Backup;          // the damaged file, as it was
};

class TCatalogueStore;

// What the engine's integrity check of the whole file finds wrong (every page and index); empty
// when sound.
QStringList Damage(TCatalogueStore& store);

// Whether every line of an integrity check is about an index, which a rebuild mends.
bool OnlyIndexesDamaged(const QStringList& damage);

TMendReport MendDamagedCatalogue(const QString& path);
