/*
 * Builds the About window with fixed places for its labels, fills them with texts and turns clicks
 * into closing the window or opening the project's address. The constructor makes the widgets
 * first, then collects the default texts and puts them in through SetTexts, which uses the setters
 * of TextTargets. The order of those targets is what ties a text's position in the string
 * catalogue to its widget. Whichever way the window closes, control passes through done, where the
 * close hook runs.
 */
#include "localization/About.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "localization/ResourceLocalizer.h"
#include "localization/StringCatalogue.h"

namespace {
// The parent owns the label and deletes it. The place is set here, before any text, because
// FitText measures a text against the label's width.
QLabel* MakeLabel(const QString& name, QWidget* parent, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}
// A text keeps its type size where it fits and gets smaller where it would be cut (a fixed
// window has no room to give it).
void FitText(QLabel* label, double largestPointSize) {
    // Sizes are tried from the largest down in half points, the last one above 6. From 8 these are
    // 8, 7.5, 7 and 6.5; a text too wide even at 6.5 keeps that size and is cut.
    QFont f = label->font();
    for (double size = largestPointSize; size > 6; size -= 0.5) {
        f.setPointSizeF(size);
        // The whole text is measured as one line, so this does not suit a label that wraps its
        // words.
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= label->contentsRect().width())
            break;
    }
    label->setFont(f);
}
// Both the product name's first size and the largest one its setter tries, so that a short name
// set after a long one grows back to 18.
constexpr int HeadingPointSize = 18;
}  // namespace

// The hooks for loading and saving are still empty here, so nothing in the constructor may count
// on them.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Set before the children are made, which take their font from the window. The comment lines
    // are also fitted from this size of 8.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    resize(312, 287);
    // Holds only until the first show, which centres the window on the screen.
    move(200, 108);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(9, 8, 295, 236);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    ProgramIcon = MakeLabel(QStringLiteral("ProgramIcon"), Panel1, QRect(8, 8, 65, 57));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    // The icon is read once, here: an application icon set after the window is made does not
    // appear in it.
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    ProductName = MakeLabel(QStringLiteral("ProductName"), Panel1, QRect(80, 10, 210, 29));
    QFont big = font();
    big.setPointSize(HeadingPointSize);
    ProductName->setFont(big);
    ProductName->setStyleSheet(QStringLiteral("color: blue"));
    Version = MakeLabel(QStringLiteral("Version"), Panel1, QRect(120, 42, 120, 15));
    Copyright = MakeLabel(QStringLiteral("Copyright"), Panel1, QRect(20, 80, 260, 15));
    Copyright->setAlignment(Qt::AlignHCenter);
    lblemail = MakeLabel(QStringLiteral("lblemail"), Panel1, QRect(20, 99, 260, 15));
    lblemail->setAlignment(Qt::AlignHCenter);
    lblemail->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    lblemail->setCursor(Qt::PointingHandCursor);
    // The tops lie 16 or 17 pixels apart and a line is 15 high, so the lines do not overlap; the
    // last ends at 213 + 15 = 228, inside the panel's 236.
    const int tops[6] = {130, 146, 162, 179, 196, 213};
    for (int i = 0; i < 6; ++i) {
        Comments[i] =
            MakeLabel(QStringLiteral("Comments%1").arg(i + 1), Panel1, QRect(10, tops[i], 275, 15));
        Comments[i]->setAlignment(Qt::AlignHCenter);
    }
    // The wrapping also tells the text setter to leave this line's type size alone.
    Comments[0]->setWordWrap(true);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(229, 254, 75, 25);
    OKButton->setDefault(true);
    // Leads through accept to done, so the button runs the close hook like the other ways out.
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    // The clicks that close the window; the other comment lines ignore clicks.
    for (QWidget* w : std::initializer_list<QWidget*>{this, Panel1, ProgramIcon, ProductName,
                                                      Version, Copyright, Comments[0], lblemail})
        w->installEventFilter(this);
    // They need the filter too: without it a click on them would pass up to the panel, whose
    // filter closes the window.
    for (int i = 1; i < 6; ++i)
        Comments[i]->installEventFilter(this);  // they take a click and do nothing
    // Can be replaced from outside; lblemailClick does nothing when it is empty.
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    // The design texts: the Portuguese ones, with the program's name as the product label.
    for (int position = AboutFirstPosition; position <= AboutLastPosition; ++position)
        FDefaultTexts.append(TResourceLocalizer::GetString(DesignLanguageBase, position));
    // The index is 85 - 75 = 10, the eleventh of the twelve texts read above, and matches the
    // place of ProductNameCaption in TextTargets.
    FDefaultTexts[AboutProductNamePosition - AboutFirstPosition] = QStringLiteral("Pelidor");
    // Has to come after all the labels and the button are made, since the setters write to them.
    // FDefaultTexts keeps the version text as it was read, while the label shows it with the
    // program's number.
    SetTexts(FDefaultTexts);
}

TTextTargets TAboutBox::TextTargets() {
    TTextTargets t;
    t.append({QStringLiteral("Caption"), [this] { return windowTitle(); },
              [this](const QString& v) { setWindowTitle(v); }});
    // Takes the list by reference, which is fine as it is used only inside this method; the getter
    // and setter it makes keep the label's pointer by value and so outlast the call.
    auto label = [&t](const QString& key, QLabel* l) {
        t.append({key, [l] { return l->text(); }, [l](const QString& v) { l->setText(v); }});
    };
    for (int i = 0; i < 6; ++i)
        t.append({QStringLiteral("Comments%1Caption").arg(i + 1),
                  [this, i] { return Comments[i]->text(); },
                  [this, i](const QString& v) {
                      Comments[i]->setText(v);
                      // Starts from the window's size, not the label's own, which an earlier long
                      // text may have made smaller.
                      if (!Comments[i]->wordWrap()) FitText(Comments[i], font().pointSizeF());
                  }});
    label(QStringLiteral("CopyrightCaption"), Copyright);
    label(QStringLiteral("lblemailCaption"), lblemail);
    t.append({QStringLiteral("OKButtonCaption"), [this] { return OKButton->text(); },
              [this](const QString& v) { OKButton->setText(v); }});
    t.append({QStringLiteral("ProductNameCaption"), [this] { return ProductName->text(); },
              [this](const QString& v) {
                  ProductName->setText(v);
                  FitText(ProductName, HeadingPointSize);
              }});
    // Whatever the texts say of the version, the window shows the program's own.
    t.append({QStringLiteral("VersionCaption"), [this] { return Version->text(); },
              [this](const QString& v) { Version->setText(WithProgramVersion(v)); }});
    return t;
}

// Only the first number with a dot in it is replaced: in "Version 2.1 of 3.0" the 2.1 goes and the
// 3.0 stays. "Version 5" has no such number, so the program's version is added after a blank.
QString TAboutBox::WithProgramVersion(QString text) {
    // The macro must be a string literal for QStringLiteral to take it.
    const QString version = QStringLiteral(PELIDOR_VERSION);
    static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)+"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? text.replace(m.capturedStart(), m.capturedLength(), version)
                        : text + u' ' + version;
}

// Goes by position and stops at the end of the shorter list: texts past the twelfth are ignored,
// and with fewer than twelve the remaining widgets keep what they show.
void TAboutBox::SetTexts(const QStringList& texts) {
    TTextTargets targets = TextTargets();
    for (int i = 0; i < targets.size() && i < texts.size(); ++i) targets[i].Set(texts[i]);
}

// Not called by the constructor, as the hook can be set only once the object exists; whoever makes
// the window sets the hook and then calls this.
void TAboutBox::FormCreate() {
    if (OnFormCreate) OnFormCreate();
}

void TAboutBox::OKButtonClick() { accept(); }

// Leaves the window open.
void TAboutBox::lblemailClick() {
    if (OpenUrl) OpenUrl(ProjectAddress());
}

// QDialog ends here for accept and for reject (Escape, the title bar's close button), so the hook
// is called in this one place.
void TAboutBox::done(int result) {
    // Before the base class hides the window, so the hook still finds it as the user left it.
    if (OnFormClose) OnFormClose();
    QDialog::done(result);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblemail)
            lblemailClick();
        else if (!std::count(Comments + 1, Comments + 6, watched))
            OKButtonClick();
        // Ends the event here, for the comment lines as well. A label does not take mouse events
        // itself, so a click on the link would otherwise go on to the panel and close the window.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The flag keeps later shows from moving the window again, so it stays where the user dragged it.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FShownOnce) return;
    FShownOnce = true;
    // The available area leaves out the desktop's bars. With one of 1920 by 1080 at 0,0 the centre
    // is 959,539; the window's own centre is 155,143, so it goes to 804,396.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
