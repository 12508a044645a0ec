/*
 * Makes icons that load their picture file on first use and, when greyed, work out their own
 * disabled look. A request for a pixmap or a painting goes through pixmap(), which hands the base
 * icon's picture on or greys it pixel by pixel and keeps the result for that size.
 */
#include "mainwindow/DrawnIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace {

class TDrawnIconEngine : public QIconEngine {
public:
    TDrawnIconEngine(const QString& file, bool greyed) : FFile(file), FGreyed(greyed) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (!FGreyed) return Base().pixmap(size, mode, state);
        // A greyed icon has one look for all its enabled modes, active and selected included.
        if (mode != QIcon::Disabled) return Base().pixmap(size, QIcon::Normal, state);
        // The width fills the upper 32 bits and the height the lower, so 16 by 24 and 24 by 16 get
        // different keys.
        const quint64 key = (quint64(size.width()) << 32) | quint32(size.height());
        auto it = FGrey.constFind(key);
        if (it != FGrey.constEnd()) return *it;
        QImage grey = Base()
                          .pixmap(size, QIcon::Normal, state)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                // Halving and adding 128 leaves only the lighter greys: black becomes 128 and
                // white stays 255. The alpha drops to two thirds, 255 to 170.
                const int g = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 3);
            }
        }
        return *FGrey.insert(key, QPixmap::fromImage(grey));
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    // The program's pictures are square and scalable: asking the base would parse the drawing
    // each time, which at start-up is most of the cost of the toolbar and the menus.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }
    // The copy starts without the loaded picture and the greyed ones, and fills its own when
    // drawn.
    QIconEngine* clone() const override { return new TDrawnIconEngine(FFile, FGreyed); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Base().availableSizes(mode, state);
    }
    QString iconName() override { return FFile; }

private:
    const QIcon& Base() {
        if (FBase.isNull()) FBase = QIcon(FFile);
        return FBase;
    }
    QString FFile;
    bool FGreyed;
    QIcon FBase;
    QHash<quint64, QPixmap> FGrey;
};

}  // namespace

QIcon DrawnIcon(const QString& file, bool greyed) {
    return QIcon(new TDrawnIconEngine(file, greyed));
}
