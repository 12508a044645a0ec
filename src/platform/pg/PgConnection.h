#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"

struct pg_conn;
struct pg_result;

// A catalogue on a PostgreSQL server is named by its address ("postgresql://user@host:port/db",
// the form libpq reads). The password comes from libpq's usual places (the address itself,
// ~/.pgpass, PGPASSWORD) and is never shown: every message names the address without it.
QString ShownAddress(const QString& address);
// A text of libpq's with the address's password, wherever it quotes it, put as "***".
QString WithoutPassword(const QString& text, const QString& address);

// The rows a statement gave back, kept until the object goes.
class TPgResult {
public:
    TPgResult() = default;
    explicit TPgResult(pg_result* result);
    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    qint64 Integer(int row, int column) const;
    // A column the statement asked for in binary form (bytea), as its bytes.
    QByteArray Bytes(int row, int column) const;
    // The server's type of a column (its type oid) and the rows a command changed.
    unsigned Type(int column) const;

private:
    std::shared_ptr<pg_result> FResult;
};

// A statement the server refused; State is its SQLSTATE, Detail what it added.
class EPgError : public EDatabaseError {
public:
    EPgError(const QString& message, const QString& state, const QString& detail)
        : EDatabaseError(message), State(state), Detail(detail) {}
    QString State;
    QString Detail;
};

// One connection to a server, every value sent as a bound parameter (never pasted into SQL).
// When the server goes away, the statement then sent fails saying so, and the next connects again.
// Raises EDatabaseError with a message that names the address (without its password) and what
// went wrong: the server cannot be reached, the password or the database is wrong, a statement
// failed.
// A password the server asks for and nothing else gives (the address, ~/.pgpass, PGPASSWORD):
// asked of the user, for the address shown without a password and the role; refused: a
// password given before was not accepted. None: the user gave none.
using TPasswordAsker = std::function<std::optional<QString>(const QString& shownAddress,
                                                            const QString& role, bool refused)>;

class TPgConnection {
public:
    explicit TPgConnection(const QString& address, const TPasswordAsker& askPassword = {});
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    const QString& Address() const { return FAddress; }
    // Parameters: null, bool, integers, QString (text) or QByteArray (bytea, sent as bytes).
    // binaryColumns: the result's columns are asked for in binary form (for bytea columns).
    TPgResult Exec(const QString& sql, const QVariantList& params = {}, bool binaryColumns = false);
    // The same through a statement prepared once per session (the hot path of the data layer).
    TPgResult ExecPrepared(const QString& sql, const QVariantList& params);
    // Several statements without parameters, in one round trip and one transaction.
    void ExecScript(const QString& sql);
    // Statements with parameters sent together and answered together, in one round trip: their
    // results, in order. Raises the first failure (a transaction they began is rolled back).
    QList<TPgResult> ExecTogether(const QList<QPair<QString, QVariantList>>& statements);
    // Counts every new session: after the connection was lost and made again, what the server
    // kept for the session (temporary tables, prepared statements, LISTEN) is gone.
    quint64 Session() const { return FSession; }
    // Requests sent to the server so far (each a round trip).
    quint64 RoundTrips() const { return FRoundTrips; }
    // The longest a request waits without a word from the server before the server is taken for
    // gone and the connection for lost (0: as long as it takes). A session whose statements the
    // server cuts off after a timeout sets a little more than that: a server that stays silent
    // longer than its own limit is no longer there (stopped without closing, a cable pulled).
    void SetSilenceLimit(int ms) { FSilenceLimitMs = ms; }
    // Tries to connect again when the connection was lost; true when it is usable.
    bool Usable();
    // The connection was found lost and not made again yet.
    bool Lost() const;
    // COPY ... FROM STDIN in text form: each call sends some lines; End finishes the copy.
    void CopyBegin(const QString& copySql);
    void CopyData(const QByteArray& lines);
    void CopyEnd();
    // Asks to be told of the notices sent on a channel (a plain name of the program's; any other
    // is refused); TakeNotices waits up to waitMs for them and says how many came.
    void Listen(const QString& channel);
    static QString ListenSql(const QString& channel);
    int TakeNotices(int waitMs);
    // A value as one field of COPY's text form (tabs, line breaks and backslashes escaped; null
    // as \N; bytes in hexadecimal).
    static void AppendCopyField(QByteArray& line, const QVariant& value);

private:
    [[noreturn]] void Fail(const QString& what, pg_result* result = nullptr) const;
    // one: the next result alone (a pipeline's), else the request's last.
    pg_result* Await(int sent, bool one = false);
    TPgResult Finish(pg_result* result);
    void Reconnect();
    struct TParams;

    QString FAddress;
    pg_conn* FConnection = nullptr;
    quint64 FSession = 1;
    quint64 FRoundTrips = 0;
    int FSilenceLimitMs = 0;
    QHash<QString, QByteArray> FPrepared;  // statement text -> its name in this session
    QSet<QString> FSeen;                   // statements sent once, not yet prepared
};
