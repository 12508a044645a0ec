#include "catalogue/CatalogueExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>
#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

#include "catalogue/CataloguePages.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/PdfOutline.h"
#include "catalogue/TreeOrder.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// Output gathered in large pieces: one write call per megabyte, not per item.
class TOutput {
public:
    explicit TOutput(QIODevice& device) : FDevice(device) { FBuffer.reserve(Chunk + 4096); }
    void Add(const QByteArray& bytes) {
        FBuffer += bytes;
        if (FBuffer.size() >= Chunk) Flush();
    }
    void Add(const char* text) { Add(QByteArray(text)); }
    void Flush() {
        if (!FBuffer.isEmpty() && FDevice.write(FBuffer) != FBuffer.size())
            throw EDatabaseError(
                UserText("The export could not be written: %1").arg(FDevice.errorString()));
        FBuffer.clear();
    }

private:
    static constexpr qsizetype Chunk = 1 << 20;
    QIODevice& FDevice;
    QByteArray FBuffer;
};

}  // namespace

bool CsvCellNeedsGuard(QByteArrayView cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == '\'') ++i;
    return i < cell.size() && cell[i] != '\0' && std::strchr("=+-@\t\r", cell[i]) != nullptr;
}

namespace {

// Appends a field, quoted when it holds a separator, a quote or a line break.
void AppendCsvField(QByteArray& row, const QByteArray& bytes) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    if (!std::memchr(data, ',', size_t(size)) && !std::memchr(data, '"', size_t(size)) &&
        !std::memchr(data, '\n', size_t(size)) && !std::memchr(data, '\r', size_t(size))) {
        row.append(bytes);
        return;
    }
    row += '"';
    for (qsizetype from = 0; from < size;) {
        const void* quote = std::memchr(data + from, '"', size_t(size - from));
        const qsizetype to = quote ? static_cast<const char*>(quote) - data + 1 : size;
        row.append(data + from, to - from);
        if (quote) row += '"';  // doubled
        from = to;
    }
    row += '"';
}

void AppendCsvText(QByteArray& row, const QByteArray& text) {
    AppendCsvField(row, CsvCellNeedsGuard(text) ? '\'' + text : text);
}

void AppendNumber(QByteArray& row, qint64 n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    row.append(digits, end - digits);
}

QByteArray PathPart(const QByteArray& name) {
    if (!name.contains(CsvPathSeparator) && !name.contains('\\')) return name;
    QByteArray part;
    for (const char c : name) {
        if (c == CsvPathSeparator || c == '\\') part += '\\';
        part += c;
    }
    return part;
}

void WriteCsv(const std::vector<TPlacedItem>& items, const QHash<qint64, int>& further,
              TOutput& out) {
    QByteArray header;
    for (const char* column : CsvColumns)
        header += (header.isEmpty() ? "" : ",") + QByteArray(column);
    out.Add(header + "\r\n");
    // The path of names down to each level, made once for all the items below it.
    std::vector<QByteArray> pathTo{QByteArray()};
    QByteArray row;
    for (const TPlacedItem& p : items) {
        const TOrderedItem& i = *p.Item;
        pathTo.resize(size_t(p.Level));
        row.clear();
        AppendNumber(row, i.Key);
        row += ',';
        if (i.Parent && p.Level > 1) AppendNumber(row, i.Parent);
        row += ',';
        AppendNumber(row, p.Level);
        row += ',';
        AppendCsvText(row, pathTo.back());
        row += ',';
        AppendCsvText(row, i.Name);
        row += ',';
        AppendCsvText(row, i.Description);
        row += ',';
        if (const int n = further.value(i.Key)) AppendNumber(row, n);
        row += "\r\n";
        out.Add(row);
        const QByteArray part = PathPart(i.Name);
        pathTo.push_back(pathTo.back().isEmpty() ? part : pathTo.back() + CsvPathSeparator + part);
    }
}

}  // namespace

QByteArray JsonText(const QByteArray& text) {
    QByteArray out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += "\\u" + QByteArray::number(int(c), 16).rightJustified(4, '0');
                else
                    out += c;  // UTF-8 passes as it is
        }
    }
    return out + '"';
}

namespace {

void WriteJson(const std::vector<TPlacedItem>& items, const QHash<qint64, int>& further,
               const QSet<qint64>& pictured, TOutput& out) {
    out.Add("[");
    int open = 0;  // items whose children's list is open
    for (size_t n = 0; n < items.size(); ++n) {
        const TPlacedItem& p = items[n];
        const bool first = n == 0 || items[n - 1].Level < p.Level;
        QByteArray text = first ? "\n" : ",\n";
        text += QByteArray(2 * p.Level, ' ') + "{\"key\": " + QByteArray::number(p.Item->Key) +
                ", \"level\": " + QByteArray::number(p.Level) +
                ", \"name\": " + JsonText(p.Item->Name) +
                ", \"description\": " + JsonText(p.Item->Description) +
                ", \"picture\": " + (pictured.contains(p.Item->Key) ? "true" : "false");
        if (const int pictures = further.value(p.Item->Key))
            text += ", \"further_pictures\": " + QByteArray::number(pictures);
        const int next = n + 1 < items.size() ? items[n + 1].Level : 1;
        if (next > p.Level) {
            text += ", \"children\": [";
            ++open;
        } else {
            text += "}";
            for (int level = p.Level; level > next; --level, --open)
                text += "\n" + QByteArray(2 * (level - 1), ' ') + "]}";
        }
        out.Add(text);
    }
    out.Add("\n]\n");
}

// The items with a picture of their own (read from the rows' headers, not the pictures).
QSet<qint64> Pictured(TCatalogueStore& store) {
    using namespace ItemSchema;
    QSet<qint64> keys;
    const auto q = store.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL")
                                   .arg(Name(PK), QLatin1String(TableName), Name(IMAGEM)));
    while (q->Step()) keys.insert(q->ColumnInt(0));
    return keys;
}

// The address of an item's picture (n: 0 its own, then the further ones) and, where the page
// must be told, its size as attributes.
using TPictureAddress =
    std::function<QString(qint64 key, const QByteArray& bytes, int n, QString* size)>;

// The printable catalogue, as HTML: each picture by the address picture() gives its bytes (a
// file beside the page, inline data, or a document's resource), with the item's name as its
// alternative text; further pictures follow the item's own.
QString CatalogueHtml(TCatalogueStore& store, const std::vector<TPlacedItem>& items,
                      const TPictureAddress& picture) {
    using namespace ItemSchema;
    const QHash<qint64, int> further = ItemPictures::Counts(store);
    const QString pictureSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK));
    // The page says its language (the tag "en" as the user's language gives it) and is named
    // after the catalogue.
    const QString title = QFileInfo(store.Location()).completeBaseName().toHtmlEscaped();
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title>\n"
            "<style>body{font-family:sans-serif} .item{margin:0.4em 0} .name{font-weight:bold}"
            " .description{white-space:pre-wrap;margin:0.2em 0} img{max-width:100%}</style>"
            "</head><body>\n<h1>%2</h1>\n")
            .arg(UserText("en"), title);
    for (const TPlacedItem& p : items) {
        const TOrderedItem& i = *p.Item;
        QByteArray bytes;
        {
            const auto pictureOf = store.Query(pictureSql);
            pictureOf->Bind(1, i.Key);
            if (pictureOf->Step() && !pictureOf->ColumnIsNull(0)) bytes = pictureOf->ColumnBytes(0);
        }
        const QString name = QString::fromUtf8(i.Name).toHtmlEscaped();
        html += QStringLiteral(
                    "<div class=\"item\" style=\"margin-left:%1em\">"
                    "<div class=\"name\">%2</div>")
                    .arg(2 * (p.Level - 1))
                    .arg(name);
        const auto show = [&](const QByteArray& shown, int n) {
            QString size;
            const QString source = picture(i.Key, shown, n, &size);
            if (!source.isEmpty())
                html += QStringLiteral("<img src=\"%1\" alt=\"%2\"%3> ")
                            .arg(source.toHtmlEscaped(), name, size);
        };
        if (!bytes.isEmpty() || further.contains(i.Key)) {
            html += QStringLiteral("<div>");
            if (!bytes.isEmpty()) show(bytes, 0);
            if (further.contains(i.Key)) {
                int n = 0;
                for (const TFurtherPicture& p : ItemPictures::Of(store, i.Key)) show(p.Bytes, ++n);
            }
            html += QStringLiteral("</div>");
        }
        if (!i.Description.isEmpty())
            html += QStringLiteral("<div class=\"description\">%1</div>")
                        .arg(QString::fromUtf8(i.Description)
                                 .toHtmlEscaped()
                                 .replace(QLatin1Char('\n'), QLatin1String("<br>")));
        html += QStringLiteral("</div>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

// The saved items, read from one consistent picture of the catalogue.
struct TOpened {
    std::unique_ptr<TCatalogueStore> Store;
    std::unique_ptr<TTreeOrder> Order;
    std::vector<TPlacedItem> Items;
    ~TOpened() {
        try {
            if (Store) Store->EndReading();
        } catch (const EDatabaseError&) {
            // the picture is let go with the connection
        }
    }
};

std::unique_ptr<TOpened> OpenStore(const QString& catalogue) {
    auto o = std::make_unique<TOpened>();
    TStoreOptions options;
    options.ReadOnly = true;
    o->Store = OpenCatalogueStore(catalogue, options);
    o->Store->Verify(ItemSchema::Description());
    o->Store->BeginReading();
    return o;
}

std::unique_ptr<TOpened> Open(const QString& catalogue, qint64 branch) {
    auto o = OpenStore(catalogue);
    o->Order = std::make_unique<TTreeOrder>(*o->Store);
    o->Items = o->Order->Items(branch);
    return o;
}

QString PrintTitle(const TCatalogueStore& store) {
    return QFileInfo(store.Location()).completeBaseName();
}

// The PDF is laid out into a file of its own first: its bookmarks are added to it by an update
// that names the pages Qt's writer made, which only the finished file tells.
int WritePdf(const QString& catalogue, QIODevice& device, qint64 branch) {
    const std::unique_ptr<TOpened> o = OpenStore(catalogue);
    const QString title = PrintTitle(*o->Store);
    QTemporaryFile laidOut;
    // Qt's writer does not say when a write failed: the file does.
    const auto failed = [&laidOut] {
        return EDatabaseError(
            UserText("The export could not be written: %1").arg(laidOut.errorString()));
    };
    const auto sound = [&laidOut] {
        return laidOut.flush() && laidOut.error() == QFileDevice::NoError;
    };
    if (!laidOut.open()) throw failed();
    std::vector<TPageMark> marks;
    TPaintedCatalogue painted;
    double dotsPerPoint = 1;
    QRectF page, painting;
    {
        QPdfWriter pdf(&laidOut);
        pdf.setTitle(title);
        pdf.setCreator(QCoreApplication::applicationName());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        dotsPerPoint = pdf.resolution() / 72.0;
        page = pdf.pageLayout().fullRect(QPageLayout::Point);
        painting = pdf.pageLayout().paintRect(QPageLayout::Point);
        painted = PaintCatalogue(*o->Store, branch, pdf, title, &marks);
    }
    std::vector<TPdfBookmark> bookmarks;
    bookmarks.reserve(marks.size());
    for (const TPageMark& m : marks)
        bookmarks.push_back(
            {m.Level, m.Page, page.height() - painting.top() - m.Y / dotsPerPoint + 2, m.Title});
    if (!sound()) throw failed();
    AddPdfBookmarks(laidOut, bookmarks);
    if (!sound() || !laidOut.seek(0)) throw failed();
    TOutput out(device);
    for (QByteArray chunk = laidOut.read(1 << 20); !chunk.isEmpty(); chunk = laidOut.read(1 << 20))
        out.Add(chunk);
    if (!laidOut.atEnd()) throw failed();
    out.Flush();
    return painted.Items;
}

}  // namespace

bool ExportFormatByName(const QString& name, TExportFormat* format) {
    const QString n = name.toLower();
    if (n == QLatin1String("csv"))
        *format = TExportFormat::Csv;
    else if (n == QLatin1String("json"))
        *format = TExportFormat::Json;
    else if (n == QLatin1String("html"))
        *format = TExportFormat::Html;
    else if (n == QLatin1String("pdf"))
        *format = TExportFormat::Pdf;
    else
        return false;
    return true;
}

QString ExportFormatSuffix(TExportFormat format) {
    switch (format) {
        case TExportFormat::Csv:
            return QStringLiteral("csv");
        case TExportFormat::Json:
            return QStringLiteral("json");
        case TExportFormat::Html:
            return QStringLiteral("html");
        case TExportFormat::Pdf:
            return QStringLiteral("pdf");
    }
    return {};
}

int ExportCatalogue(const QString& catalogue, TExportFormat format, QIODevice& device,
                    qint64 branch, TExportPictures pictures) {
    if (format == TExportFormat::Pdf) return WritePdf(catalogue, device, branch);
    const std::unique_ptr<TOpened> opened = Open(catalogue, branch);
    TOpened& o = *opened;
    TOutput out(device);
    switch (format) {
        case TExportFormat::Csv:
            WriteCsv(o.Items, ItemPictures::Counts(*o.Store), out);
            break;
        case TExportFormat::Json:
            WriteJson(o.Items, ItemPictures::Counts(*o.Store), Pictured(*o.Store), out);
            break;
        case TExportFormat::Html:
            out.Add(CatalogueHtml(*o.Store, o.Items,
                                  [&pictures](qint64 key, const QByteArray& bytes, int n,
                                              QString*) { return pictures.Address(key, bytes, n); })
                        .toUtf8());
            break;
        case TExportFormat::Pdf:
            break;
    }
    out.Flush();
    return int(o.Items.size());
}

int ExportCatalogueToFile(const QString& catalogue, TExportFormat format, const QString& path,
                          qint64 branch) {
    QSaveFile out(path);
    const auto failed = [&] {
        return EDatabaseError(
            UserText("The export could not be written: %1")
                .arg(QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly)) throw failed();
    // A page's pictures are files in a folder beside it, named after it.
    TExportPictures pictures;
    if (format == TExportFormat::Html) {
        const QFileInfo page(path);
        const QString folder = page.completeBaseName() + QStringLiteral("_pictures");
        pictures = TExportPictures(page.dir().filePath(folder), folder);
    }
    const int items = ExportCatalogue(catalogue, format, out, branch, pictures);
    // A write that failed in the device's buffer shows only at the flush: commit alone would
    // put the short file in place and report every item written.
    if (!out.flush() || !out.commit()) throw failed();
    return items;
}

int PrintCatalogue(const QString& catalogue, QPagedPaintDevice& device, qint64 branch) {
    const std::unique_ptr<TOpened> o = OpenStore(catalogue);
    return PaintCatalogue(*o->Store, branch, device, PrintTitle(*o->Store)).Items;
}
