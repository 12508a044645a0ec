/*
 * Writes new SQLite catalogue files, examines existing ones and adjusts older ones as they are
 * opened. The table text and the insert statement both come from the column list in ItemSchema, so
 * a field's number there also fixes its parameter. A writer fills a side file inside one
 * transaction: construct it, add rows, then Commit, which builds the word index, closes the
 * database and renames the file. CheckCatalogueFile opens its own read-only connection and returns
 * its findings as text, while VerifyCatalogueConnection works on a live connection and raises.
 */
#include "app/CatalogueSchema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/ServerCatalogue.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbLog.h"
#include "platform/db/UserText.h"
#include "schema/ItemSchema.h"
#include "search/ItemSearch.h"

namespace {

using namespace ItemSchema;

// SQLite does not hold a column to its declared type or size, so the limits are written as CHECK
// constraints; a NULL passes them. A type without a case gives the bare name, which SQLite accepts
// as an untyped column.
QString ColumnSql(const TColumn& c) {
    const QString n = QLatin1String(c.Name);
    switch (c.Type) {
        case ftAutoInc:
            return n + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        case ftSmallint:
            return n + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -32768 AND 32767)").arg(n);
        case ftInteger:
            return n + QStringLiteral(" INTEGER");
        case ftWideString:
            // A Size of 0 means no limit. With Size 50 a column X becomes "X TEXT CHECK (length(X)
            // <= 50)".
            return c.Size > 0
                       ? n + QStringLiteral(" TEXT CHECK (length(%1) <= %2)").arg(n).arg(c.Size)
                       : n + QStringLiteral(" TEXT");
        case ftBoolean:
            return n + QStringLiteral(" BOOLEAN CHECK (%1 IN (0, 1))").arg(n);
        case ftWideMemo:
            return n + QStringLiteral(" TEXT");
        case ftBlob:
            return n + QStringLiteral(" BLOB");
    }
    return n;
}

// The table, its indexes, the folded name and the row counter with the triggers that keep it.
std::string SchemaSql() {
    const QString table = QLatin1String(TableName);
    const QString counter = QLatin1String(RowCounterTable);
    const QString folded = QLatin1String(FoldedColumn);
    QStringList columns;
    for (const TColumn& c : Columns) columns.append(QStringLiteral("  ") + ColumnSql(c));
    columns.append(QStringLiteral("  %1 TEXT").arg(folded));
    QString sql = QStringLiteral("CREATE TABLE %1(\n%2\n);\n")
                      .arg(table, columns.join(QStringLiteral(",\n")));
    for (const QString& indexed : {Name(NODE), Name(NOME), folded})
        sql += QStringLiteral("CREATE INDEX %1_%2 ON %1(%2);\n").arg(table, indexed);
    // The counter table holds one row. The triggers are made while the item table is still empty,
    // so the writer's own rows are counted too: three inserts and one delete leave n at 2.
    sql += QStringLiteral(
               "CREATE TABLE %2(n INTEGER NOT NULL);\n"
               "INSERT INTO %2 VALUES(0);\n"
               "CREATE TRIGGER %1_Count_Insert AFTER INSERT ON %1\n"
               "  BEGIN UPDATE %2 SET n = n + 1; END;\n"
               "CREATE TRIGGER %1_Count_Delete AFTER DELETE ON %1\n"
               "  BEGIN UPDATE %2 SET n = n - 1; END;\n")
               .arg(table, counter);
    return sql.toStdString();
}

// Names and marks grow from the same list, so eleven columns give twelve marks, the last for the
// folded name. Add and AddValues bind by this order.
std::string InsertSql() {
    QStringList names, marks;
    for (const TColumn& c : Columns) names.append(QLatin1String(c.Name));
    names.append(QLatin1String(FoldedColumn));
    for (int i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(QLatin1String(TableName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
        .toStdString();
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// Members are destroyed from last to first: statement, transaction, database. The constructor's
// error path relies on that through FImpl.reset(), so keep the order. FImpl is null once Commit
// has succeeded.
struct TCatalogueWriter::TImpl {
    QString Path;
    QString TempPath;
    std::unique_ptr<SQLite::Database> Db;
    std::unique_ptr<SQLite::Transaction> Transaction;
    std::unique_ptr<SQLite::Statement> Insert;
};

TCatalogueWriter::TCatalogueWriter(const QString& path) : FImpl(std::make_unique<TImpl>()) {
    if (QFileInfo::exists(path))
        throw EDatabaseError(
            UserText("'%1' exists already; it was left as it is.").arg(Native(path)));
    FImpl->Path = path;
    FImpl->TempPath = path + QStringLiteral(".part");
    // A .part file left by a run that was cut short could already hold the tables, and CREATE
    // TABLE would fail on it.
    QFile::remove(FImpl->TempPath);
    try {
        FImpl->Db = std::make_unique<SQLite::Database>(
            FImpl->TempPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        FImpl->Db->exec("PRAGMA application_id = " + std::to_string(CatalogueApplicationId));
        FImpl->Db->exec("PRAGMA user_version = 1");
        FImpl->Transaction = std::make_unique<SQLite::Transaction>(*FImpl->Db);
        FImpl->Db->exec(SchemaSql());
        FImpl->Insert = std::make_unique<SQLite::Statement>(*FImpl->Db, InsertSql());
    } catch (const SQLite::Exception& e) {
        // The destructor does not run when the constructor raises, so the cleanup is done here.
        // The database is closed before its file is deleted, and the name is built again because
        // TempPath went with FImpl.
        FImpl.reset();
        QFile::remove(path + QStringLiteral(".part"));
        throw EDatabaseError(
            UserText("Cannot create '%1': %2").arg(Native(path), QString::fromUtf8(e.what())));
    }
}

TCatalogueWriter::~TCatalogueWriter() {
    if (!FImpl) return;
    FImpl->Insert.reset();
    FImpl->Transaction.reset();  // rolls back an uncommitted file
    FImpl->Db.reset();
    QFile::remove(FImpl->TempPath);
}

// Parameters left unbound are stored as NULL: a PK of 0 or less lets SQLite choose the key, and an
// empty description or picture becomes NULL. A name that is too long raises before anything is
// bound.
qint64 TCatalogueWriter::Add(const TItemRow& item) {
    if (item.NOME.size() > NameLength)
        throw EDatabaseError(
            UserText("The name '%1' is longer than %2 characters.").arg(item.NOME).arg(NameLength));
    SQLite::Statement& s = *FImpl->Insert;
    s.reset();
    // A reset alone keeps the previous row's values; without this, an item with no picture would
    // get the picture of the item before it.
    s.clearBindings();
    // SQLite counts parameters from 1, the fields from 0.
    const auto at = [](int field) { return field + 1; };
    if (item.PK > 0) s.bind(at(PK), static_cast<int64_t>(item.PK));
    s.bind(at(NODE), static_cast<int64_t>(item.NODE));
    s.bind(at(NOME), item.NOME.toStdString());
    // Level 3 stores 0, 0, 1, 0, 0. Level 0 copies LevelFlags as given, so none or several may be
    // set.
    for (int level = 1; level <= LevelCount; ++level)
        s.bind(at(LevelFields[level - 1]),
               (item.Level == 0 ? item.LevelFlags[level - 1] : item.Level == level) ? 1 : 0);
    s.bind(at(HasDependent), item.HasDependent ? 1 : 0);
    if (!item.DESCRICAO.isEmpty()) s.bind(at(DESCRICAO), item.DESCRICAO.toStdString());
    if (!item.IMAGEM.isEmpty())
        s.bind(at(IMAGEM), item.IMAGEM.constData(), int(item.IMAGEM.size()));
    // FieldCount is one past the last field number, which makes this the final mark of InsertSql.
    s.bind(at(FieldCount), TCustomADODataSet::Folded(item.NOME).toStdString());
    s.exec();
    return FImpl->Db->getLastInsertRowid();
}

// Values are taken by position. Null values and those missing at the end of the list stay unbound
// and are stored as NULL; values beyond FieldCount are ignored.
void TCatalogueWriter::AddValues(const QVariantList& fields) {
    SQLite::Statement& s = *FImpl->Insert;
    s.reset();
    s.clearBindings();
    for (int i = 0; i < FieldCount && i < fields.size(); ++i) {
        const QVariant& v = fields[i];
        if (v.isNull()) continue;
        switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // The bind copies the bytes, as it must: this local array is gone before exec
                // runs.
                s.bind(i + 1, bytes.constData(), int(bytes.size()));
                break;
            }
            case QMetaType::Bool:
                s.bind(i + 1, v.toBool() ? 1 : 0);
                break;
            case QMetaType::QString:
                s.bind(i + 1, v.toString().toStdString());
                break;
            default:
                s.bind(i + 1, static_cast<int64_t>(v.toLongLong()));
                break;
        }
    }
    // For a list too short to hold a name, value() gives an empty variant where fields[NOME] would
    // be out of range.
    const QString name = fields.value(NOME).toString();
    if (name.size() > NameLength)
        throw EDatabaseError(
            UserText("The name '%1' is longer than %2 characters.").arg(name).arg(NameLength));
    s.bind(FieldCount + 1, TCustomADODataSet::Folded(name).toStdString());
    s.exec();
}

// The last call on a writer: the insert statement is dropped at the start, so no row can be added
// afterwards, even when Commit raises. After a failure the destructor removes the .part file.
void TCatalogueWriter::Commit() {
    try {
        FImpl->Insert.reset();
        // The word index is built once from all the rows, then kept by its triggers.
        FImpl->Db->exec(TextIndexSql());
        FImpl->Db->exec(FillTextIndexSql());
        FImpl->Transaction->commit();
        FImpl->Transaction.reset();
        // SQLite cannot switch to WAL inside a transaction, so this waits for the commit. The mode
        // stays with the file. Closing the only connection then folds the log back into the
        // database, so the rename moves one complete file.
        FImpl->Db->exec("PRAGMA journal_mode = WAL");
        FImpl->Db.reset();
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(UserText("Cannot write '%1': %2")
                                 .arg(Native(FImpl->Path), QString::fromUtf8(e.what())));
    }
    // QFile::rename does not overwrite, so a file that has appeared at Path since the constructor
    // looked is kept and this fails.
    if (!QFile::rename(FImpl->TempPath, FImpl->Path))
        throw EDatabaseError(UserText("Cannot create '%1': the file could not be put in place.")
                                 .arg(Native(FImpl->Path)));
    FImpl.reset();
}

void CreateEmptyCatalogue(const QString& path) {
    TCatalogueWriter writer(path);
    writer.Commit();
}

// Runs from coarse tests to finer ones and returns early where later queries would mean little, as
// on a damaged file or one without the table. SQLite errors become an entry in the result.
QStringList CheckCatalogueFile(const QString& path, QStringList* warnings, TFileCheck depth) {
    QStringList ignored;
    if (!warnings) warnings = &ignored;
    const TDatabaseFileKind kind = InspectDatabaseFile(path);
    if (kind != TDatabaseFileKind::SQLite) return {DescribeDatabaseFileKind(kind, path)};
    QStringList problems;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement check(
            db, depth == TFileCheck::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok")
                problems.append(QStringLiteral("damaged: %1").arg(QString::fromStdString(line)));
        }
        if (!problems.isEmpty()) return problems;
        const int id = db.execAndGet("PRAGMA application_id").getInt();
        // An id of 0 is SQLite's default for a file that was never given one, so such a file is
        // judged by its table and fields instead.
        if (id != 0 && id != CatalogueApplicationId)
            return {QStringLiteral("'%1' is a database of another program, not a catalogue.")
                        .arg(Native(path))};
        const QString table = QLatin1String(TableName);
        if (!db.tableExists(TableName))
            return {QStringLiteral("'%1' holds no table '%2': it is not a catalogue.")
                        .arg(Native(path), table)};
        QStringList columns;
        SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
        info.bind(1, TableName);
        while (info.executeStep())
            columns.append(QString::fromStdString(info.getColumn(0).getString()));
        for (const TColumn& c : Columns)
            if (!columns.contains(QLatin1String(c.Name), Qt::CaseInsensitive))
                problems.append(QStringLiteral("the table '%1' has no field '%2'.")
                                    .arg(table, QLatin1String(c.Name)));
        if (!problems.isEmpty()) return problems;
        const auto count = [&](const QString& sql) {
            return db.execAndGet(sql.toStdString()).getInt64();
        };
        const qint64 rows = count(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        // A file without the counter table passes; a counter of 12 against 10 rows is reported.
        if (db.tableExists(RowCounterTable)) {
            const qint64 counted =
                count(QStringLiteral("SELECT n FROM %1").arg(QLatin1String(RowCounterTable)));
            if (counted != rows)
                problems.append(
                    QStringLiteral("the item counter says %1 items, the table holds %2.")
                        .arg(counted)
                        .arg(rows));
        }
    } catch (const SQLite::Exception& e) {
        problems.append(QStringLiteral("'%1' cannot be read as a catalogue: %2")
                            .arg(Native(path), QString::fromUtf8(e.what())));
    }
    return problems;
}

void VerifyCatalogueConnection(TADOConnection* connection) {
    if (connection->OnServer()) {
        VerifyServerCatalogue(connection);
        return;
    }
    {
        // The enclosing block ends this query before WidenParentField starts its write
        // transaction. No row counts as id 0, which is accepted.
        TQuery q(*connection, QStringLiteral("PRAGMA application_id"));
        const qint64 id = q.Step() ? q.ColumnInt(0) : 0;
        if (id != 0 && id != CatalogueApplicationId)
            throw EDatabaseError(UserText("'%1' is a database of another program, not a catalogue.")
                                     .arg(Native(connection->DatabaseFile())));
    }
    WidenParentField(connection);
}

// May run at each opening: once the CHECK is gone the search finds nothing and the method returns.
void WidenParentField(TADOConnection* connection) {
    if (connection->ReadOnly() || connection->BatchPending()) return;
    SQLite::Database& db = connection->Database();
    // The leading space belongs to the text: erasing it all from "NODE INTEGER CHECK (...)" leaves
    // "NODE INTEGER", the form ColumnSql gives an ftInteger column. A table worded differently is
    // left alone.
    const std::string narrowCheck = " CHECK (NODE BETWEEN -32768 AND 32767)";
    std::string sql;
    {
        SQLite::Statement q(db, "SELECT sql FROM sqlite_schema WHERE type='table' AND name=?");
        q.bind(1, TableName);
        if (!q.executeStep()) return;
        sql = q.getColumn(0).getString();
    }
    const size_t at = sql.find(narrowCheck);
    if (at == std::string::npos) return;
    sql.erase(at, narrowCheck.size());
    // Dropping a CHECK changes no stored row, so the table's text is edited in place, the way
    // SQLite documents for it; only a sound file is touched, and the whole change is one
    // transaction.
    try {
        if (db.execAndGet("PRAGMA quick_check").getString() != "ok") return;
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // The IMMEDIATE transaction already holds the write lock, so no other connection can
        // change this number before it is raised. Going from 7 to 8 makes connections with the old
        // table text cached read it again.
        const int version = db.execAndGet("PRAGMA schema_version").getInt();
        db.exec("PRAGMA writable_schema=ON");
        try {
            SQLite::Statement update(
                db, "UPDATE sqlite_schema SET sql=? WHERE type='table' AND name=?");
            update.bind(1, sql);
            update.bind(2, TableName);
            update.exec();
            db.exec("PRAGMA schema_version=" + std::to_string(version + 1));
        } catch (...) {
            // This switch belongs to the connection and a rollback does not undo it, so it is
            // turned off on the error path too. Rethrowing lets the transaction roll back.
            db.exec("PRAGMA writable_schema=OFF");
            throw;
        }
        db.exec("PRAGMA writable_schema=OFF");
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        // The catalogue works as before; only parents above 32767 stay refused.
        qCWarning(lcDb) << "the parent field could not be widened:" << e.what();
    }
}
