#pragma once

#include <QWidget>

// Tool tips drawn as balloons: a rounded box with a tail pointing at the control.
// Installed on the application, it takes over the tool tips of the widgets of one window.
class TBalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit TBalloonHint(QWidget* window);
    void ShowHint(const QString& text, const QPoint& globalPos);
    void HideHint();
    QString Text() const { return FText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* FWindow;
    QString FText;
};
