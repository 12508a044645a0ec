#include "platform/controls/GuardedApplication.h"

#include <QTimer>

#include "platform/controls/ActionList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        return false;  // a silent end, asked for by the handler itself
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcUi) << "an event's handler failed:" << text;
        // Not shown from inside the event: its box would run an event loop within it.
        QTimer::singleShot(0, this,
                           [text] { ShowErrorMessage(QApplication::activeWindow(), text); });
        return false;
    }
}
