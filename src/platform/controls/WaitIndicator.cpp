#include "platform/controls/WaitIndicator.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "platform/controls/Dialogs.h"

namespace {
constexpr qint64 QuietMs = 500;  // a wait shorter than this shows nothing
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

bool TWaitIndicator::KeepWaiting(qint64 elapsedMs) {
    ++Depth();
    struct TBack {
        ~TBack() { --Depth(); }
    } back;
    // Drawn, but nothing the user does reaches the program meanwhile: the request in hand is
    // the only one.
    if (elapsedMs >= QuietMs && !FBox && FOwner && !DialogScript::Active()) {
        FBox = new QProgressDialog(FText, QString(), 0, 0, FOwner);
        FBox->setWindowModality(Qt::WindowModal);
        FBox->setCancelButtonText(QCoreApplication::translate("QPlatformTheme", "Cancel"));
        FBox->setMinimumDuration(0);
        FBox->show();
    }
    QCoreApplication::processEvents(FBox ? QEventLoop::AllEvents
                                         : QEventLoop::ExcludeUserInputEvents);
    return !(FBox && FBox->wasCanceled());
}

void TWaitIndicator::WaitEnded() {
    delete FBox;
    FBox = nullptr;
}
