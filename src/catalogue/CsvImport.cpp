#include "catalogue/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <vector>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// RFC 4180 records: fields split by the separator, quoted fields may hold separators, quotes
// (doubled) and line breaks; records end at CR LF or LF.
class TCsvReader {
public:
    TCsvReader(const QByteArray& data, char separator) : FData(data), FSeparator(separator) {}
    bool AtEnd() const { return FPos >= FData.size(); }
    // A quote left open at the end of the file swallowed every row after it: that is said, with
    // the line where it was opened, rather than guessed around.
    QList<QByteArray> Next() {
        QList<QByteArray> fields;
        QByteArray field;
        bool quoted = false, wasQuoted = false;
        int quoteLine = 0;
        while (FPos < FData.size()) {
            const char c = FData[FPos++];
            if (c == '\n') ++FLine;
            if (quoted) {
                if (c == '"') {
                    if (FPos < FData.size() && FData[FPos] == '"') {
                        field += '"';
                        ++FPos;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
            } else if (c == '"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
                quoteLine = FLine;
            } else if (c == FSeparator) {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && FPos < FData.size() && FData[FPos] == '\n') {
                    ++FPos;
                    ++FLine;
                } else if (c == '\r') {
                    ++FLine;
                }
                break;
            } else {
                field += c;
            }
        }
        if (quoted) FOpenQuoteLine = quoteLine;
        fields << field;
        return fields;
    }
    int OpenQuoteLine() const { return FOpenQuoteLine; }

private:
    const QByteArray& FData;
    char FSeparator;
    qsizetype FPos = 0;
    int FLine = 1;
    int FOpenQuoteLine = 0;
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

struct TRow {
    int Line = 0;  // the record's number in the file, the header being 1
    QString Name, Description, Key, Parent;
    QStringList Path;
    int ParentRow = -1;  // -1: at the top; -2: not in the file
    int Level = 0;       // 0 until known; -1 refused
    qint64 NewKey = 0;
    bool HasChildren = false;
    QString Why;  // refused before its place is looked at
};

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

}  // namespace

TCsvImportReport ImportCsv(const QString& csv, const QString& dest,
                           const std::function<void(int, int)>& progress) {
    const QString shown = QDir::toNativeSeparators(csv);
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            UserText("The file '%1' cannot be read: %2").arg(shown, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EDatabaseError(
            UserText("The file '%1' cannot be read: %2").arg(shown, file.errorString()));
    TCsvImportReport report;
    const bool marked = data.startsWith("\xEF\xBB\xBF");  // a byte-order mark
    if (marked) data.remove(0, 3);
    // UTF-8 when the whole file is; else what spreadsheets on Windows write.
    QString ignored;
    const bool utf8 = marked || DecodeUtf8(data, &ignored);
    ignored.clear();
    if (!utf8) report.Notes << UserText("The file is not in UTF-8: it was read as Windows-1252.");
    const char separator = DetectSeparator(data);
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

    TCsvReader reader(data, separator);
    QHash<QString, int> column;
    const QList<QByteArray> header = reader.Next();
    for (int i = 0; i < header.size(); ++i) column.insert(decode(header[i]).trimmed().toLower(), i);
    const int nameAt = column.value(QStringLiteral("name"), -1);
    if (nameAt < 0)
        throw EDatabaseError(
            UserText("'%1' is not a list of items: its first row names no column \"Name\" (read "
                     "as fields separated by %2). The first row names the columns: Name, and "
                     "Description, Key and Parent, or Path.")
                .arg(shown, SeparatorName(separator)));
    const auto at = [&](const char* name) { return column.value(QLatin1String(name), -1); };
    const int descriptionAt = at("description"), keyAt = at("key"), parentAt = at("parent"),
              pathAt = at("path");
    const bool byKeys = keyAt >= 0 && parentAt >= 0;

    std::vector<TRow> rows;
    int line = 1;  // records, as a spreadsheet numbers its rows
    while (!reader.AtEnd()) {
        const QList<QByteArray> fields = reader.Next();
        ++line;
        if (fields.size() == 1 && fields[0].isEmpty()) continue;  // a blank line
        const auto field = [&](int i) {
            return i < 0 || i >= fields.size() ? QString() : decode(fields[i]);
        };
        TRow row;
        row.Line = line;
        row.Name = field(nameAt);
        row.Description = field(descriptionAt);
        row.Key = field(keyAt).trimmed();
        row.Parent = field(parentAt).trimmed();
        row.Path = PathParts(field(pathAt));
        rows.push_back(std::move(row));
    }
    if (reader.OpenQuoteLine())
        throw EDatabaseError(UserText("'%1' cannot be read: the quote opened on line %2 is never "
                                      "closed, which would take every row after it into one "
                                      "field.")
                                 .arg(shown)
                                 .arg(reader.OpenQuoteLine()));

    // Each row's parent: by key, or by the path of names above it (the items a path names and
    // the file lacks are made, once each).
    QHash<QString, int> byKey, byPath;
    const auto pathKey = [](const QStringList& path) { return path.join(QChar(0)); };
    for (int i = 0; i < int(rows.size()); ++i) {
        TRow& r = rows[size_t(i)];
        if (byKeys && !r.Key.isEmpty()) {
            const auto first = byKey.constFind(r.Key);
            if (first == byKey.constEnd())
                byKey.insert(r.Key, i);
            else
                r.Why = UserText("its key %1 is that of row %2")
                            .arg(r.Key)
                            .arg(rows[size_t(*first)].Line);
        }
    }
    // The first row of a path and name stands for it as a parent.
    if (!byKeys) {
        for (int i = 0; i < int(rows.size()); ++i) {
            const QString key = pathKey(rows[size_t(i)].Path + QStringList{rows[size_t(i)].Name});
            if (!byPath.contains(key)) byPath.insert(key, i);
        }
    }
    int made = 0;
    const int listed = int(rows.size());
    for (int i = 0; i < listed; ++i) {
        if (byKeys) {
            TRow& r = rows[size_t(i)];
            if (!r.Parent.isEmpty() && r.Parent != QLatin1String("0"))
                r.ParentRow = byKey.value(r.Parent, -2);
            continue;
        }
        const QStringList path = rows[size_t(i)].Path;
        const int line = rows[size_t(i)].Line;
        int parent = -1;
        for (int depth = 1; depth <= path.size(); ++depth) {
            const QStringList upTo = path.mid(0, depth);
            auto found = byPath.constFind(pathKey(upTo));
            if (found != byPath.constEnd()) {
                parent = *found;
                continue;
            }
            TRow missing;
            missing.Line = line;
            missing.Name = upTo.last();
            missing.Path = path.mid(0, depth - 1);
            missing.ParentRow = parent;
            rows.push_back(std::move(missing));
            parent = int(rows.size()) - 1;
            byPath.insert(pathKey(upTo), parent);
            ++made;
        }
        rows[size_t(i)].ParentRow = parent;
    }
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
            QString why = r.Why;
            if (!why.isEmpty()) {
                // refused already for what it is (a key another row has)
            } else if (level < 0) {
                why = r.ParentRow == -2 ? UserText("its parent is not in the file")
                                        : UserText("its parent was refused");
            } else if (level + 1 > ItemSchema::LevelCount) {
                why = UserText("it would be deeper than %1 levels").arg(ItemSchema::LevelCount);
            } else if (r.Name.trimmed().isEmpty()) {
                why = UserText("it has no name");
            } else if (r.Name.size() > ItemSchema::NameLength) {
                why = UserText("its name is longer than %1 characters").arg(ItemSchema::NameLength);
            }
            if (why.isEmpty()) {
                level = r.Level = level + 1;
            } else {
                refuse(r, why);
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
    QSet<qint64> kept;
    qint64 next = 0;
    if (byKeys) {
        for (TRow& r : rows) {
            if (r.Level <= 0) continue;
            bool number = false;
            const qint64 key = r.Key.toLongLong(&number);
            if (number && key >= 1 && key <= MaxKey && !kept.contains(key)) {
                kept.insert(key);
                r.NewKey = key;
                next = std::max(next, key);
            }
        }
    }
    TCatalogueWriter writer(dest);
    int done = 0;
    for (int level = 1; level <= ItemSchema::LevelCount; ++level) {
        for (TRow& r : rows) {
            if (r.Level != level) continue;
            if (!r.NewKey) r.NewKey = ++next;
            TItemRow item;
            item.PK = r.NewKey;
            item.NODE = r.ParentRow >= 0 ? rows[size_t(r.ParentRow)].NewKey : 0;
            item.NOME = r.Name;
            item.Level = level;
            item.HasDependent = r.HasChildren;
            item.DESCRICAO = r.Description;
            writer.Add(item);
            ++report.Items;
            if (progress && ++done % 10000 == 0) progress(done, total);
        }
    }
    writer.Commit();
    if (progress) progress(total, total);
    return report;
}
