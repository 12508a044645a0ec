#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/BatchSaver.h"
#include "platform/db/DataSet.h"
#include "platform/db/store/CatalogueStore.h"

class TADOConnection;
class TQuery;

enum TADOLockType { ltBatchOptimistic, ltReadOnly };
enum TAffectRecords { arAll };

// A data set over one SQLite table, read through a keyset cursor: the current record is known
// by its row key and every move is an indexed query, so nothing grows with the table's size.
// Posted changes go into the connection's batch; every data set on the connection sees them.
class TCustomADODataSet : public TDataSet {
public:
    // Not where the catalogue refuses every change (a server's role that may only read).
    bool CanModify() const override;
    TCustomADODataSet();
    ~TCustomADODataSet() override;

    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* connection);
    TADOLockType LockType() const { return FLockType; }
    void SetLockType(TADOLockType lockType);
    QString Sort() const { return FSort; }
    void SetSort(const QString& sort);

    // Makes this closed data set a clone of an open one: same connection, table and fields,
    // its own cursor, filter and bookmarks. The caller opens it.
    void Clone(TCustomADODataSet* source, TADOLockType lockType);

    // A new, closed data set of the same kind, owned by the caller.
    virtual std::unique_ptr<TCustomADODataSet> CreateSameKind() const = 0;

    // The table's extras, named by whoever knows the table: a column that holds a field's text
    // case-folded (kept by every write, searched by caseless locates), and a one-row table that
    // counts the rows (read for the record count of the whole table).
    void SetFoldedColumn(const QString& fieldName, const QString& column);
    void SetRowCounterTable(const QString& table) { FRowCounterTable = table; }
    // The tree the table's rows make: what a save derives from where each row stands.
    void SetTreeShape(const TTreeShape& shape) { FTreeShape = shape; }
    // Tables whose rows extend this one's, by the same key: saved with the batch, made with their
    // first value, gone with their row (TTableRules::OwnerTable).
    void SetExtensionTables(const QStringList& tables) { FExtensionTables = tables; }
    // The case folding of such a column, for every writer of the table.
    static QString Folded(const QString& text);

    // Writes the batch. Items another user's saves collided with are left pending, and
    // ESaveCollisions says which, once the rest is written and shown.
    void UpdateBatch(TAffectRecords affect = arAll);
    void CancelBatch(TAffectRecords affect = arAll);
    // The user's last action undone, or redone; the data set shows the batch as it is then.
    void UndoBatch();
    void RedoBatch();
    // Pending work a journal kept, pending again.
    void RestoreBatch(const QList<TItemEdit>& items);
    // The answers to a save's collisions, then shown.
    void ResolveCollision(const TItemRef& item, bool keepMine, bool placeAtTop = false);
    // How many times posted changes were thrown away, or the file changed under them, so views
    // can tell they must re-read.
    int BatchDiscardCount() const { return FBatchDiscardCount; }
    // Shows what another program saved to the catalogue since the last look, staying on the
    // current record (or its neighbour, when it went): only while browsing, so no edit in hand is
    // touched; pending items keep the user's changes over the other's. True when there was
    // something to show.
    bool ReloadIfChangedElsewhere();
    // Shows the current record again after a write that went around the batch.
    void Reread();
    // One query: the cursor and its read-ahead stay as they are.
    bool ReadGroup(const QString& filterText, const QList<TField*>& fields,
                   const std::function<void(const TGroupRow&)>& each) override;

protected:
    virtual QString SourceTableName() const = 0;
    virtual void CopySourceFrom(TCustomADODataSet* source) = 0;

    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalLocate(const QList<TField*>& fields, const QVariantList& values,
                        TLocateOptions options) override;
    QVariant InternalLookup(const QList<TField*>& keyFields, const QVariantList& values,
                            const QList<TField*>& resultFields) override;
    bool InternalHasRecord() const override { return FHasRecord; }
    QVariant InternalReadValue(const TField* field) const override;
    TBookmark InternalGetBookmark() const override { return QVariant(FCurKey); }
    bool InternalGotoBookmark(const TBookmark& bookmark) override;
    int InternalRecordCount() override;
    void InternalCheckFilter(const QString& text) override;
    void InternalApplyFilter() override;
    void BeginUserAction() override;
    void EndUserAction() override;
    void InternalPost(bool inserting, const QList<TField*>& fields, const QVariantList& values,
                      const QVariantList& oldValues) override;
    void InternalDelete() override;
    void CreateDefaultFields() override;

private:
    struct TAheadRow {
        qint64 Key;
        std::vector<QVariant> Row;
    };
    struct TCondition {
        QString Sql;
        QVariantList Params;
    };
    void CheckConnection() const;
    QString Table() const;
    QString WhereClause(const QList<TCondition>& extra, QVariantList* params) const;
    TCondition BuildFilter(const QString& text) const;
    TCondition ParseFilter(const QString& text) const;
    bool RowMatches(qint64 key);
    // limit: the most rows the query asks for (a page), so a short page tells the end.
    bool PositionOnKeys(const QString& sqlTail, const QVariantList& params, int limit = 1);
    bool PositionOn(const QString& sql, const QVariantList& params, int limit);
    bool LocateKey(const QVariant& key);
    bool MoveToNeighbour(qint64 key);
    void SetCurrent(qint64 key);
    void SetCurrentRow(TAheadRow&& row);
    std::vector<QVariant> ReadScalars(const TQuery& q, int first) const;
    QVariant ReadScalar(const TQuery& q, const TField* field, int column) const;
    void ClearCurrent();
    void LoadRow() const;
    QString FoldedColumn(const TField* field) const;
    QVariant FromStorage(const TField* field, const QVariant& value) const;
    void ShowBatchChange();

    TADOConnection* FConnection = nullptr;
    TADOLockType FLockType = ltBatchOptimistic;
    QString FSort;
    bool FIsClone = false;
    int FBatchDiscardCount = 0;

    // schema facts read at open
    QString FScalarColumns;
    QStringList FColumns;
    bool FHasRowCounter = false;
    QStringList FFoldedColumns;  // for each field, its case-folded companion column or empty
    QMap<QString, QString> FFoldedSources;  // field name (upper case) -> folded column
    QString FRowCounterTable;
    QString FKey;  // the row key's column
    TTreeShape FTreeShape;
    QStringList FExtensionTables;

    // the cursor
    bool FHasRecord = false;
    qint64 FCurKey = 0;
    TCondition FFilterCondition;
    mutable std::optional<std::pair<QString, TCondition>> FBuiltFilter;  // the last one built
    std::deque<TAheadRow> FAhead;  // the rows that follow FCurKey, read ahead in pages
    quint64 FAheadVersion = 0;
    bool FAheadAtEnd = false;  // FAhead holds the last rows there are
    bool FAtFirst = false;     // on the first record, read ahead intact
    int FPageSize = 8;
    TReadAhead FReadAhead{8, 256, false};
    // The statement that puts the cursor on a key, as the tree asks at each step: made again only
    // when the rows read from or the filter change.
    struct TKeyLocate {
        QString Table, Filter, Sql;
    } FKeyLocate;

    // the current row, read on demand
    mutable quint64 FRowVersion = 0;
    mutable qint64 FRowKey = 0;
    mutable bool FRowExists = false;
    mutable std::vector<QVariant> FRow;
    mutable std::vector<bool> FRowLoaded;
    std::vector<bool> FScalarFields;  // read with every row; the others only when asked
};

// A data set over a named table.
class TADOTable : public TCustomADODataSet {
public:
    std::unique_ptr<TCustomADODataSet> CreateSameKind() const override;
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& tableName);

protected:
    QString SourceTableName() const override { return FTableName; }
    void CopySourceFrom(TCustomADODataSet* source) override;

private:
    QString FTableName;
};
