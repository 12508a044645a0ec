#pragma once

#include <QtGlobal>

class TCatalogueStore;

// What a sound check of a catalogue file leaves in it, so that the next start can leave a file
// alone that nobody has changed since: the count of changes to its items then (kept by triggers,
// whoever writes) and the file's size in pages.
struct TCheckStamp {
    qint64 Changes = -1;  // -1: the file keeps no count (an older one, or its triggers gone)
    qint64 Pages = -1;
    bool Valid() const { return Changes >= 0; }
};

// The file's stamp as it stands now.
TCheckStamp CurrentStamp(TCatalogueStore& store);
// The last sound check saw the file as it is now.
bool StampHolds(TCatalogueStore& store);
// After a sound check that began when the file stood at `checked`: kept, unless the items have
// changed since (then the next start checks again).
void KeepStamp(TCatalogueStore& store, const TCheckStamp& checked);
