#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct TScript {
    bool Active = false;
    QList<int> Answers;
    QList<TAskedDialog> Asked;
};
TScript& Script() {
    static TScript script;
    return script;
}

QMessageBox::StandardButton ToQt(int button) {
    switch (button) {
        case mbYes: return QMessageBox::Yes;
        case mbNo: return QMessageBox::No;
        case mbCancel: return QMessageBox::Cancel;
        default: return QMessageBox::Ok;
    }
}

int FromQt(int button) {
    switch (button) {
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        case QMessageBox::Ok: return mrOk;
        default: return mrCancel;
    }
}

int ResultOf(int button) {
    switch (button) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        default: return mrCancel;
    }
}
}  // namespace

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgDlgType type,
                   int buttons, int defaultButton) {
    TScript& s = Script();
    if (s.Active) {
        s.Asked.append({caption, text, type, buttons, defaultButton});
        return s.Answers.isEmpty() ? ResultOf(defaultButton) : s.Answers.takeFirst();
    }
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    // Message texts break lines with a carriage return, as the boxes they were written for do.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons qtButtons;
    for (int b : {mbYes, mbNo, mbOK, mbCancel})
        if (buttons & b) qtButtons |= ToQt(b);
    box.setStandardButtons(qtButtons);
    box.setDefaultButton(ToQt(defaultButton));
    if (buttons & mbCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box.setEscapeButton(QMessageBox::No);
    return FromQt(box.exec());
}

void ShowErrorMessage(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QApplication::applicationName(), mtError, mbOK, mbOK);
}

namespace DialogScript {
void Start() {
    Script() = TScript();
    Script().Active = true;
}
void Stop() { Script() = TScript(); }
bool Active() { return Script().Active; }
void Answer(int modalResult) { Script().Answers.append(modalResult); }
const QList<TAskedDialog>& Asked() { return Script().Asked; }
}  // namespace DialogScript
