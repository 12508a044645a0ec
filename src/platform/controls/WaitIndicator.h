#pragma once

#include <QPointer>
#include <QString>

#include "platform/db/store/CatalogueStore.h"

class QProgressDialog;
class QWidget;

// While a request waits for the catalogue's server, the window stays drawn (input waits); after
// half a second a box says so, with a Cancel button that gives the request up.
class TWaitIndicator final : public TWaitObserver {
public:
    explicit TWaitIndicator(QWidget* owner);
    ~TWaitIndicator();
    void SetText(const QString& text) { FText = text; }
    // A request is waiting now: the window's own timers should not send another.
    static bool Waiting();
    // Work of the window's own goes on beside it meanwhile (RunWithProgress): waiting too.
    struct TBusy {
        TBusy();
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
    };

    // A wait shorter than this shows nothing.
    static constexpr qint64 QuietMs = 500;
    // The box a longer wait shows: the text, a bar that moves while nothing is counted, and Qt's
    // own Cancel; the window is blocked behind it. Shown; the caller deletes it.
    static QProgressDialog* NewBox(QWidget* owner, const QString& text);

    bool KeepWaiting(qint64 elapsedMs) override;
    void WaitEnded() override;

private:
    QPointer<QWidget> FOwner;
    QString FText;
    QProgressDialog* FBox = nullptr;
};
