/*
 * Shows the tool tips of one window's widgets as balloons. An application-wide event filter
 * catches the tool tip request, and ShowHint sizes, masks and places the balloon, which paintEvent
 * then draws from FText. Leaving a widget, a click, a key press or the window losing activation
 * hides it again. BalloonPath gives both the mask and the drawn outline, so the two agree.
 */
#include "platform/controls/BalloonHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
constexpr int Tail = 8;
constexpr int Pad = 6;
}  // namespace

TBalloonHint::TBalloonHint(QWidget* window)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FWindow(window) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The filter sees the events of the whole application, hence the window tests in eventFilter.
    qApp->installEventFilter(this);
    // The balloon has no parent to delete it, so it goes when its window does.
    connect(window, &QObject::destroyed, this, &QObject::deleteLater);
}

namespace {
QPainterPath BalloonPath(const QSize& size) {
    // The half pixels put the one-pixel outline on pixel centres. A size of 100 by 40 gives a box
    // from (0.5, 8.5) to (99, 39), with the tail in the space above.
    const QRectF box(0.5, Tail + 0.5, size.width() - 1.5, size.height() - Tail - 1.5);
    QPainterPath path;
    path.addRoundedRect(box, 7, 7);
    QPainterPath tail;
    tail.moveTo(10, Tail + 1);
    tail.lineTo(14, 0.5);
    tail.lineTo(22, Tail + 1);
    tail.closeSubpath();
    return path.united(tail);
}
}  // namespace

void TBalloonHint::ShowHint(const QString& text, const QPoint& globalPos) {
    FText = text;
    const QFontMetrics m(font());
    const QSize box = m.size(0, text) + QSize(2 * Pad, 2 * Pad);
    resize(box.width() + 2, box.height() + Tail + 2);
    // Shaped by a mask, so it is a balloon with or without a compositing desktop.
    setMask(QRegion(BalloonPath(size()).toFillPolygon().toPolygon())
                .united(QRect(2, Tail + 2, width() - 4, height() - Tail - 4)));
    // Below the pointer with the tail up; above it when there is no room below.
    QPoint at = globalPos + QPoint(-12, 18);
    if (const QScreen* screen = QApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the balloon is wider than the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        // With the area's bottom at 1079, a height of 40 and the pointer at 1060, y goes from 1078
        // up to 1039.
        at.setY(std::min(at.y(), area.bottom() - height()));
    }
    move(at);
    show();
    update();
}

void TBalloonHint::HideHint() {
    hide();
    FText.clear();
}

bool TBalloonHint::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::ToolTip:
            if (widget && widget->window() == FWindow) {
                const QString tip = widget->toolTip();
                if (tip.isEmpty())
                    HideHint();
                else
                    ShowHint(tip, static_cast<QHelpEvent*>(event)->globalPos());
                return true;  // no standard tool tip as well
            }
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            // The event is not consumed, so the click or key still reaches its control.
            if (isVisible() && widget && widget->window() == FWindow) HideHint();
            break;
        default:
            break;
    }
    return false;
}

void TBalloonHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, Tail + 0.5, width() - 1.5, height() - Tail - 1.5);
    const QPainterPath path = BalloonPath(size());
    p.setPen(QPen(QColor(120, 110, 70), 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path);
    p.setPen(QColor(0, 0, 0));
    p.drawText(box.adjusted(Pad, Pad, -Pad, -Pad), Qt::AlignLeft | Qt::AlignVCenter, FText);
}
