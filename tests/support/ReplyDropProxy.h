#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

// A go-between for a PostgreSQL server's Unix socket, for tests of a reply lost on the way: it
// passes everything on both ways, and when armed, lets the next COMMIT reach the server and
// drops the connection instead of passing the server's answer back.
class TReplyDropProxy {
public:
    // serverFolder: the folder of the server's socket (".s.PGSQL.5432").
    explicit TReplyDropProxy(const QString& serverFolder);
    ~TReplyDropProxy();
    TReplyDropProxy(const TReplyDropProxy&) = delete;
    TReplyDropProxy& operator=(const TReplyDropProxy&) = delete;

    bool Running() const { return FListener >= 0; }
    // An address's "host=" for clients that should go through it.
    QString Folder() const { return FDir.path(); }
    void DropNextCommitReply() { FArmed = true; }
    // Whether a reply was dropped since it was armed.
    bool Dropped() const { return FDropped; }

private:
    void Accept();
    void Relay(int client);

    QString FServerSocket;
    QTemporaryDir FDir;
    int FListener = -1;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FArmed{false};
    std::atomic<bool> FDropped{false};
    std::thread FAcceptor;
    std::vector<std::thread> FRelays;
};
