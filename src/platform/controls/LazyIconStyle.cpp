/*
 * Puts off loading standard icons by handing out a QIcon whose engine remembers the request. The
 * first call that needs the picture or its sizes goes through Real, which asks the base style and
 * keeps the answer for later calls.
 */
#include "platform/controls/LazyIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

class TLazyStandardIcon : public QIconEngine {
public:
    TLazyStandardIcon(QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
        : FStyle(style), FIcon(icon), FWidget(const_cast<QWidget*>(widget)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Real().availableSizes(mode, state);
    }
    bool isNull() override { return Real().isNull(); }
    QIconEngine* clone() const override { return new TLazyStandardIcon(FStyle, FIcon, FWidget); }

private:
    // A style destroyed before the first use leaves a null icon. FLoaded is set in either case, so
    // the lookup happens once per engine.
    const QIcon& Real() {
        if (!FLoaded && FStyle) FReal = FStyle->standardIcon(FIcon, nullptr, FWidget);
        FLoaded = true;
        return FReal;
    }

    // QPointer turns null when its object is destroyed, which matters because an icon can outlive
    // both style and widget.
    QPointer<QStyle> FStyle;
    QStyle::StandardPixmap FIcon;
    QPointer<QWidget> FWidget;
    QIcon FReal;
    bool FLoaded = false;
};

}  // namespace

QIcon TLazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const {
    // An option describes one drawing, made now; only icons asked for without one wait.
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    // The engine gets the base style, not this one, which would answer with another lazy icon,
    // without end. The QIcon owns the engine.
    return QIcon(new TLazyStandardIcon(baseStyle(), icon, widget));
}
