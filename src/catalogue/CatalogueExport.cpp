#include "catalogue/CatalogueExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "catalogue/CatalogueFields.h"
#include "catalogue/CataloguePages.h"
#include "catalogue/ExportOutput.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemStream.h"
#include "catalogue/ItemTags.h"
#include "catalogue/PdfOutline.h"
#include "catalogue/TreeWalk.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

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
    // Copies up to and including the next quote, then adds a second one. For a"b the first round
    // appends a"" and the next one b, which gives "a""b" with the outer quotes.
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
    // The longest 64-bit number takes 20 characters with its sign. to_chars writes no terminating
    // zero, so the length comes from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    row.append(digits, end - digits);
}

// A separator or backslash inside a name gets a backslash before it, so that a path can be split
// again without taking part of a name for a level. Names with neither are returned as they are.
QByteArray PathPart(const QByteArray& name) {
    if (!name.contains(CsvPathSeparator) && !name.contains('\\')) return name;
    QByteArray part;
    for (const char c : name) {
        if (c == CsvPathSeparator || c == '\\') part += '\\';
        part += c;
    }
    return part;
}

// A number as the fields keep them, and as CSV and JSON take one: "-12.5".
bool IsPlainNumber(const QString& kept) {
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d+)?$"));
    return number.match(kept).hasMatch();
}

void WriteCsv(TItemStream& items, TOutput& out) {
    QByteArray header;
    for (const char* column : CsvColumns)
        header += (header.isEmpty() ? "" : ",") + QByteArray(column);
    // A column for each of the catalogue's fields, after the item's own, named as the field.
    for (const CatalogueFields::TDefinition& f : items.Fields()) {
        header += ',';
        AppendCsvText(header, f.Name.toUtf8());
    }
    out.Add(header + "\r\n");
    // The path of names down to each level, made once for all the items below it. An item
    // below the last level (a damaged tree's) has none: Key and Parent place it, and the paths
    // of a chain thousands deep would grow with the square of its depth.
    std::vector<QByteArray> pathTo{QByteArray()};
    const QByteArray none;
    QByteArray row;
    while (items.Next()) {
        const TOrderedItem& i = items.Item;
        const int level = items.Level;
        const bool placed = level <= ItemSchema::LevelCount;
        if (placed) pathTo.resize(size_t(level));
        row.clear();
        AppendNumber(row, i.Key);
        row += ',';
        if (i.Parent && level > 1) AppendNumber(row, i.Parent);
        row += ',';
        AppendNumber(row, level);
        row += ',';
        AppendCsvText(row, placed ? pathTo.back() : none);
        row += ',';
        AppendCsvText(row, items.Texts.Name);
        row += ',';
        AppendCsvText(row, items.Texts.Description);
        row += ',';
        if (items.Further) AppendNumber(row, items.Further);
        row += ',';
        if (!items.Tags.isEmpty()) AppendCsvText(row, ItemTags::Joined(items.Tags).toUtf8());
        // Numbers as numbers (a minus is no formula's), the rest as texts: a number field that
        // another program filled with something else is a text.
        for (int n = 0; n < items.Values.size(); ++n) {
            row += ',';
            if (items.Fields()[n].Numeric() && IsPlainNumber(items.Values[n]))
                row += items.Values[n].toLatin1();
            else
                AppendCsvText(row, items.Values[n].toUtf8());
        }
        row += "\r\n";
        out.Add(row);
        if (level >= ItemSchema::LevelCount) continue;
        const QByteArray part = PathPart(items.Texts.Name);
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

// Each item is closed when the next one shows how far up it lies. Below the last level (a
// damaged tree) the items are indented no further, so that a chain thousands deep is written in
// a size that grows with its length alone.
QByteArray Indent(int level) {
    return QByteArray(2 * std::min(level, ItemSchema::LevelCount + 1), ' ');
}

// An item's values as JSON members by the fields' names: numbers as numbers, yes or no as
// Booleans, the rest as texts; those it has none of left out.
QByteArray JsonValues(const QList<CatalogueFields::TDefinition>& fields,
                      const QStringList& values) {
    QByteArray text;
    for (int n = 0; n < values.size(); ++n) {
        if (values[n].isEmpty()) continue;
        const CatalogueFields::TDefinition& f = fields[n];
        text += (text.isEmpty() ? "" : ", ") + JsonText(f.Name.toUtf8()) + ": ";
        if (f.Numeric() && IsPlainNumber(values[n]))
            text += values[n].toLatin1();
        else if (f.Kind == CatalogueFields::TKind::YesNo)
            text += values[n] == u"1" ? "true" : "false";
        else
            text += JsonText(values[n].toUtf8());
    }
    return text;
}

void WriteJson(TItemStream& items, TOutput& out) {
    out.Add("[");
    int previous = 0;  // the level of the item before, 0 before the first
    const auto close = [&](int next) {
        QByteArray text;
        if (previous >= next) text += "}";
        for (int level = previous; level > next; --level) {
            text += "\n" + Indent(level - 1) + "]}";
            if (text.size() >= 1 << 16) {
                out.Add(text);
                text.clear();
            }
        }
        return text;
    };
    while (items.Next()) {
        const int level = items.Level;
        const TOrderedItem& i = items.Item;
        QByteArray text;
        if (previous > 0 && level > previous)
            text += ", \"children\": [\n";
        else
            text += close(level) + (previous > 0 ? ",\n" : "\n");
        text += Indent(level) + "{\"key\": " + QByteArray::number(i.Key) +
                ", \"level\": " + QByteArray::number(level) +
                ", \"name\": " + JsonText(items.Texts.Name) +
                ", \"description\": " + JsonText(items.Texts.Description) +
                ", \"picture\": " + (items.Pictured ? "true" : "false");
        if (items.Further) text += ", \"further_pictures\": " + QByteArray::number(items.Further);
        if (!items.Tags.isEmpty()) {
            text += ", \"tags\": [";
            for (int n = 0; n < items.Tags.size(); ++n)
                text += (n ? ", " : "") + JsonText(items.Tags[n].toUtf8());
            text += "]";
        }
        if (const QByteArray values = JsonValues(items.Fields(), items.Values); !values.isEmpty())
            text += ", \"fields\": {" + values + "}";
        out.Add(text);
        previous = level;
    }
    out.Add((previous > 0 ? close(1) : QByteArray()) + "\n]\n");
}

// The address of an item's picture (n: 0 its own, then the further ones) and, where the page
// must be told, its size as attributes.
using TPictureAddress =
    std::function<QString(qint64 key, const QByteArray& bytes, int n, QString* size)>;

// The printable catalogue, as HTML: each picture by the address picture() gives its bytes (a
// file beside the page, inline data, or a document's resource), with the item's name as its
// alternative text; further pictures follow the item's own.
void WriteHtml(TCatalogueStore& store, TItemStream& items, const TPictureAddress& picture,
               TOutput& out) {
    using namespace ItemSchema;
    const QString pictureSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK));
    // The page says its language (the tag "en" as the user's language gives it) and is named
    // after the catalogue.
    const QString title = QFileInfo(store.Location()).completeBaseName().toHtmlEscaped();
    out.Add(
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title>\n"
            "<style>body{font-family:sans-serif} .item{margin:0.4em 0} .name{font-weight:bold}"
            " .description{white-space:pre-wrap;margin:0.2em 0} .tags,.fields{color:#555}"
            " img{max-width:100%}</style>"
            "</head><body>\n<h1>%2</h1>\n")
            .arg(UserText("en"), title)
            .toUtf8());
    while (items.Next()) {
        const TOrderedItem& i = items.Item;
        QString html;
        QByteArray bytes;
        if (items.Pictured) {
            const auto pictureOf = store.Query(pictureSql);
            pictureOf->Bind(1, i.Key);
            if (pictureOf->Step() && !pictureOf->ColumnIsNull(0)) bytes = pictureOf->ColumnBytes(0);
        }
        const QString name = QString::fromUtf8(items.Texts.Name).toHtmlEscaped();
        html += QStringLiteral(
                    "<div class=\"item\" style=\"margin-left:%1em\">"
                    "<div class=\"name\">%2</div>")
                    .arg(2 * (items.Level - 1))
                    .arg(name);
        const auto show = [&](const QByteArray& shown, int n) {
            QString size;
            const QString source = picture(i.Key, shown, n, &size);
            if (!source.isEmpty())
                html += QStringLiteral("<img src=\"%1\" alt=\"%2\"%3> ")
                            .arg(source.toHtmlEscaped(), name, size);
        };
        if (!bytes.isEmpty() || items.Further) {
            html += QStringLiteral("<div>");
            if (!bytes.isEmpty()) show(bytes, 0);
            if (items.Further) {
                int n = 0;
                for (const TFurtherPicture& p : ItemPictures::Of(store, i.Key)) show(p.Bytes, ++n);
            }
            html += QStringLiteral("</div>");
        }
        if (const QString values = CatalogueFields::ShownValues(items.Fields(), items.Values);
            !values.isEmpty())
            html += QStringLiteral("<div class=\"fields\">%1</div>").arg(values.toHtmlEscaped());
        if (!items.Tags.isEmpty())
            html += QStringLiteral("<div class=\"tags\">%1</div>")
                        .arg(items.Tags.join(QStringLiteral(" · ")).toHtmlEscaped());
        if (!items.Texts.Description.isEmpty())
            html += QStringLiteral("<div class=\"description\">%1</div>")
                        .arg(QString::fromUtf8(items.Texts.Description)
                                 .toHtmlEscaped()
                                 .replace(QLatin1Char('\n'), QLatin1String("<br>")));
        html += QStringLiteral("</div>\n");
        out.Add(html.toUtf8());
    }
    out.Add("</body></html>\n");
}

// The saved items, read from one consistent picture of the catalogue.
struct TOpened {
    std::unique_ptr<TCatalogueStore> Store;
    ~TOpened() {
        // An exception leaving a destructor would end the program, so a failure to end the reading
        // is dropped.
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

QString PrintTitle(const TCatalogueStore& store) {
    return QFileInfo(store.Location()).completeBaseName();
}

// The PDF is laid out into a file of its own first: its bookmarks are added to it by an update
// that names the pages Qt's writer made, which only the finished file tells.
int WritePdf(const QString& catalogue, QIODevice& device, const TBranches& branch,
             const TTreeWalk::TProgress& progress) {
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
        painted = PaintCatalogue(*o->Store, branch, pdf, title, &marks, 3, progress);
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

// Upper and lower case are alike. For an unknown name *format is left untouched, so the caller
// must look at the result before using it.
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
    // Reached only by a value outside the enumeration, such as one cast from a number.
    return {};
}

int ExportCatalogue(const QString& catalogue, TExportFormat format, QIODevice& device,
                    const TBranches& branch, TExportPictures pictures,
                    const TTreeWalk::TProgress& progress) {
    if (format == TExportFormat::Pdf) return WritePdf(catalogue, device, branch, progress);
    const std::unique_ptr<TOpened> o = OpenStore(catalogue);
    TItemStream items(*o->Store, branch, progress);
    TOutput out(device);
    switch (format) {
        case TExportFormat::Csv:
            WriteCsv(items, out);
            break;
        case TExportFormat::Json:
            WriteJson(items, out);
            break;
        case TExportFormat::Html:
            WriteHtml(
                *o->Store, items,
                [&pictures](qint64 key, const QByteArray& bytes, int n, QString*) {
                    return pictures.Address(key, bytes, n);
                },
                out);
            break;
        case TExportFormat::Pdf:
            break;
    }
    out.Flush();
    return items.Count();
}

int ExportCatalogueToFile(const QString& catalogue, TExportFormat format, const QString& path,
                          const TBranches& branch, const TTreeWalk::TProgress& progress) {
    QSaveFile out(path);
    const auto failed = [&] {
        return EDatabaseError(
            UserText("The export could not be written: %1")
                .arg(QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly)) throw failed();
    // A page's pictures are files in a folder beside it, named after it. They are written into a
    // hidden folder of their own first, and moved in with the page: an export given up or failed
    // leaves none of them, and the pictures of an earlier page stay as they were.
    TExportPictures pictures;
    std::optional<QTemporaryDir> staging;
    QString folderPath;
    if (format == TExportFormat::Html) {
        const QFileInfo page(path);
        const QString folder = page.completeBaseName() + QStringLiteral("_pictures");
        folderPath = page.dir().filePath(folder);
        staging.emplace(page.dir().filePath(u'.' + folder + QStringLiteral("-XXXXXX")));
        if (!staging->isValid())
            throw EDatabaseError(UserText("The export could not be written: %1")
                                     .arg(QDir::toNativeSeparators(folderPath) +
                                          QStringLiteral(": ") + staging->errorString()));
        pictures = TExportPictures(staging->path(), folder);
    }
    const int items = ExportCatalogue(catalogue, format, out, branch, pictures, progress);
    // A write that failed in the device's buffer shows only at the flush: commit alone would
    // put the short file in place and report every item written.
    if (!out.flush()) throw failed();
    if (staging) MoveExportedPictures(staging->path(), folderPath);
    if (!out.commit()) throw failed();
    return items;
}

int PrintCatalogue(const QString& catalogue, QPagedPaintDevice& device, const TBranches& branch,
                   const TTreeWalk::TProgress& progress) {
    const std::unique_ptr<TOpened> o = OpenStore(catalogue);
    return PaintCatalogue(*o->Store, branch, device, PrintTitle(*o->Store), nullptr, 3, progress)
        .Items;
}
