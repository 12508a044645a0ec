#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/ServerStore.h"
#include "platform/pg/PgConnection.h"

// The data layer's engine for a catalogue on a PostgreSQL server. The batch of posted changes is
// kept on the server in a temporary table of this session (one per written table), read by this
// connection over the shared table and by nobody else; saving checks, in one transaction, that
// nobody saved a change to the same rows since they were read, and writes them.
class TPgStore final : public TServerStore {
public:
    // The channel on which each saved change is announced (made by the catalogue's schema).
    TPgStore(const QString& address, const char* changedChannel);

    QString Name() const override { return ShownAddress(FPg.Address()); }
    std::unique_ptr<TServerQuery> Query(const QString& sql) override;
    bool TableExists(const QString& table) override;
    QList<TColumnInfo> TableInfo(const QString& table) override;
    QString RowKey(const QString& table) override;
    QString CaselessEquals(const QString& expression) const override;
    QString Source(const QString& table) override;
    QString RowVersion(const QString&) override { return QStringLiteral("pelidor_version"); }
    QString RowCountSql(const QString& table, const QString& counterTable) override;
    void KeepLog(QList<TBatchOperation>* log) override { FLog = log; }
    void Run(TBatchOperation& operation) override;
    void Commit() override;
    void Discard() override;
    bool ChangedElsewhere() override;
    quint64 RoundTrips() const override { return FPg.RoundTrips(); }

    TPgConnection& Connection() { return FPg; }
    // The column that names an item in messages (a conflict names the items it is about).
    void SetNameColumn(const QString& column) { FNameColumn = column.toLower(); }

private:
    struct TTable {
        QString Name;     // as the server knows it (lower case)
        QString Key;      // its key column
        QString Pending;  // this session's table of its pending changes
        QStringList Columns;
        QHash<QString, QString> Types;  // column -> the type its parameters are sent as
        QList<TColumnInfo> Info;
        QHash<qint64, bool> PendingRows;  // key -> inserted by the batch
        bool Made = false;                // its pending table exists in this session
    };
    TTable& Table(const QString& name);
    void Resume();
    void LoadSchema();
    void Apply(TBatchOperation& operation);
    QString Translate(const QString& sql);
    QString DescribeConflicts(TTable& t, const QString& detail);

    TPgConnection FPg;
    const char* FChannel;
    QString FNameColumn;
    QHash<QString, TTable> FTables;
    QHash<QString, QList<TColumnInfo>> FSchema;  // table -> its columns, as the server has them
    bool FSchemaLoaded = false;
    QHash<QString, QString> FTranslated;
    quint64 FSession = 0;  // the connection's session the pending tables were made in
    QList<TBatchOperation>* FLog = nullptr;
    bool FMissedNotices = false;
};
