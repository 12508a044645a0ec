/*
 * Lays out the main window's toolbar, draws it and lets the keyboard walk it, and keeps the status
 * panel's text and width. On a resize the toolbar calls OnResize, where its owner fills in each
 * child's RuleWidth and then calls Arrange to place the row; painting takes the dividers' places
 * from that. The status panel holds its text but leaves the drawing to OnDrawPanel.
 */
#include "mainwindow/MainFormWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

#include "platform/controls/AccessibleRole.h"

TToolBar::TToolBar(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("ToolBar")); }

void TToolBar::AddChild(QWidget* control, int tag, bool divider) {
    control->setParent(this);
    // NoFocus keeps the buttons out of Tab and lets a click leave the keyboard in the field being
    // edited; the setFocus in FocusButton works on them all the same.
    if (qobject_cast<QAbstractButton*>(control)) {
        control->setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
    }
    FChildren.append({control, tag, divider});
}

void TToolBar::EnterByKeyboard() {
    QWidget* now = QApplication::focusWidget();
    // Entering again while a toolbar button has the keyboard must not overwrite the place Escape
    // goes back to.
    if (!now || now->parentWidget() != this) FCameFrom = now;
    FocusButton(-1, 1);
}

// The next enabled, visible button from `from` in the direction of `step`, round the ends.
void TToolBar::FocusButton(int from, int step) {
    const int count = int(FChildren.size());
    for (int i = 1; i <= count; ++i) {
        // Adding count before the second remainder keeps the index from going negative: with 5
        // children, from 0 and step -1, -1 becomes 4. After count steps each child has been tried
        // once, so the loop ends even if no button can take the focus.
        QWidget* c = FChildren[((from + step * i) % count + count) % count].Control;
        if (qobject_cast<QAbstractButton*>(c) && c->isEnabled() && c->isVisible()) {
            c->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

bool TToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button) return QWidget::eventFilter(watched, event);
    // The window's own keys (Escape cancels an edit) wait while a button has the keyboard.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Left || key == Qt::Key_Right) {
            // Once the override is accepted, Qt sends the key as an ordinary KeyPress, which the
            // switch below handles.
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    int at = 0;
    while (at < FChildren.size() && FChildren[at].Control != button) ++at;
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            FocusButton(at, -1);
            return true;
        case Qt::Key_Right:
            FocusButton(at, 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            button->click();
            return true;
        case Qt::Key_Escape:
            if (FCameFrom)
                FCameFrom->setFocus(Qt::ShortcutFocusReason);
            else
                button->clearFocus();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// The pointer leads into FChildren, so it must not be kept across an AddChild; it is null when no
// control has that name.
const TToolBar::TChild* TToolBar::Child(const QString& name) const {
    for (const TChild& c : FChildren)
        if (c.Control->objectName() == name) return &c;
    return nullptr;
}

void TToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize) OnResize();
}

void TToolBar::Arrange(int searchBoxWidth) {
    int x = 0;
    const int h = height() - 4;
    for (const TChild& c : FChildren) {
        int w = c.Divider ? 6 : c.RuleWidth;
        if (!c.Divider && c.Tag == 0 && c.Control->inherits("QLineEdit")) w = searchBoxWidth;
        if (c.Control->inherits("QLineEdit")) {
            // A line edit keeps its natural height, centred: in a toolbar 30 high, h is 26 and an
            // edit 20 high starts at 2 + 3 = 5.
            const int eh = std::min(h, c.Control->sizeHint().height());
            c.Control->setGeometry(x + 2, 2 + (h - eh) / 2, w - 4, eh);
        } else {
            c.Control->setGeometry(x, 2, w, h);
        }
        x += w;
    }
}

void TToolBar::paintEvent(QPaintEvent*) {
    // A lowered inner and a raised outer bevel along the edges, and a line in each divider.
    QPainter p(this);
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    for (const TChild& c : FChildren) {
        if (!c.Divider) continue;
        const QRect r = c.Control->geometry();
        const int x = r.center().x();
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(x, r.top() + 3, x, r.bottom() - 3);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(x + 1, r.top() + 3, x + 1, r.bottom() - 3);
    }
}

TStatusPanel::TStatusPanel(QWidget* parent) : QWidget(parent) {
    // An owner-drawn text, read as its accessible name.
    SetAccessibleRole("TStatusPanel", QAccessible::StaticText);
}

void TStatusPanel::SetText(const QString& text) {
    if (text == FText) return;
    FText = text;
    setAccessibleName(text);
    update();
}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    if (OnDrawPanel) OnDrawPanel(p, rect());
}

void TStatusPanel::FitTexts(const QStringList& texts) {
    FTexts = texts;
    const QFontMetrics metrics(font());
    int width = 180;
    // Each text gets 16 pixels to spare: a longest text of 200 gives 216, while one of 150 gives
    // 166 and leaves the width at 180.
    for (const QString& t : FTexts) width = std::max(width, metrics.horizontalAdvance(t) + 16);
    setFixedWidth(width);
}

void TStatusPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitTexts(FTexts);
}
