#pragma once

#include <QString>
#include <memory>

#include "catalogue/Branches.h"
#include "catalogue/ExportPictures.h"
#include "catalogue/TreeWalk.h"

class QIODevice;
class QPagedPaintDevice;

// A catalogue written out for other programs and for reading: CSV (one row per item, with the
// path of names above it), JSON (nested), HTML and PDF (a printable catalogue: the items in
// tree order, indented by level, with their pictures and descriptions). All of it, or one branch.
// Items below the last level (a damaged tree's) are written as they stand, but with no CSV path
// and no deeper JSON indentation: Key and Parent place them.
enum class TExportFormat { Csv, Json, Html, Pdf };

// "csv", "json", "html" or "pdf"; false for anything else.
bool ExportFormatByName(const QString& name, TExportFormat* format);
QString ExportFormatSuffix(TExportFormat format);

// The CSV columns, in order; an import reads them by these names.
// The last column counts an item's further pictures (the JSON's "further_pictures"), which only
// the HTML and the PDF carry.
// Then the item's tags, joined as ItemTags::Joined joins them.
inline constexpr const char* CsvColumns[] = {
    "Key", "Parent", "Level", "Path", "Name", "Description", "Further pictures", "Tags"};
inline constexpr char CsvPathSeparator = '/';  // a separator or backslash in a name is escaped
// A text cell that a spreadsheet would take for a formula (it begins with = + - @, a tab or a
// carriage return) is written after an apostrophe, as spreadsheets mark text; so is one that
// begins with an apostrophe before such a cell, so that the import, which takes the apostrophe
// off again, gives back every text as it was.
bool CsvCellNeedsGuard(QByteArrayView cell);

// A JSON string of UTF-8 text, quoted and escaped.
QByteArray JsonText(const QByteArray& utf8);

// Writes the catalogue file (read through a connection of its own) to the device; gives the
// number of items written. Throws EDatabaseError when the catalogue cannot be read, the branch
// is no item's, or the device cannot be written. PDF needs a GUI application.
// HTML holds its pictures inline unless told where to put them.
// progress: told how far it has come (as TTreeWalk tells it); what it throws gives the export
// up.
int ExportCatalogue(const QString& catalogue, TExportFormat format, QIODevice& out,
                    const TBranches& branch = TBranches(),
                    TExportPictures pictures = TExportPictures(),
                    const TTreeWalk::TProgress& progress = {});

// The same into a file, written whole or not at all (a failed export leaves no half file). An
// HTML page's pictures go, as they are stored, into a folder beside it (PAGE_pictures).
int ExportCatalogueToFile(const QString& catalogue, TExportFormat format, const QString& path,
                          const TBranches& branch = TBranches(),
                          const TTreeWalk::TProgress& progress = {});

// The printable catalogue on a printer, laid out as the PDF is; gives the number of items.
int PrintCatalogue(const QString& catalogue, QPagedPaintDevice& device,
                   const TBranches& branch = TBranches(),
                   const TTreeWalk::TProgress& progress = {});
