#include "mainwindow/IdleItemReload.h"

#include <QTimer>
#include <exception>

#include "platform/controls/WaitIndicator.h"

void TIdleItemReload::Reload(bool force) {
    if (!force && FHooks.CurrentItem() == FShownItem) return;
    if (force) FShownItem = -1;
    if (FDue) return;
    FDue = true;
    ReloadWhenIdle(0);
}

void TIdleItemReload::ReloadWhenIdle(int delayMs) {
    QTimer::singleShot(delayMs, FOwner, [this] {
        // The window is kept drawn while it waits for its server: not then.
        if (TWaitIndicator::Waiting()) return ReloadWhenIdle(50);
        FDue = false;
        try {
            FHooks.Read();
        } catch (const std::exception& e) {
            FHooks.Failed(e.what());
        }
    });
}
