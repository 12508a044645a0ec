#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

// The toolbar: one row of children, each with the position tag the layout rule reads.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr);
    struct TChild {
        QWidget* Control;
        int Tag;
        bool Divider;
        int RuleLeft = 0;  // what the layout rule gave it
        int RuleWidth = 0;
    };
    void AddChild(QWidget* control, int tag, bool divider = false);
    QList<TChild>& Children() { return FChildren; }
    const TChild* Child(const QString& name) const;
    std::function<void()> OnResize;
    // Places the children in one row in their order: buttons at the width the rule gave them,
    // dividers thin, the search box as wide as it needs to be usable.
    void Arrange(int searchBoxWidth);
    // The buttons are no stops of Tab (which walks the fields); the toolbar's own key brings
    // the keyboard to its first enabled button, Left and Right walk the buttons, Enter or Space
    // presses one, Escape goes back to where the keyboard was.
    void EnterByKeyboard();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TChild> FChildren;
    QPointer<QWidget> FCameFrom;
    void FocusButton(int from, int step);
};

// The owner-drawn status panel: it stores a text and asks its owner to draw it.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget* parent = nullptr);
    QString Text() const { return FText; }
    // The text is what assistive technology reads of the panel, told when it changes.
    void SetText(const QString& text);
    std::function<void(QPainter&, const QRect&)> OnDrawPanel;
    // The texts it may draw: it keeps wide enough for the longest, never below its design width.
    void FitTexts(const QStringList& texts);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString FText;
    QStringList FTexts;
};
