#include "platform/db/ADOConnection.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbLog.h"
#include "platform/db/UserText.h"

namespace {
// Long enough to ride out another program's short write, short enough not to freeze the window.
constexpr int BusyTimeoutMs = 1500;

TServerStoreFactory& ServerStores() {
    static TServerStoreFactory factory;
    return factory;
}

}  // namespace

// ---- TQuery
// Statements are driven through SQLite's own interface: this is the hot path of every read. On a
// server they go to its engine.

TQuery::TQuery(TADOConnection& connection, const QString& sql) : FConnection(connection) {
    if (connection.FServer)
        FServerQuery = connection.FServer->Query(sql);
    else
        FStatement = connection.CachedStatement(sql);
}

TQuery::~TQuery() {
    if (!FStatement) return;
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

void TQuery::Fail(int rc) const {
    sqlite3* db = sqlite3_db_handle(FStatement);
    sqlite3_reset(FStatement);
    throw SQLite::Exception(db, rc);
}

void TQuery::Bind(int index, const QVariant& value) {
    if (FServerQuery) return FServerQuery->Bind(index, value);
    int rc = SQLITE_OK;
    if (VarIsNull(value)) {
        rc = sqlite3_bind_null(FStatement, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(FStatement, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(FStatement, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                if (VarIsIntegral(value)) {
                    rc = sqlite3_bind_int64(FStatement, index, value.toLongLong());
                    break;
                }
                const QByteArray text = value.toString().toUtf8();
                rc =
                    sqlite3_bind_text64(FStatement, index, text.constData(),
                                        sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
    }
    if (rc != SQLITE_OK) Fail(rc);
}

void TQuery::BindAll(const QVariantList& values, int first) {
    for (int i = 0; i < values.size(); ++i) Bind(first + i, values[i]);
}

bool TQuery::Step() {
    if (FServerQuery) return FServerQuery->Step();
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
}

void TQuery::Exec() {
    while (Step()) {
    }
}

QVariant TQuery::Column(int index) const {
    if (FServerQuery) return FServerQuery->Column(index);
    switch (sqlite3_column_type(FStatement, index)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(FStatement, index)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(FStatement, index));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(FStatement, index));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(FStatement, index)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStatement, index));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(FStatement, index)));
        }
        default:
            return QVariant();
    }
}

qint64 TQuery::ColumnInt(int index) const {
    if (FServerQuery) return FServerQuery->Column(index).toLongLong();
    return sqlite3_column_int64(FStatement, index);
}

bool TQuery::ColumnIsNull(int index) const {
    if (FServerQuery) return FServerQuery->ColumnIsNull(index);
    return sqlite3_column_type(FStatement, index) == SQLITE_NULL;
}

QString TQuery::ColumnText(int index) const {
    if (FServerQuery) return FServerQuery->Column(index).toString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, index));
}

// ---- TADOConnection

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() {
    try {
        Close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "closing the connection failed:" << e.what();
    }
}

QString TADOConnection::ConnectionStringValue(const QString& connectionString, const QString& key) {
    qsizetype pos = 0;
    const QString& s = connectionString;
    while (pos < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), pos);
        if (eq < 0) break;
        const QString name = s.mid(pos, eq - pos).trimmed();
        qsizetype i = eq + 1;
        QString value;
        if (i < s.size() && s[i] == QLatin1Char('"')) {
            // quoted: doubled quotes stand for one
            ++i;
            while (i < s.size()) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            pos = semi < 0 ? s.size() : semi + 1;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, (semi < 0 ? s.size() : semi) - i);
            pos = semi < 0 ? s.size() : semi + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return QString();
}

void TADOConnection::SetServerStores(TServerStoreFactory factory) {
    ServerStores() = std::move(factory);
}

void TADOConnection::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(this);
    const QString path = ConnectionStringValue(ConnectionString, QStringLiteral("Data Source"));
    if (path.isEmpty())
        throw EDatabaseError(UserText("The connection names no catalogue file (Data Source)."));
    if (IsServerAddress(path)) {
        if (!ServerStores())
            throw EDatabaseError(UserText("This program cannot open a catalogue on a server."));
        FServer = ServerStores()(path);
        FServer->KeepLog(&FBatchLog);
        FDatabaseFile = FServer->Name();
        Touch();
        try {
            if (AfterConnect) AfterConnect(this);
        } catch (...) {
            Close();
            throw;
        }
        return;
    }
    const TDatabaseFileKind kind = InspectDatabaseFile(path);
    if (kind != TDatabaseFileKind::SQLite)
        throw EDatabaseError(DescribeDatabaseFileKind(kind, path));
    FDatabaseFile = path;
    OpenDatabase(false);
    try {
        if (AfterConnect) AfterConnect(this);
        SettleJournalMode();
    } catch (...) {
        Close();
        throw;
    }
}

// The write-ahead log, or on a network file system (whose shared memory is not shared between
// computers) the rollback journal, which locks the file itself. Changing the mode writes the
// file's header: only a file that has just been found to be a catalogue and reads whole is
// changed, so opening a damaged file never writes to it.
void TADOConnection::SettleJournalMode() {
    if (ReadOnly()) return;
    const std::string wanted = FOnNetworkShare ? "delete" : "wal";
    try {
        if (FDatabase->execAndGet("PRAGMA journal_mode").getString() == wanted) return;
        SQLite::Statement check(*FDatabase, "PRAGMA quick_check");
        if (check.executeStep() && check.getColumn(0).getString() != "ok")
            throw EDatabaseError(
                UserText("The catalogue '%1' is damaged (%2).")
                    .arg(QDir::toNativeSeparators(FDatabaseFile),
                         QString::fromStdString(check.getColumn(0).getString())) +
                UserText(" It was left as it is: check it with pelidor-db check, or open a copy "
                         "from the backups folder beside it."));
        check.reset();
        FDatabase->exec("PRAGMA journal_mode=" + wanted);
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

void TADOConnection::OpenDatabase(bool readOnly) {
    try {
        std::unique_ptr<SQLite::Database> db;
        try {
            // One thread uses a connection: no lock around every call into the engine.
            const int flags =
                (readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) | SQLite::OPEN_NOMUTEX;
            db = std::make_unique<SQLite::Database>(FDatabaseFile.toStdString(), flags,
                                                    BusyTimeoutMs);
            db->exec("SELECT count(*) FROM sqlite_schema");
        } catch (const SQLite::Exception& e) {
            // In a folder nobody can write, the engine cannot make the files it shares readers
            // through; nobody can change the catalogue there either, so it is read as a file that
            // never changes.
            const int code = e.getErrorCode() & 0xff;
            if ((code != SQLITE_CANTOPEN && code != SQLITE_READONLY) ||
                QFileInfo(QFileInfo(FDatabaseFile).path()).isWritable())
                throw;
            const QByteArray uri = QUrl::fromLocalFile(FDatabaseFile).toEncoded() + "?immutable=1";
            db = std::make_unique<SQLite::Database>(
                uri.toStdString(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                BusyTimeoutMs);
        }
        // The first read shows whether this is a database at all (a damaged header opens fine).
        db->exec("SELECT count(*) FROM sqlite_schema");
        FOnNetworkShare = NetworkFileSystemProbe && NetworkFileSystemProbe(FDatabaseFile);
        db->exec("PRAGMA synchronous=FULL");
        FDatabase = std::move(db);
        ChangedElsewhere();  // from here on, others' commits count
    } catch (const SQLite::Exception& e) {
        FDatabase.reset();
        RaiseError(e, false);
    }
    Touch();
}

bool TADOConnection::ChangedElsewhere() {
    if (!Connected()) return false;
    if (FServer) {
        const bool changed = FServer->ChangedElsewhere();
        if (changed) Touch();
        return changed;
    }
    try {
        SQLite::Statement version(*FDatabase, "PRAGMA data_version");
        if (!version.executeStep()) return false;
        const qint64 now = version.getColumn(0).getInt64();
        const bool changed = FFileDataVersion >= 0 && now != FFileDataVersion;
        FFileDataVersion = now;
        if (changed) Touch();  // what the data sets read ahead is stale
        return changed;
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

void TADOConnection::Close() {
    if (!Connected()) return;
    const QList<TCustomADODataSet*> dataSets = FDataSets;
    for (TCustomADODataSet* ds : dataSets) ds->Close();
    ClearBatchLog();
    FNeedsReplay = false;
    FinalizeStatements();
    FFileDataVersion = -1;
    FDatabase.reset();  // an open transaction is rolled back with the connection
    FServer.reset();    // and a server forgets the session's pending changes
    Touch();
}

bool TADOConnection::ReadOnly() const {
    return !FServer && FDatabase && sqlite3_db_readonly(FDatabase->getHandle(), "main") == 1;
}

SQLite::Database& TADOConnection::Database() {
    if (FServer)
        throw EDatabaseError(
            UserText("This cannot be done on a catalogue on a server (%1).").arg(FDatabaseFile));
    if (!FDatabase) throw EDatabaseError(UserText("The catalogue is not open."));
    return *FDatabase;
}

sqlite3_stmt* TADOConnection::CachedStatement(const QString& sql) {
    auto it = FStatements.constFind(sql);
    if (it != FStatements.constEnd()) return *it;
    sqlite3* db = Database().getHandle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) RaiseError(SQLite::Exception(db, rc), false);
    FStatements.insert(sql, statement);
    return statement;
}

void TADOConnection::FinalizeStatements() {
    for (sqlite3_stmt* statement : std::as_const(FStatements)) sqlite3_finalize(statement);
    FStatements.clear();
}

bool TADOConnection::TableExists(const QString& tableName) {
    if (FServer) return FServer->TableExists(tableName);
    TQuery q(*this, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?"));
    q.Bind(1, tableName);
    return q.Step();
}

QStringList TADOConnection::TableColumns(const QString& tableName) {
    QStringList columns;
    for (const TColumnInfo& c : TableInfo(tableName)) columns.append(c.Name);
    return columns;
}

QList<TColumnInfo> TADOConnection::TableInfo(const QString& tableName) {
    if (FServer) return FServer->TableInfo(tableName);
    QList<TColumnInfo> columns;
    TQuery q(*this, QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?)"));
    q.Bind(1, tableName);
    while (q.Step()) columns.append({q.ColumnText(0), q.ColumnText(1), q.ColumnInt(2) != 0});
    return columns;
}

QString TADOConnection::RowKey(const QString& tableName) {
    return FServer ? FServer->RowKey(tableName) : QStringLiteral("rowid");
}

QString TADOConnection::CaselessEquals(const QString& expression) const {
    return FServer ? FServer->CaselessEquals(expression)
                   : expression + QStringLiteral("=? COLLATE NOCASE");
}

QString TADOConnection::Source(const QString& tableName) {
    return FServer ? FServer->Source(tableName) : Quoted(tableName);
}

QString TADOConnection::RowVersion(const QString& tableName) {
    return FServer ? FServer->RowVersion(tableName) : QString();
}

QString TADOConnection::RowCountSql(const QString& tableName, const QString& counterTable) {
    return FServer ? FServer->RowCountSql(tableName, counterTable)
                   : QStringLiteral("SELECT n FROM %1").arg(Quoted(counterTable));
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet) {
    if (!FDataSets.contains(dataSet)) FDataSets.append(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) { FDataSets.removeAll(dataSet); }

bool TADOConnection::InTransaction() const {
    return FDatabase && sqlite3_get_autocommit(FDatabase->getHandle()) == 0;
}

void TADOConnection::ReopenWritableIfIdle() {
    // A file that was read-only when it was opened may have been made writable since.
    if (!ReadOnly() || BatchPending() || InTransaction()) return;
    FinalizeStatements();
    FDatabase.reset();
    OpenDatabase(false);
}

void TADOConnection::BeginTransaction() {
    ReopenWritableIfIdle();
    if (ReadOnly())
        throw EDatabaseError(
            UserText("The catalogue '%1' cannot be written: the file or its folder is read-only. "
                     "Your changes are kept; save them again once the file can be written.")
                .arg(QDir::toNativeSeparators(FDatabaseFile)));
    try {
        Database().exec("BEGIN IMMEDIATE");
    } catch (const SQLite::Exception& e) {
        RaiseError(e, true);
    }
}

void TADOConnection::RunOperation(TBatchOperation& op) {
    const QString table = Quoted(op.TableName);
    switch (op.Kind) {
        case TBatchOperation::Insert: {
            QStringList columns, marks;
            QVariantList values = op.Values;
            if (op.RowId != 0) {
                columns.append(QStringLiteral("rowid"));
                marks.append(QStringLiteral("?"));
                values.prepend(op.RowId);
            }
            for (const QString& c : op.Columns) {
                columns.append(Quoted(c));
                marks.append(QStringLiteral("?"));
            }
            const QString sql =
                columns.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                    : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                          .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            TQuery q(*this, sql);
            q.BindAll(values);
            q.Exec();
            op.RowId = sqlite3_last_insert_rowid(Database().getHandle());
            break;
        }
        case TBatchOperation::Update: {
            if (op.Columns.isEmpty()) break;
            QStringList sets;
            for (const QString& c : op.Columns) sets.append(Quoted(c) + QStringLiteral("=?"));
            TQuery q(*this, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                                .arg(table, sets.join(QLatin1Char(','))));
            q.BindAll(op.Values);
            q.Bind(int(op.Values.size()) + 1, op.RowId);
            q.Exec();
            break;
        }
        case TBatchOperation::Delete: {
            TQuery q(*this, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(table));
            q.Bind(1, op.RowId);
            q.Exec();
            break;
        }
    }
}

void TADOConnection::Replay() {
    // Until the whole log is applied again the batch is not in the file's transaction.
    FNeedsReplay = true;
    BeginTransaction();
    try {
        for (TBatchOperation& op : FBatchLog) RunOperation(op);
    } catch (const SQLite::Exception& e) {
        if (InTransaction()) Database().exec("ROLLBACK");
        RaiseError(e, true);
    }
    FNeedsReplay = false;
    Touch();
}

qint64 TADOConnection::ExecuteInBatch(TBatchOperation operation) {
    if (FServer) {
        try {
            FServer->Run(operation);
        } catch (...) {
            Touch();
            throw;
        }
        FBatchLog.append(operation);
        FPendingRows.insert({operation.TableName, operation.RowId});
        Touch();
        return operation.RowId;
    }
    if (BatchOutsideTransaction()) Replay();
    const bool began = !InTransaction();
    if (began) BeginTransaction();
    try {
        RunOperation(operation);
    } catch (const SQLite::Exception& e) {
        if (!InTransaction() && !FBatchLog.isEmpty()) {
            // The engine threw the whole batch away: put the earlier changes back at once.
            try {
                Replay();
            } catch (const EDatabaseError& e) {
                // Still pending: the next write or save puts them back first.
                qCWarning(lcDb) << "the pending changes could not be put back after a failed write:"
                                << e.what();
            }
        } else if (began && InTransaction() && FBatchLog.isEmpty()) {
            Database().exec("ROLLBACK");
        }
        Touch();
        RaiseError(e, true);
    }
    FBatchLog.append(operation);
    FPendingRows.insert({operation.TableName, operation.RowId});
    Touch();
    return operation.RowId;
}

void TADOConnection::CommitBatch() {
    if (FServer) {
        if (FBatchLog.isEmpty()) return;
        try {
            FServer->Commit();
        } catch (...) {
            Touch();
            throw;
        }
        ClearBatchLog();
        Touch();
        return;
    }
    if (BatchOutsideTransaction()) Replay();
    if (!InTransaction()) return;  // nothing was written since the last save
    try {
        Database().exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        if (!InTransaction()) {
            try {
                Replay();
            } catch (const EDatabaseError& e) {
                // Still pending: the next save puts them back first.
                qCWarning(lcDb) << "the pending changes could not be put back after a failed save:"
                                << e.what();
            }
        }
        Touch();
        RaiseError(e, true);
    }
    ClearBatchLog();
    Touch();
}

void TADOConnection::ClearBatchLog() {
    FBatchLog.clear();
    FPendingRows.clear();
}

void TADOConnection::DiscardBatch() {
    ClearBatchLog();
    FNeedsReplay = false;
    if (FServer) {
        FServer->Discard();
        Touch();
        return;
    }
    if (InTransaction()) {
        for (sqlite3_stmt* statement : std::as_const(FStatements)) sqlite3_reset(statement);
        Database().exec("ROLLBACK");
    }
    Touch();
}

QString TADOConnection::DescribeError(const SQLite::Exception& e, bool writing) const {
    const QString file = QDir::toNativeSeparators(FDatabaseFile);
    const QString cause = QString::fromUtf8(e.getErrorStr());
    const QString detail = QString::fromUtf8(e.what());
    const QString kept =
        writing ? UserText(" Your changes are kept; save them again once the cause is gone.")
                : QString();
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
                .arg(file);
        case SQLITE_CORRUPT:
            return UserText("The catalogue '%1' is damaged (%2).").arg(file, detail);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return UserText(
                       "The catalogue '%1' cannot be opened: %2. Check that the file and its "
                       "folder can be read (and written).")
                .arg(file, cause);
        case SQLITE_CONSTRAINT:
            return UserText("A value does not fit the catalogue '%1': %2.").arg(file, detail);
        default:
            return UserText("Database error in '%1': %2.%3").arg(file, detail, kept);
    }
}

void TADOConnection::RaiseError(const SQLite::Exception& e, bool writing) const {
    throw EDatabaseError(DescribeError(e, writing));
}
