#pragma once

#include <QString>
#include <vector>

#include "catalogue/Branches.h"
#include "catalogue/TreeWalk.h"

class QPagedPaintDevice;
class TCatalogueStore;

// Where an item's name begins on the pages: for the bookmarks of a PDF.
struct TPageMark {
    int Level;  // 1 at the top
    int Page;   // 0 for the first
    double Y;   // from the top of the page's painted area, in the device's units
    QString Title;
};

struct TPaintedCatalogue {
    int Items = 0;
    int Pages = 0;
};

// The printable catalogue laid out page after page straight onto a paged device (a PDF file or
// a printer), so that a catalogue of any size gives every page and only the page being painted
// is held: the title, then each item with its level shown by its indent, its name with its
// pictures below it and the start of its description kept together on one page, the rest of a
// long description running on; the text as typed (no ligatures, so that it is found and copied
// as it reads). The items are read one by one in tree order (the whole catalogue, or the branch
// of that key), so that what is held does not grow with the catalogue. Marks, when asked for,
// are those of the items of the first `markedLevels` levels. Throws EDatabaseError when the
// device cannot be painted on or the branch's key is not an item's.
TPaintedCatalogue PaintCatalogue(TCatalogueStore& store, const TBranches& branch,
                                 QPagedPaintDevice& device, const QString& title,
                                 std::vector<TPageMark>* marks = nullptr, int markedLevels = 3,
                                 const TTreeWalk::TProgress& progress = {});
