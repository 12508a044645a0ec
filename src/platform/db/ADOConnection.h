#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ServerStore.h"

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Exception;
}  // namespace SQLite

class TCustomADODataSet;
class TADOConnection;

// A prepared statement borrowed from the connection's cache; reset when the query ends,
// so no statement is ever left part-way through its rows.
class TQuery {
public:
    TQuery(TADOConnection& connection, const QString& sql);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    void Bind(int index, const QVariant& value);  // 1-based
    void BindAll(const QVariantList& values, int first = 1);
    bool Step();
    void Exec();
    QVariant Column(int index) const;
    qint64 ColumnInt(int index) const;
    bool ColumnIsNull(int index) const;
    QString ColumnText(int index) const;

private:
    [[noreturn]] void Fail(int rc) const;

    TADOConnection& FConnection;
    sqlite3_stmt* FStatement = nullptr;
    std::unique_ptr<TServerQuery> FServerQuery;  // on a server, instead of the statement
};

// One change of a batch, kept so the batch can be re-applied if the engine throws its
// transaction away after a failed write.
struct TBatchOperation {
    enum TKind { Insert, Update, Delete } Kind;
    QString TableName;
    qint64 RowId = 0;
    QStringList Columns;
    QVariantList Values;
    QVariant Base;  // on a server: the saved version of the row the change was made to
};

// The connection to a catalogue file. The batch of posted changes is one transaction:
// the first write opens it, CommitBatch writes it, DiscardBatch and Close throw it away.
class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    QString ConnectionString;
    bool LoginPrompt = false;
    // Runs each time before the connection opens; may set ConnectionString.
    std::function<void(TADOConnection* sender)> BeforeConnect;
    // Runs after the file is open; may raise to refuse the file.
    std::function<void(TADOConnection* sender)> AfterConnect;
    // Tells whether a file lies on a network file system (tests give their own answer).
    std::function<bool(const QString& path)> NetworkFileSystemProbe = OnNetworkFileSystem;
    // The open file is on a network file system: it is used with the rollback journal, not the
    // write-ahead log.
    bool OnNetworkShare() const { return FOnNetworkShare; }

    // How a server's address is opened (set once by the program; none: only files open).
    static void SetServerStores(TServerStoreFactory factory);

    void Open();
    void Close();
    bool Connected() const { return FDatabase != nullptr || FServer != nullptr; }
    // The catalogue lies on a server shared with other users, not in a file.
    bool OnServer() const { return FServer != nullptr; }
    const TServerStore* Server() const { return FServer.get(); }
    void SetConnected(bool value) { value ? Open() : Close(); }
    // The file's path, or the server's address without its password.
    QString DatabaseFile() const { return FDatabaseFile; }
    bool ReadOnly() const;
    int OpenDataSetCount() const { return int(FDataSets.size()); }

    // The value of one key of a connection string ("Data Source"), keys matched regardless
    // of case, values in double quotes unquoted.
    static QString ConnectionStringValue(const QString& connectionString, const QString& key);

    // For data sets. The file engine's own handle: only for a catalogue in a file.
    SQLite::Database& Database();
    sqlite3_stmt* CachedStatement(const QString& sql);
    quint64 DataVersion() const { return FDataVersion; }
    bool TableExists(const QString& tableName);
    QStringList TableColumns(const QString& tableName);
    QList<TColumnInfo> TableInfo(const QString& tableName);
    // What differs in the SQL of the two engines (see TServerStore).
    QString RowKey(const QString& tableName);
    QString CaselessEquals(const QString& expression) const;
    QString Source(const QString& tableName);
    QString RowVersion(const QString& tableName);
    QString RowCountSql(const QString& tableName, const QString& counterTable);
    qint64 ExecuteInBatch(TBatchOperation operation);
    bool BatchPending() const { return !FBatchLog.isEmpty() || FNeedsReplay; }
    // Whether another connection (another copy of the program, a tool) has written to the file
    // since the last call; the first call tells nothing new.
    bool ChangedElsewhere();
    // The rows the batch inserted, changed or deleted, by table and row id.
    const QSet<QPair<QString, qint64>>& PendingRows() const { return FPendingRows; }
    void CommitBatch();
    void DiscardBatch();
    // A message that names the file and the cause.
    QString DescribeError(const SQLite::Exception& e, bool writing) const;
    [[noreturn]] void RaiseError(const SQLite::Exception& e, bool writing) const;

private:
    friend class TCustomADODataSet;
    friend class TQuery;
    void RegisterDataSet(TCustomADODataSet* dataSet);
    void UnregisterDataSet(TCustomADODataSet* dataSet);
    void OpenDatabase(bool readOnly);
    void SettleJournalMode();
    bool InTransaction() const;
    void BeginTransaction();
    void Replay();
    // Posted changes the engine no longer holds (it threw its transaction away).
    bool BatchOutsideTransaction() const {
        return FNeedsReplay || (!FBatchLog.isEmpty() && !InTransaction());
    }
    void RunOperation(TBatchOperation& operation);
    void Touch() { ++FDataVersion; }
    void ReopenWritableIfIdle();

    std::unique_ptr<SQLite::Database> FDatabase;
    std::unique_ptr<TServerStore> FServer;
    QString FDatabaseFile;
    void FinalizeStatements();
    QHash<QString, sqlite3_stmt*> FStatements;
    QList<TCustomADODataSet*> FDataSets;
    void ClearBatchLog();
    QList<TBatchOperation> FBatchLog;
    QSet<QPair<QString, qint64>> FPendingRows;
    bool FNeedsReplay = false;
    bool FOnNetworkShare = false;
    qint64 FFileDataVersion = -1;  // the engine's count of others' commits, last read
    quint64 FDataVersion = 1;
};
