#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of the test's own: a new cluster in a temporary folder (made by an
// unprivileged user when the tests run as root, as the server refuses root), listening only on a
// socket in that folder, with password logins, stopped and removed when the object goes.
class TThrowAwayServer {
public:
    TThrowAwayServer();
    ~TThrowAwayServer();
    TThrowAwayServer(const TThrowAwayServer&) = delete;
    TThrowAwayServer& operator=(const TThrowAwayServer&) = delete;

    bool Running() const { return FRunning; }
    QString Why() const { return FWhy; }  // why it is not running
    // A new empty database; its address (with the password in it unless asked not to).
    QString NewDatabase(bool withPassword = true);
    QString SocketFolder() const { return FDir.path(); }
    // Stops the server at once, as a crash or a pulled cable would, and starts it again.
    bool Restart();
    bool Stop();  // the same stop alone
    bool Start();
    static constexpr const char* User = "pelidor";
    static constexpr const char* Password = "s3cret-for-tests";

private:
    bool Run(const QString& program, const QStringList& args);
    QTemporaryDir FDir;
    QString FBin;
    bool FRunning = false;
    bool FAsNobody = false;
    QString FWhy;
    int FDatabases = 0;
};
