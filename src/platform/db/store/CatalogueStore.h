#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/DBTypes.h"

// The only way to a catalogue's data: one interface, an implementation for each engine (a file
// of the embedded engine, a database on a server), chosen once from the catalogue's location by
// the factory (StoreFactory.h). Everything that differs between the engines is here: the SQL
// they read, how a batch of posted changes waits and is saved, how others' saves are noticed,
// how a catalogue is made, checked, indexed for words and backed up. Nothing above asks which
// engine it is on.

struct TColumnInfo {
    QString Name;
    QString Type;  // upper case, as the file engine names types: INTEGER, BOOLEAN, TEXT, BLOB
    bool PrimaryKey = false;
};

// What a pending item is to the rows a connection reads: made by it, changed, or deleted.
enum class TPendingKind { Created, Changed, Deleted };

// One statement of a save, with its parameters.
struct TStatement {
    QString Sql;
    QVariantList Params;
};
using TStoredRef = QPair<QString, qint64>;  // a row by table and key

// Told when a store lost the pending items it showed (a server's session gone with the
// connection): it is given them all again.
class TPendingSource {
public:
    virtual void ShowAllPending() = 0;

protected:
    ~TPendingSource() = default;
};

// A table as the program describes it, for the stores that make, check and index it.
struct TSchemaColumn {
    QString Name;
    TFieldType Type;
    int Size = 0;  // characters, for text; 0 for no limit
};

struct TTableSchema {
    QString Table;
    QList<TSchemaColumn> Columns;  // in the table's order; the first is the key
    QString FoldedSource;          // a text column kept case-folded in FoldedColumn
    QString FoldedColumn;
    QList<QStringList> Indexes;  // the columns of each index
    QString RowCounterTable;     // one row counting the table's rows, kept by triggers
    // In a file: one row counting every change to the table's rows (CHANGES), kept by triggers
    // whoever writes, beside the count and the size in pages (CHECKED, PAGES) of the file's last
    // sound check.
    QString ChangeCounterTable;
    QStringList WordColumns;  // searched word by word (the word index)
    QString ChangeChannel;    // where each saved change is announced to the other users
    QString MarkerTable;      // tells the program's database from others (on a server)
    int ApplicationId = 0;    // the same, in a file's header
    // The items' further pictures beyond the one in their own field, in a table of their own
    // (PK, ITEM, POS, IMAGEM) made with the first of them; its rows go with their item.
    QString PicturesTable;
    // The items' tags (ITEM, TAG as typed, TAG_CI folded as the searches fold), one of each per
    // item, in a table of their own made with the first of them; its rows go with their item.
    QString TagsTable;
    QString TagsField;  // what the history calls a change of an item's tags
    // The catalogue's own fields: what each is (FieldsTable: ID, NAME, KIND, CURRENCY, UNIT, the
    // levels that show it, whether the tree shows it, its place), and the items' values
    // (ValuesTable: a row per item keyed by it, a text column per field, F and the field's ID),
    // both made with the first field; a row of values goes with its item.
    QString FieldsTable;
    QString ValuesTable;
    // The tree the rows make: each row's parent (RootParent at the top), its level flags (first
    // to last) and its has-children mark; a server keeps them by rules of its own.
    QString ParentColumn;
    QStringList LevelColumns;
    QString HasChildrenColumn;
    // Who changed what: a row per changed field of an item (ITEM, ACTION created / changed /
    // deleted, FIELD, WHO, AT in UTC, CHANGE naming the save, OLD, NEW, and an old picture's
    // bytes in OLD_PICTURE), written by triggers whoever writes; a one-row state table says how
    // long it is kept (KEEP_DAYS) and, in a file, who is saving now.
    QString HistoryTable;
    QString HistoryStateTable;
    QStringList HistoryColumns;  // the fields recorded, the picture's among them
    QString PictureColumn;
    int Version = 1;  // of a server's schema: 2 keeps the tree's rules, 3 its history
    QStringList ColumnNames() const;
};

// One statement: parameters bound by position (1-based), rows read one after another. It is
// given back to its store, ready for another use, when it goes.
class TStoreQuery {
public:
    virtual ~TStoreQuery() = default;
    virtual void Bind(int index, const QVariant& value) = 0;
    void BindAll(const QVariantList& values, int first = 1) {
        for (int i = 0; i < values.size(); ++i) Bind(first + i, values[i]);
    }
    virtual bool Step() = 0;
    virtual QVariant Column(int index) const = 0;
    virtual qint64 ColumnInt(int index) const = 0;
    virtual bool ColumnIsNull(int index) const = 0;
    virtual QString ColumnText(int index) const = 0;
    // A text or blob column as its stored bytes (text in UTF-8), without a conversion.
    virtual QByteArray ColumnBytes(int index) const = 0;
};

// How a walk reads ahead: pages that grow from the first size to the largest, and whether a
// filtered walk (a branch, which the tree reads whole) comes in one request with its first row.
struct TReadAhead {
    int FirstPage;
    int LargestPage;
    bool BranchInOneRequest;
};

enum class TCheckDepth { Full, Quick };

// A new catalogue written in one go: it appears whole at Commit, or not at all.
class TCatalogueBuilder {
public:
    virtual ~TCatalogueBuilder() = default;
    // One row: the schema's columns in order (nulls as invalid variants), then the folded value.
    // A row without a key gets the next one; gives the row's key.
    virtual qint64 Add(const QVariantList& row) = 0;
    // One of an item's further pictures, after all the rows.
    virtual void AddPicture(qint64 item, int position, const QByteArray& bytes) = 0;
    // One of an item's tags, after all the rows and pictures; one given twice is kept once.
    virtual void AddTag(qint64 item, const QString& tag) = 0;
    // The catalogue's own fields, after all the rows, pictures and tags: each definition as the
    // fields' table's row (ID, NAME, KIND, CURRENCY, UNIT, LEVELS, IN_TREE, POS); then items'
    // values of them, in the definitions' order (an empty text: none).
    virtual void AddFields(const QList<QVariantList>& definitions) = 0;
    virtual void AddFieldValues(qint64 item, const QStringList& values) = 0;
    virtual void Commit() = 0;
};

class TCatalogueStore {
public:
    virtual ~TCatalogueStore() = default;

    // The file's path, or the server's address without its password: what messages show.
    virtual QString Location() const = 0;
    virtual bool ReadOnly() const = 0;
    // Why the catalogue is read-only, in a sentence for the status bar.
    virtual QString ReadOnlyReason() const = 0;
    // Read-only for good, for this session (a server's role that may only read): nothing may be
    // changed at all. A file that cannot be written now keeps changes pending until it can.
    virtual bool RefusesChanges() const { return false; }
    // What the window says once, in a box, when the catalogue opens read-only for a cause the
    // user has to deal with; empty where the status bar's reason says enough.
    virtual QString ReadOnlyWarning() const { return QString(); }
    // The file lies on a network file system, where it is used with the rollback journal.
    virtual bool OnNetworkShare() const { return false; }
    // After the catalogue was found to be one: the engine settles how it writes.
    virtual void Settle() {}
    // Once the check of the file opened to write has passed (TStoreOptions::AwaitSoundCheck):
    // does what the opening held back. Every save waits for that check itself.
    virtual void BeforeWriting() {}
    // Called from another thread: the request running now fails as interrupted at once (a long
    // read's Stop flag is only looked at between its steps).
    virtual void Interrupt() {}

    // Statements. A large read (a whole table) streams its rows where the engine must be told.
    virtual std::unique_ptr<TStoreQuery> Query(const QString& sql) = 0;
    virtual std::unique_ptr<TStoreQuery> LargeQuery(const QString& sql) { return Query(sql); }
    virtual bool TableExists(const QString& table) = 0;
    virtual QList<TColumnInfo> TableInfo(const QString& table) = 0;
    // One consistent picture of the saved rows, however long the reading takes.
    virtual void BeginReading() = 0;
    virtual void EndReading() = 0;

    // The SQL that differs: the key column, a caseless comparison with one parameter, the rows
    // this connection sees (the saved ones with its pending changes over them), the table's row
    // count, and a condition that a column holds one of a list of keys (bound as KeyList gives
    // it).
    virtual QString RowKey(const QString& table) = 0;
    virtual QString CaselessEquals(const QString& expression) const = 0;
    // The same for a LIKE pattern (one parameter, '\\' its escape), as cheap as the engine has.
    virtual QString CaselessLike(const QString& expression) const = 0;
    virtual QString Source(const QString& table) = 0;
    virtual QString RowCountSql(const QString& table, const QString& counterTable) = 0;
    virtual QString KeyIn(const QString& column) const = 0;
    virtual QVariant KeyList(const QList<qint64>& keys) const = 0;
    virtual TReadAhead ReadAhead() const = 0;

    // The batch of posted changes lives above, as field edits; the store shows each pending item
    // to this connection's reads (nobody else sees it) and writes the batch when it is saved.
    // ShowPending: a created item as given; a changed one as saved with these columns over it
    // (false when no saved row is left to change); a deleted one no more. HidePending: the item
    // as saved again.
    virtual bool ShowPending(const QString& table, qint64 key, TPendingKind kind,
                             const QStringList& columns, const QVariantList& values) = 0;
    virtual void HidePending(const QString& table, qint64 key) = 0;
    virtual void HideAllPending() = 0;
    virtual void SetPendingSource(TPendingSource* source) = 0;
    // A key for a new row: never given to anybody else, even if the row is never saved.
    virtual qint64 NewKey(const QString& table) = 0;
    // A save: the statements in one transaction (a server takes them in one request), each
    // one's rows given back by their first column; the pending items named are shown as saved
    // in the same transaction. Raises, having written nothing, on a failure. The statements are
    // written with these: a condition that a column holds a value (nulls equal), and a
    // parameter that stands for a column's value where the engine must be told its type.
    virtual QList<QList<qint64>> Save(const QList<TStatement>& statements,
                                      const QList<TStoredRef>& pending) = 0;
    virtual QString Holds(const QString& table, const QString& column) const = 0;
    virtual QString Parameter(const QString& table, const QString& column) = 0;
    // Whether another user or program saved something since the last call; the first call
    // tells nothing new.
    virtual bool ChangedElsewhere() = 0;
    // Requests sent so far, each a round trip to the server (none for a file).
    virtual quint64 RoundTrips() const { return 0; }

    // The catalogue's schema. Verify refuses a database that holds no catalogue of the program
    // and brings an older one up to date where that changes no row; Check says what is wrong
    // (empty when usable; warnings do not stop the program).
    virtual void Verify(const TTableSchema& schema) = 0;
    virtual QStringList Check(const TTableSchema& schema, TCheckDepth depth,
                              QStringList* warnings) = 0;
    // The word index of the schema's word columns: whether it is there, making it (false when it
    // cannot be made now), and the statement that gives the keys of the rows with words that
    // begin with each of these (its parameters in params); empty when the engine has no such
    // index here, and the words are to be looked for through the columns themselves.
    virtual bool HasWordIndex(const TTableSchema& schema) = 0;
    virtual bool MakeWordIndex(const TTableSchema& schema) = 0;
    // The folded names written again as the searches fold them now (without accents), once, in
    // a catalogue folded the older way; true when they are. Like the word index: only where
    // the store can write them now, in a transaction of their own, with no unsaved changes.
    virtual bool RefoldNames(const TTableSchema&) { return false; }
    virtual QString WordSearchSql(const TTableSchema& schema, const QStringList& words,
                                  QVariantList* params) = 0;
    // The keys of the rows whose folded column holds the folded text, through an index of its
    // parts where the store keeps one and the text is long enough for it (its parameters in
    // params); empty where the folded column is to be read through (a server's own trigram
    // index serves that reading).
    virtual QString NamePartSearchSql(const TTableSchema&, const QString&, QVariantList*) {
        return QString();
    }
    // The keys of the items whose values of the catalogue's fields may hold one of the texts, read
    // through an index of their parts: never fewer than do, so each is then confirmed against
    // the values themselves. Empty where the values are to be read through (a text too short for
    // the index, unsaved changes that keep it from being made, a server's own indexes).
    virtual QString ValuePartSearchSql(const TTableSchema&, const QStringList&, QVariantList*) {
        return QString();
    }
    // The statements that make the table of further pictures where it is missing, and its link
    // to the items (saved with Save).
    virtual QList<TStatement> PicturesTableSql(const TTableSchema& schema) const = 0;
    // The same for the table of tags.
    virtual QList<TStatement> TagsTableSql(const TTableSchema& schema) const = 0;
    // The same for the tables of the catalogue's fields, and a field's column of values added
    // or taken out. Once a table's columns changed, the store is told: it reads them again.
    virtual QList<TStatement> FieldsTableSql(const TTableSchema& schema) const = 0;
    virtual QList<TStatement> ValueColumnSql(const TTableSchema& schema, const QString& column,
                                             bool add) const = 0;
    // What keeps the values' changes in the history, for these columns of values (none: taken
    // out, before columns are): where the engine must name each column (a file), around every
    // change of the columns; nothing where the history is not kept or needs no names.
    virtual QList<TStatement> ValuesHistorySql(const TTableSchema&, const QStringList&) {
        return {};
    }
    virtual void TableChanged(const QString& table) = 0;
    // Brings an older catalogue's schema up to date (a server's rules of the tree); says what was
    // done, or that nothing was needed.
    virtual QString Upgrade(const TTableSchema& schema) = 0;
    // Gives a server's role exactly what reading, or reading and changing, the catalogue needs
    // (None takes it back), in one transaction; says what was done.
    enum class TRight { None, Reader, Editor };
    virtual QString SetRights(const TTableSchema& schema, const QString& role, TRight right) = 0;
    // The history of changes: whether it is kept here, making it where it is missing (a file
    // opened for writing without unsaved changes; a server's comes with its schema, at create
    // or upgrade).
    virtual bool MakeHistory(const TTableSchema& schema) = 0;
    // An older catalogue that Upgrade would bring up to date (said once it is opened).
    virtual bool NeedsUpgrade(const TTableSchema&) { return false; }

    // Copies and mends. A copy of the saved catalogue into a new file; a server's catalogue is
    // kept by the server's own tools, and says so.
    virtual bool KeepsOwnBackups() const = 0;
    virtual void BackUpTo(const QString& path) = 0;
    // A repair holds the catalogue alone, checks that the database itself is sound, writes a copy
    // to backupPath and opens a transaction that CommitRepair ends (or the store's end undoes).
    // What a file holds that the program did not make stops it, unless the store was opened to
    // take it out. The key counter is the highest key ever given.
    virtual void BeginRepair(const TTableSchema& schema, const QString& backupPath) = 0;
    virtual qint64 KeyCounter(const TTableSchema& schema) = 0;
    virtual void RaiseKeyCounter(const TTableSchema& schema, qint64 atLeast) = 0;
    virtual void CommitRepair() = 0;
    // Gives the room deleted data left back to the disk; outside any transaction. A server's
    // catalogue is its administrator's to compact, and says so.
    virtual void Compact() = 0;
};

// Told while a request waits for its engine (a server far away, or not answering): whoever
// watches keeps the window drawn and may let the user give up (KeepWaiting false), which
// cancels the request.
class TWaitObserver {
public:
    virtual bool KeepWaiting(qint64 elapsedMs) = 0;
    virtual void WaitEnded() = 0;

protected:
    ~TWaitObserver() = default;
};
void SetWaitObserver(TWaitObserver* observer);

// How a store opens: only to read, and what it is told beyond the tables it finds.
struct TStoreOptions {
    bool ReadOnly = false;
    // Opened by a checking tool: a damaged file still opens, so the check can say what is wrong.
    bool ForChecking = false;
    // A repair the user agreed to may take out what a file holds that the program did not make.
    bool RemoveForeignObjects = false;
    // Where the file is checked whole after it opens (on a thread of its own): nothing is written
    // to it, the engine's own upkeep included, until this has said it is sound. Called with the
    // file's path when the first write is due; waits for the check and gives what it found wrong
    // (empty: sound).
    std::function<QString(const QString& path)> AwaitSoundCheck;
    // A long read on a thread of its own is given up soon after this turns true (the program is
    // closing): it fails as interrupted.
    const std::atomic<bool>* Stop = nullptr;
    QString ChangeChannel;    // announced saved changes are listened for here
    QString NameColumn;       // names a row in messages (a refused save names its items)
    int TimeoutSeconds = 10;  // the longest a server's statement or lock may hold a request
    std::function<bool(const QString& path)> NetworkFileSystemProbe;
    // A server's password the user types when nothing else gives one; none: not asked.
    std::function<std::optional<QString>(const QString& shownAddress, const QString& role,
                                         bool refused)>
        AskPassword;
};

// How a new catalogue is made: into nothing at all (an empty catalogue: a file that does not
// exist, a database without one), or filled with rows (a database may hold an empty one), or in
// place of the items a database's catalogue holds (its history and its rights stay).
enum class TBuildMode { NewOnly, IntoEmpty, Replace };
