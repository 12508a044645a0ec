#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The second engine under the data layer: a catalogue on a database server shared by several
// computers. The connection sends its SQL here instead of to the file engine; what differs in the
// SQL of the two is asked of the engine (the row key, caseless comparison, where rows are read).
//
// A server's batch is optimistic: posted changes wait on the server in this session's own
// table, which every read of this connection sees over the shared one; nobody else sees or waits
// for them. Saving writes them in one transaction, refused whole when another user saved a
// change to one of the same items since it was read.

struct TBatchOperation;

struct TColumnInfo {
    QString Name;
    QString Type;  // upper case, as the file engine names types: INTEGER, BOOLEAN, TEXT, BLOB
    bool PrimaryKey = false;
};

// One statement: parameters bound by position (1-based), rows read one after another.
class TServerQuery {
public:
    virtual ~TServerQuery() = default;
    virtual void Bind(int index, const QVariant& value) = 0;
    virtual bool Step() = 0;
    virtual QVariant Column(int index) const = 0;
    virtual bool ColumnIsNull(int index) const = 0;
};

class TServerStore {
public:
    virtual ~TServerStore() = default;
    // The address as messages show it (never with a password).
    virtual QString Name() const = 0;
    virtual std::unique_ptr<TServerQuery> Query(const QString& sql) = 0;
    virtual bool TableExists(const QString& table) = 0;
    virtual QList<TColumnInfo> TableInfo(const QString& table) = 0;

    // The SQL that differs: the key column, a caseless comparison with one parameter, the rows
    // this connection sees (the saved ones with its pending changes over them), an expression
    // that tells which saved version of a row was read, and the table's row count.
    virtual QString RowKey(const QString& table) = 0;
    virtual QString CaselessEquals(const QString& expression) const = 0;
    virtual QString Source(const QString& table) = 0;
    virtual QString RowVersion(const QString& table) = 0;
    virtual QString RowCountSql(const QString& table, const QString& counterTable) = 0;

    // The batch. The connection keeps the log of the batch so far: when the server lost this
    // session (and with it the pending changes it held), they are put back from the log before
    // anything else is asked of the server. Run fills in the operation's key (a new row) and the
    // version of the row it was made to.
    virtual void KeepLog(QList<TBatchOperation>* log) = 0;
    virtual void Run(TBatchOperation& operation) = 0;
    virtual void Commit() = 0;
    virtual void Discard() = 0;
    // Whether another user saved something since the last call.
    virtual bool ChangedElsewhere() = 0;
    // Requests sent to the server so far, each a round trip (for the benchmarks).
    virtual quint64 RoundTrips() const = 0;
};

using TServerStoreFactory = std::function<std::unique_ptr<TServerStore>(const QString& address)>;
