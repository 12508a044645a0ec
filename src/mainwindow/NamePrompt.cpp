/*
 * Asks the user for one line of text in a small window of fixed size. Positions are given in
 * dialog units, a quarter of the font's average character width and an eighth of its height, so
 * the layout grows with the font. While DialogScript is active no window opens and the answer
 * comes from it.
 */
#include "mainwindow/NamePrompt.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/controls/Dialogs.h"

namespace {
// a times b divided by c, rounded to the nearest integer, without overflow
int MulDiv(int a, int b, int c) { return int((qint64(a) * b + (c / 2)) / c); }
}  // namespace

// The division drops the fraction: 52 letters measuring 363 pixels together give a width of 6.
QSize MeasureAverageCharSize(const QFont& font) {
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c) letters += QLatin1Char(c);
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

// Value is both the text offered and the result, and it stays untouched when the answer is false.
// A confirmed text may be empty, so the caller has to test for that.
bool PromptForText(const QString& Caption, const QString& Prompt, QString& Value, int maxLength) {
    if (DialogScript::Active()) {
        DialogScript::RecordTitle(Caption);
        bool confirmed = false;
        QString text;
        DialogScript::TakePromptAnswer(confirmed, text);
        if (confirmed) Value = text.left(maxLength);
        return confirmed;
    }
    QDialog form(QApplication::activeWindow());
    form.setWindowTitle(Caption);
    form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    const QSize units = MeasureAverageCharSize(form.font());
    const int W = units.width(), H = units.height();
    auto* label = new QLabel(Prompt, &form);
    label->setWordWrap(true);
    const int labelWidth = MulDiv(164, W, 4);
    label->setGeometry(MulDiv(8, W, 4), MulDiv(8, H, 8), labelWidth,
                       label->heightForWidth(labelWidth));
    auto* edit = new QLineEdit(Value, &form);
    edit->setMaxLength(maxLength);
    edit->setGeometry(label->x(), label->y() + label->height() + 5, MulDiv(164, W, 4),
                      edit->sizeHint().height());
    edit->selectAll();
    const int buttonsTop = edit->y() + edit->height() + 15;
    // The two buttons sit centred in the 180 units: 38 to 88 and 92 to 142, with 38 left over on
    // the right.
    auto* ok = new QPushButton(QStringLiteral("Ok"), &form);
    ok->setGeometry(MulDiv(38, W, 4), buttonsTop, MulDiv(50, W, 4), MulDiv(14, H, 8));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setGeometry(MulDiv(92, W, 4), buttonsTop, MulDiv(50, W, 4), MulDiv(14, H, 8));
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    form.setFixedSize(MulDiv(180, W, 4), cancel->y() + cancel->height() + 13);
    // The centre of rect() depends on the size, so this has to follow setFixedSize.
    if (const QScreen* screen = QApplication::primaryScreen())
        form.move(screen->geometry().center() - form.rect().center());
    edit->setFocus();
    if (form.exec() != QDialog::Accepted) return false;
    Value = edit->text();
    return true;
}
