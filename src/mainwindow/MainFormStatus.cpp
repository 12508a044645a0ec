// The frame around the data: the status bar's two panels, the hints and the toolbar layout.

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>

#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "platform/controls/Contrast.h"

void TfrmMainForm::ApplicationEvents1Hint(const QString& hint) { SetStatusPanelText(0, hint); }

TfrmMainForm::TPanelLook TfrmMainForm::StatusPanelLook() const {
    // The stored text decides, compared with message 0 as it is now (so after a language switch
    // an old message 0 no longer counts); both texts are read at drawing time.
    if (StatusPanelText(1) == Message(TMsg::Unsaved))
        return {Message(TMsg::Unsaved), QColor(255, 0, 0), true};
    return {Message(TMsg::NothingToSave), QColor(0, 0, 0), false};
}

void TfrmMainForm::StatusBar1DrawPanel(QPainter& canvas, int Panel, const QRect& Rect) {
    if (Panel != 1) return;
    const TPanelLook look = StatusPanelLook();
    const QString& text = look.Text;
    // The text's colour is fixed: on a background it does not read on (a dark desktop's), the
    // panel is filled with one it does.
    QColor background = palette().color(look.Filled ? QPalette::Button : QPalette::Window);
    if (!Readable(look.Colour, background)) {
        background = QColor(255, 255, 255);
        canvas.fillRect(Rect, background);
    } else if (look.Filled) {
        canvas.fillRect(Rect, background);
    }
    canvas.setPen(look.Colour);
    // Centred on the middle of the panel, its top 6 pixels down (a little less when the bar is
    // low).
    const int x = (Rect.left() + Rect.left() + Rect.width()) / 2;
    const int top = std::min(6, std::max(0, Rect.height() - canvas.fontMetrics().height()));
    const int width = canvas.fontMetrics().horizontalAdvance(text);
    canvas.drawText(QRect(x - width / 2 - 1, top, width + 2, canvas.fontMetrics().height()),
                    Qt::AlignCenter, text);
}

void TfrmMainForm::ToolBarResize() {
    QList<TToolBar::TChild>& children = ToolBar->Children();
    if (children.isEmpty()) return;
    const int cell = ToolBar->width() / int(children.size());
    for (TToolBar::TChild& c : children) {
        c.RuleLeft = c.Tag * cell;
        c.RuleWidth = cell;
    }
    // The search box keeps its design width, grown with the window, so it stays usable.
    const int searchBox = std::max(cell, 156 * ToolBar->width() / 566);
    ToolBar->Arrange(searchBox);
}
