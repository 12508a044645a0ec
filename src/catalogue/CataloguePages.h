#pragma once

#include <QString>
#include <vector>

#include "catalogue/TreeOrder.h"

class QPagedPaintDevice;
class TCatalogueStore;

// The printable catalogue laid out page after page straight onto a paged device (a PDF file or
// a printer), so that a catalogue of any size gives every page and only the page being painted
// is held: the title, then each item with its level shown by its indent, its name with its
// pictures below it and the start of its description kept together on one page, the rest of a
// long description running on; the text as typed (no ligatures, so that it is found and copied
// as it reads). Gives the number of pages; throws EDatabaseError when the device cannot be
// painted on.
int PaintCatalogue(TCatalogueStore& store, const std::vector<TPlacedItem>& items,
                   QPagedPaintDevice& device, const QString& title);
