/*
 * Writes a catalogue, or one branch of it, as CSV, JSON, HTML or PDF, and builds the printable
 * document for other callers. Open reads the SQLite file and gives a flat list of items in tree
 * order, each with its level; the CSV and JSON writers rebuild paths and nesting from that order
 * alone, so it must have parents directly before their descendants. CSV, JSON and HTML pass
 * through TOutput, which has to be flushed at the end. PDF is printed from a QTextDocument made of
 * the same HTML, with pictures held as resources. A catalogue that cannot be opened is reported as
 * EDatabaseError.
 */
#include "app/CatalogueExport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <functional>
#include <vector>

#include "app/TreeOrder.h"
#include "platform/db/DBTypes.h"
#include "platform/db/UserText.h"
#include "schema/ItemSchema.h"

namespace {

// Output gathered in large pieces: one write call per megabyte, not per item.
class TOutput {
public:
    // The device is only referred to and must outlive this object. The reserve leaves room for the
    // piece that takes the buffer past a megabyte.
    explicit TOutput(QIODevice& device) : FDevice(device) { FBuffer.reserve(Chunk + 4096); }
    void Add(const QByteArray& bytes) {
        FBuffer += bytes;
        if (FBuffer.size() >= Chunk) Flush();
    }
    void Add(const char* text) { Add(QByteArray(text)); }
    // Nothing calls this on destruction, so whoever fills the buffer must call it last or lose
    // what is still waiting. A short write counts as a failure too; with an empty buffer nothing
    // is written.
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

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// say "a", b becomes "say ""a"", b", while plain text goes out as it is.
QByteArray CsvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// Makes a name fit to stand between path separators. Backslashes are doubled before separators get
// theirs; the other way round, the added backslashes would be doubled as well. If the separator
// were /, the name a\/b would become a\\\/b.
QString PathPart(QString name) {
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char(CsvPathSeparator), QStringLiteral("\\") + QChar(CsvPathSeparator));
    return name;
}

void WriteCsv(const std::vector<TPlacedItem>& items, TOutput& out) {
    QByteArray header;
    // The column names must stay in the order in which the rows below are put together: key,
    // parent, level, path, name, description.
    for (const char* column : CsvColumns)
        header += (header.isEmpty() ? "" : ",") + QByteArray(column);
    out.Add(header + "\r\n");
    std::vector<QString> above;  // the path parts of the items above, by level
    for (const TPlacedItem& p : items) {
        // Cuts the path back to the items above this one. After items at levels 1, 2 and 3 it
        // holds three parts; an item at level 2 cuts it to one, its parent. Levels must start at 1
        // and grow by one at most from item to item, or empty parts would appear in the path.
        above.resize(size_t(p.Level - 1));
        QString path;
        for (const QString& part : above) {
            if (!path.isEmpty()) path += QLatin1Char(CsvPathSeparator);
            path += part;
        }
        const TOrderedItem& i = *p.Item;
        // The parent is left blank at level 1, even when the item has one: the top item of an
        // exported branch has its parent outside the file.
        QByteArray row = QByteArray::number(i.Key) + ',' +
                         (i.Parent && p.Level > 1 ? QByteArray::number(i.Parent) : QByteArray()) +
                         ',' + QByteArray::number(p.Level) + ',' + CsvField(path) + ',' +
                         CsvField(i.Name) + ',' + CsvField(i.Description) + "\r\n";
        out.Add(row);
        // Added only after the row is written, so an item's path names the items above it and not
        // the item itself.
        above.push_back(PathPart(i.Name));
    }
}

QByteArray JsonString(const QString& text) {
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20)
                    out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
                else
                    out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

// Writes nested objects from the flat list without recursion. Each item looks at the level before
// it to decide on a comma and at the level after it to decide whether to stay open for children or
// to close. Only one item's text is built at a time, so the nesting is never held in memory as a
// whole.
void WriteJson(const std::vector<TPlacedItem>& items, TOutput& out) {
    out.Add("[");
    int open = 0;  // items whose children's list is open
    for (size_t n = 0; n < items.size(); ++n) {
        const TPlacedItem& p = items[n];
        // An item deeper than the one before it is that item's first child and starts a new list,
        // so it takes no comma.
        const bool first = n == 0 || items[n - 1].Level < p.Level;
        QByteArray text = first ? "\n" : ",\n";
        text += QByteArray(2 * p.Level, ' ') + "{\"key\": " + QByteArray::number(p.Item->Key) +
                ", \"name\": " + JsonString(p.Item->Name) +
                ", \"description\": " + JsonString(p.Item->Description);
        // The end of the list counts as level 1, so the last item closes all that is still open
        // above it.
        const int next = n + 1 < items.size() ? items[n + 1].Level : 1;
        if (next > p.Level) {
            text += ", \"children\": [";
            ++open;
        } else {
            text += "}";
            // One "]}" for each level climbed: an item at level 3 followed by one at level 1
            // closes itself, then its parent at level 2, then the item at level 1. Each is
            // indented like the object it closes.
            for (int level = p.Level; level > next; --level, --open)
                text += "\n" + QByteArray(2 * (level - 1), ' ') + "]}";
        }
        out.Add(text);
    }
    // With no items this gives an empty array, which is still valid JSON.
    out.Add("\n]\n");
}

// The printable catalogue, as HTML: pictures inline (data addresses) for a file of its own, or
// by name for a document that holds them as resources.
QString CatalogueHtml(SQLite::Database& db, const std::vector<TPlacedItem>& items,
                      const std::function<QString(qint64, const QByteArray&)>& picture) {
    using namespace ItemSchema;
    // Prepared once and run again for each item, so pictures are read one by one as the page is
    // built.
    SQLite::Statement pictureOf(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                        .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK))
                                        .toStdString());
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
            "<style>body{font-family:sans-serif} .item{margin:0.4em 0} .name{font-weight:bold}"
            " .description{white-space:pre-wrap;margin:0.2em 0} img{max-width:200px}</style>"
            "</head><body>\n")
            .arg(UserText("Catalogue"));
    for (const TPlacedItem& p : items) {
        const TOrderedItem& i = *p.Item;
        // The previous item's run may still stand on its row, and SQLite takes no new value until
        // it is reset.
        pictureOf.reset();
        pictureOf.bind(1, static_cast<int64_t>(i.Key));
        QByteArray bytes;
        if (pictureOf.executeStep() && !pictureOf.getColumn(0).isNull()) {
            const SQLite::Column c = pictureOf.getColumn(0);
            // Copies the picture: SQLite's own memory for it lasts only until the statement is
            // stepped or reset.
            bytes = QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
        }
        // The name goes in last, so a name that itself contains %1 is not taken for a place to
        // fill. Level 1 gives a margin of 0em, level 3 one of 4em.
        html += QStringLiteral(
                    "<div class=\"item\" style=\"margin-left:%1em\">"
                    "<div class=\"name\">%2</div>")
                    .arg(2 * (p.Level - 1))
                    .arg(i.Name.toHtmlEscaped());
        if (!bytes.isEmpty()) {
            const QString source = picture(i.Key, bytes);
            // An empty answer from the callback means the picture cannot be shown; the item is
            // then written without one.
            if (!source.isEmpty()) html += QStringLiteral("<img src=\"%1\" alt=\"\">").arg(source);
        }
        // Escaped first and given its line breaks after, or the breaks would be escaped too and
        // show as text.
        if (!i.Description.isEmpty())
            html += QStringLiteral("<div class=\"description\">%1</div>")
                        .arg(i.Description.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                   QLatin1String("<br>")));
        html += QStringLiteral("</div>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

// Keeps the database and the order alive for as long as the placed items are in use, since those
// reach their data through a pointer. Both are on the heap, so returning this structure by value
// does not move them. Destruction runs from the items back to the database.
struct TOpened {
    std::unique_ptr<SQLite::Database> Db;
    std::unique_ptr<TTreeOrder> Order;
    std::vector<TPlacedItem> Items;
};

TOpened Open(const QString& catalogue, qint64 branch) {
    TOpened o;
    try {
        o.Db = std::make_unique<SQLite::Database>(catalogue.toStdString(), SQLite::OPEN_READONLY);
        o.Order = std::make_unique<TTreeOrder>(*o.Db);
    } catch (const SQLite::Exception& e) {
        // Turns SQLite's own exception into the program's, naming the file in the form the
        // platform uses.
        throw EDatabaseError(
            UserText("The catalogue '%1' cannot be read: %2")
                .arg(QDir::toNativeSeparators(catalogue), QString::fromUtf8(e.what())));
    }
    o.Items = o.Order->Items(branch);
    return o;
}

// The callback runs while the HTML is being built, so every picture is already a resource of the
// document when setHtml meets its name.
std::unique_ptr<QTextDocument> Document(TOpened& o) {
    auto document = std::make_unique<QTextDocument>();
    QTextDocument* d = document.get();
    const QString html = CatalogueHtml(*o.Db, o.Items, [d](qint64 key, const QByteArray& bytes) {
        QImage image;
        // Bytes that are no readable image give an empty name, which leaves the picture out.
        if (!image.loadFromData(bytes)) return QString();
        // Only wide pictures are reduced, keeping their shape: 800 by 600 becomes 200 by 150.
        if (image.width() > 200) image = image.scaledToWidth(200, Qt::SmoothTransformation);
        // The key makes the name unique within the document, so no picture replaces another.
        const QString name = QStringLiteral("picture:%1").arg(key);
        d->addResource(QTextDocument::ImageResource, QUrl(name), image);
        return name;
    });
    document->setHtml(html);
    return document;
}

}  // namespace

// Upper and lower case are alike. An unknown name returns false and leaves the caller's format as
// it was.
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

// Gives the same words that ExportFormatByName accepts, so the two can be used in either
// direction.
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

// Returns the number of items exported. The catalogue is opened before the device is touched, so
// one that cannot be read throws with nothing written.
int ExportCatalogue(const QString& catalogue, TExportFormat format, QIODevice& device,
                    qint64 branch) {
    TOpened o = Open(catalogue, branch);
    TOutput out(device);
    switch (format) {
        case TExportFormat::Csv:
            WriteCsv(o.Items, out);
            break;
        case TExportFormat::Json:
            WriteJson(o.Items, out);
            break;
        case TExportFormat::Html:
            out.Add(CatalogueHtml(*o.Db, o.Items, [](qint64, const QByteArray& bytes) {
                        // The stored bytes as they are: a bitmap file, which browsers show.
                        return QStringLiteral("data:image/bmp;base64,") +
                               QString::fromLatin1(bytes.toBase64());
                    }).toUtf8());
            break;
        case TExportFormat::Pdf: {
            const std::unique_ptr<QTextDocument> document = Document(o);
            // The PDF goes straight to the device and not through the buffer, so the Flush below
            // finds nothing to write. The inner block destroys the writer before the document it
            // printed.
            QPdfWriter pdf(&device);
            pdf.setTitle(QFileInfo(catalogue).completeBaseName());
            pdf.setPageSize(QPageSize(QPageSize::A4));
            document->print(&pdf);
            break;
        }
    }
    // Sends the last piece, which for a small catalogue is the whole export.
    out.Flush();
    return int(o.Items.size());
}

// The document holds its own text and pictures, so it stays usable after the database is closed on
// return. The count is optional: pass null to do without it.
std::unique_ptr<QTextDocument> CatalogueDocument(const QString& catalogue, qint64 branch,
                                                 int* items) {
    TOpened o = Open(catalogue, branch);
    if (items) *items = int(o.Items.size());
    return Document(o);
}
