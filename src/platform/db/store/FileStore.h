#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/store/CatalogueStore.h"

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Exception;
}  // namespace SQLite

// A catalogue in a file of the embedded engine (SQLite). Pending items are shown to this
// connection's reads from a temporary table of its own, over the file's rows: nothing is written
// to the file, or held locked in it, until a save, which is one transaction.
class TFileStore final : public TCatalogueStore {
public:
    TFileStore(const QString& path, const TStoreOptions& options);
    ~TFileStore() override;

    QString Location() const override { return FPath; }
    bool ReadOnly() const override;
    void Interrupt() override;
    QString ReadOnlyReason() const override;
    bool RefusesChanges() const override { return !FForeign.isEmpty(); }
    QString ReadOnlyWarning() const override;
    bool OnNetworkShare() const override { return FOnNetworkShare; }
    void Settle() override;
    void BeforeWriting() override;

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
    TReadAhead ReadAhead() const override { return {8, 256, false}; }

    bool ShowPending(const QString& table, qint64 key, TPendingKind kind,
                     const QStringList& columns, const QVariantList& values) override;
    void HidePending(const QString& table, qint64 key) override;
    void HideAllPending() override;
    void SetPendingSource(TPendingSource* source) override { FPendingSource = source; }
    qint64 NewKey(const QString& table) override;
    QList<QList<qint64>> Save(const QList<TStatement>& statements,
                              const QList<TStoredRef>& pending) override;
    QString Holds(const QString& table, const QString& column) const override;
    QString Parameter(const QString&, const QString&) override { return QStringLiteral("?"); }
    bool ChangedElsewhere() override;

    void Verify(const TTableSchema& schema) override;
    QStringList Check(const TTableSchema& schema, TCheckDepth depth,
                      QStringList* warnings) override;
    bool HasWordIndex(const TTableSchema& schema) override;
    bool MakeWordIndex(const TTableSchema& schema) override;
    bool RefoldNames(const TTableSchema& schema) override;
    QString WordSearchSql(const TTableSchema& schema, const QStringList& words,
                          QVariantList* params) override;
    QString NamePartSearchSql(const TTableSchema& schema, const QString& folded,
                              QVariantList* params) override;
    QString ValuePartSearchSql(const TTableSchema& schema, const QStringList& texts,
                               QVariantList* params) override;
    QList<TStatement> PicturesTableSql(const TTableSchema& schema) const override;
    QList<TStatement> TagsTableSql(const TTableSchema& schema) const override;
    QList<TStatement> FieldsTableSql(const TTableSchema& schema) const override;
    QList<TStatement> ValueColumnSql(const TTableSchema& schema, const QString& column,
                                     bool add) const override;
    QList<TStatement> ValuesHistorySql(const TTableSchema& schema,
                                       const QStringList& columns) override;
    void TableChanged(const QString& table) override;
    bool MakeHistory(const TTableSchema& schema) override;
    QString Upgrade(const TTableSchema& schema) override;
    QString SetRights(const TTableSchema& schema, const QString& role, TRight right) override;

    bool KeepsOwnBackups() const override { return false; }
    void BackUpTo(const QString& path) override;
    void BeginRepair(const TTableSchema& schema, const QString& backupPath) override;
    qint64 KeyCounter(const TTableSchema& schema) override;
    void RaiseKeyCounter(const TTableSchema& schema, qint64 atLeast) override;
    void CommitRepair() override;
    void Compact() override;

    // The objects in the file that the program did not make, named for the user; a file that
    // holds any is used read-only. A repair whose user agreed takes them out (after its copy).
    QStringList ForeignObjects(const TTableSchema& schema);
    // What ForeignObjects compares a file with, made ahead in a thread of its own: called at start,
    // it is ready when the first file opens.
    static void PrepareSchemaCheck(const TTableSchema& schema);
    void RemoveForeignObjects(const TTableSchema& schema);

    // The file engine's SQL for a new catalogue of the schema: its table, then what is derived
    // from its rows (the indexes and the row counter), which a new file's builder makes after
    // the rows, sorted once rather than kept row by row; and for its word index (the table, its
    // triggers, and filling it from the rows already there).
    static std::string SchemaSql(const TTableSchema& schema);
    static std::string TableSql(const TTableSchema& schema);
    static std::string DerivedSql(const TTableSchema& schema);
    static std::string WordIndexSql(const TTableSchema& schema);
    static std::string FillWordIndexSql(const TTableSchema& schema);
    // An index of the engine's full-text kind filled anew from its rows, then merged into one
    // segment.
    static std::string RebuildIndexSql(const QString& table);
    // Such an index taken away, with the triggers that keep it (TABLE_Insert, _Delete, _Update).
    static QList<TStatement> DropIndexSql(const QString& table);
    // The index of the folded names' parts (three characters each), for names that contain a
    // text; made, kept and filled as the word index.
    static std::string NamePartsSql(const TTableSchema& schema);
    static std::string FillNamePartsSql(const TTableSchema& schema);
    // The same for the values of the catalogue's fields, over the columns given: it names them,
    // so it goes with any change of the columns and is made again at the next search for a
    // value.
    static QString ValuePartsTable(const TTableSchema& schema);
    static std::string ValuePartsSql(const TTableSchema& schema, const QStringList& columns);
    static std::string FillValuePartsSql(const TTableSchema& schema);
    static std::string HistorySql(const TTableSchema& schema);
    static std::string ChangeCounterSql(const TTableSchema& schema);
    static QStringList TagsHistoryTriggers(const TTableSchema& schema);
    // The triggers that keep the values' changes in the history, naming each column of values
    // (in the order given); the names of the three, and the columns the file's values table
    // holds, in the order of their fields' keys (empty where one is not a field's column).
    static QStringList ValuesHistoryTriggers(const TTableSchema& schema,
                                             const QStringList& columns);
    static QStringList ValuesHistoryNames(const TTableSchema& schema);
    static QStringList ValueColumns(SQLite::Database& db, const TTableSchema& schema);
    static QList<TStatement> PicturesSql(const TTableSchema& schema);
    static QList<TStatement> TagsSql(const TTableSchema& schema);
    static QList<TStatement> FieldsSql(const TTableSchema& schema);
    // A new catalogue file, written beside its final name and put in place at Commit.
    static std::unique_ptr<TCatalogueBuilder> Build(const QString& path,
                                                    const TTableSchema& schema);

    // The engine's own handle, for the file engine's tools and tests.
    SQLite::Database& Database() { return Db(); }

    // A message that names the file and the cause.
    QString ForeignLogHint() const;
    QString DescribeError(const SQLite::Exception& e, bool writing) const;
    [[noreturn]] void RaiseError(const SQLite::Exception& e, bool writing) const;

private:
    bool Historied(const TTableSchema& schema, bool history);  // the history kept from here on
    bool ValuesHistoried(const TTableSchema& schema);
    bool TagsHistoried(const TTableSchema& schema);
    // An index of the file made and filled in a transaction of its own, where it can be now.
    // Its statements are written only where it is missing (and made only then; none: nothing to
    // index): every search asks for it.
    using TIndexSql = std::function<std::string()>;
    bool MakeIndex(const QString& table, const TIndexSql& make, const TIndexSql& fill);
    friend class TFileQuery;
    void Open(bool readOnly);
    sqlite3_stmt* CachedStatement(const QString& sql);
    void FinalizeStatements();
    SQLite::Database& Db();
    bool InTransaction() const;
    void ReopenWritableIfIdle();
    bool HasPending() const;
    // The table of this connection's pending rows of a table, made at its first use.
    QString PendingTable(const QString& table);
    QStringList TableColumns(const QString& table);
    QString KeyColumn(const QString& table);
    void Exec(const QString& sql, const QVariantList& params = {});
    void WidenNarrowColumns(const TTableSchema& schema, bool withPending = false);
    void AwaitCheck(bool widen);
    void HoldForRepair(const TTableSchema& schema, const QString& backupPath);
    void AbandonSave() noexcept;
    QString Native() const;

    QString FPath;
    TStoreOptions FOptions;
    std::unique_ptr<SQLite::Database> FDatabase;
    QHash<QString, sqlite3_stmt*> FStatements;
    QHash<QString, QStringList> FColumns;   // table -> its columns
    QHash<QString, QString> FKeys;          // table -> its key column
    QHash<QString, QSet<qint64>> FPending;  // table -> the keys of its pending rows
    bool FOnNetworkShare = false;
    // Only read, where no shared-memory and log files were beside the file: the engine made
    // them for this reader, and a reader cannot take them away when it closes.
    bool FTidyAfterReading = false;
    void TidyAfterReading();
    TPendingSource* FPendingSource = nullptr;  // shows the batch again on a new connection
    qint64 FDataVersion = -1;                  // the engine's count of others' commits, last read
    struct TTableFacts {
        qint64 Version = -1;  // the schema's, when they were read
        std::optional<bool> Exists;
        std::optional<QList<TColumnInfo>> Info;
    };
    QHash<QString, TTableFacts> FTableFacts;  // table -> what was read of it
    qint64 SchemaVersion();
    TTableFacts FactsOf(const QString& table);
    QString FHistoryState;  // names the saver during a save, where the history is kept
    bool FHeld = false;     // writes wait for the check of the whole file
    std::optional<TTableSchema> FUpkeep;  // the schema's upkeep, held back with the writes
    QStringList FForeign;                 // what the file holds that the program did not make
    bool FTrusted = false;                // the schema was found to be the program's own
};
