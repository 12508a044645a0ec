/*
 * Paints the items of a catalogue branch onto the pages of a paged device, in the order the tree
 * walk gives them. TPages holds the painter, the vertical position and the page number, and breaks
 * pages when asked for room. TWrapped wraps a text before it is painted, so the item loop can add
 * up heights and ask for that room first. Positions are in device units; millimetre sizes pass
 * through TPages::Mm. Finish must come last, since it writes the last page's footer and gives the
 * page count.
 */
#include "catalogue/CataloguePages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <memory>

#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "catalogue/TreeWalk.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// Millimetres on paper; for the two pictures, the side of the square each is fitted into.
constexpr double IndentMm = 8, GapMm = 2.5, OwnPictureMm = 45, FurtherPictureMm = 24;
constexpr int KeptDescriptionLines = 2;  // kept on the page of the item's name

// Any spacing between letters makes the shaper leave ligatures out: "fi" stays two letters.
QFont TextFont(int pointSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

// The cursor runs from 0 at the top of a page to FHeight, where the footer's strip begins.
// Painting does not move it: a caller asks for Room, paints at Y, then moves Down by the height
// used.
class TPages {
public:
    TPages(QPagedPaintDevice& device, const QString& title) : FDevice(device), FTitle(title) {
        if (!FPainter.begin(&FDevice))
            throw EDatabaseError(UserText("The catalogue could not be laid out on pages."));
        // Device units in a millimetre: at 1200 dpi, about 47.2.
        FMm = FDevice.logicalDpiY() / 25.4;
        FWidth = FDevice.width();
        FFooter = QFontMetricsF(TextFont(8, false), &FDevice).height() * 1.6;
        FHeight = FDevice.height() - FFooter;
    }
    // Still active here when an exception ended the layout before Finish.
    ~TPages() {
        if (FPainter.isActive()) FPainter.end();
    }
    double Mm(double mm) const { return mm * FMm; }
    double Width() const { return FWidth; }
    double Y() const { return FY; }
    void Down(double by) { FY += by; }
    // Room for this much below the last thing painted, on a new page if this one has not.
    void Room(double height) {
        // A block that does not fit at the top of a page gets no new page, as the next would be no
        // taller; it starts where it is. With FHeight 1000 and FY 950, a height of 60 breaks the
        // page and one of 50 still fits.
        if (FY > 0 && FY + height > FHeight) NewPage();
    }
    QPainter& Painter() { return FPainter; }
    // Counted from 0 for the page marks, while FPage and the footer count from 1.
    int Page() const { return FPage - 1; }
    int Finish() {
        // NewPage writes the footer of the page it leaves, so the last page gets its own here.
        Footer();
        if (!FPainter.end())
            throw EDatabaseError(UserText("The catalogue could not be laid out on pages."));
        return FPage;
    }

private:
    void NewPage() {
        Footer();
        if (!FDevice.newPage())
            throw EDatabaseError(UserText("The catalogue could not be laid out on pages."));
        ++FPage;
        FY = 0;
    }
    void Footer() {
        FPainter.setFont(TextFont(8, false));
        FPainter.setPen(Qt::darkGray);
        FPainter.drawText(QRectF(0, FHeight, FWidth, FFooter), Qt::AlignRight | Qt::AlignBottom,
                          QStringLiteral("%1 · %2").arg(FTitle).arg(FPage));
        // Text lines are drawn with the painter's current pen, so grey would carry over into the
        // items.
        FPainter.setPen(Qt::black);
    }

    QPagedPaintDevice& FDevice;
    QString FTitle;
    QPainter FPainter;
    double FMm = 1, FWidth = 0, FHeight = 0, FFooter = 0, FY = 0;
    int FPage = 1;
};

// A text wrapped to a width; its lines painted one by one.
class TWrapped {
public:
    // QTextLayout lays out a single paragraph, in which a line separator, not a newline, forces a
    // break. Measuring against the device makes the heights match what is painted there.
    TWrapped(const QString& text, const QFont& font, double width, QPaintDevice* device)
        : FLayout(QString(text).replace(u'\n', QChar::LineSeparator), font, device) {
        QTextOption option;
        // A word wider than the line is broken inside rather than running past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        FLayout.setTextOption(option);
        FLayout.beginLayout();
        for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine())
            line.setLineWidth(width);
        FLayout.endLayout();
    }
    // An empty text counts as no lines, so it takes no height and paints nothing.
    int Lines() const { return FLayout.text().isEmpty() ? 0 : FLayout.lineCount(); }
    double Height(int lines) const {
        double h = 0;
        for (int i = 0; i < std::min(lines, Lines()); ++i) h += FLayout.lineAt(i).height();
        return h;
    }
    // Each line where there is room for it, on the next page where there is not.
    void Paint(TPages& pages, double x) {
        for (int i = 0; i < Lines(); ++i) {
            const QTextLine line = FLayout.lineAt(i);
            pages.Room(line.height());
            // Drawing adds the line's own offset within the layout; taking it off puts the line at
            // the cursor, whatever page it falls on.
            line.draw(&pages.Painter(), QPointF(x, pages.Y() - line.y()));
            pages.Down(line.height());
        }
    }

private:
    QTextLayout FLayout;
};

// A null Image marks a picture that could not be decoded; measuring and painting both skip it.
struct TShownPicture {
    QImage Image;
    QSizeF Size;  // on the page
};

}  // namespace

// Reads, measures and paints one item at a time. marks may be null; otherwise it gets an entry for
// each painted item down to level markedLevels. Raises EDatabaseError when the device refuses to
// begin, turn a page or finish.
TPaintedCatalogue PaintCatalogue(TCatalogueStore& store, const TBranches& branch,
                                 QPagedPaintDevice& device, const QString& title,
                                 std::vector<TPageMark>* marks, int markedLevels,
                                 const TTreeWalk::TProgress& progress) {
    using namespace ItemSchema;
    TTreeWalk walk(store, branch, progress);
    TPages pages(device, title);
    QPaintDevice* measure = &device;
    const QFont titleFont = TextFont(18, true), topName = TextFont(13, true),
                name = TextFont(11, true), text = TextFont(10, false);
    TWrapped heading(title, titleFont, pages.Width(), measure);
    heading.Paint(pages, 0);
    pages.Down(pages.Mm(GapMm * 2));

    const QHash<qint64, int> further = ItemPictures::Counts(store);
    const QString itemSql =
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5=?")
            .arg(Name(NOME), Name(DESCRICAO), Name(IMAGEM), QLatin1String(TableName), Name(PK));
    const auto shown = [&](const QByteArray& bytes, double mm) {
        TShownPicture p;
        try {
            p.Image = DecodePicture(bytes, UserText("The stored picture"), QSize(1600, 1600));
        } catch (const EPictureError&) {
            return p;  // one that cannot be decoded is left out
        }
        const double side = pages.Mm(mm);
        // The longer side becomes the given one, smaller pictures being enlarged: 400 by 300
        // pixels at 45 mm gives 45 by 33.75 mm.
        p.Size = QSizeF(p.Image.size()).scaled(side, side, Qt::KeepAspectRatio);
        return p;
    };

    const bool tagged = ItemTags::Exists(store);
    CatalogueFields::TValueReader values(store, CatalogueFields::All(store));
    TPaintedCatalogue painted;
    while (walk.Next()) {
        const qint64 key = walk.Key();
        const int level = walk.Level();
        QString itemName, itemDescription;
        QByteArray own;
        {
            const auto row = store.Query(itemSql);
            row->Bind(1, key);
            if (!row->Step()) continue;  // gone since the walk saw it
            itemName = QString::fromUtf8(row->ColumnBytes(0));
            if (!row->ColumnIsNull(1)) itemDescription = QString::fromUtf8(row->ColumnBytes(1));
            if (!row->ColumnIsNull(2)) own = row->ColumnBytes(2);
        }
        // Counted after the row is found, so items gone meanwhile are left out.
        ++painted.Items;
        // Level 1 starts at the left edge, level 3 at 16 mm. The width kept is at least 40 mm,
        // even where the indent leaves less.
        const double x = pages.Mm(IndentMm) * (level - 1);
        const double width = std::max(pages.Width() - x, pages.Mm(40));
        TWrapped nameLines(itemName, level == 1 ? topName : name, width, measure);
        TWrapped description(itemDescription, text, width, measure);
        const QStringList tags = tagged ? ItemTags::Of(store, key) : QStringList();
        TWrapped tagLines(tags.join(QStringLiteral(" · ")), text, width, measure);
        const QString shownValues = CatalogueFields::ShownValues(values.Fields(), values.Of(key));
        TWrapped valueLines(shownValues, text, width, measure);
        // The item's own picture, then its further ones in a row below it.
        std::vector<TShownPicture> pictures;
        if (!own.isEmpty()) pictures.push_back(shown(own, OwnPictureMm));
        if (further.contains(key))
            for (const TFurtherPicture& f : ItemPictures::Of(store, key))
                pictures.push_back(shown(f.Bytes, FurtherPictureMm));
        double picturesHeight = 0, rowHeight = 0, rowWidth = 0;
        // A first pass that breaks rows by the same rule as the painting below, to know the height
        // beforehand. In 160 mm, a 45 mm picture and four of 24 mm take 151 mm with their gaps; a
        // fifth would reach 175 and starts a new row.
        for (const TShownPicture& p : pictures) {
            if (p.Image.isNull()) continue;
            if (rowWidth > 0 && rowWidth + p.Size.width() > width) {
                picturesHeight += rowHeight + pages.Mm(1);
                rowWidth = rowHeight = 0;
            }
            rowWidth += p.Size.width() + pages.Mm(2);
            rowHeight = std::max(rowHeight, p.Size.height());
        }
        picturesHeight += rowHeight ? rowHeight + pages.Mm(1) : 0;

        // The name, its pictures and the first lines of its description on one page.
        pages.Room(nameLines.Height(nameLines.Lines()) +
                   (tags.isEmpty() ? 0 : tagLines.Height(tagLines.Lines())) +
                   (shownValues.isEmpty() ? 0 : valueLines.Height(valueLines.Lines())) +
                   picturesHeight + description.Height(KeptDescriptionLines));
        // Taken after Room, which may have turned the page, and before the name is painted, which
        // moves the cursor: the mark points at the name's top.
        if (marks && level <= markedLevels)
            marks->push_back({level, pages.Page(), pages.Y(), itemName.simplified()});
        nameLines.Paint(pages, x);
        if (!shownValues.isEmpty()) valueLines.Paint(pages, x);
        if (!tags.isEmpty()) tagLines.Paint(pages, x);
        double px = x;
        rowHeight = 0;
        for (const TShownPicture& p : pictures) {
            if (p.Image.isNull()) continue;
            if (px > x && px + p.Size.width() > x + width) {
                pages.Down(rowHeight + pages.Mm(1));
                px = x;
                rowHeight = 0;
            }
            pages.Room(p.Size.height());
            pages.Painter().drawImage(QRectF(QPointF(px, pages.Y() + pages.Mm(0.5)), p.Size),
                                      p.Image);
            px += p.Size.width() + pages.Mm(2);
            rowHeight = std::max(rowHeight, p.Size.height());
        }
        // The cursor stays at the row's top while its pictures are placed side by side, so the
        // last row's height is added here.
        if (rowHeight) pages.Down(rowHeight + pages.Mm(1));
        // Lines beyond those kept with the name run on to following pages as needed.
        description.Paint(pages, x);
        pages.Down(pages.Mm(GapMm));
    }
    painted.Pages = pages.Finish();
    return painted;
}
