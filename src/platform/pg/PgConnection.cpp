#include "platform/pg/PgConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/SystemUser.h"
#include "platform/pg/PgErrors.h"
#include "text/UserText.h"

QString ShownAddress(const QString& address) {
    QUrl url(address);
    if (!url.isValid()) return QStringLiteral("postgresql://...");
    url.setPassword(QString());
    // A password may also come as a parameter of the address.
    QString query = url.query();
    if (query.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        QStringList kept;
        for (const QString& pair : query.split(u'&'))
            if (!pair.startsWith(QLatin1String("password="), Qt::CaseInsensitive)) kept << pair;
        url.setQuery(kept.join(u'&'));
    }
    return url.toString();
}

QString WithoutPassword(const QString& text, const QString& address) {
    // Taken from the address as written, which libpq may quote whole or in part when it cannot
    // read it: the password of the user part and a password parameter, as written and decoded.
    static const QRegularExpression userPart(QStringLiteral("^[A-Za-z]+://[^/@?]*?:([^/@?]*)@"));
    static const QRegularExpression parameter(QStringLiteral("[?&]password=([^&]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList secrets;
    if (const auto m = userPart.match(address); m.hasMatch()) secrets << m.captured(1);
    for (auto it = parameter.globalMatch(address); it.hasNext();) secrets << it.next().captured(1);
    QString masked = text;
    for (const QString& secret : std::as_const(secrets)) {
        for (const QString& form : {secret, QUrl::fromPercentEncoding(secret.toUtf8()),
                                    QString(secret).replace(u'+', u' ')})
            if (!form.isEmpty()) masked.replace(form, QStringLiteral("***"));
    }
    return masked;
}

namespace {

// How an administrator tells the sessions apart (pg_stat_activity): the program, who runs it
// and where. The server keeps 63 bytes of printable ASCII.
QByteArray ApplicationName() {
    const QString user = SystemUserName();
    const QString program = QCoreApplication::applicationName().isEmpty()
                                ? QStringLiteral("Pelidor")
                                : QCoreApplication::applicationName();
    QByteArray name =
        QStringLiteral("%1 %2@%3").arg(program, user, QSysInfo::machineHostName()).toUtf8();
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return name.left(63);
}

}  // namespace

TPgResult::TPgResult(pg_result* result) : FResult(result, PQclear) {}
int TPgResult::Rows() const { return FResult ? PQntuples(FResult.get()) : 0; }
int TPgResult::Columns() const { return FResult ? PQnfields(FResult.get()) : 0; }
bool TPgResult::IsNull(int row, int column) const {
    return PQgetisnull(FResult.get(), row, column) != 0;
}
QString TPgResult::Text(int row, int column) const {
    return QString::fromUtf8(PQgetvalue(FResult.get(), row, column),
                             PQgetlength(FResult.get(), row, column));
}
qint64 TPgResult::Integer(int row, int column) const {
    if (PQfformat(FResult.get(), column) == 0) return Text(row, column).toLongLong();
    // Binary integers come in network order, 2, 4 or 8 bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(FResult.get(), row, column));
    quint64 v = 0;
    const int n = PQgetlength(FResult.get(), row, column);
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    if (n > 0 && n < 8 && (p[0] & 0x80)) v |= ~quint64(0) << (8 * n);  // the sign, widened
    return qint64(v);
}
unsigned TPgResult::Type(int column) const { return PQftype(FResult.get(), column); }
QByteArray TPgResult::Bytes(int row, int column) const {
    return QByteArray(PQgetvalue(FResult.get(), row, column),
                      PQgetlength(FResult.get(), row, column));
}

TPgConnection::TPgConnection(const QString& address, const TPasswordAsker& askPassword)
    : FAddress(address) {
    // A server that does not answer is given up after ten seconds, unless the address says
    // otherwise (its own settings come after, so they win). Texts travel as UTF-8 whatever the
    // address says, in this session and in every one made again after a loss. A password the
    // user types comes last, so it stands for this session (and its reconnections) alone: it
    // is never written into the address.
    const QByteArray conninfo = address.toUtf8();
    const QByteArray application = ApplicationName();
    QByteArray typed;
    bool asked = false;
    for (int attempt = 0;; ++attempt) {
        const char* keywords[] = {"connect_timeout", "fallback_application_name",  "dbname",
                                  "client_encoding", asked ? "password" : nullptr, nullptr};
        const char* values[] = {"10",   application.constData(), conninfo.constData(),
                                "UTF8", typed.constData(),       nullptr};
        FConnection = PQconnectdbParams(keywords, values, 1);
        if (!FConnection) throw std::bad_alloc();
        if (PQstatus(FConnection) == CONNECTION_OK) break;
        const QString why = QString::fromUtf8(PQerrorMessage(FConnection)).trimmed();
        const bool wanted = PQconnectionNeedsPassword(FConnection) == 1;
        const bool refused = asked && PQconnectionUsedPassword(FConnection) == 1 &&
                             why.contains(QLatin1String("password authentication failed"));
        const QString role = QString::fromUtf8(PQuser(FConnection));
        PQfinish(FConnection);
        FConnection = nullptr;
        std::optional<QString> password;
        if (askPassword && attempt < 3 && (wanted || refused))
            password = askPassword(ShownAddress(address), role, refused);
        if (!password)
            throw EDatabaseError(
                ConnectionFailure(ShownAddress(address), WithoutPassword(why, address)));
        typed.fill('\0');
        typed = password->toUtf8();
        asked = true;
    }
    typed.fill('\0');
}

TPgConnection::~TPgConnection() {
    if (FConnection) PQfinish(FConnection);
}

void TPgConnection::Fail(const QString& said, pg_result* result) const {
    const QString what = WithoutPassword(said, FAddress);
    const auto field = [result](int code) {
        return result ? QString::fromUtf8(PQresultErrorField(result, code)) : QString();
    };
    // Without the server's answer, what went wrong is this program's own sentence already.
    if (!result)
        throw EPgError(UserText("The catalogue server '%1' cannot be used: %2")
                           .arg(ShownAddress(FAddress), what),
                       QString(), QString());
    const QString state = field(PG_DIAG_SQLSTATE);
    throw EPgError(ServerRefusal(ShownAddress(FAddress), state, what), state,
                   field(PG_DIAG_MESSAGE_DETAIL));
}

// The values as libpq takes them: null, Booleans as t/f, bytes as they are, the rest as text.
struct TPgConnection::TParams {
    explicit TParams(const QVariantList& params)
        : Values(size_t(params.size())),
          Pointers(size_t(params.size()), nullptr),
          Lengths(size_t(params.size()), 0),
          Formats(size_t(params.size()), 0) {
        for (qsizetype i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            const size_t at = size_t(i);
            if (VarIsNull(v)) continue;
            switch (v.typeId()) {
                case QMetaType::Bool:
                    Values[at] = v.toBool() ? "t" : "f";
                    break;
                case QMetaType::QByteArray:
                    Values[at] = v.toByteArray();
                    Formats[at] = 1;  // bytes as they are
                    break;
                default:
                    Values[at] = v.toString().toUtf8();
                    break;
            }
            Pointers[at] = Values[at].constData();
            Lengths[at] = int(Values[at].size());
        }
    }
    int Count() const { return int(Values.size()); }
    std::vector<QByteArray> Values;
    std::vector<const char*> Pointers;
    std::vector<int> Lengths, Formats;
};

void TPgConnection::Reconnect() {
    PQreset(FConnection);
    ++FSession;
    FPrepared.clear();
    FSeen.clear();
}

bool TPgConnection::Lost() const { return PQstatus(FConnection) == CONNECTION_BAD; }

bool TPgConnection::Usable() {
    if (PQstatus(FConnection) != CONNECTION_BAD) return true;
    Reconnect();
    return PQstatus(FConnection) == CONNECTION_OK;
}

TPgResult TPgConnection::Finish(pg_result* result) {
    ++FRoundTrips;
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    const bool lost = failed && (PQstatus(FConnection) == CONNECTION_BAD || !state ||
                                 qstrncmp(state, "08", 2) == 0 || qstrncmp(state, "57P0", 4) == 0);
    if (lost) {
        // The server went away (stopped, restarted, the network dropped). Nothing is sent again:
        // the statement may or may not have reached it. The next statement connects anew.
        const QString why = QString::fromUtf8(PQerrorMessage(FConnection)).trimmed();
        PQclear(result);
        Reconnect();
        Fail(UserText("the connection to the server was lost before it answered (%1); whether "
                      "the request was carried out is not known")
                 .arg(why.section(u'\n', 0, 0)));
    }
    TPgResult kept(result);
    if (failed)
        Fail(QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(FConnection))
                 .trimmed(),
             result);
    return kept;
}

TPgResult TPgConnection::Exec(const QString& sql, const QVariantList& params, bool binaryColumns) {
    const TParams values(params);
    // A connection lost earlier (and not found again then) is tried once more first.
    if (!Usable())
        Fail(UserText("the server cannot be reached (%1)")
                 .arg(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed()));
    return Finish(Await(PQsendQueryParams(FConnection, sql.toUtf8().constData(), values.Count(),
                                          nullptr, values.Pointers.data(), values.Lengths.data(),
                                          values.Formats.data(), binaryColumns ? 1 : 0)));
}

TPgResult TPgConnection::ExecPrepared(const QString& sql, const QVariantList& params) {
    const TParams values(params);
    if (!Usable())
        Fail(UserText("the server cannot be reached (%1)")
                 .arg(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed()));
    auto it = FPrepared.constFind(sql);
    if (it == FPrepared.constEnd()) {
        // Prepared when it comes again: a statement sent once costs one round trip, not two.
        if (!FSeen.contains(sql)) {
            FSeen.insert(sql);
            return Finish(Await(PQsendQueryParams(
                FConnection, sql.toUtf8().constData(), values.Count(), nullptr,
                values.Pointers.data(), values.Lengths.data(), values.Formats.data(), 0)));
        }
        const QByteArray name = "pelidor_" + QByteArray::number(FPrepared.size() + 1);
        Finish(Await(PQsendPrepare(FConnection, name.constData(), sql.toUtf8().constData(),
                                   values.Count(), nullptr)));
        it = FPrepared.insert(sql, name);
    }
    return Finish(Await(PQsendQueryPrepared(FConnection, it->constData(), values.Count(),
                                            values.Pointers.data(), values.Lengths.data(),
                                            values.Formats.data(), 0)));
}

// The statements sent together (a pipeline) and answered together: one round trip. The first
// that fails ends the transaction they are in, and is raised.
QList<TPgResult> TPgConnection::ExecTogether(
    const QList<QPair<QString, QVariantList>>& statements) {
    if (!Usable())
        Fail(UserText("the server cannot be reached (%1)")
                 .arg(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed()));
    if (PQenterPipelineMode(FConnection) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
    std::vector<std::unique_ptr<TParams>> kept;
    bool sent = true;
    for (const auto& [sql, params] : statements) {
        kept.push_back(std::make_unique<TParams>(params));
        const TParams& v = *kept.back();
        sent = sent &&
               PQsendQueryParams(FConnection, sql.toUtf8().constData(), v.Count(), nullptr,
                                 v.Pointers.data(), v.Lengths.data(), v.Formats.data(), 0) == 1;
    }
    sent = sent && PQpipelineSync(FConnection) == 1;
    ++FRoundTrips;
    QList<TPgResult> results;
    pg_result* failure = nullptr;
    // Each statement's result, then the end of its results; the sync point last.
    for (qsizetype i = 0; sent && i <= statements.size(); ++i) {
        pg_result* result = Await(1, true);
        if (!result) break;  // the connection went
        const ExecStatusType status = PQresultStatus(result);
        if (i == statements.size()) {
            PQclear(result);
            break;
        }
        if ((status == PGRES_FATAL_ERROR || status == PGRES_PIPELINE_ABORTED) && !failure)
            failure = result;
        else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            results << TPgResult(result);
        else
            PQclear(result);
        // the null that ends this statement's results
        if (pg_result* end = PQgetResult(FConnection)) PQclear(end);
    }
    PQexitPipelineMode(FConnection);
    // Statements after a refused one come back aborted: only without a refusal is a short
    // count a connection that went.
    if (!sent || (!failure && results.size() < statements.size())) {
        if (failure) PQclear(failure);
        const QString why = QString::fromUtf8(PQerrorMessage(FConnection)).trimmed();
        Reconnect();
        Fail(UserText("the connection to the server was lost before it answered (%1); whether "
                      "the request was carried out is not known")
                 .arg(why.section(u'\n', 0, 0)));
    }
    if (failure) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(failure)).trimmed();
        const bool lost = PQstatus(FConnection) == CONNECTION_BAD;
        TPgResult owner(failure);
        if (lost) {
            Reconnect();
            Fail(UserText("the connection to the server was lost before it answered (%1); whether "
                          "the request was carried out is not known")
                     .arg(why.section(u'\n', 0, 0)));
        }
        // The transaction the statements began is left aborted: it is ended before saying why.
        PQclear(PQexec(FConnection, "ROLLBACK"));
        Fail(why, failure);
    }
    return results;
}

void TPgConnection::ExecScript(const QString& sql) {
    if (!Usable())
        Fail(UserText("the server cannot be reached (%1)")
                 .arg(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed()));
    Finish(Await(PQsendQuery(FConnection, sql.toUtf8().constData())));
}

namespace {
// How long a server given up by the user may take to answer the cancel.
constexpr qint64 CancelGraceMs = 5000;

TWaitObserver*& WaitObserver() {
    static TWaitObserver* observer = nullptr;
    return observer;
}
}  // namespace

void SetWaitObserver(TWaitObserver* observer) { WaitObserver() = observer; }

// The answer to a request sent: the socket is watched in short slices, and whoever watches the
// wait (the window, kept drawn meanwhile) may give it up, which cancels the request on the server.
pg_result* TPgConnection::Await(int sent, bool one) {
    if (!sent) return nullptr;
    QElapsedTimer waited, silent;
    waited.start();
    silent.start();
    bool cancelled = false;
    TWaitObserver* observer = WaitObserver();
    while (PQconsumeInput(FConnection) == 1 && PQisBusy(FConnection)) {
        pollfd socket{PQsocket(FConnection), POLLIN, 0};
        if (poll(&socket, 1, 50) > 0) silent.restart();
        if (observer && !cancelled && !observer->KeepWaiting(waited.elapsed())) {
            cancelled = true;
            silent.restart();
            if (PGcancel* cancel = PQgetCancel(FConnection)) {
                char why[256];
                PQcancel(cancel, why, sizeof why);
                PQfreeCancel(cancel);
            }
        }
        // Given up by the user, a server that does not even take the cancel is not waited for
        // long; nor one silent past its limit. Closing the socket makes libpq see the loss.
        const qint64 limit = cancelled ? CancelGraceMs : FSilenceLimitMs;
        if (limit > 0 && silent.elapsed() > limit) {
            ::shutdown(PQsocket(FConnection), SHUT_RDWR);
            silent.restart();
        }
    }
    if (observer) observer->WaitEnded();
    if (one) return PQgetResult(FConnection);
    // The last result is the request's; a lost connection gives none, or an error.
    pg_result* result = nullptr;
    while (pg_result* next = PQgetResult(FConnection)) {
        if (result) PQclear(result);
        result = next;
    }
    return result;
}

void TPgConnection::CopyBegin(const QString& copySql) {
    PGresult* result = PQexec(FConnection, copySql.toUtf8().constData());
    TPgResult kept(result);
    if (!result || PQresultStatus(result) != PGRES_COPY_IN)
        Fail(QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(FConnection))
                 .trimmed());
}

void TPgConnection::CopyData(const QByteArray& lines) {
    if (PQputCopyData(FConnection, lines.constData(), int(lines.size())) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
}

void TPgConnection::CopyEnd() {
    if (PQputCopyEnd(FConnection, nullptr) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
    while (PGresult* r = PQgetResult(FConnection)) {
        TPgResult kept(r);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            Fail(QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    }
}

void TPgConnection::AppendCopyField(QByteArray& line, const QVariant& value) {
    if (value.isNull()) {
        line += "\\N";
        return;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        line += "\\\\x";
        line += value.toByteArray().toHex();
        return;
    }
    if (value.typeId() == QMetaType::Bool) {
        line += value.toBool() ? 't' : 'f';
        return;
    }
    for (const char c : value.toString().toUtf8()) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
}

QString TPgConnection::ListenSql(const QString& channel) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plain.match(channel).hasMatch())
        throw EDatabaseError(QStringLiteral("not a channel name: %1").arg(channel));
    return QStringLiteral("LISTEN %1").arg(channel);
}

void TPgConnection::Listen(const QString& channel) { Exec(ListenSql(channel)); }

int TPgConnection::TakeNotices(int waitMs) {
    int count = 0;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (PQconsumeInput(FConnection) != 1)
            Fail(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
        while (PGnotify* notice = PQnotifies(FConnection)) {
            // Our own saves are announced to us too: only others' count.
            if (notice->be_pid != PQbackendPID(FConnection)) ++count;
            PQfreemem(notice);
        }
        if (count > 0 || deadline.hasExpired()) return count;
        pollfd socket{PQsocket(FConnection), POLLIN, 0};
        poll(&socket, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
    }
}
