#include "catalogue/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <vector>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// RFC 4180 records: fields split by commas, quoted fields may hold commas, quotes (doubled)
// and line breaks; records end at CR LF or LF.
class TCsvReader {
public:
    explicit TCsvReader(const QByteArray& data) : FData(data) {}
    bool AtEnd() const { return FPos >= FData.size(); }
    QList<QByteArray> Next() {
        QList<QByteArray> fields;
        QByteArray field;
        bool quoted = false, wasQuoted = false;
        while (FPos < FData.size()) {
            const char c = FData[FPos++];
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
            } else if (c == ',') {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && FPos < FData.size() && FData[FPos] == '\n') ++FPos;
                break;
            } else {
                field += c;
            }
        }
        fields << field;
        return fields;
    }

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
};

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
    int ParentRow = -1;  // -1: at the top
    int Level = 0;       // 0 until known; -1 refused
    qint64 NewKey = 0;
    bool HasChildren = false;
};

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
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);  // a byte-order mark
    TCsvReader reader(data);
    QHash<QString, int> column;
    const QList<QByteArray> header = reader.Next();
    for (int i = 0; i < header.size(); ++i)
        column.insert(QString::fromUtf8(header[i]).trimmed().toLower(), i);
    const int nameAt = column.value(QStringLiteral("name"), -1);
    if (nameAt < 0)
        throw EDatabaseError(
            UserText("'%1' is not a list of items: its first row names no column \"Name\".")
                .arg(shown));
    const auto at = [&](const char* name) { return column.value(QLatin1String(name), -1); };
    const int descriptionAt = at("description"), keyAt = at("key"), parentAt = at("parent"),
              pathAt = at("path");
    const bool byKeys = keyAt >= 0 && parentAt >= 0;

    TCsvImportReport report;
    std::vector<TRow> rows;
    const auto refuse = [&](int line, const QString& why) {
        report.Refused << UserText("row %1: %2").arg(line).arg(why);
    };
    int line = 1;
    while (!reader.AtEnd()) {
        const QList<QByteArray> fields = reader.Next();
        ++line;
        if (fields.size() == 1 && fields[0].isEmpty()) continue;  // a blank line
        const auto field = [&](int i, QString* text) {
            if (i < 0 || i >= fields.size()) return true;
            QByteArrayView cell(fields[i]);
            // the apostrophe the export puts before what a spreadsheet would run
            if (cell.startsWith('\'') && CsvCellNeedsGuard(cell.sliced(1))) cell = cell.sliced(1);
            return DecodeUtf8(cell.toByteArray(), text);
        };
        TRow row;
        row.Line = line;
        QString path;
        if (!field(nameAt, &row.Name) || !field(descriptionAt, &row.Description) ||
            !field(keyAt, &row.Key) || !field(parentAt, &row.Parent) || !field(pathAt, &path)) {
            refuse(line, UserText("it is not in UTF-8"));
            row.Level = -1;
        }
        row.Key = row.Key.trimmed();
        row.Parent = row.Parent.trimmed();
        row.Path = PathParts(path);
        rows.push_back(std::move(row));
    }

    // Each row's parent: by key, or by the path of the rows before it.
    QHash<QString, int> byKey, byPath;
    if (byKeys)
        for (int i = 0; i < int(rows.size()); ++i)
            if (!rows[size_t(i)].Key.isEmpty()) byKey.insert(rows[size_t(i)].Key, i);
    for (int i = 0; i < int(rows.size()); ++i) {
        TRow& r = rows[size_t(i)];
        if (byKeys && !r.Parent.isEmpty() && r.Parent != QLatin1String("0")) {
            r.ParentRow = byKey.value(r.Parent, -2);
        } else if (!byKeys && !r.Path.isEmpty()) {
            r.ParentRow = byPath.value(r.Path.join(QChar(0)), -2);
        }
        if (!byKeys) byPath.insert((r.Path + QStringList{r.Name}).join(QChar(0)), i);
    }
    // Levels, from the top down; a row whose parent was refused goes with it.
    for (int i = 0; i < int(rows.size()); ++i) {
        std::vector<int> chain;
        int j = i;
        constexpr size_t Loop = 64;  // no tree is this deep: the parents go round
        while (j >= 0 && rows[size_t(j)].Level == 0 && chain.size() <= Loop) {
            chain.push_back(j);
            j = rows[size_t(j)].ParentRow;
        }
        // The level above the chain: 0 at the top, -1 when it was refused, missing or a loop.
        int level = j == -1 ? 0 : j >= 0 && chain.size() <= Loop ? rows[size_t(j)].Level : -1;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TRow& r = rows[size_t(*it)];
            QString why;
            if (level < 0)
                why = r.ParentRow == -2 ? UserText("its parent is not in the file")
                                        : UserText("its parent was refused");
            else if (level + 1 > ItemSchema::LevelCount)
                why = UserText("it would be deeper than %1 levels").arg(ItemSchema::LevelCount);
            else if (r.Name.trimmed().isEmpty())
                why = UserText("it has no name");
            else if (r.Name.size() > ItemSchema::NameLength)
                why = UserText("its name is longer than %1 characters").arg(ItemSchema::NameLength);
            if (why.isEmpty()) {
                level = r.Level = level + 1;
            } else {
                refuse(r.Line, why);
                level = r.Level = -1;
            }
        }
    }
    for (const TRow& r : rows)
        if (r.Level > 0 && r.ParentRow >= 0) rows[size_t(r.ParentRow)].HasChildren = true;

    TCatalogueWriter writer(dest);
    qint64 key = 0;
    const int total = int(rows.size());
    int done = 0;
    for (int level = 1; level <= ItemSchema::LevelCount; ++level) {
        for (TRow& r : rows) {
            if (r.Level != level) continue;
            TItemRow item;
            item.PK = r.NewKey = ++key;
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
