#include "catalogue/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CsvImportRows.h"
#include "catalogue/CsvReader.h"
#include "catalogue/ItemTags.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// The names of a path, with '\' escaping a separator or itself.
QStringList PathParts(const QString& path) {
    QStringList parts;
    if (path.isEmpty()) return parts;
    QString part;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        // A\/B/C gives the names A/B and C. A '\' as the last character has nothing to escape and
        // is kept.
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
    {
        // Each chunk decoded whole, but for a character that its end cuts, carried to the next.
        bool decoding = !marked;
        if (!file.seek(0)) throw unreadable();
        QByteArray carried;
        for (QByteArray chunk = file.read(1 << 20); !chunk.isEmpty(); chunk = file.read(1 << 20)) {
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

    // Each row's place, read in one pass into a scratch database on the disk, so that what is
    // held in memory does not grow with the file; its texts stay in the file, read again from
    // where its record begins. By paths, the first row of a path and name stands for it as a
    // parent: paths are told apart as a tree of names, each a step below the one before, so that
    // a path thousands of names deep costs as many steps, not the square of them.
    TImportRows rows;
    TScratchDatabase& db = rows.Db;
    TScratchQuery addRow(db, QStringLiteral("INSERT INTO r(id, off, line, flaw, key, parent, step, "
                                            "want) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    TPathSteps steps(db);
    qint64 listed = 0;
    int line = 1;  // records, as a spreadsheet numbers its rows
    while (!reader.AtEnd()) {
        const qint64 offset = reader.Pos();
        const QList<QByteArray> fields = reader.Next();
        ++line;
        if (fields.size() == 1 && fields[0].isEmpty()) continue;  // a blank line
        const auto field = [&](int i) {
            return i < 0 || i >= fields.size() ? QString() : decode(fields[i]);
        };
        const QString name = field(nameAt);
        bool cut = false;
        for (int i = 0; i < int(fields.size()) && !cut; ++i) cut = i != nameAt && reader.Cut(i);
        addRow.Bind(1, ++listed).Bind(2, offset).Bind(3, line);
        addRow.Bind(4, qint64(RowFlaw(cut, name, reader.Cut(nameAt))));
        if (byKeys) {
            const QString key = field(keyAt).trimmed();
            const QString parent = field(parentAt).trimmed();
            addRow.Bind(5, key.isEmpty() ? QString() : key)
                .Bind(6, ParentNamed(parent) ? parent : QString())
                .Bind(7, QString());
            // the key it keeps, if it is taken and no row taken before it asks for that number
            bool number = false;
            const qint64 wanted = key.toLongLong(&number);
            if (number && wanted >= 1 && wanted <= MaxKey)
                addRow.Bind(8, wanted);
            else
                addRow.Bind(8, QString());
        } else {
            const qint64 at = steps.Of(PathParts(field(pathAt)));
            steps.StandFor(at, name, listed);
            addRow.Bind(5, QString()).Bind(6, QString()).Bind(7, at).Bind(8, QString());
        }
        addRow.Run();
        if (progress && listed % 10000 == 0) progress(0, 0);
    }
    if (reader.OpenQuoteLine())
        throw EDatabaseError(UserText("'%1' cannot be read: the quote opened on line %2 is never "
                                      "closed, which would take every row after it into one "
                                      "field.")
                                 .arg(shown)
                                 .arg(reader.OpenQuoteLine()));

    // Each row's parent: by key, or by the path of names above it (the items a path names and
    // the file lacks are made, once each).
    if (byKeys) {
        db.Exec(QStringLiteral("CREATE INDEX r_key ON r(key)"));
        // Each later row of a key is refused, named with the first, which alone stands for it.
        TScratchQuery twice(
            db, QStringLiteral("SELECT r.id, r.key, f.line FROM r JOIN (SELECT key, min(id) "
                               "AS first FROM r WHERE key IS NOT NULL GROUP BY key) AS g ON "
                               "r.key = g.key AND r.id > g.first JOIN r AS f ON f.id = "
                               "g.first"));
        while (twice.Next())
            rows.Note(
                twice.Int(0),
                UserText("its key %1 is that of row %2").arg(twice.Text(1)).arg(twice.Int(2)));
        rows.Keep(QStringLiteral("bad"));
        db.Exec(
            QStringLiteral("UPDATE r SET up = coalesce((SELECT min(k.id) FROM r AS k WHERE "
                           "k.key = r.parent), 0) WHERE parent IS NOT NULL"));
    } else {
        const int made = steps.MakeMissing(listed, rows);
        if (made)
            report.Notes << UserText("%1 item(s) named in paths but missing were made.").arg(made);
    }

    // Levels, from the top down, for every row that can be taken; the rest are refused, each
    // with what stops it.
    db.Exec(QStringLiteral("UPDATE r SET level = 1 WHERE up IS NULL AND bad IS NULL AND flaw = 0"));
    for (int level = 2; level <= ItemSchema::LevelCount; ++level)
        db.Exec(QStringLiteral("UPDATE r SET level = %1 WHERE level = 0 AND bad IS NULL AND flaw "
                               "= 0 AND up > 0 AND (SELECT p.level FROM r AS p WHERE p.id = r.up) "
                               "= %2")
                    .arg(level)
                    .arg(level - 1));
    RefuseTheRest(rows, report);
    db.Exec(
        QStringLiteral("UPDATE r SET kids = 1 WHERE id IN (SELECT up FROM r WHERE level > 0 "
                       "AND up > 0)"));
    TScratchQuery counted(db, QStringLiteral("SELECT count(*) FROM r WHERE level > 0"));
    counted.Next();
    const int total = int(counted.Int(0));
    if (total == 0)
        throw EDatabaseError(
            UserText("No row of '%1' could be taken; no catalogue was made.").arg(shown) +
            (report.Refused.isEmpty()
                 ? QString()
                 : u'\n' + report.Refused.mid(0, 10).join(u'\n') +
                       (report.Refused.size() > 10 ? QStringLiteral("\n...") : QString())));

    // The file's keys, where they are numbers the catalogue can hold, once each: references to
    // the items from elsewhere keep working. The rest get keys after the highest, level by level.
    // By the number each key's text reads as ("012" too), the first row in the file first.
    db.Exec(
        QStringLiteral("UPDATE r SET pk = want WHERE level > 0; CREATE INDEX r_pk ON r(pk); "
                       "UPDATE r SET pk = NULL WHERE pk NOT NULL AND id > (SELECT min(k.id) "
                       "FROM r AS k WHERE k.pk = r.pk)"));
    db.Exec(
        QStringLiteral("UPDATE r SET pk = n.pk FROM (SELECT id, (SELECT coalesce(max(pk), 0) "
                       "FROM r) + row_number() OVER (ORDER BY level, id) AS pk FROM r WHERE "
                       "level > 0 AND pk IS NULL) AS n WHERE r.id = n.id"));

    // The items in the order of their keys, which the new file's table is kept in.
    TCatalogueWriter writer(dest);
    db.Exec(QStringLiteral("CREATE TABLE t(item INTEGER, tag TEXT)"));
    TScratchQuery addTag(db, QStringLiteral("INSERT INTO t VALUES(?, ?)"));
    TScratchQuery items(db,
                        QStringLiteral("SELECT r.off, r.level, r.pk, coalesce(p.pk, 0), r.name, "
                                       "r.kids, r.line FROM r LEFT JOIN r AS p ON p.id = r.up "
                                       "WHERE r.level > 0 ORDER BY r.pk"));
    int done = 0;
    while (items.Next()) {
        TItemRow item;
        item.PK = items.Int(2);
        item.NODE = items.Int(3);
        if (items.IsNull(0)) {
            item.NOME = items.Text(4);
        } else {
            // The texts, read again from the row's record.
            reader.Seek(items.Int(0));
            const QList<QByteArray> fields = reader.Next();
            const auto field = [&](int i) {
                return i < 0 || i >= fields.size() ? QString() : decode(fields[i]);
            };
            item.NOME = field(nameAt);
            item.DESCRICAO = field(descriptionAt);
            // The tags, written after every item.
            for (const QString& tag : ItemTags::Split(field(tagsAt))) {
                if (tag.size() <= ItemTags::MaxLength)
                    addTag.Bind(1, item.PK).Bind(2, tag).Run();
                else
                    report.Refused << UserText(
                                          "row %1: the tag '%2' was left out: it is "
                                          "longer than %3 characters")
                                          .arg(items.Int(6))
                                          .arg(tag.left(20) + QStringLiteral("..."))
                                          .arg(ItemTags::MaxLength);
            }
        }
        item.Level = int(items.Int(1));
        item.HasDependent = items.Int(5) != 0;
        writer.Add(item);
        ++report.Items;
        if (progress && ++done % 10000 == 0 && done < total) progress(done, total);
    }
    TScratchQuery tags(db, QStringLiteral("SELECT item, tag FROM t ORDER BY rowid"));
    while (tags.Next()) writer.AddTag(tags.Int(0), tags.Text(1));
    // The fields' values, read once more from each row's record: nothing of them is held.
    if (!fields.isEmpty()) {
        writer.AddFields(fields);
        TScratchQuery valued(db, QStringLiteral("SELECT off, pk, line FROM r WHERE level > 0 AND "
                                                "off NOT NULL ORDER BY pk"));
        while (valued.Next()) {
            reader.Seek(valued.Int(0));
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
                        << UserText("row %1: a value was left out: %2").arg(valued.Int(2)).arg(why);
                values << kept.value_or(QString());
                any |= !values.last().isEmpty();
            }
            if (any) writer.AddFieldValues(valued.Int(1), values);
        }
    }
    // Told before the new file's indexes are made, not after: what the report throws then would
    // give up an import whose file is already in place.
    if (progress) {
        progress(total, total);
        progress(0, 0);
    }
    writer.Commit();
    return report;
}
