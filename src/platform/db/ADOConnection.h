#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>

#include "platform/db/BatchSaver.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/PendingBatch.h"
#include "platform/db/store/CatalogueStore.h"

class TRecoveryJournal;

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

// A save that wrote all it could and left out the items another user's changes collided with:
// each is described; they stay pending, for the user to keep theirs or take the other's.
class ESaveCollisions : public EDatabaseError {
public:
    ESaveCollisions(const QString& message, QList<TCollision> collisions)
        : EDatabaseError(message), Collisions(std::move(collisions)) {}
    QList<TCollision> Collisions;
};

// The connection to a catalogue, in a file or on a server: its store is chosen once, from the
// connection string's data source, when it opens. Posted changes wait in the batch, as field
// edits, until CommitBatch writes them; every read of the connection sees them; a journal keeps
// them on disk meanwhile; undo and redo walk them. DiscardBatch throws them away; Close keeps the
// journal, so work left unsaved by a closing program is offered back at its next start.
class TADOConnection : private TPendingSource {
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
    // The check of the whole file that its first write waits for (TStoreOptions).
    std::function<QString(const QString& path)> AwaitSoundCheck;
    std::function<bool(const QString& path)> NetworkFileSystemProbe = OnNetworkFileSystem;
    // What the store is told beyond the tables it finds: the channel on which saved changes are
    // announced, and the column that names a row in messages.
    QString ChangeChannel;
    QString NameColumn;
    // Where posted edits are kept until saved (empty: only in memory).
    QString JournalPath;
    // The longest a server may hold a request (a statement, a wait for another's lock).
    int ServerTimeoutSeconds = 10;
    // Asks the user for a server's password nothing else gives (none: never asked).
    std::function<std::optional<QString>(const QString& shownAddress, const QString& role,
                                         bool refused)>
        AskPassword;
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
    bool RefusesChanges() const { return FStore && FStore->RefusesChanges(); }
    int OpenDataSetCount() const { return int(FDataSets.size()); }

    // The value of one key of a connection string ("Data Source"), keys matched regardless
    // of case, values in double quotes unquoted.
    static QString ConnectionStringValue(const QString& connectionString, const QString& key);

    // For data sets: a count that changes whenever what the connection reads may have changed.
    quint64 DataVersion() const { return FDataVersion; }
    bool TableExists(const QString& tableName) { return Store().TableExists(tableName); }
    QStringList TableColumns(const QString& tableName);
    QList<TColumnInfo> TableInfo(const QString& tableName) { return Store().TableInfo(tableName); }
    // Whether another connection (another copy of the program, a tool) has saved something
    // since the last call (the first call tells nothing new); pending items then show the other's
    // changes to the fields they do not change.
    bool ChangedElsewhere();

    // The batch. A table's rules say what its edits imply (its folded copies, its tree).
    void SetTableRules(const QString& table, const TTableRules& rules);
    // A new row's key is the next the table gives, up to the highest its key field holds;
    // refused, naming the catalogue, once that one was given.
    qint64 PostCreated(const QString& table, const QStringList& columns, const QVariantList& values,
                       qint64 highestKey = std::numeric_limits<qint64>::max());
    void PostChanged(const QString& table, qint64 key, const QStringList& columns,
                     const QVariantList& reads, const QVariantList& values);
    // columns: what the item holds that its deletion changes for others (its parent's mark).
    void PostDeleted(const QString& table, qint64 key, const QStringList& columns = {},
                     const QVariantList& values = {});
    bool BatchPending() const { return !FBatch.IsEmpty(); }
    // Why the journal could not keep the batch lately (empty: it keeps it): the work stays
    // pending in memory, and the journal is written whole again at the next post.
    QString JournalProblem() const { return FJournalProblem; }
    const TPendingBatch& Batch() const { return FBatch; }
    // Posts made while held reach the journal at the release, and only those still unsaved then:
    // a change saved at once (a picture, whose file is still on the disk) is written once.
    void HoldJournal() { ++FJournalHeld; }
    void ReleaseJournal();
    // The items the batch made, changed or deleted, by table and key.
    QSet<TItemRef> PendingRows() const;
    // Writes the batch; raises ESaveCollisions, having saved the rest, when some items collided
    // with another user's saves; raises EDatabaseError, having written nothing, on a failure.
    void CommitBatch();
    void DiscardBatch();
    // The batch let go without a word from the user (the table closes): its journal stays, for
    // the next start to offer back.
    void SetBatchAside();
    // The answers to a collision: the user's edit written over the other's at the next save
    // (the values read become the other's); the other's kept (the edit goes); a new item whose
    // parent went put at the top.
    void KeepMine(const TItemRef& item);
    void TakeTheirs(const TItemRef& item);
    void PlaceAtTop(const TItemRef& item);
    // The pending work a journal kept, made pending again (checked for collisions at the save).
    void Restore(const QList<TItemEdit>& items);

    // Undo and redo of the user's actions since the last save.
    void BeginAction(const QString& name = QString()) { FBatch.BeginAction(name); }
    void EndAction() { FBatch.EndAction(); }
    bool CanUndo() const { return FBatch.CanUndo(); }
    bool CanRedo() const { return FBatch.CanRedo(); }
    void Undo();
    void Redo();

private:
    friend class TCustomADODataSet;
    void RegisterDataSet(TCustomADODataSet* dataSet);
    void UnregisterDataSet(TCustomADODataSet* dataSet);
    void Touch() { ++FDataVersion; }
    void ShowAllPending() override;
    // The item as the batch holds it now, shown to reads and kept in the journal.
    void Show(const TItemRef& item);
    bool ShowInStore(const TItemEdit& edit);
    TRecoveryJournal* Journal();
    void Journalize(const TItemRef& item);
    QString Name(const TItemEdit& edit);
    QString DescribeCollisions(const QList<TCollision>& collisions) const;

    std::unique_ptr<TCatalogueStore> FStore;
    QString FLocation;
    QList<TCustomADODataSet*> FDataSets;
    TPendingBatch FBatch;
    QHash<QString, TTableRules> FRules;
    std::unique_ptr<TRecoveryJournal> FJournal;
    QString FJournalProblem;
    int FJournalHeld = 0;
    QList<TItemRef> FJournalOwed;
    quint64 FDataVersion = 1;
};

class TJournalHold {
public:
    explicit TJournalHold(TADOConnection& connection) : FConnection(connection) {
        FConnection.HoldJournal();
    }
    ~TJournalHold() { FConnection.ReleaseJournal(); }
    TJournalHold(const TJournalHold&) = delete;
    TJournalHold& operator=(const TJournalHold&) = delete;

private:
    TADOConnection& FConnection;
};
