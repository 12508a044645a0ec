/*
 * Turns SIGTERM and SIGHUP into a callback run by the event loop: the handler writes a byte to one
 * end of a socket pair, and a notifier on the other end reads it and makes the call.
 */
#include "app/SignalWatch.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace {
int Pair[2] = {-1, -1};

void Wake(int) {
    const char byte = 1;
    // Nothing else may be done in a signal's handler.
    [[maybe_unused]] const auto written = ::write(Pair[0], &byte, 1);
}
}  // namespace

TSignalWatch::TSignalWatch(std::function<void()> onSignal) : FOnSignal(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Pair) != 0) return;
    FNotifier = new QSocketNotifier(Pair[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(Pair[1], &byte, 1);
        if (FOnSignal) FOnSignal();
    });
    // Installed last, once the pair is open for Wake to write to.
    struct sigaction action {};
    action.sa_handler = Wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

TSignalWatch::~TSignalWatch() {
    // Default handling returns before the pair is closed, so a late signal does not write to a
    // closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    delete FNotifier;
    FNotifier = nullptr;
    for (int& fd : Pair) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}
