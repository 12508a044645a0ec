#pragma once

#include <QAction>
#include <QList>
#include <exception>
#include <functional>

// A command: a QAction with an execute handler, an optional enabling rule and a two-part
// hint "short|long". Toolbar buttons and menu items share the action and follow its state.
class TAction : public QAction {
    Q_OBJECT
public:
    TAction(const QString& name, QObject* parent);

    std::function<void()> OnExecute;
    std::function<void(TAction*)> OnUpdate;

    QString Hint() const { return FHint; }
    void SetHint(const QString& hint);  // sets the tool tip (short part) and status tip (long part)
    static QString ShortHint(const QString& hint);
    static QString LongHint(const QString& hint);
    int ImageIndex = -1;

    // Runs the command as a click does: only when enabled, errors shown, never thrown.
    bool Execute();
    void Update();

private:
    QString FHint;
};

// The window's commands. Their enabling rules run whenever the event loop is about to wait.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* parent);
    TAction* Add(const QString& name);
    const QList<TAction*>& Actions() const { return FActions; }
    TAction* Find(const QString& name) const;
    void UpdateActions();
    // Where command errors are shown; the program's standard error box by default.
    std::function<void(const QString&)> OnError;

private:
    QList<TAction*> FActions;
    bool FUpdating = false;
};

// A silent abort: ends a command without any message.
struct EAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};
