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
#include "platform/db/store/CatalogueStore.h"

class TCustomADODataSet;
class TADOConnection;

// A statement of the connection's store, held for one use: when the query goes, the statement
// goes back, so none is ever left part-way through its rows.
class TQuery {
public:
    TQuery(TADOConnection& connection, const QString& sql);
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    void Bind(int index, const QVariant& value) { FQuery->Bind(index, value); }  // 1-based
    void BindAll(const QVariantList& values, int first = 1);
    bool Step() { return FQuery->Step(); }
    void Exec();
    QVariant Column(int index) const { return FQuery->Column(index); }
    qint64 ColumnInt(int index) const { return FQuery->ColumnInt(index); }
    bool ColumnIsNull(int index) const { return FQuery->ColumnIsNull(index); }
    QString ColumnText(int index) const { return FQuery->ColumnText(index); }

private:
    std::unique_ptr<TStoreQuery> FQuery;
};

// The connection to a catalogue, in a file or on a server: its store is chosen once, from the
// connection string's data source, when it opens. Posted changes wait in the store's batch until
// CommitBatch writes them; DiscardBatch and Close throw them away.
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
    // What the store is told beyond the tables it finds: the channel on which saved changes are
    // announced, and the column that names a row in messages.
    QString ChangeChannel;
    QString NameColumn;
    // The open file is on a network file system: it is used with the rollback journal, not the
    // write-ahead log.
    bool OnNetworkShare() const { return FStore && FStore->OnNetworkShare(); }

    void Open();
    void Close();
    bool Connected() const { return FStore != nullptr; }
    void SetConnected(bool value) { value ? Open() : Close(); }
    // The catalogue's store, on whichever engine holds it; raises when the connection is closed.
    TCatalogueStore& Store() const;
    // Where the catalogue lies: the file's path, or the server's address without its password.
    QString CatalogueLocation() const { return FLocation; }
    bool ReadOnly() const { return FStore && FStore->ReadOnly(); }
    int OpenDataSetCount() const { return int(FDataSets.size()); }

    // The value of one key of a connection string ("Data Source"), keys matched regardless
    // of case, values in double quotes unquoted.
    static QString ConnectionStringValue(const QString& connectionString, const QString& key);

    // For data sets: a count that changes whenever what the connection reads may have changed.
    quint64 DataVersion() const { return FDataVersion; }
    bool TableExists(const QString& tableName) { return Store().TableExists(tableName); }
    QStringList TableColumns(const QString& tableName);
    QList<TColumnInfo> TableInfo(const QString& tableName) { return Store().TableInfo(tableName); }
    qint64 ExecuteInBatch(TBatchOperation operation);
    bool BatchPending() const { return !FBatchLog.isEmpty(); }
    // Whether another connection (another copy of the program, a tool) has written to the file
    // since the last call; the first call tells nothing new.
    bool ChangedElsewhere();
    // The rows the batch inserted, changed or deleted, by table and row id.
    const QSet<QPair<QString, qint64>>& PendingRows() const { return FPendingRows; }
    void CommitBatch();
    void DiscardBatch();

private:
    friend class TCustomADODataSet;
    void RegisterDataSet(TCustomADODataSet* dataSet);
    void UnregisterDataSet(TCustomADODataSet* dataSet);
    void Touch() { ++FDataVersion; }
    void ClearBatchLog();

    std::unique_ptr<TCatalogueStore> FStore;
    QString FLocation;
    QList<TCustomADODataSet*> FDataSets;
    QList<TBatchOperation> FBatchLog;
    QSet<QPair<QString, qint64>> FPendingRows;
    quint64 FDataVersion = 1;
};
