#include "platform/db/store/FileStore.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <limits>

#include "platform/db/DatabaseFile.h"
#include "platform/db/DbLog.h"
#include "platform/db/SystemUser.h"
#include "platform/db/store/FileDefenses.h"
#include "text/UserText.h"

namespace {
// Long enough to ride out another program's short write, short enough not to freeze the window.
constexpr int BusyTimeoutMs = 1500;
}  // namespace

// ---- TFileQuery
// Statements are driven through SQLite's own interface: this is the hot path of every read. They
// are prepared once and borrowed from the store's cache; a borrowed one is reset when it goes, so
// none is ever left part-way through its rows.

class TFileQuery final : public TStoreQuery {
public:
    TFileQuery(TFileStore& store, sqlite3_stmt* statement, bool owned)
        : FStore(store), FStatement(statement), FOwned(owned) {}
    ~TFileQuery() override {
        if (FOwned) {
            sqlite3_finalize(FStatement);
            return;
        }
        sqlite3_reset(FStatement);
        sqlite3_clear_bindings(FStatement);
    }

    void Bind(int index, const QVariant& value) override {
        int rc = SQLITE_OK;
        if (VarIsNull(value)) {
            rc = sqlite3_bind_null(FStatement, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(FStatement, index, value.toBool() ? 1 : 0);
                    break;
                case QMetaType::QByteArray: {
                    // A picture is megabytes: SQLite reads the caller's bytes, kept alive
                    // here until the bindings are cleared, instead of a copy of them.
                    FBytes.append(value.toByteArray());
                    const QByteArray& bytes = FBytes.constLast();
                    rc = sqlite3_bind_blob64(FStatement, index, bytes.constData(),
                                             sqlite3_uint64(bytes.size()), SQLITE_STATIC);
                    break;
                }
                default: {
                    if (VarIsIntegral(value)) {
                        rc = sqlite3_bind_int64(FStatement, index, value.toLongLong());
                        break;
                    }
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text64(FStatement, index, text.constData(),
                                             sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                }
            }
        }
        if (rc != SQLITE_OK) Fail(rc);
    }

    bool Step() override {
        const int rc = sqlite3_step(FStatement);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(rc);
    }

    QVariant Column(int index) const override {
        switch (sqlite3_column_type(FStatement, index)) {
            case SQLITE_INTEGER:
                return QVariant(qlonglong(sqlite3_column_int64(FStatement, index)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(FStatement, index));
            case SQLITE_TEXT:
                return QVariant(ColumnText(index));
            case SQLITE_BLOB:
                return QVariant(ColumnBytes(index));
            default:
                return QVariant();
        }
    }
    qint64 ColumnInt(int index) const override { return sqlite3_column_int64(FStatement, index); }
    bool ColumnIsNull(int index) const override {
        return sqlite3_column_type(FStatement, index) == SQLITE_NULL;
    }
    QString ColumnText(int index) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, index));
    }
    QByteArray ColumnBytes(int index) const override {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStatement, index));
        return QByteArray(bytes, sqlite3_column_bytes(FStatement, index));
    }

    // The engine's own error, for the store's writes, which look at what it did to the batch.
    [[noreturn]] void Fail(int rc) const {
        sqlite3* db = sqlite3_db_handle(FStatement);
        sqlite3_reset(FStatement);
        throw SQLite::Exception(db, rc);
    }

private:
    TFileStore& FStore;
    sqlite3_stmt* FStatement;
    bool FOwned;
    QList<QByteArray> FBytes;  // bound blobs, read by SQLite in place
};

namespace {

// A read that fails says so in the user's words; the store's own writes catch the engine's error
// before this.
class TReportingQuery final : public TStoreQuery {
public:
    TReportingQuery(TFileStore& store, std::unique_ptr<TFileQuery> query)
        : FStore(store), FQuery(std::move(query)) {}
    void Bind(int index, const QVariant& value) override {
        Guard([&] { FQuery->Bind(index, value); });
    }
    bool Step() override {
        bool row = false;
        Guard([&] { row = FQuery->Step(); });
        return row;
    }
    QVariant Column(int index) const override { return FQuery->Column(index); }
    qint64 ColumnInt(int index) const override { return FQuery->ColumnInt(index); }
    bool ColumnIsNull(int index) const override { return FQuery->ColumnIsNull(index); }
    QString ColumnText(int index) const override { return FQuery->ColumnText(index); }
    QByteArray ColumnBytes(int index) const override { return FQuery->ColumnBytes(index); }

private:
    template <class F>
    void Guard(F work) {
        try {
            work();
        } catch (const SQLite::Exception& e) {
            FStore.RaiseError(e, false);
        }
    }
    TFileStore& FStore;
    std::unique_ptr<TFileQuery> FQuery;
};

}  // namespace

namespace {
bool SideFilesExist(const QString& path) {
    return QFileInfo::exists(path + QStringLiteral("-wal")) ||
           QFileInfo::exists(path + QStringLiteral("-shm"));
}
}  // namespace

// ---- TFileStore

TFileStore::TFileStore(const QString& path, const TStoreOptions& options)
    : FPath(path), FOptions(options) {
    if (options.ForChecking) {
        // A tool's look at a file as it is: opened to read, nothing asked of it yet; what is no
        // database at all is said by the check.
        if (InspectDatabaseFile(path) != TDatabaseFileKind::SQLite) return;
        FTidyAfterReading = !SideFilesExist(path);
        try {
            FDatabase = std::make_unique<SQLite::Database>(path.toStdString(),
                                                           SQLite::OPEN_READONLY, BusyTimeoutMs);
            DefendConnection(FDatabase->getHandle());
        } catch (const SQLite::Exception& e) {
            RaiseError(e, false);
        }
        return;
    }
    FHeld = bool(options.AwaitSoundCheck);
    Open(options.ReadOnly);
}

// The check's answer, waited for once. widen: the caller holds no statement of this store (a
// save, before its first), so the schema may change under it.
void TFileStore::AwaitCheck(bool widen) {
    if (FHeld) {
        const QString damage = FOptions.AwaitSoundCheck(FPath);
        if (!damage.isEmpty()) throw EDatabaseError(damage);
        FHeld = false;
        try {
            Settle();
        } catch (const EDatabaseError& e) {
            // A save goes on in the journal the file has.
            qCWarning(lcDb) << "the journal could not be settled:" << e.Message();
        }
    }
    // The save about to be made may need the wider columns; the history waits for a moment
    // with nothing pending (BeforeWriting).
    if (widen && FUpkeep) WidenNarrowColumns(*FUpkeep, true);
}

// What the opening held back, done once the check has passed, from the window's own loop: the
// schema's upkeep needs a moment with nothing pending, like at opening.
void TFileStore::BeforeWriting() {
    AwaitCheck(false);
    if (!ReadOnly() && !InTransaction()) Settle();  // again, if a first write could not
    if (FUpkeep && !ReadOnly() && !HasPending() && !InTransaction()) {
        const TTableSchema schema = *FUpkeep;
        FUpkeep.reset();
        WidenNarrowColumns(schema);
        MakeHistory(schema);
    }
}

TFileStore::~TFileStore() {
    FinalizeStatements();
    FDatabase.reset();  // an open transaction is rolled back with the connection
    if (FTidyAfterReading) TidyAfterReading();
}

// A connection that may write, closed as the last one on the file, takes the engine's files
// away (a reader's look leaves nothing beside the catalogue); while another program has the
// file open, they stay, as they must. The log a reader made holds nothing to carry over.
void TFileStore::TidyAfterReading() {
    if (!SideFilesExist(FPath)) return;
    try {
        SQLite::Database last(FPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX,
                              BusyTimeoutMs);
        DefendConnection(last.getHandle());
        last.exec("SELECT count(*) FROM sqlite_schema");
    } catch (const SQLite::Exception& e) {
        qCWarning(lcDb) << "the engine's files beside" << Native() << "stay:" << e.what();
    }
}

QString TFileStore::Native() const { return QDir::toNativeSeparators(FPath); }

void TFileStore::Open(bool readOnly) {
    FTidyAfterReading = readOnly && !SideFilesExist(FPath);
    FTableFacts.clear();  // the file under the name may be another now
    try {
        std::unique_ptr<SQLite::Database> db;
        try {
            // One thread uses a connection: no lock around every call into the engine.
            const int flags =
                (readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) | SQLite::OPEN_NOMUTEX;
            db = std::make_unique<SQLite::Database>(FPath.toStdString(), flags, BusyTimeoutMs);
            db->exec("SELECT count(*) FROM sqlite_schema");
        } catch (const SQLite::Exception& e) {
            // In a folder nobody can write, the engine cannot make the files it shares readers
            // through; nobody can change the catalogue there either, so it is read as a file that
            // never changes.
            const int code = e.getErrorCode() & 0xff;
            if ((code != SQLITE_CANTOPEN && code != SQLITE_READONLY) ||
                QFileInfo(QFileInfo(FPath).path()).isWritable())
                throw;
            const QByteArray uri = QUrl::fromLocalFile(FPath).toEncoded() + "?immutable=1";
            db = std::make_unique<SQLite::Database>(
                uri.toStdString(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                BusyTimeoutMs);
        }
        DefendConnection(db->getHandle());
        if (FTrusted) TrustSchema(db->getHandle());
        if (FOptions.Stop)
            sqlite3_progress_handler(
                db->getHandle(), 10000,
                [](void* stop) { return int(static_cast<const std::atomic<bool>*>(stop)->load()); },
                const_cast<std::atomic<bool>*>(FOptions.Stop));
        // The first read shows whether this is a database at all (a damaged header opens fine).
        db->exec("SELECT count(*) FROM sqlite_schema");
        FOnNetworkShare = FOptions.NetworkFileSystemProbe && FOptions.NetworkFileSystemProbe(FPath);
        db->exec("PRAGMA synchronous=FULL");
        // The connection's own table of pending rows needs no journal file of its own: it never
        // outlives the connection (the journal of unsaved work keeps its rows).
        db->exec("PRAGMA temp.journal_mode=MEMORY");
        // Room for a pending item's pictures, so that they stay in memory rather than in a file.
        db->exec("PRAGMA temp.cache_size=-65536");
        // A saved row is written whole, its picture too: freed pages are not written over with
        // zeros besides (what this system's SQLite does by default), which doubled the writes of
        // a rename of an item with a photo. Deleted text in pages written anyway still goes.
        db->exec("PRAGMA secure_delete=FAST");
        FDatabase = std::move(db);
        ChangedElsewhere();  // from here on, others' commits count
    } catch (const SQLite::Exception& e) {
        FDatabase.reset();
        RaiseError(e, false);
    }
}

// The write-ahead log, or on a network file system (whose shared memory is not shared between
// computers) the rollback journal, which locks the file itself. Changing the mode writes the
// file's header: only a file that has just been found to be a catalogue and reads whole is
// changed, so opening a damaged file never writes to it.
void TFileStore::Settle() {
    if (ReadOnly() || FHeld) return;
    const std::string wanted = FOnNetworkShare ? "delete" : "wal";
    try {
        if (FDatabase->execAndGet("PRAGMA main.journal_mode").getString() == wanted) return;
        SQLite::Statement check(*FDatabase, "PRAGMA main.quick_check");
        if (check.executeStep() && check.getColumn(0).getString() != "ok")
            throw EDatabaseError(
                UserText("The catalogue '%1' is damaged (%2).")
                    .arg(Native(), QString::fromStdString(check.getColumn(0).getString())) +
                UserText(" It was left as it is: check it with pelidor-db check, or open a copy "
                         "from the backups folder beside it."));
        check.reset();
        FDatabase->exec("PRAGMA main.journal_mode=" + wanted);
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

void TFileStore::Interrupt() {
    if (FDatabase) sqlite3_interrupt(FDatabase->getHandle());
}

bool TFileStore::ReadOnly() const {
    return FDatabase && sqlite3_db_readonly(FDatabase->getHandle(), "main") == 1;
}

QString TFileStore::ReadOnlyReason() const {
    if (!FForeign.isEmpty())
        return UserText("Read-only: the catalogue holds things this program did not make.");
    return UserText("Read-only: the catalogue's file or its folder cannot be written.");
}

SQLite::Database& TFileStore::Db() {
    if (!FDatabase) throw EDatabaseError(UserText("The catalogue is not open."));
    return *FDatabase;
}

sqlite3_stmt* TFileStore::CachedStatement(const QString& sql) {
    auto it = FStatements.constFind(sql);
    if (it != FStatements.constEnd()) return *it;
    sqlite3* db = Db().getHandle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) RaiseError(SQLite::Exception(db, rc), false);
    FStatements.insert(sql, statement);
    return statement;
}

void TFileStore::FinalizeStatements() {
    for (sqlite3_stmt* statement : std::as_const(FStatements)) sqlite3_finalize(statement);
    FStatements.clear();
    FTableFacts.clear();
}

std::unique_ptr<TStoreQuery> TFileStore::Query(const QString& sql) {
    return std::make_unique<TReportingQuery>(
        *this, std::make_unique<TFileQuery>(*this, CachedStatement(sql), false));
}

// A statement of its own, so a long read never holds one another caller may want.
std::unique_ptr<TStoreQuery> TFileStore::LargeQuery(const QString& sql) {
    sqlite3* db = Db().getHandle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        RaiseError(SQLite::Exception(db, rc), false);
    }
    return std::make_unique<TReportingQuery>(*this,
                                             std::make_unique<TFileQuery>(*this, statement, true));
}

qint64 TFileStore::SchemaVersion() {
    const auto q = Query(QStringLiteral("PRAGMA schema_version"));
    return q->Step() ? q->ColumnInt(0) : qint64(-1);
}

// What was read of a table holds while the file's schema keeps its version: any change of it, by
// any connection, raises that. (A save rolled back can give an earlier number again: what was read
// meanwhile goes with it.)
TFileStore::TTableFacts TFileStore::FactsOf(const QString& table) {
    const qint64 version = SchemaVersion();
    const auto it = FTableFacts.constFind(table);
    if (it != FTableFacts.constEnd() && it->Version == version) return *it;
    return {version, std::nullopt, std::nullopt};
}

bool TFileStore::TableExists(const QString& table) {
    TTableFacts facts = FactsOf(table);
    if (!facts.Exists) {
        auto q = Query(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?"));
        q->Bind(1, table);
        facts.Exists = q->Step();
        FTableFacts.insert(table, facts);
    }
    return *facts.Exists;
}

QList<TColumnInfo> TFileStore::TableInfo(const QString& table) {
    TTableFacts facts = FactsOf(table);
    if (!facts.Info) {
        QList<TColumnInfo> columns;
        auto q = Query(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?)"));
        q->Bind(1, table);
        while (q->Step())
            columns.append({q->ColumnText(0), q->ColumnText(1), q->ColumnInt(2) != 0});
        facts.Info = std::move(columns);
        FTableFacts.insert(table, facts);
    }
    return *facts.Info;
}

void TFileStore::BeginReading() {
    try {
        if (!InTransaction()) Db().exec("BEGIN");
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

void TFileStore::EndReading() {
    // A reading transaction only: the batch's own is never ended here.
    if (InTransaction()) Db().exec("COMMIT");
}

QString TFileStore::CaselessLike(const QString& expression) const {
    return expression + QStringLiteral(" LIKE ? ESCAPE '\\'");  // the engine's LIKE ignores case
}

QString TFileStore::CaselessEquals(const QString& expression) const {
    return expression + QStringLiteral("=? COLLATE NOCASE");
}

QString TFileStore::KeyIn(const QString& column) const {
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column);
}

QVariant TFileStore::KeyList(const QList<qint64>& keys) const {
    QString list = QStringLiteral("[");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i) list += u',';
        list += QString::number(keys[i]);
    }
    return list + u']';
}

bool TFileStore::ChangedElsewhere() {
    if (!FDatabase) return false;
    try {
        SQLite::Statement version(*FDatabase, "PRAGMA data_version");
        if (!version.executeStep()) return false;
        const qint64 now = version.getColumn(0).getInt64();
        const bool changed = FDataVersion >= 0 && now != FDataVersion;
        FDataVersion = now;
        return changed;
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
}

// ---- Pending rows and the save

bool TFileStore::InTransaction() const {
    return FDatabase && sqlite3_get_autocommit(FDatabase->getHandle()) == 0;
}

bool TFileStore::HasPending() const {
    for (const QSet<qint64>& keys : FPending)
        if (!keys.isEmpty()) return true;
    return false;
}

void TFileStore::ReopenWritableIfIdle() {
    // A file that was read-only when it was opened may have been made writable since. The batch
    // lives above the store: the new connection shows it again.
    if (!ReadOnly() || InTransaction() || !FForeign.isEmpty()) return;
    FinalizeStatements();
    FDatabase.reset();
    FPending.clear();
    FColumns.clear();
    FKeys.clear();
    Open(false);
    if (FPendingSource) FPendingSource->ShowAllPending();
}

void TFileStore::Exec(const QString& sql, const QVariantList& params) {
    const auto q = Query(sql);
    for (int i = 0; i < params.size(); ++i) q->Bind(i + 1, params[i]);
    while (q->Step()) {
    }
}

QStringList TFileStore::TableColumns(const QString& table) {
    auto it = FColumns.constFind(table);
    if (it != FColumns.constEnd()) return *it;
    QStringList columns;
    for (const TColumnInfo& c : TableInfo(table)) columns << c.Name;
    return *FColumns.insert(table, columns);
}

QString TFileStore::KeyColumn(const QString& table) {
    auto it = FKeys.constFind(table);
    if (it != FKeys.constEnd()) return *it;
    QString key = QStringLiteral("rowid");
    for (const TColumnInfo& c : TableInfo(table))
        if (c.PrimaryKey && c.Type.contains(QLatin1String("INT"))) key = c.Name;
    return *FKeys.insert(table, key);
}

// The row's key as its own column (an alias of the row id), so it is named the same in the rows
// of the file and in the pending ones.
QString TFileStore::RowKey(const QString& table) {
    const QString key = KeyColumn(table);
    return key == QLatin1String("rowid") ? key : Quoted(key);
}

QString TFileStore::PendingTable(const QString& table) {
    const QString pending =
        QStringLiteral("temp.") + Quoted(QStringLiteral("pelidor_pending_") + table);
    if (FPending.contains(table)) return pending;
    // The table's columns with the engine's own affinities, the key its own, and what the row
    // is to the batch: 0 made, 1 changed, 2 deleted.
    QStringList columns;
    const QString key = KeyColumn(table);
    for (const TColumnInfo& c : TableInfo(table))
        columns << Quoted(c.Name) + u' ' +
                       (c.Name == key ? QStringLiteral("INTEGER PRIMARY KEY") : c.Type);
    Exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1(%2, pelidor_kind INTEGER NOT NULL)")
             .arg(pending, columns.join(u',')));
    Exec(QStringLiteral("DELETE FROM %1").arg(pending));
    FPending.insert(table, {});
    return pending;
}

// The rows this connection reads: the file's, with its pending ones over them.
QString TFileStore::Source(const QString& table) {
    const auto it = FPending.constFind(table);
    if (it == FPending.constEnd() || it->isEmpty()) return Quoted(table);
    QStringList quoted;
    for (const QString& c : TableColumns(table)) quoted << Quoted(c);
    const QString columns = quoted.join(u',');
    const QString key = RowKey(table);
    const QString pending =
        QStringLiteral("temp.") + Quoted(QStringLiteral("pelidor_pending_") + table);
    return QStringLiteral(
               "(SELECT %1 FROM main.%2 s WHERE NOT EXISTS (SELECT 1 FROM %3 p WHERE p.%4=s.%4) "
               "UNION ALL SELECT %1 FROM %3 WHERE pelidor_kind<>2) AS %2")
        .arg(columns, Quoted(table), pending, key);
}

QString TFileStore::RowCountSql(const QString& table, const QString& counterTable) {
    const QString saved = QStringLiteral("SELECT n FROM %1").arg(Quoted(counterTable));
    const auto it = FPending.constFind(table);
    if (it == FPending.constEnd() || it->isEmpty()) return saved;
    const QString pending =
        QStringLiteral("temp.") + Quoted(QStringLiteral("pelidor_pending_") + table);
    return QStringLiteral(
               "SELECT (%1) + (SELECT count(*) FROM %2 WHERE pelidor_kind=0) - "
               "(SELECT count(*) FROM %2 WHERE pelidor_kind=2)")
        .arg(saved, pending);
}

bool TFileStore::ShowPending(const QString& table, qint64 key, TPendingKind kind,
                             const QStringList& columns, const QVariantList& values) {
    const QString pending = PendingTable(table);
    const QString keyColumn = KeyColumn(table);
    QStringList all;
    for (const QString& c : TableColumns(table)) all << Quoted(c);
    if (kind == TPendingKind::Created) {
        QStringList names{Quoted(keyColumn)}, marks{QStringLiteral("?")};
        QVariantList params{key};
        for (int i = 0; i < columns.size(); ++i) {
            if (!all.contains(Quoted(columns[i])) || columns[i] == keyColumn) continue;
            names << Quoted(columns[i]);
            marks << QStringLiteral("?");
            params << values[i];
        }
        Exec(QStringLiteral("INSERT OR REPLACE INTO %1(%2, pelidor_kind) VALUES(%3, 0)")
                 .arg(pending, names.join(u','), marks.join(u',')),
             params);
        FPending[table].insert(key);
        return true;
    }
    // The saved row with the changed columns over it.
    QStringList picked;
    QVariantList params;
    const TPendingKind shown = kind;
    for (const QString& c : TableColumns(table)) {
        const qsizetype at = columns.indexOf(c);
        if (at >= 0 && c != keyColumn && shown == TPendingKind::Changed) {
            picked << QStringLiteral("?");
            params << values[at];
        } else {
            picked << QStringLiteral("s.") + Quoted(c);
        }
    }
    params << key;
    // Counted afterwards rather than returned: a RETURNING clause makes SQLite copy the selected
    // row, photo and all, into a temporary file first.
    {
        const auto q = Query(QStringLiteral("INSERT OR REPLACE INTO %1(%2, pelidor_kind) SELECT "
                                            "%3, %4 FROM main.%5 s WHERE s.%6=?")
                                 .arg(pending, all.join(u','), picked.join(u','))
                                 .arg(kind == TPendingKind::Deleted ? 2 : 1)
                                 .arg(Quoted(table), RowKey(table)));
        for (int i = 0; i < params.size(); ++i) q->Bind(i + 1, params[i]);
        q->Step();
    }
    const auto inserted = Query(QStringLiteral("SELECT changes()"));
    const bool shownNow = inserted->Step() && inserted->ColumnInt(0) > 0;
    if (shownNow) FPending[table].insert(key);
    return shownNow;
}

void TFileStore::HidePending(const QString& table, qint64 key) {
    if (!FPending.contains(table)) return;
    Exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(PendingTable(table), RowKey(table)),
         {key});
    FPending[table].remove(key);
}

void TFileStore::TableChanged(const QString& table) {
    FTableFacts.remove(table);
    FColumns.remove(table);
    FKeys.remove(table);
    if (FPending.remove(table))
        Exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1")
                 .arg(Quoted(QStringLiteral("pelidor_pending_") + table)));
}

void TFileStore::HideAllPending() {
    for (auto it = FPending.begin(); it != FPending.end(); ++it) {
        if (it->isEmpty()) continue;
        Exec(QStringLiteral("DELETE FROM %1").arg(PendingTable(it.key())));
        it->clear();
    }
}

// Reserved in the file itself, in a transaction of its own: another copy of the program never
// gives the same key to another item, even if this one is never saved.
qint64 TFileStore::NewKey(const QString& table) {
    ReopenWritableIfIdle();
    if (!ReadOnly()) AwaitCheck(false);
    if (ReadOnly())
        throw EDatabaseError(
            UserText("The catalogue '%1' cannot be written: the file or its folder is read-only.")
                .arg(Native()));
    const QString highest = QStringLiteral("SELECT coalesce(max(%1), 0) FROM main.%2")
                                .arg(RowKey(table), Quoted(table));
    try {
        SQLite::Database& db = Db();
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // Past the highest a key can be, none is left: the largest is given again, and the
        // caller, which knows what its key field holds, refuses it.
        constexpr qint64 Last = std::numeric_limits<qint64>::max();
        const auto next = [](qint64 k) { return k == Last ? Last : k + 1; };
        qint64 key = next(db.execAndGet(highest.toStdString()).getInt64());
        if (db.tableExists("sqlite_sequence")) {
            SQLite::Statement seq(db, "SELECT seq FROM sqlite_sequence WHERE name=?");
            seq.bind(1, table.toStdString());
            if (seq.executeStep()) key = std::max<qint64>(key, next(seq.getColumn(0).getInt64()));
            seq.reset();
            SQLite::Statement put(db, "UPDATE sqlite_sequence SET seq=? WHERE name=?");
            put.bind(1, static_cast<int64_t>(key));
            put.bind(2, table.toStdString());
            if (put.exec() == 0) {
                SQLite::Statement add(db, "INSERT INTO sqlite_sequence(name, seq) VALUES(?, ?)");
                add.bind(1, table.toStdString());
                add.bind(2, static_cast<int64_t>(key));
                add.exec();
            }
        }
        transaction.commit();
        return key;
    } catch (const SQLite::Exception& e) {
        RaiseError(e, true);
    }
}

QList<QList<qint64>> TFileStore::Save(const QList<TStatement>& statements,
                                      const QList<TStoredRef>& pending) {
    ReopenWritableIfIdle();
    if (!ReadOnly()) AwaitCheck(true);
    if (ReadOnly())
        throw EDatabaseError(
            UserText("The catalogue '%1' cannot be written: the file or its folder is read-only. "
                     "Your changes are kept; save them again once the file can be written.")
                .arg(Native()));
    QList<QList<qint64>> answers;
    try {
        Db().exec("BEGIN IMMEDIATE");
        // The history's triggers take the saver's name and the save's number from here.
        if (!FHistoryState.isEmpty()) {
            TFileQuery q(*this,
                         CachedStatement(QStringLiteral("UPDATE %1 SET WHO=?, LAST=LAST+1, "
                                                        "CHANGE=LAST+1")
                                             .arg(FHistoryState)),
                         false);
            q.Bind(1, SystemUserName());
            q.Step();
        }
        for (const TStatement& statement : statements) {
            TFileQuery q(*this, CachedStatement(statement.Sql), false);
            for (int i = 0; i < statement.Params.size(); ++i) q.Bind(i + 1, statement.Params[i]);
            QList<qint64> rows;
            while (q.Step()) rows << q.ColumnInt(0);
            answers << rows;
        }
        // Saved items are no longer pending: in the same transaction, so a failed save leaves
        // them shown as they were.
        for (const TStoredRef& item : pending) {
            if (!FPending.value(item.first).contains(item.second)) continue;
            TFileQuery q(*this,
                         CachedStatement(QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                             .arg(PendingTable(item.first), RowKey(item.first))),
                         false);
            q.Bind(1, item.second);
            q.Step();
        }
        if (!FHistoryState.isEmpty())
            TFileQuery(
                *this,
                CachedStatement(
                    QStringLiteral("UPDATE %1 SET WHO=NULL, CHANGE=NULL").arg(FHistoryState)),
                false)
                .Step();
        Db().exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        AbandonSave();
        RaiseError(e, true);
    } catch (...) {
        AbandonSave();
        throw;
    }
    for (const TStoredRef& item : pending)
        if (auto it = FPending.find(item.first); it != FPending.end()) it->remove(item.second);
    return answers;
}

void TFileStore::AbandonSave() noexcept {
    if (!InTransaction()) return;
    FTableFacts.clear();
    for (sqlite3_stmt* statement : std::as_const(FStatements)) sqlite3_reset(statement);
    try {
        FDatabase->exec("ROLLBACK");
    } catch (const SQLite::Exception& e) {
        // The engine rolled it back itself (a full disk, an I/O error).
        qCWarning(lcDb) << "a save could not be rolled back:" << e.what();
    }
}

QString TFileStore::Holds(const QString&, const QString& column) const {
    return Quoted(column) + QStringLiteral(" IS ?");
}
