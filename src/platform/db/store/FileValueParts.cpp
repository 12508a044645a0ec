// The index of the parts of the catalogue's values, three characters each, as the names have:
// a value that holds a text is found among the few whose parts it has all of, where otherwise
// every value of every item is read.

#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/db/DBTypes.h"
#include "platform/db/store/FileStore.h"

QString TFileStore::ValuePartsTable(const TTableSchema& schema) {
    return schema.ValuesTable + QStringLiteral("_Parts");
}

// Without their places (detail none), as the names' parts: each match is confirmed against the
// values after.
std::string TFileStore::ValuePartsSql(const TTableSchema& schema, const QStringList& columns) {
    if (columns.isEmpty() || schema.ValuesTable.isEmpty()) return {};
    QStringList made, gone;
    for (const QString& c : columns) {
        made << QStringLiteral("new.") + c;
        gone << QStringLiteral("old.") + c;
    }
    return QStringLiteral(
               "CREATE VIRTUAL TABLE %2 USING fts5(%3, content='%1', content_rowid='ITEM',"
               " tokenize='trigram', detail='none');\n"
               "CREATE TRIGGER %2_Insert AFTER INSERT ON %1 BEGIN\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.ITEM, %4); END;\n"
               "CREATE TRIGGER %2_Delete AFTER DELETE ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.ITEM, %5); END;\n"
               "CREATE TRIGGER %2_Update AFTER UPDATE ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.ITEM, %5);\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.ITEM, %4); END;\n")
        .arg(schema.ValuesTable, ValuePartsTable(schema), columns.join(QStringLiteral(", ")),
             made.join(QStringLiteral(", ")), gone.join(QStringLiteral(", ")))
        .toStdString();
}

std::string TFileStore::FillValuePartsSql(const TTableSchema& schema) {
    return RebuildIndexSql(ValuePartsTable(schema));
}

// Each text's parts all held by an item's values, of any of its fields: a text of fewer than three
// characters has none, and is looked for through the values. Pending values are looked at in
// the connection's own table.
QString TFileStore::ValuePartSearchSql(const TTableSchema& schema, const QStringList& texts,
                                       QVariantList* params) {
    if (schema.ValuesTable.isEmpty() || texts.isEmpty()) return QString();
    QStringList any;
    for (const QString& text : texts) {
        const QList<uint> characters = text.toUcs4();
        if (characters.size() < 3) return QString();
        QStringList parts;
        for (qsizetype i = 0; i + 3 <= characters.size(); ++i) {
            QString part =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()) + i, 3);
            // quoted, so nothing typed is read as the index's query syntax
            part.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + part + u'"';
        }
        parts.removeDuplicates();
        any << u'(' + parts.join(QStringLiteral(" AND ")) + u')';
    }
    // The columns are read only to make the index: while it stands, any change of them has
    // taken it away.
    const QString table = ValuePartsTable(schema);
    const auto make = [&] {
        try {
            return ValuePartsSql(schema, ValueColumns(Db(), schema));
        } catch (const SQLite::Exception& e) {
            RaiseError(e, false);
        }
    };
    if (!MakeIndex(table, make, [&] { return FillValuePartsSql(schema); })) return QString();
    params->append(any.join(QStringLiteral(" OR ")));
    const QString indexed = QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(table);
    const auto it = FPending.constFind(schema.ValuesTable);
    if (it == FPending.constEnd() || it->isEmpty()) return indexed;
    return QStringLiteral("%1 UNION ALL SELECT %2 FROM %3 WHERE pelidor_kind<>2")
        .arg(indexed, RowKey(schema.ValuesTable), PendingTable(schema.ValuesTable));
}
