/*
 * Runs a private PostgreSQL cluster through the server's own command-line programs. The
 * constructor finds them, creates the cluster and starts it, returning at the first step that
 * fails; FRunning is set only after the last one. Run carries out each command, as an unprivileged
 * user when needed, and keeps the output of a failed one for Why(). NewDatabase then hands out
 * addresses that reach the server through the socket in the temporary folder.
 */
#include "support/ThrowAwayServer.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/pg/PgConnection.h"

namespace {
// The server's programs: Debian keeps them out of the path, one folder per major version.
QString ServerBin() {
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The names come sorted, so going backwards tries 16 before 15. A folder without initdb is
    // passed over.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
    }
    return {};
}
}  // namespace

// Needs FBin and FAsNobody set beforehand. It blocks for up to two minutes, and success means a
// normal exit with code 0; anything else replaces FWhy with the program's name and its output,
// errors included.
bool TThrowAwayServer::Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (FAsNobody)
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), FBin + u'/' + program} +
                    args);
    else
        p.start(FBin + u'/' + program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        FWhy = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

TThrowAwayServer::TThrowAwayServer() {
    FBin = ServerBin();
    if (FBin.isEmpty()) {
        FWhy = QStringLiteral("the PostgreSQL server is not installed (scripts/install-deps)");
        return;
    }
    FAsNobody = geteuid() == 0;
    const QString data = FDir.filePath(QStringLiteral("data"));
    const QString passwordFile = FDir.filePath(QStringLiteral("password"));
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(Password) < 0) return;
    // Closing flushes the password to disk before initdb, a separate process, reads it.
    pw.close();
    // The temporary folder is open to its owner only, so without this the server's user could not
    // enter it or create the cluster there.
    if (FAsNobody) {
        // The folder and its password file belong to the server's user.
        if (chown(QFile::encodeName(FDir.path()).constData(), 65534, 65534) != 0 ||
            chown(QFile::encodeName(passwordFile).constData(), 65534, 65534) != 0) {
            FWhy = QStringLiteral("cannot give the server's folder to an unprivileged user");
            return;
        }
    }
    // --no-locale gives the same sorting on every machine, and --no-sync saves time on data that
    // is thrown away anyway.
    if (!Run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(User),
              QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync")}))
        return;
    // -w waits until the server accepts connections, so a database can be made as soon as the
    // constructor returns.
    if (!Run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"),
              FDir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-o"),
              QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(FDir.path()),
              QStringLiteral("start")}))
        return;
    FRunning = true;
}

// The members go after this body, so the server is stopped while its data folder still exists.
TThrowAwayServer::~TThrowAwayServer() {
    if (FRunning)
        Run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), FDir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("stop")});
}

// The counter gives each call its own name: catalogue1, catalogue2 and so on.
QString TThrowAwayServer::NewDatabase(bool withPassword) {
    const QString name = QStringLiteral("catalogue%1").arg(++FDatabases);
    // The socket's folder goes in the host parameter because its slashes would end the host part
    // of the address. Without a password the colon is left out too.
    const auto address = [&](const QString& db, bool password) {
        return QStringLiteral("postgresql://%1%2@/%3?host=%4")
            .arg(QLatin1String(User),
                 password ? QStringLiteral(":") + QLatin1String(Password) : QString(), db,
                 FDir.path());
    };
    // A database is created from a connection to another one, and a new cluster always has
    // "postgres". This login uses the password even when the returned address omits it.
    TPgConnection admin(address(QStringLiteral("postgres"), true));
    admin.Exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    return address(name, withPassword);
}

// An immediate stop skips the orderly shutdown, so the next start recovers from the log. FRunning
// is left as it was, so the destructor still issues its own stop.
bool TThrowAwayServer::Stop() {
    return Run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), FDir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("stop")});
}

// Uses the same data and socket folder as the constructor, so addresses handed out earlier work
// again.
bool TThrowAwayServer::Start() {
    return Run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), FDir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                FDir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-o"),
                QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(FDir.path()),
                QStringLiteral("start")});
}

// When the stop fails, no start is tried and Why() tells about the stop.
bool TThrowAwayServer::Restart() { return Stop() && Start(); }
