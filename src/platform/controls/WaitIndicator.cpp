#include "platform/controls/WaitIndicator.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "platform/controls/Dialogs.h"

namespace {
int& Depth() {
    static int depth = 0;
    return depth;
}
}  // namespace

TWaitIndicator::TWaitIndicator(QWidget* owner) : FOwner(owner) { SetWaitObserver(this); }

TWaitIndicator::~TWaitIndicator() {
    SetWaitObserver(nullptr);
    delete FBox;
}

bool TWaitIndicator::Waiting() { return Depth() > 0; }

TWaitIndicator::TBusy::TBusy() { ++Depth(); }
TWaitIndicator::TBusy::~TBusy() { --Depth(); }

QProgressDialog* TWaitIndicator::NewBox(QWidget* owner, const QString& text) {
    auto* box = new QProgressDialog(text, QCoreApplication::translate("QPlatformTheme", "Cancel"),
                                    0, 0, owner);
    box->setWindowTitle(QCoreApplication::applicationName());
    box->setWindowModality(Qt::WindowModal);
    box->setMinimumDuration(0);
    box->setAutoReset(false);
    box->setAutoClose(false);
    box->show();
    return box;
}

bool TWaitIndicator::KeepWaiting(qint64 elapsedMs) {
    ++Depth();
    struct TBack {
        ~TBack() { --Depth(); }
    } back;
    // Drawn, but nothing the user does reaches the program meanwhile: the request in hand is
    // the only one.
    if (elapsedMs >= QuietMs && !FBox && FOwner && !DialogScript::Active())
        FBox = NewBox(FOwner, FText);
    QCoreApplication::processEvents(FBox ? QEventLoop::AllEvents
                                         : QEventLoop::ExcludeUserInputEvents);
    return !(FBox && FBox->wasCanceled());
}

void TWaitIndicator::WaitEnded() {
    delete FBox;
    FBox = nullptr;
}
