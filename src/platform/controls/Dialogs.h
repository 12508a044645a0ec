#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every modal box of the program goes through here. In the program it shows real Qt dialogs;
// a test scripts the answers beforehand and reads back what was asked, so nothing blocks.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgButton { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TAskedDialog {
    QString Caption;
    QString Text;
    TMsgDlgType Type;
    int Buttons;
    int DefaultButton;
};

// Shows a modal message box and returns the button chosen (mrOk, mrYes, ...).
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgDlgType type,
                   int buttons, int defaultButton);
// A box that offers a choice of commands, each a button, and a close button; gives the index of
// the command chosen, or -1 when closed. Scripted as a choice table: the first choice queued
// (none: closed).
int ShowChoiceBox(QWidget* owner, const QString& text, const QString& caption, TMsgDlgType type,
                  const QStringList& commands);
// The framework's standard error box: the program's title, the error icon, OK.
void ShowErrorMessage(QWidget* owner, const QString& text);
// Runs a handler of the event loop (a button's click, a view's request): an error ends it and
// is shown in the standard error box (owner none: the active window), and the program goes on;
// EAbort ends it silently.
void RunShowingErrors(QWidget* owner, const std::function<void()>& handler);

// A password asked for in a box that does not show what is typed; none when cancelled. Scripted
// like a prompt.
std::optional<QString> ShowPasswordPrompt(QWidget* owner, const QString& title,
                                          const QString& text);

// The open-file dialog. The filter is in the "description|patterns|description|patterns" form
// with patterns separated by ";"; the first entry is selected. Returns the chosen path, or empty.
QString ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& folder);
// Lines for a message box: the first `most` of them, then how many more there are.
QString LinesForBox(const QStringList& lines, int most);
// The same filter in Qt's form.
QString ToQtFileFilter(const QString& filter);
// File dialogs with filters in Qt's form ("Name (*.x);;Other (*.y)"); empty when cancelled.
// The save dialog gives the chosen filter too.
QString ShowOpenFileDialogQt(QWidget* owner, const QString& title, const QString& qtFilter,
                             const QString& folder);
QString ShowSaveFileDialog(QWidget* owner, const QString& title, const QString& qtFilter,
                           const QString& suggested, QString* chosenFilter = nullptr);

// A box that lists rows (each the texts of its columns, under the headers) and lets the user
// choose, for each, one of its options (its first unless the user picks another). Gives each
// row's choice, or none when the box was closed without an answer.
std::optional<QList<int>> ShowChoiceTable(QWidget* owner, const QString& title, const QString& text,
                                          const QStringList& headers,
                                          const QList<QStringList>& rows,
                                          const QList<QStringList>& options);

// A box that lists rows under the headers, with one command for the row chosen (enabled for the
// rows marked pickable) and a close button; gives the row the command was given for. Scripted
// as a choice table: the first choice queued is the row (none queued, or -1: closed).
std::optional<int> ShowRowPicker(QWidget* owner, const QString& title, const QString& text,
                                 const QStringList& headers, const QList<QStringList>& rows,
                                 const QList<bool>& pickable, const QString& command);

namespace DialogScript {
// While scripted, boxes are not shown: each takes the next queued answer (or its default
// button when none is queued) and is recorded.
void Start();
void Stop();
bool Active();
void Answer(int modalResult);
const QList<TAskedDialog>& Asked();
// The name prompt's answers: confirmed with a text, or cancelled.
void AnswerPrompt(bool confirmed, const QString& text = QString());
bool TakePromptAnswer(bool& confirmed, QString& text);
// The file dialog's answers: a path, or empty for a cancel.
void AnswerFile(const QString& path);
// The next of them; empty where none is queued.
QString TakeFile();
// A choice table's answers: a choice for each row (missing ones: the first option).
void AnswerChoices(const QList<int>& choices);
std::optional<QList<int>> TakeChoices();
bool ChoicesQueued();
// Titles of the prompts and file dialogs shown while scripted.
const QStringList& AskedTitles();
// Where each file-open dialog started, and its filter in Qt's form.
const QStringList& AskedFolders();
const QStringList& AskedFilters();
void RecordTitle(const QString& title);
}  // namespace DialogScript
