/*
 * Each box has two paths: with a script active it records the question and answers from a queue,
 * otherwise it builds a Qt dialog and waits in its event loop. Both paths share one script object,
 * held here for the whole process, which the functions in DialogScript fill and read. Start
 * empties that object, so answers are queued after it; Stop empties it too, so what was asked is
 * read before it. The small converters at the top keep the program's own button and result numbers
 * apart from Qt's.
 */
#include "platform/controls/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/controls/ActionList.h"
#include "platform/controls/UiLog.h"

namespace {
// Answers, Prompts, Files and Choices are queues taken from the front, one entry per box. Asked,
// Titles, Folders and Filters only grow until Start or Stop replaces the whole struct.
struct TScript {
    bool Active = false;
    QList<int> Answers;
    QList<TAskedDialog> Asked;
    QList<QPair<bool, QString>> Prompts;
    QStringList Files;
    QStringList Titles;
    QStringList Folders;  // where each file dialog started
    QStringList Filters;
    QList<QList<int>> Choices;
};
TScript& Script() {
    static TScript script;
    return script;
}

// Takes a single flag, not a mask: mbYes | mbNo is 3, matches no case and would come out as Ok.
QMessageBox::StandardButton ToQt(int button) {
    switch (button) {
        case mbYes:
            return QMessageBox::Yes;
        case mbNo:
            return QMessageBox::No;
        case mbCancel:
            return QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

// Whatever is not Yes, No or Ok counts as a cancel.
int FromQt(int button) {
    switch (button) {
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        case QMessageBox::Ok:
            return mrOk;
        default:
            return mrCancel;
    }
}

// Buttons and results are numbered differently, so a default button cannot be returned as it is:
// mbYes is 1 but mrYes is 6, mbCancel is 8 but mrCancel is 2.
int ResultOf(int button) {
    switch (button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        default:
            return mrCancel;
    }
}
}  // namespace

std::optional<QString> ShowPasswordPrompt(QWidget* owner, const QString& title,
                                          const QString& text) {
    TScript& s = Script();
    if (s.Active) {
        // The question goes to Asked like a message box, but its answer comes from Prompts, so a
        // result queued with Answer is not used up here.
        s.Asked.append({title, text, mtConfirmation, mbOK | mbCancel, mbOK});
        bool confirmed = false;
        QString answer;
        // With nothing queued confirmed comes back false and the caller gets none. A confirmed
        // empty text is still an answer, distinct from a cancel.
        DialogScript::TakePromptAnswer(confirmed, answer);
        return confirmed ? std::optional<QString>(answer) : std::nullopt;
    }
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner, title, text, QLineEdit::Password, QString(), &ok);
    return ok ? std::optional<QString>(answer) : std::nullopt;
}

namespace {

// A box's text and icon. Message texts break lines with a carriage return, as the boxes they were
// written for do.
void SetUpBox(QMessageBox& box, const QString& text, const QString& caption, TMsgDlgType type) {
    box.setWindowTitle(caption);
    QString shown = text;
    // The pair goes first: were single carriage returns replaced before it, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Qt would otherwise guess the format and could take a text with tags in it for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (type) {
        case mtWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case mtError:
            box.setIcon(QMessageBox::Critical);
            break;
        case mtInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case mtConfirmation:
            box.setIcon(QMessageBox::Question);
            break;
    }
}

}  // namespace

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgDlgType type,
                   int buttons, int defaultButton) {
    TScript& s = Script();
    if (s.Active) {
        s.Asked.append({caption, text, type, buttons, defaultButton});
        // A queued result is returned as it stands, without a check that the box had such a
        // button.
        return s.Answers.isEmpty() ? ResultOf(defaultButton) : s.Answers.takeFirst();
    }
    QMessageBox box(owner);
    SetUpBox(box, text, caption, type);
    QMessageBox::StandardButtons qtButtons;
    // ToQt knows single flags only, so the mask is taken apart: 12 holds mbOK and mbCancel and
    // gives Ok | Cancel.
    for (int b : {mbYes, mbNo, mbOK, mbCancel})
        if (buttons & b) qtButtons |= ToQt(b);
    box.setStandardButtons(qtButtons);
    // Qt looks the default up among the buttons the box already has, so this comes after
    // setStandardButtons.
    box.setDefaultButton(ToQt(defaultButton));
    // Escape and the window's close button act as this button: a box with Yes and No gives mrNo
    // when closed, one with Cancel gives mrCancel.
    if (buttons & mbCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box.setEscapeButton(QMessageBox::No);
    return FromQt(box.exec());
}

int ShowChoiceBox(QWidget* owner, const QString& text, const QString& caption, TMsgDlgType type,
                  const QStringList& commands) {
    if (Script().Active) {
        Script().Asked.append({caption, text + u'\r' + commands.join(u'\r'), type, 0, 0});
        // The whole queued list is used up though only its first number counts: {2, 5} gives 2. An
        // empty list gives -1, as closing does.
        const std::optional<QList<int>> choices = DialogScript::TakeChoices();
        return choices && !choices->isEmpty() ? choices->first() : -1;
    }
    QMessageBox box(owner);
    SetUpBox(box, text, caption, type);
    QList<QAbstractButton*> buttons;
    for (const QString& command : commands)
        buttons << box.addButton(command, QMessageBox::AcceptRole);
    // Close is left out of the list of command buttons, so indexOf does not find it and gives -1;
    // the second command gives 1.
    box.setEscapeButton(box.addButton(QMessageBox::Close));
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void ShowErrorMessage(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QApplication::applicationName(), mtError, mbOK, mbOK);
}

// The EAbort clause stands before the general one because clauses are tried in order. What is not
// a std::exception passes on to the caller.
void RunShowingErrors(QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EAbort&) {
        // a silent end, asked for by the handler itself
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "handler failed:" << e.what();
        ShowErrorMessage(owner ? owner : QApplication::activeWindow(), QString::fromUtf8(e.what()));
    }
}

// Reads the parts in pairs and rewrites each: "Text (*.txt)|*.txt;*.log|All|*.*" becomes "Text
// (*.txt *.log);;All (*.*)". A last part without a partner is dropped, so an empty filter gives an
// empty text.
QString ToQtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype paren = description.lastIndexOf(QLatin1Char('('));
        // Cuts the patterns repeated in the description, since they are added again below. Only
        // the last bracket counts: "Data (old) (*.d)" keeps "Data (old)". A description that
        // begins with its only bracket stays whole.
        if (paren > 0) description = description.left(paren).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both arguments go in at once, so a "%2" inside a description is not taken for a place to
        // fill.
        entries.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return entries.join(QLatin1String(";;"));
}

QString ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& folder) {
    return ShowOpenFileDialogQt(owner, title, ToQtFileFilter(filter), folder);
}

// Joins with a carriage return, which SetUpBox turns into a line break. Five lines with most at 3
// give the first three and "... (+2)".
QString LinesForBox(const QStringList& lines, int most) {
    QString text = lines.mid(0, most).join(QLatin1Char('\r'));
    if (lines.size() > most) text += QStringLiteral("\r... (+%1)").arg(lines.size() - most);
    return text;
}

QString ShowOpenFileDialogQt(QWidget* owner, const QString& title, const QString& qtFilter,
                             const QString& folder) {
    TScript& s = Script();
    if (s.Active) {
        // The save dialog and RecordTitle add to Titles alone, so an index in Titles need not
        // match the one in Folders or Filters.
        s.Titles.append(title);
        s.Folders.append(folder);
        s.Filters.append(qtFilter);
        return DialogScript::TakeFile();
    }
    return QFileDialog::getOpenFileName(owner, title, folder, qtFilter);
}

QString ShowSaveFileDialog(QWidget* owner, const QString& title, const QString& qtFilter,
                           const QString& suggested, QString* chosenFilter) {
    TScript& s = Script();
    if (s.Active) {
        // Only the title is recorded, and chosenFilter keeps the value the caller gave it.
        s.Titles.append(title);
        return DialogScript::TakeFile();
    }
    return QFileDialog::getSaveFileName(owner, title, suggested, qtFilter, chosenFilter);
}

namespace {

// What a table box asked, as a scripted run records it: its text, then a line per row.
void RecordTable(const QString& title, const QString& text, const QList<QStringList>& rows,
                 TMsgDlgType type) {
    QStringList lines{text};
    for (const QStringList& row : rows) lines << row.join(QStringLiteral(" | "));
    Script().Asked.append({title, lines.join(u'\n'), type, mbOK, mbOK});
}

// A box of a table under a text, rows read-only; its layout takes the buttons after.
QTableWidget* TableBox(QDialog& dialog, const QString& title, const QString& text,
                       const QStringList& headers, qsizetype rows) {
    dialog.setWindowTitle(title);
    // Built on the dialog, this becomes dialog.layout(), through which the callers add their
    // buttons below the table. The dialog owns the widgets and deletes them when it goes out of
    // scope.
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(text, &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* table = new QTableWidget(int(rows), int(headers.size()), &dialog);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table);
    return table;
}

}  // namespace

std::optional<QList<int>> ShowChoiceTable(QWidget* owner, const QString& title, const QString& text,
                                          const QStringList& headers,
                                          const QList<QStringList>& rows,
                                          const QList<QStringList>& options) {
    if (DialogScript::Active()) {
        RecordTable(title, text, rows, mtConfirmation);
        std::optional<QList<int>> choices = DialogScript::TakeChoices();
        // Rows without a choice get the first option: {2} for three rows becomes {2, 0, 0}. An
        // empty queue gives an empty list, so all rows get 0.
        if (choices)
            while (choices->size() < rows.size()) choices->append(0);
        return choices;
    }
    QDialog dialog(owner ? owner : QApplication::activeWindow());
    QTableWidget* table = TableBox(dialog, title, text, headers, rows.size());
    QList<QComboBox*> boxes;
    for (int r = 0; r < rows.size(); ++r) {
        // The last column is kept for the option box: under three headers only cells 0 and 1 are
        // filled, and further texts of the row are not shown.
        for (int c = 0; c < rows[r].size() && c < headers.size() - 1; ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        auto* box = new QComboBox(table);
        box->addItems(options.value(r));
        box->setAccessibleName(headers.last());
        table->setCellWidget(r, int(headers.size()) - 1, box);
        boxes << box;
    }
    table->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    dialog.layout()->addWidget(buttons);
    dialog.resize(720, 360);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QList<int> choices;
    // The boxes were added in row order, so the choices are too. A box without options has index
    // -1, which becomes 0.
    for (QComboBox* box : boxes) choices << std::max(0, box->currentIndex());
    return choices;
}

std::optional<int> ShowRowPicker(QWidget* owner, const QString& title, const QString& text,
                                 const QStringList& headers, const QList<QStringList>& rows,
                                 const QList<bool>& pickable, const QString& command) {
    if (DialogScript::Active()) {
        RecordTable(title, text, rows, mtInformation);
        const std::optional<QList<int>> choices = DialogScript::TakeChoices();
        const int row = choices && !choices->isEmpty() ? choices->first() : -1;
        // A row out of range or not pickable counts as closed. value gives false past the end of
        // pickable, so a short list leaves the later rows unpickable.
        if (row < 0 || row >= rows.size() || !pickable.value(row)) return std::nullopt;
        return row;
    }
    QDialog dialog(owner ? owner : QApplication::activeWindow());
    QTableWidget* table = TableBox(dialog, title, text, headers, rows.size());
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAccessibleName(title);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* pick = buttons->addButton(command, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Captures by reference, which holds because exec runs within this function while the signals
    // arrive.
    const auto follow = [&] {
        const int row = table->currentRow();
        pick->setEnabled(row >= 0 && pickable.value(row));
    };
    QObject::connect(table, &QTableWidget::currentCellChanged, &dialog, follow);
    // A double click does not go through the button, so its being disabled would not stop an
    // unpickable row.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, [&](int row) {
        if (pickable.value(row)) dialog.accept();
    });
    if (!rows.isEmpty()) table->setCurrentCell(0, 0);
    // With no rows the current cell never changes and no signal comes, so this call is what
    // disables the button then.
    follow();
    dialog.layout()->addWidget(buttons);
    table->setFocus();
    dialog.resize(760, 400);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const int row = table->currentRow();
    if (row < 0 || !pickable.value(row)) return std::nullopt;
    return row;
}

namespace DialogScript {
void Start() {
    Script() = TScript();
    Script().Active = true;
}
void Stop() { Script() = TScript(); }
bool Active() { return Script().Active; }
void Answer(int modalResult) { Script().Answers.append(modalResult); }
// Refers to the live list: later boxes add to it, and Start and Stop empty it.
const QList<TAskedDialog>& Asked() { return Script().Asked; }
void AnswerPrompt(bool confirmed, const QString& text) {
    Script().Prompts.append({confirmed, text});
}
// Gives true in both cases; the outcome is in confirmed. With an empty queue text is left as it
// was.
bool TakePromptAnswer(bool& confirmed, QString& text) {
    if (Script().Prompts.isEmpty()) {
        confirmed = false;  // nothing queued: as if cancelled
        return true;
    }
    const auto answer = Script().Prompts.takeFirst();
    confirmed = answer.first;
    text = answer.second;
    return true;
}
void AnswerFile(const QString& path) { Script().Files.append(path); }
// An empty queue and a queued empty path give the same result, a cancel.
QString TakeFile() { return Script().Files.isEmpty() ? QString() : Script().Files.takeFirst(); }
void AnswerChoices(const QList<int>& choices) { Script().Choices.append(choices); }
// Tells an empty queue from a queued empty list, which TakeChoices returns alike.
bool ChoicesQueued() { return !Script().Choices.isEmpty(); }
std::optional<QList<int>> TakeChoices() {
    if (Script().Choices.isEmpty()) return QList<int>();
    return Script().Choices.takeFirst();
}
const QStringList& AskedTitles() { return Script().Titles; }
const QStringList& AskedFolders() { return Script().Folders; }
const QStringList& AskedFilters() { return Script().Filters; }
void RecordTitle(const QString& title) { Script().Titles.append(title); }
}  // namespace DialogScript
