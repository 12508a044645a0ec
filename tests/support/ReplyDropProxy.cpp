/*
 * Relays PostgreSQL connections between test clients and a real server over Unix sockets, and can
 * cut one just as a COMMIT is answered. The constructor listens in a temporary folder and starts
 * one accepting thread, which starts a relay thread for each client it accepts. The threads share
 * atomic flags with the test: FArmed carries the request, FDropped its outcome, and FStop ends the
 * loops.
 */
#include "support/ReplyDropProxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <cstring>

namespace {

constexpr const char* SocketName = "/.s.PGSQL.5432";

bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = path.toLocal8Bit();
    // One byte must stay free after the path, so that the zeroed rest of sun_path ends the string.
    if (size_t(bytes.size()) >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

bool SendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        // send may take just a part, hence the loop; MSG_NOSIGNAL makes a closed peer an error
        // return and not a signal that ends the test.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

TReplyDropProxy::TReplyDropProxy(const QString& serverFolder)
    : FServerSocket(serverFolder + QLatin1String(SocketName)) {
    sockaddr_un address{};
    if (!FDir.isValid() || !Address(FDir.path() + QLatin1String(SocketName), address)) return;
    FListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (FListener < 0) return;
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 16) != 0) {
        ::close(FListener);
        FListener = -1;
        return;
    }
    FAcceptor = std::thread([this] { Accept(); });
}

TReplyDropProxy::~TReplyDropProxy() {
    FStop = true;
    // The acceptor is joined first because it is what adds to FRelays; after that the list no
    // longer changes.
    if (FAcceptor.joinable()) FAcceptor.join();
    for (std::thread& relay : FRelays)
        if (relay.joinable()) relay.join();
    if (FListener >= 0) ::close(FListener);
}

void TReplyDropProxy::Accept() {
    while (!FStop) {
        pollfd listener{FListener, POLLIN, 0};
        // The 50 ms limit lets the loop look at FStop again when no client comes.
        if (::poll(&listener, 1, 50) <= 0) continue;
        const int client = ::accept(FListener, nullptr, nullptr);
        if (client >= 0) FRelays.emplace_back([this, client] { Relay(client); });
    }
}

void TReplyDropProxy::Relay(int client) {
    sockaddr_un address{};
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (server < 0 || !Address(FServerSocket, address) ||
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    bool commitSent = false;  // armed, and a COMMIT has gone to the server
    char buffer[65536];
    while (!FStop) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 50) <= 0) continue;
        if (ends[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(server, buffer, n)) break;
            // Looked for after the bytes were sent on, so the server does get the COMMIT.
            if (FArmed && QByteArray::fromRawData(buffer, qsizetype(n)).contains("COMMIT"))
                commitSent = true;
        }
        if (ends[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            if (commitSent) {
                // The server has done it and says so: the answer never arrives.
                FArmed = false;
                FDropped = true;
                break;
            }
            if (!SendAll(client, buffer, n)) break;
        }
    }
    ::close(client);
    ::close(server);
}
