#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Scales a window's placed controls and its font with the window, against the size it was
// designed at: a control at (x, y, w, h) in the design is at (x, y, w, h) times the ratio.
class TResizeKit : public QObject {
    Q_OBJECT
public:
    TResizeKit(QWidget* form, QSize designClientSize, int designPointSize);
    // A control placed by its design rectangle.
    void AddPlaced(QWidget* control);
    // A control that keeps `gap` pixels to the right of another, however wide that one grows.
    void AddFollower(QWidget* control, QWidget* leader, int gap);
    // A control whose design height is fixed (bars, panels); only its height scales.
    void AddFixedHeight(QWidget* control, int designHeight);
    double HorizontalRatio() const { return FRatioX; }
    double VerticalRatio() const { return FRatioY; }
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPlaced {
        QWidget* Control;
        QRect Design;
    };
    struct TFollower {
        QWidget* Control;
        QWidget* Leader;
        int Gap;
    };
    QList<TFollower> FFollowers;
    struct TFixed {
        QWidget* Control;
        int Height;
    };
    QWidget* FForm;
    QSize FDesign;
    int FPointSize;
    QList<TPlaced> FPlaced;
    QList<TFixed> FFixed;
    double FRatioX = 1.0, FRatioY = 1.0;
};
