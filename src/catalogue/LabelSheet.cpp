/*
 * Lays labels out in a grid on A4 sheets, each with a QR code on the left and name, values and key
 * on the right. Measures are in millimetres and become device pixels through one factor, the
 * device's width over the page's, so Paint serves paged devices and images alike. PaintAll calls
 * Paint once per sheet, WritePdf hands it a PDF writer, and Preview paints the first sheet into an
 * image. The device must therefore cover the whole page width, without margins.
 */
#include "catalogue/LabelSheet.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

#include "catalogue/QrCode.h"
#include "text/UserText.h"

namespace {

constexpr double PageWidthMm = 210, PageHeightMm = 297;

// A name in at most `lines` lines of the width, the last one cut with an ellipsis if need be.
void DrawWrapped(QPainter& p, const QString& text, const QRectF& box, int lines) {
    const QFontMetricsF metrics(p.font());
    // The layout only finds where the lines break; the text itself is drawn piece by piece below,
    // so that the last piece can be elided.
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    double y = box.top();
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        // A line is also the last when another would not fit below it. In a box 30 high with a
        // line spacing of 12, the second line starts at 12, and 12 + 24 > 30 ends it there. The
        // first line is drawn even in a box too low for it.
        const bool last = n == lines - 1 || y + 2 * metrics.lineSpacing() > box.bottom();
        // The last line gets all the remaining text, not just its own part, so that the ellipsis
        // appears exactly when something is left out.
        QString shown = text.mid(line.textStart(), last ? -1 : line.textLength()).trimmed();
        if (last) shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
        p.drawText(QPointF(box.left(), y + metrics.ascent()), shown);
        y += metrics.lineSpacing();
        if (last) break;
    }
    layout.endLayout();
}

void DrawCode(QPainter& p, const TQrCode& code, const QRectF& square) {
    // Only dark modules are painted, so the code needs a light background already in place.
    const double module = square.width() / code.Size;
    for (int y = 0; y < code.Size; ++y)
        for (int x = 0; x < code.Size; ++x)
            if (code.At(x, y))
                p.fillRect(
                    QRectF(square.left() + x * module, square.top() + y * module, module, module),
                    Qt::black);
}

}  // namespace

TLabelGrid TLabelGrid::Preset(int columns, int rows) {
    TLabelGrid g;
    g.Columns = columns;
    g.Rows = rows;
    g.SideMm = 0;
    g.GapXMm = g.GapYMm = 0;
    // No label size is stored; LabelSize derives it from these margins. For 3 by 8 that is 210 / 3
    // = 70 and (297 - 1) / 8 = 37; for 2 by 7, (210 - 9.3 - 2.5) / 2 = 99.1 and (297 - 30.3) / 7 =
    // 38.1. Any other grid divides the whole page: 4 by 10 gives 52.5 x 29.7.
    if (columns == 3 && rows == 8)
        g.TopMm = 0.5;  // 70 x 37
    else if (columns == 3 && rows == 7)
        g.TopMm = 0.1;                     // 70 x 42.4
    else if (columns == 2 && rows == 7) {  // 99.1 x 38.1
        g.TopMm = 15.15;
        g.SideMm = 4.65;
        g.GapXMm = 2.5;
    } else {
        g.TopMm = 0;
    }
    return g;
}

namespace LabelSheet {

// The key comes first and a blank ends it, so it can be told from the name, as in "42 Lamp".
QByteArray CodeText(const TLabel& label) {
    return QByteArray::number(label.Key) + ' ' + label.Name.toUtf8();
}

int SheetCount(const TLabelGrid& grid, int labels) {
    // At least 1, since this function does not call Check and an empty grid would divide by zero.
    // The division rounds up: 25 labels at 24 a sheet give 48 / 24 = 2, and no labels still give
    // one sheet.
    const int perSheet = std::max(1, grid.Columns * grid.Rows);
    return std::max(1, (labels + perSheet - 1) / perSheet);
}

QSizeF LabelSize(const TLabelGrid& grid) {
    return {(PageWidthMm - 2 * grid.SideMm - (grid.Columns - 1) * grid.GapXMm) / grid.Columns,
            (PageHeightMm - 2 * grid.TopMm - (grid.Rows - 1) * grid.GapYMm) / grid.Rows};
}

void Check(const TLabelGrid& grid) {
    // A grid without columns or rows must not reach LabelSize, which divides by both. The default
    // QSizeF is -1 by -1, so the test below refuses it too.
    const QSizeF size = grid.Columns > 0 && grid.Rows > 0 ? LabelSize(grid) : QSizeF();
    if (size.width() < 15 || size.height() < 12)
        throw std::runtime_error(
            UserText("Labels of %1 by %2 mm are too small to hold a name and a code.")
                .arg(size.width(), 0, 'f', 1)
                .arg(size.height(), 0, 'f', 1)
                .toStdString());
}

void Paint(QPainter& p, const TLabelGrid& grid, const QList<TLabel>& labels, int sheet) {
    Check(grid);
    const double mm = p.device()->width() / PageWidthMm;  // device pixels in a millimetre
    const double cellW = LabelSize(grid).width(), cellH = LabelSize(grid).height();
    const int perSheet = grid.Columns * grid.Rows;
    p.save();
    // Module edges seldom fall on whole pixels, and smoothing would blur them into grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < perSheet; ++i) {
        const int at = sheet * perSheet + i;
        if (at >= labels.size()) break;
        const TLabel& label = labels[at];
        // Labels fill the sheet row by row: with 3 columns, i = 4 is row 1, column 1.
        const int row = i / grid.Columns, column = i % grid.Columns;
        const QRectF cell((grid.SideMm + column * (cellW + grid.GapXMm)) * mm,
                          (grid.TopMm + row * (cellH + grid.GapYMm)) * mm, cellW * mm, cellH * mm);
        const QRectF inner = cell.adjusted(2.5 * mm, 2.5 * mm, -2.5 * mm, -2.5 * mm);
        // The code square on the left, with a quiet margin of its own.
        const TQrCode code = QrCodeOf(CodeText(label));
        // The code takes the full inner height but at most 45% of the width, which leaves room for
        // the text. A 70 x 37 label has 65 x 32 inside, so the side is 29.25 mm.
        const double side = std::min(inner.height(), inner.width() * 0.45);
        // The side is shared among the code's modules plus 4 blank ones at each edge, the margin
        // the QR standard asks for. With 21 modules, 29.25 / 29 is about 1.01 mm each and the
        // margin about 4.03 mm.
        const double quiet = side / (code.Size + 8) * 4;
        DrawCode(p, code,
                 QRectF(inner.left() + quiet, inner.top() + (inner.height() - side) / 2 + quiet,
                        side - 2 * quiet, side - 2 * quiet));
        const QRectF text(inner.left() + side + 1.5 * mm, inner.top(),
                          inner.width() - side - 1.5 * mm, inner.height());
        QFont name(QStringLiteral("DejaVu Sans"));
        name.setBold(true);
        // Sized in pixels from millimetres, so the text keeps its proportion to the label at any
        // resolution. Low labels get smaller text: 4 mm at a height of 37, 3 mm at 24.
        name.setPixelSize(int(std::min(4.0, cellH / 8) * mm));
        p.setFont(name);
        p.setPen(Qt::black);
        QFont key(QStringLiteral("DejaVu Sans"));
        key.setPixelSize(int(std::min(3.0, cellH / 11) * mm));
        if (label.Values.isEmpty()) {
            DrawWrapped(p, label.Name, text.adjusted(0, 0, 0, -cellH * 0.25 * mm), 3);
        } else {
            // The name above, the values below it, the key at the foot.
            const QRectF names = text.adjusted(0, 0, 0, -cellH * 0.5 * mm);
            DrawWrapped(p, label.Name, names, 2);
            p.setFont(key);
            // Ends above the key's line: of the 32 mm of text height in a 37 mm label, the names
            // take 13.5 and the values 11.1, which leaves 7.4 at the foot.
            DrawWrapped(p, label.Values,
                        QRectF(text.left(), names.bottom(), text.width(), cellH * 0.3 * mm), 2);
        }
        p.setFont(key);
        // The text is placed by its baseline, so it is raised by the descent to stay inside the
        // box.
        p.drawText(QPointF(text.left(), text.bottom() - QFontMetricsF(key).descent()),
                   QString::number(label.Key));
    }
    p.restore();
}

void PaintAll(QPagedPaintDevice& device, const TLabelGrid& grid, const QList<TLabel>& labels) {
    Check(grid);
    QPainter p(&device);
    if (!p.isActive())
        throw std::runtime_error(UserText("The labels could not be drawn.").toStdString());
    const int sheets = SheetCount(grid, int(labels.size()));
    for (int sheet = 0; sheet < sheets; ++sheet) {
        // The painter starts on the first page by itself; a new page is asked for only between
        // sheets, so no blank one comes first or last.
        if (sheet > 0) device.newPage();
        Paint(p, grid, labels, sheet);
    }
}

void WritePdf(const QString& path, const TLabelGrid& grid, const QList<TLabel>& labels) {
    // Checked before the file is opened, because opening it for writing empties a file already
    // there.
    Check(grid);
    // The writer would draw into nothing without a word: the file is tried first.
    if (QFile file(path); !file.open(QIODevice::WriteOnly))
        throw std::runtime_error(UserText("The labels could not be written to '%1': %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Paint takes the device's width for the full 210 mm, so any margin would shrink the scale and
    // shift the labels.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Pelidor"));
    PaintAll(pdf, grid, labels);
}

QImage Preview(const TLabelGrid& grid, const QList<TLabel>& labels, int width) {
    QImage sheet(width, int(width * PageHeightMm / PageWidthMm), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // Only the first sheet is shown, however many the labels need.
    Paint(p, grid, labels, 0);
    // The labels' edges, as the sheet shows them.
    const double mm = width / PageWidthMm;
    // Outlines are drawn for every cell, including those without a label, and only here: they do
    // not appear in the PDF.
    p.setPen(QColor(200, 200, 200));
    const double cellW = LabelSize(grid).width(), cellH = LabelSize(grid).height();
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Columns; ++c)
            p.drawRect(QRectF((grid.SideMm + c * (cellW + grid.GapXMm)) * mm,
                              (grid.TopMm + r * (cellH + grid.GapYMm)) * mm, cellW * mm,
                              cellH * mm));
    return sheet;
}

}  // namespace LabelSheet
