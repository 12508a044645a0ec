#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/store/CatalogueStore.h"
#include "platform/pg/PgConnection.h"

// A catalogue on a PostgreSQL server shared by several computers. Pending items are shown to this
// session's reads from a temporary table of its own (one per written table), over the shared
// table; nobody else sees them or waits for them. When the session is lost with the connection,
// they are shown again from the batch, which lives in the program.
class TServerStore final : public TCatalogueStore {
public:
    TServerStore(const QString& address, const TStoreOptions& options);

    QString Location() const override { return ShownAddress(FPg.Address()); }
    // A role the administrator let read and not write (found when the catalogue is verified).
    bool ReadOnly() const override { return FReadOnly; }
    QString ReadOnlyReason() const override;
    bool RefusesChanges() const override { return FReadOnly; }

    std::unique_ptr<TStoreQuery> Query(const QString& sql) override;
    std::unique_ptr<TStoreQuery> LargeQuery(const QString& sql) override;
    bool TableExists(const QString& table) override;
    QList<TColumnInfo> TableInfo(const QString& table) override;
    void BeginReading() override;
    void EndReading() override;

    QString RowKey(const QString& table) override;
    QString CaselessEquals(const QString& expression) const override;
    QString CaselessLike(const QString& expression) const override;
    QString Source(const QString& table) override;
    QString RowCountSql(const QString& table, const QString& counterTable) override;
    QString KeyIn(const QString& column) const override;
    QVariant KeyList(const QList<qint64>& keys) const override;
    TReadAhead ReadAhead() const override { return {128, 4096, true}; }

    bool ShowPending(const QString& table, qint64 key, TPendingKind kind,
                     const QStringList& columns, const QVariantList& values) override;
    void HidePending(const QString& table, qint64 key) override;
    void HideAllPending() override;
    void SetPendingSource(TPendingSource* source) override { FPendingSource = source; }
    qint64 NewKey(const QString& table) override;
    QList<QList<qint64>> Save(const QList<TStatement>& statements,
                              const QList<TStoredRef>& pending) override;
    QString Holds(const QString& table, const QString& column) const override;
    QString Parameter(const QString& table, const QString& column) override;
    bool ChangedElsewhere() override;
    quint64 RoundTrips() const override { return FPg.RoundTrips(); }

    void Verify(const TTableSchema& schema) override;
    QStringList Check(const TTableSchema& schema, TCheckDepth depth,
                      QStringList* warnings) override;
    bool HasWordIndex(const TTableSchema&) override { return false; }
    bool MakeWordIndex(const TTableSchema&) override { return false; }
    QString WordSearchSql(const TTableSchema&, const QStringList&, QVariantList*) override {
        return QString();  // the trigram indexes serve the searches through the columns
    }
    QList<TStatement> PicturesTableSql(const TTableSchema& schema) const override;
    QList<TStatement> TagsTableSql(const TTableSchema& schema) const override;
    QList<TStatement> FieldsTableSql(const TTableSchema& schema) const override;
    QList<TStatement> ValueColumnSql(const TTableSchema& schema, const QString& column,
                                     bool add) const override;
    void TableChanged(const QString& table) override;
    QString Upgrade(const TTableSchema& schema) override;
    bool NeedsUpgrade(const TTableSchema& schema) override;
    bool MakeHistory(const TTableSchema& schema) override;
    QString SetRights(const TTableSchema& schema, const QString& role, TRight right) override;

    bool KeepsOwnBackups() const override { return true; }
    void BackUpTo(const QString& path) override;
    void BeginRepair(const TTableSchema& schema, const QString& backupPath) override;
    qint64 KeyCounter(const TTableSchema& schema) override;
    void RaiseKeyCounter(const TTableSchema& schema, qint64 atLeast) override;
    void CommitRepair() override;
    void Compact() override { RefuseFileWork(); }

    // A new catalogue on the server at the address, in one transaction.
    static std::unique_ptr<TCatalogueBuilder> Build(const QString& address,
                                                    const TTableSchema& schema, TBuildMode mode);

    TPgConnection& Connection() { return FPg; }

private:
    void CheckRights(const TTableSchema& schema);
    struct TTable {
        QString Name;     // as the server knows it (lower case)
        QString Key;      // its key column
        QString Pending;  // this session's table of its pending changes
        QStringList Columns;
        QHash<QString, QString> Types;  // column -> the type its parameters are sent as
        QList<TColumnInfo> Info;
        QHash<qint64, bool> PendingRows;  // key -> made by the batch
        bool Made = false;                // its pending table exists in this session
    };
    TTable& Table(const QString& name);
    void Resume();
    void LoadSchema();
    void MakePending(TTable& t);
    void StartSession();
    QString Translate(const QString& sql);
    [[noreturn]] void RefuseFileWork() const;

    TPgConnection FPg;
    QString FChannel;
    QString FNameColumn;
    int FTimeoutSeconds = 10;
    QHash<QString, TTable> FTables;
    QHash<QString, QList<TColumnInfo>> FSchema;  // table -> its columns, as the server has them
    bool FSchemaLoaded = false;
    bool FReadOnly = false;
    QString FRole;  // the server's name for this session's role
    QHash<QString, QString> FTranslated;
    quint64 FSession = 0;  // the connection's session the pending tables were made in
    TPendingSource* FPendingSource = nullptr;
    bool FMissedNotices = false;
    bool FRepairing = false;  // a repair's transaction is open
    int FCursors = 0;
};
