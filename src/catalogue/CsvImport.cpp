#include "catalogue/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <vector>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/ItemTags.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// RFC 4180 records: fields split by the separator, quoted fields may hold separators, quotes
// (doubled) and line breaks; records end at CR LF or LF. Read from the file through a window of
// a megabyte, so that the file is never held whole; a record can be read again from where it
// began.
class TCsvReader {
public:
    TCsvReader(QFile& file, qint64 start, char separator)
        : FFile(file), FSeparator(separator), FPos(start) {}
    bool AtEnd() { return !Have(); }
    qint64 Pos() const { return FPos; }
    void Seek(qint64 pos) { FPos = pos; }
    // A quote left open at the end of the file swallowed every row after it: that is said, with
    // the line where it was opened, rather than guessed around.
    // A field longer than MaxField is kept to its first MaxField bytes and said to be cut: no
    // item holds that much, and a file of one endless field must not fill the memory.
    QList<QByteArray> Next() {
        QList<QByteArray> fields;
        QByteArray field;
        bool quoted = false, wasQuoted = false;
        int quoteLine = 0;
        FCut.clear();
        const auto keep = [&](char c) {
            if (field.size() < MaxField)
                field += c;
            else if (FCut.isEmpty() || FCut.last() != fields.size())
                FCut << int(fields.size());
        };
        while (Have()) {
            const char c = Take();
            if (c == '\n') ++FLine;
            if (quoted) {
                if (c == '"') {
                    if (Have() && Peek() == '"') {
                        keep('"');
                        Take();
                    } else {
                        quoted = false;
                    }
                } else {
                    keep(c);
                }
            } else if (c == '"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
                quoteLine = FLine;
            } else if (c == FSeparator) {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && Have() && Peek() == '\n') {
                    Take();
                    ++FLine;
                } else if (c == '\r') {
                    ++FLine;
                }
                break;
            } else {
                keep(c);
            }
        }
        if (quoted) FOpenQuoteLine = quoteLine;
        fields << field;
        return fields;
    }
    int OpenQuoteLine() const { return FOpenQuoteLine; }
    // The last record's field at that place was longer than MaxField.
    bool Cut(int column) const { return FCut.contains(column); }
    static constexpr qsizetype MaxField = 16 << 20;

private:
    static constexpr qint64 Window = 1 << 20;
    bool Have() {
        if (FPos >= FStart && FPos < FStart + FData.size()) return true;
        if (!FFile.seek(FPos)) return false;
        FStart = FPos;
        FData = FFile.read(Window);
        if (FFile.error() != QFileDevice::NoError)
            throw EDatabaseError(
                UserText("The file '%1' cannot be read: %2")
                    .arg(QDir::toNativeSeparators(FFile.fileName()), FFile.errorString()));
        return !FData.isEmpty();
    }
    char Peek() const { return FData[FPos - FStart]; }
    char Take() { return FData[FPos++ - FStart]; }
    QFile& FFile;
    char FSeparator;
    qint64 FPos;
    qint64 FStart = 0;
    QByteArray FData;
    int FLine = 1;
    int FOpenQuoteLine = 0;
    QList<int> FCut;  // the last record's fields that were cut
};

// What spreadsheets write: commas, or in languages whose decimal point is a comma, semicolons;
// or tabs. The header row's separator outside quotes that is most frequent (commas on a tie).
char DetectSeparator(const QByteArray& data) {
    int counts[3] = {0, 0, 0};
    const char separators[3] = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : data) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        for (int i = 0; i < 3; ++i)
            if (c == separators[i]) ++counts[i];
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best]) best = i;
    return separators[best];
}

// Windows-1252, what spreadsheets on that system write: Latin-1 but for 0x80-0x9F.
QString DecodeWindows1252(QByteArrayView bytes) {
    static const char16_t High[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
    return text;
}

bool DecodeUtf8(const QByteArray& bytes, QString* text) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decode(bytes);
    return !decode.hasError();
}

// The names of a path, with '\' escaping a separator or itself.
QStringList PathParts(const QString& path) {
    QStringList parts;
    if (path.isEmpty()) return parts;
    QString part;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == u'\\' && i + 1 < path.size()) {
            part += path[++i];
        } else if (c == QLatin1Char(CsvPathSeparator)) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// A row as the import needs it until it is written, in three words: its texts, and its parent's
// key, are read again from the file when they are needed, so that what is held does not grow
// with the texts, and a million rows fit in a few tens of megabytes.
struct TRow {
    qint64 Offset : 48 = -1;  // where its record begins in the file; -1: an item a path named
    qint64 Level : 8 = 0;     // 0 until known; -1 refused
    quint64 HasKey : 1 = 0;
    quint64 HasParent : 1 = 0;  // a parent other than the top's
    quint64 HasChildren : 1 = 0;
    quint64 NoName : 1 = 0;
    quint64 LongName : 1 = 0;
    quint64 Cut : 1 = 0;  // a field other than its name is longer than any item holds
    // The key's text as an id (KeyId) until the parents are found; then the key the file asks
    // for, where it can be kept; then the item's key.
    qint64 Key = 0;
    int Line = 0;        // the record's number in the file, the header being 1
    int ParentRow = -1;  // -1: at the top; -2: not in the file
};
static_assert(sizeof(TRow) == 24);

// Keys and parents are matched by their text; a text that is a number written the usual way is
// its own id, any other is given one below all numbers.
class TKeyIds {
public:
    qint64 Id(const QString& text) {
        bool number = false;
        const qint64 n = text.toLongLong(&number);
        if (number && n > Lowest && QString::number(n) == text) return n;
        const auto it = FOthers.constFind(text);
        if (it != FOthers.constEnd()) return *it;
        const qint64 id = Lowest - 1 - FOthers.size();
        FOthers.insert(text, id);
        FTexts.insert(id, text);
        return id;
    }
    QString Text(qint64 id) const { return id > Lowest ? QString::number(id) : FTexts.value(id); }
    static constexpr qint64 Lowest = -(qint64(1) << 62);

private:
    QHash<QString, qint64> FOthers;
    QHash<qint64, QString> FTexts;
};

// A parent other than the top's: "0" and nothing both stand for the top.
bool ParentNamed(const QString& text) {
    const QString parent = text.trimmed();
    return !parent.isEmpty() && parent != QLatin1String("0");
}

constexpr qint64 MaxKey = std::numeric_limits<qint32>::max();  // what the key field holds

QString SeparatorName(char separator) {
    switch (separator) {
        case ';':
            return UserText("semicolons");
        case '\t':
            return UserText("tabs");
        default:
            return UserText("commas");
    }
}

// The item's own columns an import takes, by the export's names; those it reads and leaves
// (the level, the count of further pictures) are the export's own, and never made fields.
const QStringList OwnColumns{QStringLiteral("key"),         QStringLiteral("parent"),
                             QStringLiteral("path"),        QStringLiteral("name"),
                             QStringLiteral("description"), QStringLiteral("tags")};
const QStringList ExportOnlyColumns{QStringLiteral("level"), QStringLiteral("further pictures")};

// The kind a column's values suggest: the narrowest that takes every one of them.
CatalogueFields::TKind GuessedKind(const QStringList& values) {
    using CatalogueFields::TKind;
    bool any = false;
    QList<TKind> fitting{TKind::YesNo, TKind::Whole, TKind::Decimal, TKind::Date, TKind::Link};
    static const QRegularExpression web(QStringLiteral("^(https?|ftp)://|^mailto:"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& v : values) {
        const QString t = v.trimmed();
        if (t.isEmpty()) continue;
        any = true;
        for (qsizetype k = fitting.size() - 1; k >= 0; --k) {
            CatalogueFields::TDefinition probe;
            probe.Kind = fitting[k];
            bool fits = bool(CatalogueFields::Parse(probe, t, QLocale::c(), nullptr));
            // Yes or no only from what a column of them holds; a date only as ISO writes it.
            if (fitting[k] == TKind::YesNo) fits = t == u"0" || t == u"1";
            if (fitting[k] == TKind::Date) fits = fits && t.size() == 10 && t[4] == u'-';
            if (fitting[k] == TKind::Link) fits = fits && web.match(t).hasMatch();
            if (!fits) fitting.removeAt(k);
        }
        if (fitting.isEmpty()) break;
    }
    if (!any || fitting.isEmpty()) return TKind::Text;
    // Amounts, where every one has two decimals: prices as spreadsheets write them.
    static const QRegularExpression cents(QStringLiteral("^[+-]?\\d+[.,]\\d\\d$"));
    if (fitting.first() == TKind::Decimal &&
        std::all_of(values.cbegin(), values.cend(), [](const QString& v) {
            return v.trimmed().isEmpty() || cents.match(v.trimmed()).hasMatch();
        }))
        return TKind::Money;
    return fitting.first();
}

}  // namespace

QList<TCsvColumn> ProposeCsvColumns(const QString& csv, bool createFields) {
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(UserText("The file '%1' cannot be read: %2")
                                 .arg(QDir::toNativeSeparators(csv), file.errorString()));
    const QByteArray head = file.read(1 << 20);
    const qint64 start = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char separator = DetectSeparator(head.mid(start));
    const auto decode = [](QByteArrayView cell) {
        QString text;
        if (!DecodeUtf8(cell.toByteArray(), &text)) return DecodeWindows1252(cell);
        return text;
    };
    TCsvReader reader(file, start, separator);
    QList<TCsvColumn> columns;
    for (const QByteArray& cell : reader.Next()) {
        TCsvColumn c;
        c.Header = decode(cell).trimmed();
        const QString lower = c.Header.toLower();
        if (OwnColumns.contains(lower) &&
            std::none_of(columns.cbegin(), columns.cend(),
                         [&](const TCsvColumn& o) { return o.Own == lower; }))
            c.Own = lower;
        else if (createFields && !c.Header.isEmpty() && !ExportOnlyColumns.contains(lower))
            c.IsField = true;
        c.Field.Name = c.Header.left(CatalogueFields::MaxNameLength);
        columns << c;
    }
    // The kinds, from the first thousand rows.
    QList<QStringList> samples(columns.size());
    for (int row = 0; row < 1000 && !reader.AtEnd(); ++row) {
        const QList<QByteArray> cells = reader.Next();
        for (int i = 0; i < columns.size() && i < cells.size(); ++i)
            if (columns[i].IsField) samples[i] << decode(cells[i]);
    }
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].IsField) columns[i].Field.Kind = GuessedKind(samples[i]);
    return columns;
}

namespace {

// The columns' names once each, as the catalogue's fields must be: a second "Price" is "Price 2".
QList<CatalogueFields::TDefinition> FieldsOf(const QList<TCsvColumn>& columns,
                                             QList<int>* indexes) {
    QList<CatalogueFields::TDefinition> fields;
    QSet<QString> names;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].IsField) continue;
        CatalogueFields::TDefinition f = columns[i].Field;
        f.Name = f.Name.simplified();
        if (f.Name.isEmpty()) f.Name = UserText("Column %1").arg(i + 1);
        QString name = f.Name;
        for (int n = 2; names.contains(name.toCaseFolded()); ++n)
            name = f.Name.left(CatalogueFields::MaxNameLength - 4) + QStringLiteral(" %1").arg(n);
        f.Name = name;
        names.insert(name.toCaseFolded());
        f.Id = fields.size() + 1;
        f.Position = int(fields.size()) + 1;
        fields << f;
        indexes->append(i);
    }
    return fields;
}

}  // namespace

TCsvImportReport ImportCsv(const QString& csv, const QString& dest,
                           const std::function<void(int, int)>& progress,
                           const std::optional<QList<TCsvColumn>>& given) {
    const QList<TCsvColumn> columns = given ? *given : ProposeCsvColumns(csv, false);
    const QString shown = QDir::toNativeSeparators(csv);
    QFile file(csv);
    const auto unreadable = [&] {
        return EDatabaseError(
            UserText("The file '%1' cannot be read: %2").arg(shown, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly)) throw unreadable();
    TCsvImportReport report;
    // A first reading, a megabyte at a time: the byte-order mark, the header row's separator,
    // and whether the whole file is UTF-8 (else it is what spreadsheets on Windows write).
    const QByteArray head = file.read(1 << 20);
    if (file.error() != QFileDevice::NoError) throw unreadable();
    const bool marked = head.startsWith("\xEF\xBB\xBF");  // a byte-order mark
    const qint64 start = marked ? 3 : 0;
    bool utf8 = marked;
    // The lines, counted on the way: no more rows than that are held, so they are made room for
    // once.
    qint64 lines = 1;
    {
        // Each chunk decoded whole, but for a character that its end cuts, carried to the next.
        bool decoding = !marked;
        if (!file.seek(0)) throw unreadable();
        QByteArray carried;
        for (QByteArray chunk = file.read(1 << 20); !chunk.isEmpty(); chunk = file.read(1 << 20)) {
            lines += chunk.count('\n');
            if (!decoding) continue;
            chunk.prepend(carried);
            qsizetype lead = chunk.size() - 1;
            while (lead > 0 && lead > chunk.size() - 4 && (uchar(chunk[lead]) & 0xC0) == 0x80)
                --lead;
            const uchar b = uchar(chunk[lead]);
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            const qsizetype cut = lead + length > chunk.size() ? lead : chunk.size();
            carried = chunk.mid(cut);
            QString ignored;
            decoding = DecodeUtf8(chunk.first(cut), &ignored);
        }
        if (file.error() != QFileDevice::NoError) throw unreadable();
        if (!marked) utf8 = decoding && carried.isEmpty();
    }
    if (!utf8) report.Notes << UserText("The file is not in UTF-8: it was read as Windows-1252.");
    const char separator = DetectSeparator(head.mid(start));
    if (separator != ',')
        report.Notes << UserText("Its fields are separated by %1.").arg(SeparatorName(separator));
    const auto decode = [&](QByteArrayView cell) {
        // the apostrophe the export puts before what a spreadsheet would run
        if (cell.startsWith('\'') && CsvCellNeedsGuard(cell.sliced(1))) cell = cell.sliced(1);
        if (!utf8) return DecodeWindows1252(cell);
        QString text;
        DecodeUtf8(cell.toByteArray(), &text);
        return text;
    };

    TCsvReader reader(file, start, separator);
    QHash<QString, int> column;
    reader.Next();  // the header, read already
    QStringList leftOut;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].Own.isEmpty())
            column.insert(columns[i].Own, i);
        else if (!columns[i].IsField && !columns[i].Header.isEmpty() &&
                 !ExportOnlyColumns.contains(columns[i].Header.toLower()))
            leftOut << columns[i].Header;
    }
    if (!leftOut.isEmpty())
        report.Notes << UserText("Columns left out, which no field of the catalogue takes: %1.")
                            .arg(leftOut.join(QStringLiteral(", ")));
    QList<int> fieldColumns;
    const QList<CatalogueFields::TDefinition> fields = FieldsOf(columns, &fieldColumns);
    const int nameAt = column.value(QStringLiteral("name"), -1);
    if (nameAt < 0)
        throw EDatabaseError(
            UserText("'%1' is not a list of items: its first row names no column \"Name\" (read "
                     "as fields separated by %2). The first row names the columns: Name, and "
                     "Description, Key and Parent, or Path.")
                .arg(shown, SeparatorName(separator)));
    const auto at = [&](const char* name) { return column.value(QLatin1String(name), -1); };
    const int descriptionAt = at("description"), keyAt = at("key"), parentAt = at("parent"),
              pathAt = at("path"), tagsAt = at("tags");
    const bool byKeys = keyAt >= 0 && parentAt >= 0;

    // Each row's place, read in one pass; its texts stay in the file. By paths, the first row of
    // a path and name stands for it as a parent.
    // Paths are told apart as a tree of names, each a step below the one before, so that a path
    // thousands of names deep costs as many steps, not the square of them.
    std::vector<TRow> rows;
    rows.reserve(size_t(std::min<qint64>(lines, std::numeric_limits<int>::max())));
    struct TPathStep {
        int Above;
        int Row = -1;  // the row that stands for it; -1: none yet
        QString Name;
    };
    std::vector<TPathStep> steps{{-1, -1, QString()}};  // 0: the top
    QHash<QPair<int, QString>, int> stepOf;
    const auto step = [&](int above, const QString& name) {
        const auto found = stepOf.constFind(qMakePair(above, name));
        if (found != stepOf.constEnd()) return *found;
        steps.push_back({above, -1, name});
        stepOf.insert(qMakePair(above, name), int(steps.size()) - 1);
        return int(steps.size()) - 1;
    };
    std::vector<int> pathSteps;  // by paths only: where each row's path ends
    TKeyIds ids;
    int line = 1;  // records, as a spreadsheet numbers its rows
    while (!reader.AtEnd()) {
        const qint64 offset = reader.Pos();
        const QList<QByteArray> fields = reader.Next();
        ++line;
        if (fields.size() == 1 && fields[0].isEmpty()) continue;  // a blank line
        const auto field = [&](int i) {
            return i < 0 || i >= fields.size() ? QString() : decode(fields[i]);
        };
        TRow row;
        row.Offset = offset;
        row.Line = line;
        const QString name = field(nameAt);
        row.NoName = name.trimmed().isEmpty();
        row.LongName = name.size() > ItemSchema::NameLength || reader.Cut(nameAt);
        for (int i = 0; i < int(fields.size()) && !row.Cut; ++i)
            row.Cut = i != nameAt && reader.Cut(i);
        if (byKeys) {
            const QString key = field(keyAt).trimmed();
            row.HasKey = !key.isEmpty();
            if (row.HasKey) row.Key = ids.Id(key);
            row.HasParent = ParentNamed(field(parentAt));
        } else {
            int at = 0;
            for (const QString& part : PathParts(field(pathAt))) at = step(at, part);
            pathSteps.push_back(at);
            TPathStep& own = steps[size_t(step(at, name))];
            if (own.Row < 0) own.Row = int(rows.size());
        }
        rows.push_back(row);
    }
    if (reader.OpenQuoteLine())
        throw EDatabaseError(UserText("'%1' cannot be read: the quote opened on line %2 is never "
                                      "closed, which would take every row after it into one "
                                      "field.")
                                 .arg(shown)
                                 .arg(reader.OpenQuoteLine()));

    // Each row's parent: by key, or by the path of names above it (the items a path names and
    // the file lacks are made, once each).
    QHash<int, QString> why;        // rows refused before their place is looked at
    QHash<int, QString> madeNames;  // the items paths named
    if (byKeys) {
        // The rows with keys, by key, the first row of a key first: it stands for the key.
        std::vector<int> byKey;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].HasKey) byKey.push_back(i);
        const auto keyOf = [&](int i) { return rows[size_t(i)].Key; };
        std::stable_sort(byKey.begin(), byKey.end(),
                         [&](int a, int b) { return keyOf(a) < keyOf(b); });
        for (size_t n = 1, first = 0; n < byKey.size(); ++n) {
            if (keyOf(byKey[n]) != keyOf(byKey[first])) {
                first = n;
                continue;
            }
            why.insert(byKey[n], UserText("its key %1 is that of row %2")
                                     .arg(ids.Text(keyOf(byKey[n])))
                                     .arg(rows[size_t(byKey[first])].Line));
        }
        byKey.erase(std::unique(byKey.begin(), byKey.end(),
                                [&](int a, int b) { return keyOf(a) == keyOf(b); }),
                    byKey.end());
        // Each parent read again from its row's record, and found among the keys.
        for (TRow& r : rows) {
            if (!r.HasParent) continue;
            reader.Seek(r.Offset);
            const QList<QByteArray> fields = reader.Next();
            const qint64 parent =
                ids.Id(parentAt < fields.size() ? decode(fields[parentAt]).trimmed() : QString());
            const auto it = std::lower_bound(byKey.begin(), byKey.end(), parent,
                                             [&](int i, qint64 key) { return keyOf(i) < key; });
            r.ParentRow = it != byKey.end() && keyOf(*it) == parent ? *it : -2;
        }
    }
    int made = 0;
    const int listed = int(rows.size());
    for (int i = 0; i < listed && !byKeys; ++i) {
        // The steps of the path that no row stands for, from the lowest up to one that has a
        // row (or the top), each made once as an item, from the top down.
        const int line = rows[size_t(i)].Line;
        std::vector<int> missingSteps;
        int at = pathSteps[size_t(i)];
        for (; at != 0 && steps[size_t(at)].Row < 0; at = steps[size_t(at)].Above)
            missingSteps.push_back(at);
        int parent = at == 0 ? -1 : steps[size_t(at)].Row;
        for (auto it = missingSteps.rbegin(); it != missingSteps.rend(); ++it) {
            TPathStep& s = steps[size_t(*it)];
            TRow missing;
            missing.Line = line;
            missing.NoName = s.Name.trimmed().isEmpty();
            missing.LongName = s.Name.size() > ItemSchema::NameLength;
            missing.ParentRow = parent;
            madeNames.insert(int(rows.size()), s.Name);
            rows.push_back(missing);
            parent = s.Row = int(rows.size()) - 1;
            ++made;
        }
        rows[size_t(i)].ParentRow = parent;
    }
    pathSteps = {};
    steps = {};
    stepOf = {};
    if (made)
        report.Notes << UserText("%1 item(s) named in paths but missing were made.").arg(made);

    // Levels, from the top down; a row whose parent was refused goes with it, and rows whose
    // parents go round are named together.
    std::vector<int> walk(rows.size(), 0);  // the walk that last passed each row
    const auto refuse = [&](TRow& r, const QString& why) {
        report.Refused << UserText("row %1: %2").arg(r.Line).arg(why);
        r.Level = -1;
    };
    for (int i = 0; i < int(rows.size()); ++i) {
        std::vector<int> chain;
        int j = i;
        while (j >= 0 && rows[size_t(j)].Level == 0 && walk[size_t(j)] != i + 1) {
            walk[size_t(j)] = i + 1;
            chain.push_back(j);
            j = rows[size_t(j)].ParentRow;
        }
        int level;
        if (j >= 0 && rows[size_t(j)].Level == 0) {
            // j is on this walk: from it to the chain's end, the parents go round.
            const auto start = std::find(chain.begin(), chain.end(), j);
            QStringList lines;
            for (auto it = start; it != chain.end(); ++it)
                lines << QString::number(rows[size_t(*it)].Line);
            for (auto it = start; it != chain.end(); ++it)
                refuse(rows[size_t(*it)], UserText("its parents go round in a cycle (rows %1)")
                                              .arg(lines.join(QStringLiteral(", "))));
            chain.erase(start, chain.end());
            level = -1;
        } else {
            // The level above the chain: 0 at the top, -1 when it was refused or is missing.
            level = j == -1 ? 0 : j >= 0 ? rows[size_t(j)].Level : -1;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TRow& r = rows[size_t(*it)];
            QString reason = why.value(*it);
            if (!reason.isEmpty()) {
                // refused already for what it is (a key another row has)
            } else if (level < 0) {
                reason = r.ParentRow == -2 ? UserText("its parent is not in the file")
                                           : UserText("its parent was refused");
            } else if (level + 1 > ItemSchema::LevelCount) {
                reason = UserText("it would be deeper than %1 levels").arg(ItemSchema::LevelCount);
            } else if (r.Cut) {
                reason = UserText("one of its fields is longer than %1 MB, more than an item holds")
                             .arg(TCsvReader::MaxField >> 20);
            } else if (r.NoName) {
                reason = UserText("it has no name");
            } else if (r.LongName) {
                reason =
                    UserText("its name is longer than %1 characters").arg(ItemSchema::NameLength);
            }
            if (reason.isEmpty()) {
                level = r.Level = level + 1;
            } else {
                refuse(r, reason);
                level = -1;
            }
        }
    }
    for (const TRow& r : rows)
        if (r.Level > 0 && r.ParentRow >= 0) rows[size_t(r.ParentRow)].HasChildren = true;
    const int total =
        int(std::count_if(rows.begin(), rows.end(), [](const TRow& r) { return r.Level > 0; }));
    if (total == 0)
        throw EDatabaseError(
            UserText("No row of '%1' could be taken; no catalogue was made.").arg(shown) +
            (report.Refused.isEmpty()
                 ? QString()
                 : u'\n' + report.Refused.mid(0, 10).join(u'\n') +
                       (report.Refused.size() > 10 ? QStringLiteral("\n...") : QString())));

    // The file's keys, where they are numbers the catalogue can hold, once each: references to
    // the items from elsewhere keep working. The rest get keys after the highest.
    qint64 next = 0;
    if (byKeys) {
        // By the number each key's text reads as ("012" too), the first row in the file first.
        std::vector<int> wanted;
        for (int i = 0; i < int(rows.size()); ++i) {
            TRow& r = rows[size_t(i)];
            bool number = false;
            const qint64 key =
                r.Level > 0 && r.HasKey ? ids.Text(r.Key).toLongLong(&number) : qint64(0);
            r.Key = 0;
            if (number && key >= 1 && key <= MaxKey) {
                r.Key = key;
                wanted.push_back(i);
            }
        }
        const auto keyOf = [&](int i) { return rows[size_t(i)].Key; };
        std::stable_sort(wanted.begin(), wanted.end(),
                         [&](int a, int b) { return keyOf(a) < keyOf(b); });
        qint64 last = 0;  // a key given already goes to the first row that asked for it
        for (int i : wanted) {
            if (keyOf(i) == last) {
                rows[size_t(i)].Key = 0;
                continue;
            }
            last = keyOf(i);
            next = std::max(next, last);
        }
    }
    TCatalogueWriter writer(dest);
    int done = 0;
    // The tags, written after every item: their keys beside one buffer of their texts, so that
    // a tag costs a few bytes, not a string each.
    std::vector<std::pair<qint64, qsizetype>> tagEnds;
    QByteArray tagTexts;
    for (int level = 1; level <= ItemSchema::LevelCount; ++level) {
        for (TRow& r : rows) {
            if (r.Level != level) continue;
            if (!r.Key) r.Key = ++next;
            TItemRow item;
            item.PK = r.Key;
            item.NODE = r.ParentRow >= 0 ? rows[size_t(r.ParentRow)].Key : 0;
            if (r.Offset < 0) {
                item.NOME = madeNames.value(int(&r - rows.data()));
            } else {
                // The texts, read again from the row's record.
                reader.Seek(r.Offset);
                const QList<QByteArray> fields = reader.Next();
                const auto field = [&](int i) {
                    return i < 0 || i >= fields.size() ? QString() : decode(fields[i]);
                };
                item.NOME = field(nameAt);
                item.DESCRICAO = field(descriptionAt);
                for (const QString& tag : ItemTags::Split(field(tagsAt))) {
                    if (tag.size() <= ItemTags::MaxLength) {
                        tagTexts += tag.toUtf8();
                        tagEnds.push_back({r.Key, tagTexts.size()});
                    } else
                        report.Refused << UserText(
                                              "row %1: the tag '%2' was left out: it is "
                                              "longer than %3 characters")
                                              .arg(r.Line)
                                              .arg(tag.left(20) + QStringLiteral("..."))
                                              .arg(ItemTags::MaxLength);
                }
            }
            item.Level = level;
            item.HasDependent = r.HasChildren;
            writer.Add(item);
            ++report.Items;
            if (progress && ++done % 10000 == 0) progress(done, total);
        }
    }
    qsizetype tagStart = 0;
    for (const auto& [key, end] : tagEnds) {
        writer.AddTag(key, QString::fromUtf8(tagTexts.constData() + tagStart, end - tagStart));
        tagStart = end;
    }
    // The fields' values, read once more from each row's record: nothing of them is held.
    if (!fields.isEmpty()) {
        writer.AddFields(fields);
        for (const TRow& r : rows) {
            if (r.Level < 1 || r.Offset < 0) continue;
            reader.Seek(r.Offset);
            const QList<QByteArray> cells = reader.Next();
            QStringList values;
            bool any = false;
            for (int n = 0; n < fields.size(); ++n) {
                const int i = fieldColumns[n];
                const QString typed = i < cells.size() ? decode(cells[i]) : QString();
                QString why;
                const std::optional<QString> kept =
                    CatalogueFields::Parse(fields[n], typed, QLocale::c(), &why);
                if (!kept)
                    report.Refused
                        << UserText("row %1: a value was left out: %2").arg(r.Line).arg(why);
                values << kept.value_or(QString());
                any |= !values.last().isEmpty();
            }
            if (any) writer.AddFieldValues(r.Key, values);
        }
    }
    writer.Commit();
    if (progress) progress(total, total);
    return report;
}
