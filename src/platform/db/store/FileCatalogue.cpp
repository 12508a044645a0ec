// The file engine's share of what makes a catalogue one: its schema made, verified and checked,
// its word index, a new file written in one go, copies and the hold a repair needs.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <limits>

#include "platform/db/DatabaseFile.h"
#include "platform/db/DbLog.h"
#include "platform/db/DurableFile.h"
#include "platform/db/store/FileDefenses.h"
#include "platform/db/store/FileStore.h"
#include "platform/db/store/FoldedRow.h"
#include "text/SearchFolding.h"
#include "text/UserText.h"

namespace {

// SQLite does not enforce sizes or ranges by a column's declared type, so the limits are written
// as CHECK constraints. The key's AUTOINCREMENT makes SQLite keep the highest key given in
// sqlite_sequence, which KeyCounter and RaiseKeyCounter work on. A type without a case here gives
// a column with a bare name and no type.
QString ColumnSql(const TSchemaColumn& c) {
    const QString& n = c.Name;
    switch (c.Type) {
        case ftAutoInc:
            return n + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        case ftSmallint:
            // WidenNarrowColumns looks for this very spelling, blanks included, in the stored text
            // of columns that are now ftInteger. A column N gives "N INTEGER CHECK (N BETWEEN
            // -32768 AND 32767)".
            return n + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -32768 AND 32767)").arg(n);
        case ftInteger:
            return n + QStringLiteral(" INTEGER");
        // SQLite's length() counts characters of a text, not bytes. With Size 40 a value of 41
        // characters is refused, while a null passes, because a CHECK that comes out null does not
        // count as failed.
        case ftWideString:
            return c.Size > 0
                       ? n + QStringLiteral(" TEXT CHECK (length(%1) <= %2)").arg(n).arg(c.Size)
                       : n + QStringLiteral(" TEXT");
        // BindValue writes a bool as 1 or 0, the two values this CHECK lets in; a null passes as
        // well.
        case ftBoolean:
            return n + QStringLiteral(" BOOLEAN CHECK (%1 IN (0, 1))").arg(n);
        case ftWideMemo:
            return n + QStringLiteral(" TEXT");
        case ftBlob:
            return n + QStringLiteral(" BLOB");
    }
    return n;
}

// The key is by convention the first column, so the schema must have at least one. It has to be
// the ftAutoInc one: only an INTEGER PRIMARY KEY is the row's own rowid, which the full-text
// indexes rely on when they name it as content_rowid.
QString Key(const TTableSchema& s) { return s.Columns.first().Name; }

// Tells HistorySql which columns are long texts. A name the schema does not list counts as no
// memo, so its new values would be copied into the history.
bool Memo(const TTableSchema& s, const QString& column) {
    for (const TSchemaColumn& c : s.Columns)
        if (c.Name == column) return c.Type == ftWideMemo;
    return false;
}
// The index's triggers are named from this too (T_Text gives T_Text_Insert, T_Text_Delete,
// T_Text_Update), so the suffix cannot change without losing the indexes that files already hold.
QString WordTable(const TTableSchema& s) { return s.Table + QStringLiteral("_Text"); }
// Who saved, when and in which save, as the history's triggers write them (the state table as s).
QString HistoryStamp() {
    // Three expressions in a fixed order: they fill CHANGED_BY, CHANGED_AT and CHANGE_ID, so a
    // trigger must list those columns in that order and have the state table in its FROM under the
    // name s. CHANGED_BY may not be null, hence the coalesce to an empty text. 'now' is UTC, and
    // times written this way sort as text in order of time, which the index on CHANGED_AT needs.
    return QStringLiteral("coalesce(s.WHO, ''), strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), s.CHANGE");
}

// The start of a trigger's body that writes the history while it records.
QString RecordedInto(const TTableSchema& s) {
    // The text stops right after the history table's name: the caller adds the column list, the
    // SELECT and the closing END. A state table without a row makes the condition null, and the
    // trigger then records nothing.
    return QStringLiteral("WHEN (SELECT RECORDING FROM %1) BEGIN INSERT INTO %2")
        .arg(s.HistoryStateTable, s.HistoryTable);
}

QString PartsTable(const TTableSchema& s) { return s.Table + QStringLiteral("_Parts"); }

// Runs in whatever transaction the caller has open, so a rollback brings the index and its
// triggers back.
void DropNameParts(SQLite::Database& db, const TTableSchema& s) {
    for (const TStatement& drop : TFileStore::DropIndexSql(PartsTable(s)))
        db.exec(drop.Sql.toStdString());
}

// One mark for each of the schema's columns in order, then one for the folded column: columns A
// and B with folded column C give INSERT INTO T(A,B,C) VALUES(?,?,?). Add binds a row by position,
// so both must keep this order. The schema has to name a folded column.
std::string InsertSql(const TTableSchema& schema) {
    QStringList names = schema.ColumnNames(), marks;
    names.append(schema.FoldedColumn);
    for (int i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(schema.Table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
        .toStdString();
}

// Index is 1-based, as SQLite counts parameters. A null is left unbound, which SQLite reads as
// NULL in a statement whose bindings are clear.
void BindValue(SQLite::Statement& s, int index, const QVariant& v) {
    if (v.isNull()) return;
    switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLiteCpp's bind copies the bytes, which this needs: the local array is gone before
            // the statement runs.
            s.bind(index, bytes.constData(), int(bytes.size()));
            break;
        }
        case QMetaType::Bool:
            s.bind(index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::QString:
            s.bind(index, v.toString().toStdString());
            break;
        default:
            // Whatever is no byte array, bool or text goes in as a 64-bit integer, and toLongLong
            // gives 0 for what it cannot convert. A column kind with values of another type needs
            // a case of its own above.
            s.bind(index, static_cast<int64_t>(v.toLongLong()));
            break;
    }
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The further pictures' table; a trigger takes an item's pictures with it, since the file's
// foreign keys are not enforced unless every connection asks for it.
QList<TStatement> FilePicturesTableSql(const TTableSchema& s) {
    const QString& t = s.PicturesTable;
    // Every statement says IF NOT EXISTS, so the list can be run on a file that has some or all of
    // it. The order matters: the index and the trigger need the tables they are made on. The index
    // on (ITEM, POS) gives one item's pictures already in their order.
    return {{QStringLiteral("CREATE TABLE IF NOT EXISTS %1(PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "ITEM INTEGER NOT NULL, POS INTEGER NOT NULL, IMAGEM BLOB NOT NULL)")
                 .arg(t),
             {}},
            {QStringLiteral("CREATE INDEX IF NOT EXISTS %1_ITEM ON %1(ITEM, POS)").arg(t), {}},
            {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Go AFTER DELETE ON %2 BEGIN DELETE "
                            "FROM %1 WHERE ITEM = old.%3; END")
                 .arg(t, s.Table, Key(s)),
             {}}};
}

// The tags' table, its rows going with their item as the pictures' do; by folded tag for the
// filter.
QList<TStatement> FileTagsTableSql(const TTableSchema& s) {
    const QString& t = s.TagsTable;
    // The primary key is the item with the folded tag, so two spellings that fold alike are one
    // tag of an item. The index starts with the folded tag and carries the item, so the items of a
    // tag are found in the index alone.
    return {{QStringLiteral("CREATE TABLE IF NOT EXISTS %1(ITEM INTEGER NOT NULL, TAG TEXT NOT "
                            "NULL, TAG_CI TEXT NOT NULL, PRIMARY KEY(ITEM, TAG_CI))")
                 .arg(t),
             {}},
            {QStringLiteral("CREATE INDEX IF NOT EXISTS %1_TAG ON %1(TAG_CI, ITEM)").arg(t), {}},
            {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Go AFTER DELETE ON %2 BEGIN DELETE "
                            "FROM %1 WHERE ITEM = old.%3; END")
                 .arg(t, s.Table, Key(s)),
             {}}};
}

// The fields' definitions, and the items' values of them, a row going with its item. Keys of
// fields are never given twice, so a column taken out is never mistaken for a later one.
QList<TStatement> FileFieldsTableSql(const TTableSchema& s) {
    // The values' table starts with its key alone. Each field later adds a text column named F and
    // the field's ID (field 7 gives F7), through AddFields in a new file or ValueColumnSql in an
    // existing one.
    return {{QStringLiteral("CREATE TABLE IF NOT EXISTS %1(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "NAME TEXT NOT NULL, KIND TEXT NOT NULL, CURRENCY TEXT, UNIT TEXT, "
                            "LEVELS INTEGER NOT NULL DEFAULT 31, IN_TREE INTEGER NOT NULL DEFAULT "
                            "0, POS INTEGER NOT NULL DEFAULT 0)")
                 .arg(s.FieldsTable),
             {}},
            {QStringLiteral("CREATE TABLE IF NOT EXISTS %1(ITEM INTEGER PRIMARY KEY)")
                 .arg(s.ValuesTable),
             {}},
            {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Go AFTER DELETE ON %2 BEGIN DELETE "
                            "FROM %1 WHERE ITEM = old.%3; END")
                 .arg(s.ValuesTable, s.Table, Key(s)),
             {}}};
}

// A new catalogue file: written as NAME.part in one transaction, put in place at Commit.
class TFileBuilder final : public TCatalogueBuilder {
public:
    // Only the bare table is made here. Counters, indexes and triggers wait for Commit, so that
    // loading the rows does not run them row by row.
    TFileBuilder(const QString& path, const TTableSchema& schema)
        : FPath(path), FTempPath(path + QStringLiteral(".part")), FSchema(schema), FFolded(schema) {
        if (QFileInfo::exists(path))
            throw EDatabaseError(
                UserText("'%1' exists already; it was left as it is.").arg(Native(path)));
        // A .part left by a run that was cut off may already hold the table, and TableSql's CREATE
        // TABLE has no IF NOT EXISTS, so it would fail on it.
        QFile::remove(FTempPath);
        try {
            FDb = std::make_unique<SQLite::Database>(FTempPath.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            DefendConnection(FDb->getHandle());
            TrustSchema(FDb->getHandle());  // a schema of its own making
            FDb->exec("PRAGMA application_id = " + std::to_string(schema.ApplicationId));
            // (its names folded as the searches fold them now)
            FDb->exec("PRAGMA user_version = " + std::to_string(AccentlessFolding));
            // Everything from here to Commit is one transaction: the rows are not each written
            // through to the disk, and a builder that is given up leaves nothing committed.
            FTransaction = std::make_unique<SQLite::Transaction>(*FDb);
            FDb->exec(TFileStore::TableSql(schema));
            // Can only be prepared once the table exists; it then serves every call of Add.
            FInsert = std::make_unique<SQLite::Statement>(*FDb, InsertSql(schema));
        } catch (const SQLite::Exception& e) {
            // C++ does not run the destructor of an object whose constructor throws, so the
            // half-made file is taken away here.
            Abandon();
            throw EDatabaseError(
                UserText("Cannot create '%1': %2").arg(Native(path), QString::fromUtf8(e.what())));
        }
    }
    // Covers a builder dropped without Commit, or after a call that failed. After a finished
    // Commit, FDone makes this do nothing.
    ~TFileBuilder() override { Abandon(); }

    // A row whose key is null leaves the first parameter unbound, and SQLite then gives the next
    // key: after a row added with key 10, one without a key becomes 11. The key actually used is
    // read back from the connection, which is how the caller learns what to pass to AddPicture,
    // AddTag and AddFieldValues.
    qint64 Add(const QVariantList& given) override {
        // (the folded name as the file's stamp says its names are folded)
        QVariantList row = given;
        FFolded.Apply(row);
        SQLite::Statement& s = *FInsert;
        s.reset();
        // A reset keeps the old bindings and BindValue passes over nulls, so without this a null
        // would take the value of the row before.
        s.clearBindings();
        for (int i = 0; i < row.size(); ++i) BindValue(s, i + 1, row[i]);
        try {
            s.exec();
            return FDb->getLastInsertRowid();
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
    }

    void AddPicture(qint64 item, int position, const QByteArray& bytes) override {
        try {
            // The table, its index and its trigger come with the first picture; a catalogue
            // without further pictures has no such table. The statement being there is also the
            // mark that they were made.
            if (!FInsertPicture) {
                for (const TStatement& s : FilePicturesTableSql(FSchema))
                    FDb->exec(s.Sql.toStdString());
                FInsertPicture = std::make_unique<SQLite::Statement>(
                    *FDb, QStringLiteral("INSERT INTO %1(ITEM, POS, IMAGEM) VALUES(?, ?, ?)")
                              .arg(FSchema.PicturesTable)
                              .toStdString());
            }
            SQLite::Statement& s = *FInsertPicture;
            // Each call binds all three parameters, so the earlier bindings need no clearing.
            s.reset();
            s.bind(1, static_cast<int64_t>(item));
            s.bind(2, position);
            s.bind(3, bytes.constData(), int(bytes.size()));
            s.exec();
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
    }

    void AddTag(qint64 item, const QString& tag) override {
        try {
            if (!FInsertTag) {
                for (const TStatement& s : FileTagsTableSql(FSchema))
                    FDb->exec(s.Sql.toStdString());
                // Tells Commit to add the tags' history triggers. They are left out here, or every
                // tag loaded would be recorded as a change.
                FTagged = true;
                // OR IGNORE passes over a tag whose item and folded form are there already. The
                // spelling given first is the one kept, and the caller gets no error.
                FInsertTag = std::make_unique<SQLite::Statement>(
                    *FDb, QStringLiteral("INSERT OR IGNORE INTO %1(ITEM, TAG, TAG_CI) VALUES(?, "
                                         "?, ?)")
                              .arg(FSchema.TagsTable)
                              .toStdString());
            }
            SQLite::Statement& s = *FInsertTag;
            s.reset();
            s.bind(1, static_cast<int64_t>(item));
            s.bind(2, tag.toStdString());
            s.bind(3, FoldedForSearch(tag).toStdString());
            s.exec();
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
    }

    void AddFields(const QList<QVariantList>& definitions) override {
        // Without definitions no table is made and FInsertValues stays empty, which makes
        // AddFieldValues do nothing.
        if (definitions.isEmpty()) return;
        try {
            for (const TStatement& s : FileFieldsTableSql(FSchema)) FDb->exec(s.Sql.toStdString());
            SQLite::Statement define(
                *FDb, QStringLiteral("INSERT INTO %1(ID, NAME, KIND, CURRENCY, UNIT, LEVELS, "
                                     "IN_TREE, POS) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(FSchema.FieldsTable)
                          .toStdString());
            QStringList columns{QStringLiteral("ITEM")}, marks{QStringLiteral("?")};
            for (const QVariantList& d : definitions) {
                define.reset();
                for (int i = 0; i < d.size(); ++i) BindValue(define, i + 1, d[i]);
                define.exec();
                // The column's name comes from the field's ID, the first value of its row: ID 12
                // gives F12. As the ID goes through a number, nothing but digits reaches the SQL
                // text. IDs must be 1 or more, since ValueColumns does not take F0 for a field's
                // column.
                const QString column = QStringLiteral("F%1").arg(d.value(0).toLongLong());
                FDb->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                              .arg(FSchema.ValuesTable, column)
                              .toStdString());
                columns << column;
                marks << QStringLiteral("?");
            }
            // Prepared after the last ALTER TABLE, because it names every column. Fields 3 and 8
            // give INSERT OR REPLACE INTO V(ITEM,F3,F8) VALUES(?,?,?), in the order of the
            // definitions and not of their IDs. Values given twice for one item replace its whole
            // row.
            FInsertValues = std::make_unique<SQLite::Statement>(
                *FDb, QStringLiteral("INSERT OR REPLACE INTO %1(%2) VALUES(%3)")
                          .arg(FSchema.ValuesTable, columns.join(u','), marks.join(u','))
                          .toStdString());
            FFieldCount = int(definitions.size());
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
    }

    void AddFieldValues(qint64 item, const QStringList& values) override {
        if (!FInsertValues) return;
        try {
            SQLite::Statement& s = *FInsertValues;
            s.reset();
            s.clearBindings();
            s.bind(1, static_cast<int64_t>(item));
            // Parameter 1 is the item, so value i goes to parameter i + 2. With three fields and
            // the values "5", "" and "x", parameters 2 and 4 are bound and 3 stays null. Values
            // beyond the fields are ignored, and fields beyond the values stay null. The clearing
            // above keeps the last item's values out of the gaps.
            for (int i = 0; i < FFieldCount && i < values.size(); ++i)
                if (!values[i].isEmpty()) s.bind(i + 2, values[i].toStdString());
            s.exec();
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
    }

    // The order counts: rows are in before the structures derived from them, and history triggers
    // come last, so loading is not taken for changes. A failure raises and leaves FDone false, so
    // the destructor still takes the .part away.
    void Commit() override {
        try {
            FInsert.reset();
            FInsertPicture.reset();
            FInsertTag.reset();
            FInsertValues.reset();
            // The row counter starts from a count(*) of the rows loaded, and each index is built
            // once over all of them.
            FDb->exec(TFileStore::DerivedSql(FSchema));
            // The word index is built once from all the rows, then kept by its triggers.
            FDb->exec(TFileStore::WordIndexSql(FSchema));
            FDb->exec(TFileStore::FillWordIndexSql(FSchema));
            FDb->exec(TFileStore::NamePartsSql(FSchema));
            FDb->exec(TFileStore::FillNamePartsSql(FSchema));
            // The history starts with the catalogue: its first rows are no change.
            FDb->exec(TFileStore::HistorySql(FSchema));
            FDb->exec(TFileStore::ChangeCounterSql(FSchema));
            if (FTagged)
                for (const QString& trigger : TFileStore::TagsHistoryTriggers(FSchema))
                    FDb->exec(trigger.toStdString());
            // The columns are read back from the table itself, so the triggers name what the file
            // really holds, in the order of the fields' IDs.
            if (FFieldCount > 0)
                for (const QString& trigger : TFileStore::ValuesHistoryTriggers(
                         FSchema, TFileStore::ValueColumns(*FDb, FSchema)))
                    FDb->exec(trigger.toStdString());
            FTransaction->commit();
            FTransaction.reset();
            // SQLite cannot change to or from WAL inside a transaction, so this follows the
            // commit. The mode is kept in the file's header. Closing the last connection writes
            // the log back into the file and removes it, so the .part is whole by itself before it
            // is moved.
            FDb->exec("PRAGMA journal_mode = WAL");
            FDb.reset();
        } catch (const SQLite::Exception& e) {
            throw EDatabaseError(
                UserText("Cannot write '%1': %2").arg(Native(FPath), QString::fromUtf8(e.what())));
        }
        // The engine reads a log or journal found beside the name into the file: one left there
        // by a catalogue since taken away (after a crash) would stand for this one's pages.
        if (!QFileInfo::exists(FPath))
            for (const char* left : {"-wal", "-shm", "-journal"})
                QFile::remove(FPath + QLatin1String(left));
        PutInPlace(FTempPath, FPath);  // on the disk before it takes its name
        // Set only after the move: if PutInPlace raises, Abandon still removes the .part.
        FDone = true;
    }

private:
    void Abandon() {
        if (FDone) return;
        FInsert.reset();
        FInsertPicture.reset();
        FTransaction.reset();  // rolls back an uncommitted file
        FDb.reset();
        QFile::remove(FTempPath);
    }
    QString FPath, FTempPath;
    TTableSchema FSchema;
    TFoldedRow FFolded;
    std::unique_ptr<SQLite::Database> FDb;
    std::unique_ptr<SQLite::Transaction> FTransaction;
    std::unique_ptr<SQLite::Statement> FInsert, FInsertPicture, FInsertTag, FInsertValues;
    bool FTagged = false;  // the tags' table made
    // The number of value columns FInsertValues takes after the item; 0 also tells Commit that
    // there are no fields to keep history triggers for.
    int FFieldCount = 0;
    bool FDone = false;
};

}  // namespace

// The folded column is not among them; whoever needs it adds it, as InsertSql does.
QStringList TTableSchema::ColumnNames() const {
    QStringList names;
    for (const TSchemaColumn& c : Columns) names.append(c.Name);
    return names;
}

// The table, its indexes, the folded column and the row counter with the triggers that keep it.
std::string TFileStore::SchemaSql(const TTableSchema& schema) {
    // The two halves also stand alone, because the builder loads its rows between them. Run
    // together on an empty table, the row counter starts at 0.
    return TableSql(schema) + DerivedSql(schema);
}

// Has no IF NOT EXISTS: it is for a file without the table and fails on one that has it. The
// folded column goes last and has no length limit, even where its source column has one.
std::string TFileStore::TableSql(const TTableSchema& schema) {
    QStringList columns;
    for (const TSchemaColumn& c : schema.Columns)
        columns.append(QStringLiteral("  ") + ColumnSql(c));
    if (!schema.FoldedColumn.isEmpty())
        columns.append(QStringLiteral("  %1 TEXT").arg(schema.FoldedColumn));
    return QStringLiteral("CREATE TABLE %1(\n%2\n);\n")
        .arg(schema.Table, columns.join(QStringLiteral(",\n")))
        .toStdString();
}

std::string TFileStore::DerivedSql(const TTableSchema& schema) {
    const QString& table = schema.Table;
    QString sql;
    // Taken as a copy, since the key may be cut from its end. With key PK, the columns {A, PK}
    // give an index on (A), while an index on PK alone is left as it is.
    for (QStringList indexed : schema.Indexes) {
        // Every index of the file engine ends with the row's key already.
        if (indexed.size() > 1 && indexed.last() == Key(schema)) indexed.removeLast();
        // The index is named after its first column only, so two of a schema's indexes may not
        // begin with the same column.
        sql += QStringLiteral("CREATE INDEX %1_%2 ON %1(%3);\n")
                   .arg(table, indexed.first(), indexed.join(QLatin1Char(',')));
    }
    // The counter is filled from the rows present before its triggers exist, all in one script:
    // with 500 rows n starts at 500, and one delete makes it 499. The script is for a file without
    // the counter, since nothing in it says IF NOT EXISTS. Check compares n with a real count.
    if (!schema.RowCounterTable.isEmpty())
        sql += QStringLiteral(
                   "CREATE TABLE %2(n INTEGER NOT NULL);\n"
                   "INSERT INTO %2 SELECT count(*) FROM %1;\n"
                   "CREATE TRIGGER %1_Count_Insert AFTER INSERT ON %1\n"
                   "  BEGIN UPDATE %2 SET n = n + 1; END;\n"
                   "CREATE TRIGGER %1_Count_Delete AFTER DELETE ON %1\n"
                   "  BEGIN UPDATE %2 SET n = n - 1; END;\n")
                   .arg(table, schema.RowCounterTable);
    return sql.toStdString();
}

// An external-content table of FTS5: it keeps only the index and reads the texts from the main
// table by rowid. It starts empty even when the main table has rows, so FillWordIndexSql must
// follow in the same transaction. remove_diacritics 2 makes accented and plain letters match each
// other.
std::string TFileStore::WordIndexSql(const TTableSchema& schema) {
    const QString t = schema.Table, x = WordTable(schema), k = Key(schema);
    const QString columns = schema.WordColumns.join(QStringLiteral(", "));
    QStringList newValues, oldValues;
    for (const QString& c : schema.WordColumns) {
        newValues << QStringLiteral("new.") + c;
        oldValues << QStringLiteral("old.") + c;
    }
    const QString added = newValues.join(QStringLiteral(", "));
    const QString removed = oldValues.join(QStringLiteral(", "));
    // FTS5 cannot look up what a row used to hold once the main table has changed, so the 'delete'
    // command must be given exactly the old values; other values would leave the index out of step
    // with the table. An update is therefore the old row's delete followed by the new row's
    // insert. UPDATE OF limits it to updates that name the key or a word column, so a write to the
    // folded name alone does not touch this index.
    return QStringLiteral(
               "CREATE VIRTUAL TABLE %2 USING fts5(%3, content='%1', content_rowid='%4',"
               " tokenize='unicode61 remove_diacritics 2');\n"
               "CREATE TRIGGER %2_Insert AFTER INSERT ON %1 BEGIN\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.%4, %5); END;\n"
               "CREATE TRIGGER %2_Delete AFTER DELETE ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.%4, %6);"
               " END;\n"
               "CREATE TRIGGER %2_Update AFTER UPDATE OF %4, %3 ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.%4, %6);\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.%4, %5); END;\n")
        .arg(t, x, columns, k, added, removed)
        .toStdString();
}

// The history of changes, kept by triggers whoever writes the file: the program names the saver
// in the state table for the length of its save; another program's changes are recorded with
// no name. A tool that rewrites every picture (compact) switches RECORDING off in its
// transaction.
std::string TFileStore::HistorySql(const TTableSchema& schema) {
    // Each recorded column adds one small SELECT to each of three lists. Joined by UNION ALL they
    // become a table v with a row per field, which the trigger crosses with the state table s.
    // That table must hold exactly one row: none would record nothing, and two would record each
    // change twice.
    const QString t = schema.Table, h = schema.HistoryTable, st = schema.HistoryStateTable;
    const QString k = Key(schema), pic = schema.PictureColumn;
    const QString stamp = HistoryStamp();
    QStringList created, changed, deleted;
    for (const QString& c : schema.HistoryColumns) {
        // A picture's length stands for it among the values, while its old bytes go to
        // OLD_PICTURE. Replacing 2048 bytes by 3000 records the old value '2048', the new value
        // '3000' and the 2048 bytes themselves.
        const bool picture = c == pic;
        const QString o = picture ? QStringLiteral("CAST(length(old.%1) AS TEXT)").arg(c)
                                  : QStringLiteral("CAST(old.%1 AS TEXT)").arg(c);
        // A long text's new value is not copied: it is the item's, or the next change's old one.
        const QString n = picture           ? QStringLiteral("CAST(length(new.%1) AS TEXT)").arg(c)
                          : Memo(schema, c) ? QStringLiteral("NULL")
                                            : QStringLiteral("CAST(new.%1 AS TEXT)").arg(c);
        const QString p = picture ? QStringLiteral("old.") + c : QStringLiteral("NULL");
        // The flag is needed because a long text's n is NULL even when the item was given one.
        // Filtering on n would lose the record that the text was filled in.
        created
            << QStringLiteral("SELECT '%1' AS f, %2 AS n, new.%1 IS NOT NULL AS given").arg(c, n);
        // IS NOT compares nulls as values: from null to 'x' is recorded, from 'x' to 'x' or from
        // null to null is not. An unchanged field gives no row, so an update of ten columns that
        // alters two leaves two records.
        changed << QStringLiteral(
                       "SELECT '%1' AS f, %2 AS o, %3 AS n, %4 AS p WHERE old.%1 IS NOT "
                       "new.%1")
                       .arg(c, o, n, p);
        deleted << QStringLiteral("SELECT '%1' AS f, %2 AS o, %3 AS p").arg(c, o, p);
    }
    const QString u = QStringLiteral(" UNION ALL ");
    // All of it can be run again on a file that has it: the state row is added only where there is
    // none, so KEEP_DAYS and RECORDING survive. For the same reason a trigger already in a file
    // keeps its old column list; a change to HistoryColumns does not reach it through this script.
    // The texts go in through one arg call, which does not search what it has inserted for further
    // place marks.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1(ID INTEGER PRIMARY KEY AUTOINCREMENT, ITEM INTEGER "
               "NOT NULL, ACTION TEXT NOT NULL, FIELD TEXT NOT NULL, CHANGED_BY TEXT NOT NULL, "
               "CHANGED_AT TEXT NOT NULL, CHANGE_ID INTEGER, OLD_VALUE TEXT, NEW_VALUE TEXT, "
               "OLD_PICTURE BLOB);\n"
               "CREATE INDEX IF NOT EXISTS %1_ITEM ON %1(ITEM, ID);\n"
               "CREATE INDEX IF NOT EXISTS %1_AT ON %1(CHANGED_AT);\n"
               "CREATE TABLE IF NOT EXISTS %2(WHO TEXT, CHANGE INTEGER, LAST INTEGER NOT NULL "
               "DEFAULT 0, KEEP_DAYS INTEGER NOT NULL DEFAULT 365, RECORDING INTEGER NOT NULL "
               "DEFAULT 1);\n"
               "INSERT INTO %2(LAST) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM %2);\n"
               "CREATE TRIGGER IF NOT EXISTS %1_Insert AFTER INSERT ON %3 WHEN (SELECT RECORDING "
               "FROM %2) BEGIN INSERT INTO %1(ITEM, ACTION, FIELD, CHANGED_BY, CHANGED_AT, "
               "CHANGE_ID, NEW_VALUE) "
               "SELECT new.%4, 'created', f, %5, n FROM (%6) AS v, %2 AS s WHERE given; "
               "END;\n"
               "CREATE TRIGGER IF NOT EXISTS %1_Update AFTER UPDATE OF %9 ON %3 WHEN (SELECT "
               "RECORDING FROM %2) BEGIN INSERT INTO %1(ITEM, ACTION, FIELD, CHANGED_BY, "
               "CHANGED_AT, CHANGE_ID, OLD_VALUE, NEW_VALUE, OLD_PICTURE) SELECT new.%4, "
               "'changed', f, %5, o, n, p FROM (%7) AS v, "
               "%2 AS s; END;\n"
               "CREATE TRIGGER IF NOT EXISTS %1_Delete AFTER DELETE ON %3 WHEN (SELECT RECORDING "
               "FROM %2) BEGIN INSERT INTO %1(ITEM, ACTION, FIELD, CHANGED_BY, "
               "CHANGED_AT, CHANGE_ID, OLD_VALUE, OLD_PICTURE) SELECT old.%4, 'deleted', f, %5, o, "
               "p FROM (%8) AS v, %2 AS s WHERE "
               "o IS NOT NULL; END;\n")
        .arg(h, st, t, k, stamp, created.join(u), changed.join(u), deleted.join(u),
             schema.HistoryColumns.join(QStringLiteral(", ")))
        .toStdString();
}

// Made with the file's history (older files get both at once, in their own transaction).
std::string TFileStore::ChangeCounterSql(const TTableSchema& schema) {
    // Without a counter table the script is empty, and running it does nothing. CHECKED and PAGES
    // start as null.
    const QString c = schema.ChangeCounterTable;
    if (c.isEmpty()) return {};
    QString sql = QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS %1(CHANGES INTEGER NOT NULL DEFAULT 0, CHECKED "
                      "INTEGER, PAGES INTEGER);\n"
                      "INSERT INTO %1(CHANGES) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM %1);\n")
                      .arg(c);
    // The triggers fire once per row whatever column is written: an update of three rows adds 3 to
    // CHANGES. Only the main table's rows are counted; a change to tags, pictures or values does
    // not show here.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        sql += QStringLiteral(
                   "CREATE TRIGGER IF NOT EXISTS %1_%2 AFTER %2 ON %3\n"
                   "  BEGIN UPDATE %1 SET CHANGES = CHANGES + 1; END;\n")
                   .arg(c, QLatin1String(event), schema.Table);
    return sql.toStdString();
}

// A tag added, taken off, or gone with its item, as a change of the item's tags: made with the
// tags' table where the history is kept, and with the history where the tags came first.
QStringList TFileStore::TagsHistoryTriggers(const TTableSchema& schema) {
    // An empty list where the schema has no tags, no name for them in the history, or no history.
    // Callers can run the result without asking first.
    if (schema.TagsTable.isEmpty() || schema.TagsField.isEmpty() || schema.HistoryTable.isEmpty())
        return {};
    const QString t = schema.TagsTable, st = schema.HistoryStateTable;
    const QString stamp = HistoryStamp();
    const QString when = RecordedInto(schema);
    // Written as one text and cut at its line ends, so each trigger is a statement by itself for a
    // save's list; no trigger may contain a line break inside. When an item is deleted its tags go
    // by a trigger that runs after the item's row is gone, so the EXISTS finds nothing and the
    // record says 'deleted'. A tag taken off an item that stays is recorded as 'changed'.
    const QStringList sql =
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS %1_History_Insert AFTER INSERT ON %1 %2(ITEM, ACTION, "
            "FIELD, CHANGED_BY, CHANGED_AT, CHANGE_ID, NEW_VALUE) SELECT new.ITEM, 'changed', "
            "'%7', %3, new.TAG FROM %4 AS s; END;\n"
            "CREATE TRIGGER IF NOT EXISTS %1_History_Update AFTER UPDATE OF TAG ON %1 %2(ITEM, "
            "ACTION, FIELD, CHANGED_BY, CHANGED_AT, CHANGE_ID, OLD_VALUE, NEW_VALUE) SELECT "
            "new.ITEM, 'changed', '%7', %3, old.TAG, new.TAG FROM %4 AS s WHERE old.TAG IS "
            "NOT new.TAG; END;\n"
            "CREATE TRIGGER IF NOT EXISTS %1_History_Delete AFTER DELETE ON %1 %2(ITEM, ACTION, "
            "FIELD, CHANGED_BY, CHANGED_AT, CHANGE_ID, OLD_VALUE) SELECT old.ITEM, CASE WHEN "
            "EXISTS (SELECT 1 FROM %5 WHERE %6 = old.ITEM) THEN 'changed' ELSE 'deleted' END, "
            "'%7', %3, old.TAG FROM %4 AS s; END;\n")
            .arg(t, when, stamp, st, schema.Table, Key(schema), schema.TagsField)
            .split(u'\n', Qt::SkipEmptyParts);
    return sql;
}

// The values' columns come and go with the catalogue's fields, so their triggers name the columns
// of the moment: made again around each change of the columns, and checked against the columns
// a file holds. A value typed for the first time is a change of the item, not its creation.
QStringList TFileStore::ValuesHistoryNames(const TTableSchema& schema) {
    // The one source of these names: ValuesHistorySql drops by them, ValuesHistoryTriggers creates
    // by them and ValuesHistoried counts them. Their order, insert, update, delete, is relied on
    // by index.
    const QString v = schema.ValuesTable + QStringLiteral("_History_");
    return {v + QStringLiteral("Insert"), v + QStringLiteral("Update"),
            v + QStringLiteral("Delete")};
}

QStringList TFileStore::ValuesHistoryTriggers(const TTableSchema& schema,
                                              const QStringList& columns) {
    // No columns means no triggers, which is how ValuesHistorySql only takes the old ones out
    // ahead of a change of the columns.
    if (columns.isEmpty() || schema.ValuesTable.isEmpty() || schema.HistoryTable.isEmpty())
        return {};
    const QString st = schema.HistoryStateTable, v = schema.ValuesTable;
    const QString stamp = HistoryStamp();
    QStringList made, changed, deleted;
    for (const QString& c : columns) {
        // The field is recorded under its column's name. For F3 and F7 the insert's list is SELECT
        // 'F3' AS f, new.F3 AS n UNION ALL SELECT 'F7' AS f, new.F7 AS n, from which the trigger
        // drops the nulls, so only fields that were filled in leave a record.
        made << QStringLiteral("SELECT '%1' AS f, new.%1 AS n").arg(c);
        changed << QStringLiteral(
                       "SELECT '%1' AS f, old.%1 AS o, new.%1 AS n WHERE old.%1 IS NOT "
                       "new.%1")
                       .arg(c);
        deleted << QStringLiteral("SELECT '%1' AS f, old.%1 AS o").arg(c);
    }
    const QString u = QStringLiteral(" UNION ALL ");
    const QStringList names = ValuesHistoryNames(schema);
    const QString when = RecordedInto(schema);
    // No IF NOT EXISTS here, unlike the other history scripts: a trigger that is still there makes
    // the statement fail instead of staying on with the old columns. The caller drops all three
    // first.
    return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 %3(ITEM, ACTION, FIELD, "
                           "CHANGED_BY, CHANGED_AT, CHANGE_ID, NEW_VALUE) SELECT new.ITEM, "
                           "'changed', f, %4, n FROM (%5) AS v, %6 AS s WHERE n IS NOT NULL; END")
                .arg(names[0], v, when, stamp, made.join(u), st),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 %3(ITEM, ACTION, FIELD, "
                           "CHANGED_BY, CHANGED_AT, CHANGE_ID, OLD_VALUE, NEW_VALUE) SELECT "
                           "new.ITEM, 'changed', f, %4, o, n FROM (%5) AS v, %6 AS s; END")
                .arg(names[1], v, when, stamp, changed.join(u), st),
            QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 %3(ITEM, ACTION, FIELD, "
                           "CHANGED_BY, CHANGED_AT, CHANGE_ID, OLD_VALUE) SELECT old.ITEM, "
                           "'deleted', f, %4, o FROM (%5) AS v, %6 AS s WHERE o IS NOT NULL; END")
                .arg(names[2], v, when, stamp, deleted.join(u), st)};
}

QStringList TFileStore::ValueColumns(SQLite::Database& db, const TTableSchema& schema) {
    // At most 18 digits, so the number always fits a qint64, and no leading zero, so each ID has
    // one spelling.
    static const QRegularExpression field(QStringLiteral("^F([1-9][0-9]{0,17})$"));
    // pk = 0 leaves out the ITEM key. A table that does not exist gives no rows, and so an empty
    // list.
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?) WHERE pk = 0");
    q.bind(1, schema.ValuesTable.toStdString());
    QList<std::pair<qint64, QString>> columns;
    while (q.executeStep()) {
        const QString name = QString::fromUtf8(q.getColumn(0).getText());
        const QRegularExpressionMatch m = field.match(name);
        // One column that is no field's makes the whole answer empty. The callers then make no
        // history triggers, and ValuesHistoried reports nothing left to do.
        if (!m.hasMatch()) return {};
        columns.append({m.captured(1).toLongLong(), name});
    }
    // Sorted by number, not as text: F2 comes before F10.
    std::sort(columns.begin(), columns.end());
    QStringList names;
    for (const auto& c : columns) names << c.second;
    return names;
}

QList<TStatement> TFileStore::ValuesHistorySql(const TTableSchema& schema,
                                               const QStringList& columns) {
    // Nothing to do where the history is not kept: the triggers would read a state table that is
    // not there, and every write of a value would fail.
    if (schema.ValuesTable.isEmpty() || !TableExists(schema.HistoryStateTable)) return {};
    QList<TStatement> sql;
    // The drops come first in the list, since the triggers that follow cannot be created over ones
    // of the same name.
    for (const QString& name : ValuesHistoryNames(schema))
        sql << TStatement{QStringLiteral("DROP TRIGGER IF EXISTS ") + Quoted(name), {}};
    for (const QString& trigger : ValuesHistoryTriggers(schema, columns))
        sql << TStatement{trigger, {}};
    return sql;
}

bool TFileStore::MakeHistory(const TTableSchema& schema) {
    // Gives back whether the history is kept, not whether anything was made now. It looks for four
    // things: the history, the change counter, the values' triggers and the tags' triggers. If one
    // is missing, all the scripts run; those for the history, the counter and the tags leave what
    // exists alone, and the values' triggers are dropped and made again.
    const bool history = TableExists(schema.HistoryStateTable);
    const bool counter =
        schema.ChangeCounterTable.isEmpty() || TableExists(schema.ChangeCounterTable);
    if (!history || !counter || !ValuesHistoried(schema) || !TagsHistoried(schema)) {
        // Made in a transaction of its own, like the word index.
        if (ReadOnly() || HasPending() || InTransaction()) return Historied(schema, history);
        // Writing is still held back, so the schema is only remembered in FUpkeep, as Verify does,
        // and the answer is what the file has at present.
        if (FHeld) {
            FUpkeep = schema;
            return Historied(schema, history);
        }
        try {
            SQLite::Database& db = Db();
            // IMMEDIATE takes the write lock at once, so another program's save makes this fail at
            // the start and not halfway through the scripts.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            db.exec(HistorySql(schema));
            db.exec(ChangeCounterSql(schema));
            // Asked for only after HistorySql has run: ValuesHistorySql gives an empty list while
            // the state table is missing.
            for (const TStatement& s : ValuesHistorySql(schema, ValueColumns(db, schema)))
                db.exec(s.Sql.toStdString());
            if (TableExists(schema.TagsTable))
                for (const QString& trigger : TagsHistoryTriggers(schema))
                    db.exec(trigger.toStdString());
            transaction.commit();
            FinalizeStatements();  // prepared against the old schema
        } catch (const SQLite::Exception& e) {
            qCWarning(lcDb) << "the history of changes could not be made:" << e.what();
            // The transaction was rolled back on the way out, so the answer is the state found at
            // the start. A file that had a history but lacked a trigger still counts as keeping
            // one.
            return Historied(schema, history);
        }
    }
    return Historied(schema, true);
}

// A file whose fields were made before their values were kept in the history.
bool TFileStore::ValuesHistoried(const TTableSchema& schema) {
    // True means that nothing needs making, so a file without the values' table, or with no
    // field's column in it, passes. A failed look also answers true: it must not set off a write
    // to the file.
    if (schema.ValuesTable.isEmpty() || !TableExists(schema.ValuesTable)) return true;
    try {
        SQLite::Database& db = Db();
        if (ValueColumns(db, schema).isEmpty()) return true;
        SQLite::Statement q(db,
                            "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND "
                            "name IN (?, ?, ?)");
        const QStringList names = ValuesHistoryNames(schema);
        for (int i = 0; i < names.size(); ++i) q.bind(i + 1, names[i].toStdString());
        // Looks only whether the three names exist, not which columns the triggers name; keeping
        // those right is the work of whoever changes the columns.
        return q.executeStep() && q.getColumn(0).getInt() == names.size();
    } catch (const SQLite::Exception& e) {
        qCWarning(lcDb) << "the values' history could not be looked at:" << e.what();
        return true;
    }
}

bool TFileStore::TagsHistoried(const TTableSchema& schema) {
    // Like ValuesHistoried, true where there is nothing to make or the look failed.
    if (schema.TagsTable.isEmpty() || !TableExists(schema.TagsTable)) return true;
    try {
        // The escapes make the underscores around History plain characters, where LIKE would take
        // them for any character. The three counted are the insert, update and delete triggers;
        // the one ending in _Go, which removes an item's tags, does not match.
        SQLite::Statement q(Db(),
                            "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND "
                            "name LIKE ? || '\\_History\\_%' ESCAPE '\\'");
        q.bind(1, schema.TagsTable.toStdString());
        return q.executeStep() && q.getColumn(0).getInt() == 3;
    } catch (const SQLite::Exception& e) {
        qCWarning(lcDb) << "the tags' history could not be looked at:" << e.what();
        return true;
    }
}

bool TFileStore::Historied(const TTableSchema& schema, bool history) {
    // TagsTableSql reads this to decide whether tags made later get history triggers. It is set
    // only when a history is there; a false answer leaves the field as it was.
    if (history) FHistoryState = schema.HistoryStateTable;
    return history;
}

std::string TFileStore::FillWordIndexSql(const TTableSchema& schema) {
    return RebuildIndexSql(WordTable(schema));
}

// Merged into one segment after the rebuild: a word is then one look-up at any catalogue size,
// where the rebuild's many segments made it several times dearer on a million items.
QList<TStatement> TFileStore::DropIndexSql(const QString& table) {
    // The triggers go first, and by name: they belong to the main table, so dropping the index
    // does not remove them. Left behind, they would make every insert, delete or rename in the
    // main table fail on the missing index.
    QList<TStatement> sql;
    for (const char* suffix : {"_Insert", "_Delete", "_Update"})
        sql << TStatement{
            QStringLiteral("DROP TRIGGER IF EXISTS ") + Quoted(table + QLatin1String(suffix)), {}};
    sql << TStatement{QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(table), {}};
    return sql;
}

// FTS5 takes commands as inserts into a column with the table's own name. 'rebuild' reads all rows
// of the content table again, so it has to run after the rows are in, and 'optimize' then merges
// the result. Used for both the words and the names' parts.
std::string TFileStore::RebuildIndexSql(const QString& table) {
    return QStringLiteral(
               "INSERT INTO %1(%1) VALUES('rebuild');\n"
               "INSERT INTO %1(%1) VALUES('optimize');\n")
        .arg(table)
        .toStdString();
}

// Every three characters of each folded name, without their places (detail none): a match is
// confirmed against the name itself, so the index stays a tenth of the file.
std::string TFileStore::NamePartsSql(const TTableSchema& schema) {
    // The empty text is what MakeIndex reads as nothing to index.
    if (schema.FoldedColumn.isEmpty()) return {};
    const QString t = schema.Table, x = PartsTable(schema), k = Key(schema);
    // The trigram tokenizer indexes "casa" as "cas" and "asa", so a piece from the middle of a
    // name can be found. The triggers follow the same rule as the word index: the old text is
    // taken out exactly as it was before the new one goes in.
    return QStringLiteral(
               "CREATE VIRTUAL TABLE %2 USING fts5(%3, content='%1', content_rowid='%4',"
               " tokenize='trigram', detail='none');\n"
               "CREATE TRIGGER %2_Insert AFTER INSERT ON %1 BEGIN\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.%4, new.%3); END;\n"
               "CREATE TRIGGER %2_Delete AFTER DELETE ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.%4, old.%3); END;\n"
               "CREATE TRIGGER %2_Update AFTER UPDATE OF %4, %3 ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3) VALUES ('delete', old.%4, old.%3);\n"
               "  INSERT INTO %2(rowid, %3) VALUES (new.%4, new.%3); END;\n")
        .arg(t, x, schema.FoldedColumn, k)
        .toStdString();
}

std::string TFileStore::FillNamePartsSql(const TTableSchema& schema) {
    if (schema.FoldedColumn.isEmpty()) return {};
    return RebuildIndexSql(PartsTable(schema));
}

std::unique_ptr<TCatalogueBuilder> TFileStore::Build(const QString& path,
                                                     const TTableSchema& schema) {
    return std::make_unique<TFileBuilder>(path, schema);
}

// Run when a catalogue is opened. It raises for another program's database, reopens as read-only a
// file with objects that are not the program's, and otherwise marks the file as trusted and does
// the upkeep it needs.
void TFileStore::Verify(const TTableSchema& schema) {
    {
        auto q = Query(QStringLiteral("PRAGMA application_id"));
        // 0 is what a file has that nobody ever stamped. It passes here; only a different
        // program's number is refused.
        const qint64 id = q->Step() ? q->ColumnInt(0) : 0;
        if (id != 0 && id != schema.ApplicationId)
            throw EDatabaseError(
                UserText("'%1' is a database of another program, not a catalogue.").arg(Native()));
    }
    // Nothing the file brought along may run on the user's saves: such a file is only read.
    FForeign = ForeignObjects(schema);
    // The connection is closed and opened again for reading. The prepared statements are let go
    // first, since they belong to the connection that is closing. The return comes before the
    // trust and the upkeep below, so neither reaches such a file.
    if (!FForeign.isEmpty()) {
        if (!ReadOnly()) {
            FinalizeStatements();
            FDatabase.reset();
            Open(true);
        }
        return;
    }
    FTrusted = true;
    TrustSchema(Db().getHandle());
    if (FHeld)
        FUpkeep = schema;
    else
        WidenNarrowColumns(schema);
    // Notes a history the file already has, so the tags' statements include its triggers even if
    // MakeHistory has not been called.
    if (!schema.HistoryStateTable.isEmpty() && TableExists(schema.HistoryStateTable))
        FHistoryState = schema.HistoryStateTable;
}

QString TFileStore::ReadOnlyWarning() const {
    // Depends on the list Verify filled; HoldForRepair empties it once the objects are taken out.
    if (FForeign.isEmpty()) return QString();
    return UserText(
               "The catalogue '%1' holds things this program did not make (%2), which could "
               "change your items when you save; it is open read-only. 'pelidor-db repair' "
               "takes them out, keeping a copy of the file as it is.")
        .arg(Native(), FForeign.join(QStringLiteral(", ")));
}

// Catalogues made before parents took every key kept them to 16 bits; that limit is dropped
// when such a file is opened for writing.
void TFileStore::WidenNarrowColumns(const TTableSchema& schema, bool withPending) {
    // withPending lets a caller do this despite pending changes. An open transaction or a
    // read-only file still rules it out.
    if (ReadOnly() || (HasPending() && !withPending) || InTransaction()) return;
    SQLite::Database& db = Db();
    std::string sql;
    {
        // sqlite_schema keeps the CREATE TABLE text as it was written, and that text is what gets
        // edited.
        SQLite::Statement q(db, "SELECT sql FROM sqlite_schema WHERE type='table' AND name=?");
        q.bind(1, schema.Table.toStdString());
        if (!q.executeStep()) return;
        sql = q.getColumn(0).getString();
    }
    bool narrowed = false;
    for (const TSchemaColumn& c : schema.Columns) {
        if (c.Type != ftInteger) continue;
        // Must match the old text to the character. "N INTEGER CHECK (N BETWEEN -32768 AND 32767)"
        // becomes "N INTEGER"; a limit spelled in any other way is not found and stays. Columns
        // still described as ftSmallint were passed over above and keep theirs.
        const std::string narrowCheck =
            " CHECK (" + c.Name.toStdString() + " BETWEEN -32768 AND 32767)";
        const size_t at = sql.find(narrowCheck);
        if (at == std::string::npos) continue;
        sql.erase(at, narrowCheck.size());
        narrowed = true;
    }
    if (!narrowed) return;
    // Dropping a CHECK changes no stored row, so the table's text is edited in place, the way
    // SQLite documents for it; only a sound file is touched, and the whole change is one
    // transaction.
    try {
        if (db.execAndGet("PRAGMA quick_check").getString() != "ok") return;
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // Raised by one along with the edit, say from 41 to 42, so that every connection sees its
        // copy of the schema is out of date and reads the new text.
        const int version = db.execAndGet("PRAGMA schema_version").getInt();
        // The engine's defences forbid this one edit of the schema's text, of a schema already
        // found to be the program's own.
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        // Puts the defence back on every way out of the block, exceptions included.
        const auto defend = qScopeGuard(
            [&db] { sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr); });
        // Lets an UPDATE write to sqlite_schema. It is a setting of the connection that a rollback
        // does not undo, so it is switched off on the failing path as well as the good one.
        db.exec("PRAGMA writable_schema=ON");
        try {
            SQLite::Statement update(
                db, "UPDATE sqlite_schema SET sql=? WHERE type='table' AND name=?");
            update.bind(1, sql);
            update.bind(2, schema.Table.toStdString());
            update.exec();
            db.exec("PRAGMA schema_version=" + std::to_string(version + 1));
        } catch (...) {
            db.exec("PRAGMA writable_schema=OFF");
            throw;
        }
        db.exec("PRAGMA writable_schema=OFF");
        transaction.commit();
        FinalizeStatements();  // prepared against the old schema
    } catch (const SQLite::Exception& e) {
        // The catalogue works as before; only the wider values stay refused.
        qCWarning(lcDb) << "a narrow column could not be widened:" << e.what();
    }
}

// Goes from the file's kind to its soundness, its tables and then its contents, and returns at the
// first stage that fails, since the later ones would mean nothing. An empty list means usable.
// Objects that are not the program's go only to warnings, which must point to a list.
QStringList TFileStore::Check(const TTableSchema& schema, TCheckDepth depth,
                              QStringList* warnings) {
    // Looks at the file before the engine does, so that something that is no SQLite file is
    // described as what it is.
    const TDatabaseFileKind kind = InspectDatabaseFile(FPath);
    if (kind != TDatabaseFileKind::SQLite) return {DescribeDatabaseFileKind(kind, FPath)};
    QStringList problems;
    try {
        SQLite::Database& db = Db();
        // A sound file gives the single row "ok"; a damaged one gives a row per fault. The quick
        // check leaves out comparing the indexes with their tables, which makes it much faster on
        // a large file.
        SQLite::Statement check(
            db, depth == TCheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok")
                problems.append(QStringLiteral("damaged: %1").arg(QString::fromStdString(line)));
        }
        if (!problems.isEmpty()) return problems;
        const int id = db.execAndGet("PRAGMA application_id").getInt();
        if (id != 0 && id != schema.ApplicationId)
            return {QStringLiteral("'%1' is a database of another program, not a catalogue.")
                        .arg(Native())};
        if (!db.tableExists(schema.Table.toStdString()))
            return {QStringLiteral("'%1' holds no table '%2': it is not a catalogue.")
                        .arg(Native(), schema.Table)};
        QStringList columns;
        SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
        info.bind(1, schema.Table.toStdString());
        while (info.executeStep())
            columns.append(QString::fromStdString(info.getColumn(0).getString()));
        // Column names are compared without case, as SQLite itself does. All missing fields are
        // collected before returning, so one check names them all.
        for (const TSchemaColumn& c : schema.Columns)
            if (!columns.contains(c.Name, Qt::CaseInsensitive))
                problems.append(
                    QStringLiteral("the table '%1' has no field '%2'.").arg(schema.Table, c.Name));
        if (!problems.isEmpty()) return problems;
        // Usable, but only to read, until a repair takes them out.
        for (const QString& object : ForeignObjects(schema))
            warnings->append(
                QStringLiteral("%1 was not made by this program; the catalogue is opened "
                               "read-only until 'pelidor-db repair' takes it out")
                    .arg(object));
        const auto count = [&](const QString& sql) {
            return db.execAndGet(sql.toStdString()).getInt64();
        };
        const qint64 rows = count(QStringLiteral("SELECT count(*) FROM %1").arg(schema.Table));
        // A file without the counter table is not faulted for it. Where it is there, a counter of
        // 120 over 118 rows is reported as a problem.
        if (!schema.RowCounterTable.isEmpty() &&
            db.tableExists(schema.RowCounterTable.toStdString())) {
            const qint64 counted =
                count(QStringLiteral("SELECT n FROM %1").arg(schema.RowCounterTable));
            if (counted != rows)
                problems.append(QStringLiteral("the item counter says %1 items, the table holds %2 "
                                               "('pelidor-db repair' sets it right).")
                                    .arg(counted)
                                    .arg(rows));
        }
    } catch (const SQLite::Exception& e) {
        // The hint about a log is a sentence of its own that starts with a blank, so a full stop
        // is put in front of it only when there is one.
        problems.append(QStringLiteral("'%1' cannot be read as a catalogue: %2")
                            .arg(Native(), QString::fromUtf8(e.what())) +
                        (ForeignLogHint().isEmpty() ? QString() : u'.' + ForeignLogHint()));
    } catch (const EDatabaseError& e) {
        problems.append(
            QStringLiteral("'%1' cannot be read as a catalogue: %2").arg(Native(), e.Message()));
    }
    return problems;
}

bool TFileStore::HasWordIndex(const TTableSchema& schema) { return TableExists(WordTable(schema)); }

bool TFileStore::MakeWordIndex(const TTableSchema& schema) {
    // The scripts are passed as functions, so their text is put together only when the index
    // really has to be made.
    return MakeIndex(
        WordTable(schema), [&] { return WordIndexSql(schema); },
        [&] { return FillWordIndexSql(schema); });
}

// True means the index is there and filled. On false the caller's search gives an empty statement,
// which sends the search through the columns instead; a failure is logged and never raised.
bool TFileStore::MakeIndex(const QString& table, const TIndexSql& make, const TIndexSql& fill) {
    // Kept while the schema keeps its version: any drop changes that.
    if (TableExists(table)) return true;
    // Made in a transaction of its own: never mixed into the user's unsaved changes, and once
    // the file is known sound.
    if (ReadOnly() || HasPending() || InTransaction()) return false;
    const std::string made = make();
    if (made.empty()) return false;  // nothing to index
    try {
        AwaitCheck(false);
    } catch (const EDatabaseError& e) {
        qCWarning(lcDb) << "the index" << table << "waits for a sound file:" << e.Message();
        return false;
    }
    try {
        SQLite::Database& db = Db();
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // Made and filled in one transaction: an index that existed but was still empty would
        // count as present and find nothing.
        db.exec(made);
        db.exec(fill());
        transaction.commit();
        return true;
    } catch (const SQLite::Exception& e) {
        qCWarning(lcDb) << "the index" << table << "could not be made:" << e.what();
        return false;
    }
}

// A file's folding is stamped in its header's user version (1: accents kept, as older versions
// folded). The rows are read and written a slice at a time, so that the work holds no more than
// a slice whatever the catalogue's size.
bool TFileStore::RefoldNames(const TTableSchema& schema) {
    // True means the names are folded the present way, which includes a schema with no folded
    // names. False leaves the file as it was, to be tried again another time.
    if (schema.FoldedColumn.isEmpty()) return true;
    try {
        SQLite::Database& db = Db();
        // Asked before the conditions for writing, so that a read-only file already folded this
        // way still answers true. New files are stamped by the builder and end here.
        if (db.execAndGet("PRAGMA user_version").getInt() >= AccentlessFolding) return true;
        if (ReadOnly() || RefusesChanges() || HasPending() || InTransaction()) return false;
        AwaitCheck(true);
        const QString key = schema.Columns.first().Name;
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // The folded names' indexes are made again after, from the names in order: writing a
        // million names into them one by one costs several times as much.
        std::vector<std::string> indexes;
        {
            // Picks the indexes on the folded column alone: "... ON T(F)" matches, "... ON T(A,F)"
            // does not and is kept up to date during the writing. Indexes SQLite made for itself
            // have no SQL text and are left out. The texts are kept so that each index can be made
            // again exactly as it was.
            SQLite::Statement q(db,
                                "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND "
                                "tbl_name = ? AND sql IS NOT NULL");
            q.bind(1, schema.Table.toStdString());
            std::vector<std::string> names;
            while (q.executeStep()) {
                const QString sql = QString::fromUtf8(q.getColumn(1).getText());
                if (!sql.contains(QRegularExpression(
                        QStringLiteral("\\(\\s*\"?%1\"?\\s*\\)$").arg(schema.FoldedColumn),
                        QRegularExpression::CaseInsensitiveOption)))
                    continue;
                names.push_back(q.getColumn(0).getString());
                indexes.push_back(sql.toStdString());
            }
            // Only after the query has run out, so the schema does not change under a query that
            // is still reading it.
            for (const std::string& name : names) db.exec("DROP INDEX \"" + name + "\"");
        }
        // So is the index of the names' parts, which its triggers would write name by name.
        const bool parts = TableExists(PartsTable(schema));
        if (parts) DropNameParts(db, schema);
        // Each slice starts after the last key read instead of skipping by an offset, so late
        // slices cost no more than early ones. The LIMIT must equal Slice: with a smaller one the
        // first slice would look like the last.
        SQLite::Statement read(
            db, QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 > ? ORDER BY %1 LIMIT 10000")
                    .arg(key, schema.FoldedSource, schema.FoldedColumn, schema.Table)
                    .toStdString());
        SQLite::Statement write(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                        .arg(schema.Table, schema.FoldedColumn, key)
                                        .toStdString());
        constexpr int Slice = 10000;
        std::vector<std::pair<int64_t, std::string>> changed;
        // The lowest possible value, so that negative keys are covered too.
        int64_t after = std::numeric_limits<int64_t>::min();
        // A full slice means there may be more. 25,000 rows are read as 10,000, 10,000 and 5,000,
        // and the short one ends the loop; with exactly 20,000 a third, empty slice does.
        for (int rows = Slice; rows == Slice;) {
            changed.clear();
            read.reset();
            read.bind(1, after);
            for (rows = 0; read.executeStep(); ++rows) {
                after = read.getColumn(0).getInt64();
                // A row without a name keeps its folded value. The key was noted first, so the
                // next slice still starts beyond this row.
                if (read.getColumn(1).isNull()) continue;
                std::string folded =
                    FoldedForSearch(QString::fromUtf8(read.getColumn(1).getText())).toStdString();
                // Only names that come out differently are written, so plain names without accents
                // cost a read and no write.
                if (read.getColumn(2).isNull() || folded != read.getColumn(2).getString())
                    changed.emplace_back(after, std::move(folded));
            }
            // Written after the slice has been read to its end, so the rows are not changed under
            // the running query.
            for (const auto& [row, folded] : changed) {
                write.reset();
                write.bind(1, folded);
                write.bind(2, row);
                write.exec();
            }
        }
        for (const std::string& index : indexes) db.exec(index);
        if (parts) {
            db.exec(NamePartsSql(schema));
            db.exec(FillNamePartsSql(schema));
        }
        // The stamp is part of the same transaction: if anything fails, the old stamp comes back
        // with the old names and the dropped indexes, and the next call starts afresh.
        db.exec("PRAGMA user_version = " + std::to_string(AccentlessFolding));
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "the names could not be folded again:" << e.what();
        return false;
    }
}

// The words as prefix terms of the word index, each quoted, so nothing the user types is read as
// the index's query syntax. The index holds the saved rows: pending ones are looked at in the
// connection's own table, for the words anywhere in their names and descriptions.
QString TFileStore::WordSearchSql(const TTableSchema& schema, const QStringList& words,
                                  QVariantList* params) {
    // No words, or no index that can be had now, give an empty statement. Unsaved changes prevent
    // making the index but not using one that exists.
    if (words.isEmpty() || !MakeWordIndex(schema)) return QString();
    QStringList terms;
    // A quote inside a word is doubled, and the star after the closing quote makes it a prefix.
    // The words red and ca give "red"* "ca"*, and FTS5 wants every term in a row.
    for (const QString& w : words) {
        QString quoted = w;
        quoted.replace(u'"', QStringLiteral("\"\""));
        terms << QLatin1Char('"') + quoted + QStringLiteral("\"*");
    }
    params->append(terms.join(QLatin1Char(' ')));
    const QString indexed =
        QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(WordTable(schema));
    const auto it = FPending.constFind(schema.Table);
    // With nothing pending the index alone answers, with its single parameter.
    if (it == FPending.constEnd() || it->isEmpty()) return indexed;
    const QString pending = PendingTable(schema.Table), key = RowKey(schema.Table);
    QStringList each;
    // Every word must be found in at least one of the word columns. The parameters are added in
    // the order in which their marks appear: with two words and two columns there is the index's
    // one, then four here.
    for (const QString& w : words) {
        QStringList anyColumn;
        for (const QString& c : schema.WordColumns) {
            anyColumn << QStringLiteral("lower(%1) LIKE ?").arg(Quoted(c));
            params->append(u'%' + w.toLower() + u'%');
        }
        each << u'(' + anyColumn.join(QStringLiteral(" OR ")) + u')';
    }
    // Rows with a pending item are taken out of the index's answer, because the index still has
    // their saved words, and are judged by their pending text instead. Kind 2, the place of
    // Deleted in TPendingKind, is left out, so a deleted item is not found at all. The first part
    // can go on with AND because the indexed statement ends in its WHERE.
    return QStringLiteral(
               "%1 AND rowid NOT IN (SELECT %2 FROM %3) UNION ALL SELECT %2 FROM %3 "
               "WHERE pelidor_kind<>2 AND %4")
        .arg(indexed, key, pending, each.join(QStringLiteral(" AND ")));
}

// The index holds three characters a part, so a shorter text is looked for through the names; so
// is one with GLOB's own characters, whose parts between them may be shorter. Pending rows are
// looked at in the connection's own table.
QString TFileStore::NamePartSearchSql(const TTableSchema& schema, const QString& folded,
                                      QVariantList* params) {
    const auto wildcard = [](QChar c) { return c == u'*' || c == u'?' || c == u'[' || c == u']'; };
    // Counted in whole characters, as the trigram tokenizer counts them: a character outside the
    // basic plane takes two QChars, so such a one and a plain letter make three QChars but only
    // two characters.
    if (schema.FoldedColumn.isEmpty() || folded.toUcs4().size() < 3 ||
        std::any_of(folded.begin(), folded.end(), wildcard))
        return QString();
    if (!MakeIndex(
            PartsTable(schema), [&] { return NamePartsSql(schema); },
            [&] { return FillNamePartsSql(schema); }))
        return QString();
    // GLOB tells upper from lower case, which does no harm as both sides are folded. For "ana" the
    // pattern is *ana*, found anywhere in a name.
    const QString pattern = u'*' + folded + u'*';
    params->append(pattern);
    const QString f = Quoted(schema.FoldedColumn);
    const QString indexed =
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 GLOB ?").arg(PartsTable(schema), f);
    const auto it = FPending.constFind(schema.Table);
    if (it == FPending.constEnd() || it->isEmpty()) return indexed;
    // The second half of the combined statement has a mark of its own, so the same pattern is
    // given twice, and only when that half is used.
    params->append(pattern);
    const QString pending = PendingTable(schema.Table), key = RowKey(schema.Table);
    return QStringLiteral(
               "%1 AND rowid NOT IN (SELECT %2 FROM %3) UNION ALL SELECT %2 FROM %3 "
               "WHERE pelidor_kind<>2 AND %4 GLOB ?")
        .arg(indexed, key, pending, f);
}

QList<TStatement> TFileStore::PicturesSql(const TTableSchema& schema) {
    return FilePicturesTableSql(schema);
}

QList<TStatement> TFileStore::TagsSql(const TTableSchema& schema) {
    return FileTagsTableSql(schema);
}

// Adds the history's triggers when the file is known to keep one, so tags are recorded from the
// first. If the history comes later, MakeHistory adds them.
QList<TStatement> TFileStore::TagsTableSql(const TTableSchema& schema) const {
    QList<TStatement> sql = FileTagsTableSql(schema);
    if (!FHistoryState.isEmpty())
        for (const QString& trigger : TagsHistoryTriggers(schema)) sql << TStatement{trigger, {}};
    return sql;
}

QList<TStatement> TFileStore::FieldsSql(const TTableSchema& schema) {
    return FileFieldsTableSql(schema);
}

// The values' history triggers are not among these: they name the field columns, and a new values'
// table has none yet. ValuesHistorySql gives them once there are columns.
QList<TStatement> TFileStore::FieldsTableSql(const TTableSchema& schema) const {
    return FileFieldsTableSql(schema);
}

// The list runs in order: the three triggers of the values' index, the index itself, then the one
// ALTER TABLE. The values' history triggers are not dropped here; the caller puts the statements
// of ValuesHistorySql around these.
QList<TStatement> TFileStore::ValueColumnSql(const TTableSchema& schema, const QString& column,
                                             bool add) const {
    // The index of the values' parts names every column, and a column named by a trigger cannot
    // be dropped.
    return DropIndexSql(ValuePartsTable(schema)) +
           QList<TStatement>{{(add ? QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                                   : QStringLiteral("ALTER TABLE %1 DROP COLUMN %2"))
                                  .arg(Quoted(schema.ValuesTable), Quoted(column)),
                              {}}};
}

// From a connection of its own: the copy holds the last saved state, never a half-written one
// or this connection's unsaved changes.
QList<TStatement> TFileStore::PicturesTableSql(const TTableSchema& schema) const {
    return FilePicturesTableSql(schema);
}

// A file's schema is brought up to date when it is opened (Verify); its tree is the program's.
QString TFileStore::Upgrade(const TTableSchema& schema) {
    // Raises, like any opening, if the file belongs to another program.
    Verify(schema);
    return UserText("'%1' is up to date: a file needs no upgrade.").arg(Native());
}

QString TFileStore::SetRights(const TTableSchema&, const QString&, TRight) {
    throw EDatabaseError(UserText("'%1' is a catalogue file: it has no roles. Who may read or "
                                  "change it is up to the permissions of the file and its folder.")
                             .arg(Native()));
}

void TFileStore::BackUpTo(const QString& path) {
    try {
        SQLite::Database source(FPath.toStdString(), SQLite::OPEN_READONLY);
        // Save copies from this connection into the named file; the opposite direction, Load,
        // would write over the catalogue.
        source.backup(path.toStdString().c_str(), SQLite::Database::Save);
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(QString::fromUtf8(e.what()));
    }
}

// Turns the engine's errors into a message for the user; those HoldForRepair words itself pass
// through unchanged.
void TFileStore::BeginRepair(const TTableSchema& schema, const QString& backupPath) {
    try {
        HoldForRepair(schema, backupPath);
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(
            UserText("'%1' could not be repaired: %2").arg(Native(), QString::fromUtf8(e.what())));
    }
}

void TFileStore::HoldForRepair(const TTableSchema& schema, const QString& backupPath) {
    SQLite::Database& db = Db();
    // Held from the first transaction until the file is closed, and refused while any other
    // program has the file open.
    db.exec("PRAGMA locking_mode=EXCLUSIVE");
    try {
        // An empty transaction, only to take the lock: in exclusive locking mode a commit does not
        // let it go again. It cannot simply stay open, since the VACUUM INTO below may not run
        // inside a transaction. So the check, the copy and the repair all see a file nobody else
        // can change.
        db.exec("BEGIN EXCLUSIVE");
        db.exec("COMMIT");
    } catch (const SQLite::Exception&) {
        throw EDatabaseError(
            UserText("'%1' is open in another program: close it there, then repair.")
                .arg(Native()));
    }
    if (db.execAndGet("PRAGMA integrity_check").getString() != "ok")
        throw EDatabaseError(
            UserText("'%1' is damaged below the tree (the database itself); a repair "
                     "of the tree cannot mend that: restore a backup copy.")
                .arg(Native()));
    // Asked before the copy is written, so a repair that the user has not agreed to leaves no file
    // behind.
    const QStringList foreign = ForeignObjects(schema);
    if (!foreign.isEmpty() && !FOptions.RemoveForeignObjects)
        throw EDatabaseError(UserText("'%1' holds things this program did not make (%2); they are "
                                      "taken out only when you agree to it.")
                                 .arg(Native(), foreign.join(QStringLiteral(", "))));
    // The copy reaches the disk under a name of its own before it takes the name a user trusts.
    const QString writing = WritingName(backupPath);
    // VACUUM INTO refuses a target that already has content, such as one left by a repair that was
    // cut off.
    QFile::remove(writing);
    try {
        SQLite::Statement backup(db, "VACUUM INTO ?");
        backup.bind(1, writing.toStdString());
        backup.exec();
    } catch (const SQLite::Exception& e) {
        // The engine's own journal of the copy too: it is no part of a catalogue.
        for (const QString& suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
            QFile::remove(writing + suffix);
        throw EDatabaseError(
            UserText("The copy '%1' could not be written: %2")
                .arg(QDir::toNativeSeparators(backupPath), QString::fromUtf8(e.what())));
    }
    PutInPlace(writing, backupPath);
    // Stays open when this returns: the repair's changes go into it until CommitRepair, and
    // closing the file without that undoes them.
    db.exec("BEGIN EXCLUSIVE");
    // Inside the transaction and after the copy, so the copy still holds what is removed and a
    // repair that is given up leaves it in the file.
    if (!foreign.isEmpty()) RemoveForeignObjects(schema);
    FForeign.clear();
    FTrusted = true;
    TrustSchema(db.getHandle());
}

qint64 TFileStore::KeyCounter(const TTableSchema& schema) {
    // SQLite makes this table along with the first AUTOINCREMENT table and adds a row at that
    // table's first insert. Before that the answer is 0.
    if (!TableExists(QStringLiteral("sqlite_sequence"))) return 0;
    const auto seq = Query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"));
    seq->Bind(1, schema.Table);
    return seq->Step() ? seq->ColumnInt(0) : 0;
}

void TFileStore::RaiseKeyCounter(const TTableSchema& schema, qint64 atLeast) {
    // The two-argument max can only raise the counter: at 120, a call with 100 leaves 120 and one
    // with 150 makes it 150. The row must exist already, as an UPDATE adds none.
    const auto seq =
        Query(QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"));
    seq->Bind(1, atLeast);
    seq->Bind(2, schema.Table);
    seq->Step();
}

void TFileStore::CommitRepair() {
    try {
        // Ends the transaction HoldForRepair left open. The file itself stays locked until it is
        // closed.
        Db().exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        RaiseError(e, true);
    }
}

void TFileStore::Compact() {
    try {
        // SQLite refuses VACUUM inside a transaction. It writes the whole database anew through a
        // temporary copy, so it needs free room on the disk for as long as it runs.
        Db().exec("VACUUM");
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

// ---- Errors

// The engine applies a log of changes found beside a file to it whatever database wrote the log
// (one copied there with another file, say): nothing in the log names its database. Where the
// file then reads as damaged, the log is named as a likely cause.
QString TFileStore::ForeignLogHint() const {
    const QString log = FPath + QStringLiteral("-wal");
    // QFileInfo gives 0 for a missing file too, so this covers both no log and an empty one. The
    // text begins with a blank because it is added to a finished sentence.
    if (QFileInfo(log).size() == 0) return QString();
    return UserText(
               " A log of changes, '%1', lies beside it: if it came there from another "
               "catalogue (copied along with another file), move it away and open the "
               "catalogue again.")
        .arg(QDir::toNativeSeparators(log));
}

QString TFileStore::DescribeError(const SQLite::Exception& e, bool writing) const {
    const QString file = Native();
    // The cause is the general text for the error's code, while detail is the message raised for
    // this very failure.
    const QString cause = QString::fromUtf8(e.getErrorStr());
    const QString detail = QString::fromUtf8(e.what());
    // Begins with a blank and is empty for a read, so it can stand right after any sentence. It is
    // added to causes that may pass, such as a busy file or a full disk.
    const QString kept =
        writing ? UserText(" Your changes are kept; save them again once the cause is gone.")
                : QString();
    // The low byte is the primary code; the rest tells variants apart. SQLITE_IOERR_READ, 266, is
    // 10 + 256 and so is handled as SQLITE_IOERR, 10.
    switch (e.getErrorCode() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return UserText(
                       "The catalogue '%1' is busy: another program (perhaps another copy of "
                       "this one) is writing to it.%2")
                .arg(file, kept);
        case SQLITE_READONLY:
            return UserText(
                       "The catalogue '%1' cannot be written: the file or its folder is "
                       "read-only.%2")
                .arg(file, kept);
        case SQLITE_FULL:
            return UserText("The catalogue '%1' cannot be written: the disk is full.%2")
                .arg(file, kept);
        case SQLITE_IOERR:
            return (writing ? UserText("The catalogue '%1' could not be written: input/output "
                                       "error (%2).%3")
                            : UserText("The catalogue '%1' could not be read: input/output error "
                                       "(%2).%3"))
                .arg(file, detail, kept);
        case SQLITE_NOTADB:
            return UserText("'%1' is not a catalogue database, or its beginning is damaged.")
                       .arg(file) +
                   ForeignLogHint();
        case SQLITE_CORRUPT:
            return UserText("The catalogue '%1' is damaged (%2).").arg(file, detail) +
                   ForeignLogHint();
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return UserText(
                       "The catalogue '%1' cannot be opened: %2. Check that the file and its "
                       "folder can be read (and written).")
                .arg(file, cause);
        // The CHECK limits written by ColumnSql end up here when a value breaks one, and detail
        // names the constraint.
        case SQLITE_CONSTRAINT:
            return UserText("A value does not fit the catalogue '%1': %2.").arg(file, detail);
        default:
            return UserText("Database error in '%1': %2.%3").arg(file, detail, kept);
    }
}

// Never returns; writing decides whether the message may say that the changes are kept.
void TFileStore::RaiseError(const SQLite::Exception& e, bool writing) const {
    throw EDatabaseError(DescribeError(e, writing));
}
