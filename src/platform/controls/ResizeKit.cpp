#include "platform/controls/ResizeKit.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

TResizeKit::TResizeKit(QWidget* form, QSize designClientSize, int designPointSize)
    : QObject(form), FForm(form), FDesign(designClientSize), FPointSize(designPointSize) {
    form->installEventFilter(this);
}

void TResizeKit::AddPlaced(QWidget* control) { FPlaced.append({control, control->geometry()}); }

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
    for (const TFixed& c : FFixed) c.Control->setFixedHeight(int(std::lround(c.Height * FRatioY)));
}
