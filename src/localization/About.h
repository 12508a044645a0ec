#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

#include "platform/controls/TextTarget.h"

class QLabel;
class QPushButton;
class QFrame;

// Where the About window's twelve texts lie in a language's block of the string catalogue;
// one of them is the product's name.
constexpr int AboutFirstPosition = 75;
constexpr int AboutLastPosition = 86;
constexpr int AboutProductNamePosition = 85;

// The About window: the program's name, version, copyright, a link to the project's site and
// six lines of comment. Created once, hidden; every close writes its settings.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The address the link opens: fixed, whatever the label says.
    static QUrl ProjectAddress() { return QUrl(QStringLiteral("https://pelidor.example.org/")); }

    std::function<void()> OnFormCreate;        // loads the settings
    std::function<void()> OnFormClose;         // saves the settings
    std::function<void(const QUrl&)> OpenUrl;  // the desktop's handler by default
    void FormCreate();
    void OKButtonClick();
    void lblemailClick();

    TTextTargets TextTargets();  // positions 75 to 86, in order
    QStringList DefaultTexts() const { return FDefaultTexts; }
    void SetTexts(const QStringList& texts);
    // A version text with its number made the program's (the one --version gives).
    static QString WithProgramVersion(QString text);

    QFrame* Panel1;
    QLabel *ProgramIcon, *ProductName, *Version, *Copyright, *lblemail;
    QLabel* Comments[6];
    QPushButton* OKButton;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList FDefaultTexts;
    bool FShownOnce = false;
};
