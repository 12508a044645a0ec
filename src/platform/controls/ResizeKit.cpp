#include "platform/controls/ResizeKit.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <cmath>

TResizeKit::TResizeKit(QWidget* form, QSize designClientSize, int designPointSize)
    : QObject(form), FForm(form), FDesign(designClientSize), FPointSize(designPointSize) {
    form->installEventFilter(this);
}

void TResizeKit::AddPlaced(QWidget* control) { FPlaced.append({control, control->geometry()}); }

void TResizeKit::AddFollower(QWidget* control, QWidget* leader, int gap) {
    FFollowers.append({control, leader, gap});
}

void TResizeKit::AddFixedHeight(QWidget* control, int designHeight) {
    FFixed.append({control, designHeight});
}

bool TResizeKit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FForm && event->type() == QEvent::Resize) Apply();
    return false;
}

void TResizeKit::Apply() {
    // Never smaller than designed: below the design size the window simply shows less.
    FRatioX = std::max(1.0, double(FForm->width()) / FDesign.width());
    FRatioY = std::max(1.0, double(FForm->height()) / FDesign.height());
    const double fontRatio = std::min(FRatioX, FRatioY);
    QFont f = FForm->font();
    const double points = FPointSize * fontRatio;
    if (std::abs(f.pointSizeF() - points) > 0.05) {
        f.setPointSizeF(points);
        FForm->setFont(f);
    }
    for (const TPlaced& p : FPlaced)
        p.Control->setGeometry(int(std::lround(p.Design.x() * FRatioX)),
                               int(std::lround(p.Design.y() * FRatioY)),
                               int(std::lround(p.Design.width() * FRatioX)),
                               int(std::lround(p.Design.height() * FRatioY)));
    // A label is never narrower than its text: a longer translation widens it to the right.
    // A label or button is never narrower than its text, as far as its parent has room: a longer
    // translation widens it to the right.
    for (const TPlaced& p : FPlaced) {
        auto* label = qobject_cast<QLabel*>(p.Control);
        if ((label && label->wordWrap()) || (!label && !p.Control->inherits("QAbstractButton")))
            continue;
        const QWidget* parent = p.Control->parentWidget();
        const int room = parent ? parent->width() - p.Control->x() - 2 : p.Control->width();
        const int wanted = std::max(p.Control->width(), p.Control->sizeHint().width());
        p.Control->resize(std::max(p.Control->width(), std::min(wanted, room)),
                          p.Control->height());
    }
    for (const TFollower& f : FFollowers) {
        const int least = f.Leader->geometry().right() + 1 + f.Gap;
        if (f.Control->x() < least) f.Control->move(least, f.Control->y());
    }
    for (const TFixed& c : FFixed) c.Control->setFixedHeight(int(std::lround(c.Height * FRatioY)));
}
