#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// The desktop ending the program by a signal (SIGTERM at a logout without a session manager,
// SIGHUP when its terminal goes): handled in the event loop, not in the signal's handler, which
// only wakes it.
class TSignalWatch : public QObject {
public:
    explicit TSignalWatch(std::function<void()> onSignal);
    ~TSignalWatch() override;

private:
    std::function<void()> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
};
