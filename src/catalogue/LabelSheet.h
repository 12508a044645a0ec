#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Labels on A4 sheets of labels: a grid of equal labels inside the sheet's margins, each with
// an item's name, the values chosen, its key, and a QR code of the key and name ("KEY NAME").
struct TLabelGrid {
    int Columns = 3, Rows = 8;
    double TopMm = 0.5, SideMm = 0;  // the margins, the same on both sides
    double GapXMm = 0, GapYMm = 0;   // between two labels, across and down
    // The usual A4 sheets: 3 by 8 (70 by 37 mm), 3 by 7 (70 by 42.4 mm), 2 by 7 (99.1 by 38.1 mm);
    // any other grid without margins.
    static TLabelGrid Preset(int columns, int rows);
};

struct TLabel {
    qint64 Key = 0;
    QString Name;
    QString Values;  // the fields chosen for the labels, in one line (none: the name has the room)
};

namespace LabelSheet {

// What a label's code holds.
QByteArray CodeText(const TLabel& label);
int SheetCount(const TLabelGrid& grid, int labels);
// A label's width and height in millimetres; Check raises std::runtime_error, with a sentence,
// for a grid whose labels are too small for a name and a code.
QSizeF LabelSize(const TLabelGrid& grid);
void Check(const TLabelGrid& grid);
// One sheet, the page being the painter's whole device (A4).
void Paint(QPainter& painter, const TLabelGrid& grid, const QList<TLabel>& labels, int sheet);
// Every sheet, a page each, on a printer or a PDF writer set to A4.
void PaintAll(QPagedPaintDevice& device, const TLabelGrid& grid, const QList<TLabel>& labels);
void WritePdf(const QString& path, const TLabelGrid& grid, const QList<TLabel>& labels);
// The first sheet, drawn this many pixels wide, for a preview.
QImage Preview(const TLabelGrid& grid, const QList<TLabel>& labels, int width);

}  // namespace LabelSheet
