/*
 * Runs commands and keeps their enabled state current. A trigger leads to Execute, which applies
 * the enabling rule, runs the handler, reports errors and then has the parent list refresh its
 * actions. The list also refreshes them whenever the event loop is about to block.
 */
#include "platform/controls/ActionList.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>

#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"

TAction::TAction(const QString& name, QObject* parent) : QAction(parent) {
    setObjectName(name);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

// "Save|Save the item" gives "Save" here and "Save the item" from LongHint; a hint without a bar
// serves whole as both.
QString TAction::ShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString TAction::LongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void TAction::SetHint(const QString& hint) {
    FHint = hint;
    setToolTip(ShortHint(hint));
    setStatusTip(LongHint(hint));
}

bool TAction::Execute() {
    // The state may date from the last idle moment, so the rule runs again before it is relied on.
    Update();
    if (!isEnabled() || !OnExecute) return false;
    // Null when the parent is not a list; errors then go to the standard box and nothing is
    // refreshed.
    auto* list = qobject_cast<TActionList*>(parent());
    try {
        OnExecute();
    } catch (const EAbort&) {
        // a silent end, asked for by the command itself
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (list && list->OnError)
            list->OnError(text);
        else
            ShowErrorMessage(QApplication::activeWindow(), text);
    }
    if (list) list->UpdateActions();
    return true;
}

void TAction::Update() {
    if (!OnUpdate) return;
    try {
        OnUpdate(this);
    } catch (const std::exception& e) {
        // an enabling rule that cannot be evaluated leaves the state as it was
        qCWarning(lcUi) << "enabling rule of" << objectName() << "failed:" << e.what();
    }
}

TActionList::TActionList(QObject* parent) : QObject(parent) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TActionList::UpdateActions);
}

TAction* TActionList::Add(const QString& name) {
    auto* action = new TAction(name, this);
    FActions.append(action);
    return action;
}

TAction* TActionList::Find(const QString& name) const {
    for (TAction* a : FActions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TActionList::UpdateActions() {
    // Stops a rule that leads back here from starting a nested round. Update catches standard
    // exceptions, so a rule failing with one does not leave the flag set.
    if (FUpdating) return;
    FUpdating = true;
    for (TAction* a : FActions) a->Update();
    FUpdating = false;
}
