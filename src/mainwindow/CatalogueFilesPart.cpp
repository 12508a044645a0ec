#include "mainwindow/CatalogueFilesPart.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/CsvColumnsDialog.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/NamePrompt.h"
#include "mainwindow/PrintChoice.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/controls/WorkInProgress.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/StoreFactory.h"
#include "platform/pg/PgConnection.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "text/UserText.h"
#include "tree/DTDBTreeView.h"

namespace {

// With five at most, the numbers in the recent menu stay single digits, which can each serve as an
// access key.
constexpr int RecentCount = 5;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The export formats, as the save dialog offers them (the same in every language).
const char* const ExportFilters[] = {"CSV (*.csv)", "JSON (*.json)", "HTML (*.html)",
                                     "PDF (*.pdf)"};

}  // namespace

TCatalogueFilesPart::TCatalogueFilesPart(TWindowServices& window, TADOTable& products,
                                         std::function<const TDTDBTreeView*()> tree)
    : FWindow(window), FProducts(products), FTree(std::move(tree)) {}

std::vector<qint64> TCatalogueFilesPart::ChosenBranches() const {
    std::vector<qint64> keys;
    if (const TDTDBTreeView* tree = FTree ? FTree() : nullptr)
        for (const QString& key : tree->ChosenBranchKeys()) keys.push_back(key.toLongLong());
    if (keys.empty() && !FProducts.IsEmpty())
        keys.push_back(FProducts.FieldByName(ItemSchema::Name(ItemSchema::PK))->AsInteger());
    return keys;
}

// Empty when the table has no connection. LocalFile turns this into a path, and the callers here
// take an empty path to mean that there is no local file.
QString TCatalogueFilesPart::Location() const {
    const TADOConnection* c = FProducts.Connection();
    return c ? c->CatalogueLocation() : QString();
}

QList<QAction*> TCatalogueFilesPart::CreateMenu(QMenu* file, QAction* before) {
    QWidget* owner = FWindow.Owner();
    const auto entry = [&](const char* name, void (TCatalogueFilesPart::*handler)()) {
        auto* a = new QAction(file);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, owner, handler, a] {
            UpdateEntries();
            if (a->isEnabled()) RunShowingErrors(owner, [this, handler] { (this->*handler)(); });
        });
        file->insertAction(before, a);
        return a;
    };
    FEntries = {entry("AbrirCatalogo", &TCatalogueFilesPart::OpenCommand),
                entry("NovoCatalogo", &TCatalogueFilesPart::NewCommand)};
    FEntries[0]->setShortcut(QKeySequence::Open);
    FServerEntry = entry("AbrirNoServidor", &TCatalogueFilesPart::OpenServerCommand);
    FRecentMenu = new QMenu(file);
    FRecentMenu->setObjectName(QStringLiteral("CatalogosRecentes"));
    file->insertMenu(before, FRecentMenu);
    // Filled as the file menu opens, so an empty list shows as a disabled entry.
    connect(file, &QMenu::aboutToShow, this, [this] {
        FillRecentMenu();
        UpdateEntries();
    });
    file->insertSeparator(before);
    FEntries << entry("ExportarCatalogo", &TCatalogueFilesPart::ExportCatalogueCommand)
             << entry("ExportarRamo", &TCatalogueFilesPart::ExportBranchCommand)
             << entry("ImportarCsv", &TCatalogueFilesPart::ImportCsvCommand)
             << entry("ImprimirCatalogo", &TCatalogueFilesPart::PrintCommand);
    FEntries.last()->setShortcut(QKeySequence::Print);
    FEntries << entry("CompactarCatalogo", &TCatalogueFilesPart::CompactCommand);
    file->insertSeparator(before);
    return MenuEntries();
}

void TCatalogueFilesPart::UpdateEntries() {
    if (FEntries.size() < 7) return;
    const bool open = FProducts.Active();
    bool items = false;
    try {
        items = open && !FProducts.IsEmpty();
    } catch (const std::exception& e) {
        // (it runs at every idle moment: a catalogue that cannot be read offers no branch)
        qCWarning(lcUi) << "whether the catalogue has items cannot be read:" << e.what();
    }
    FEntries[2]->setEnabled(open);
    FEntries[3]->setEnabled(items);
    FEntries[5]->setEnabled(open);
    FEntries[6]->setEnabled(open);
}

// FRecentMenu is used without a check, so this may only be called once CreateMenu has made it. The
// order is not that of the menu: the server entry and the recent ones come last.
QList<QAction*> TCatalogueFilesPart::MenuEntries() const {
    return FEntries + QList<QAction*>{FServerEntry, FRecentMenu->menuAction()};
}

void TCatalogueFilesPart::ApplyTexts() {
    // Before CreateMenu there is nothing to name, and FServerEntry and FRecentMenu are still null.
    if (FEntries.isEmpty()) return;
    // In the order of FEntries, one text for each entry, since the loop below pairs them by
    // position.
    const TWinText texts[] = {TWinText::OpenCatalogue,   TWinText::NewCatalogue,
                              TWinText::ExportCatalogue, TWinText::ExportBranch,
                              TWinText::ImportCsv,       TWinText::PrintCatalogue,
                              TWinText::CompactCatalogue};
    for (int i = 0; i < FEntries.size(); ++i) SetCaption(FEntries[i], FWindow.WindowText(texts[i]));
    SetCaption(FRecentMenu->menuAction(), FWindow.WindowText(TWinText::RecentCatalogues));
    SetCaption(FServerEntry, UserText("Open a catalogue on a server..."));
}

QString TCatalogueFilesPart::ShownName() const {
    // A file by its name; a server's catalogue by its address (shown without a password).
    const QString location = Location();
    const QString file = LocalFile(location);
    return file.isEmpty() ? location : QFileInfo(file).fileName();
}

void TCatalogueFilesPart::Remember(const QString& path) {
    // Without a service there is nowhere to keep the list.
    if (!FService) return;
    QStringList recent = FService->RecentCatalogues();
    // A server's address is kept without its password.
    const QString absolute =
        IsServerAddress(path) ? ShownAddress(path) : QFileInfo(path).absoluteFilePath();
    // Taking the entry out first keeps it from standing twice and moves it to the front: with A,
    // B, C, D, E kept, opening C gives C, A, B, D, E, while opening F gives F, A, B, C, D.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > RecentCount) recent.removeLast();
    FService->SaveRecentCatalogues(recent);
}

void TCatalogueFilesPart::FillRecentMenu() {
    FRecentMenu->clear();
    int n = 0;
    const QStringList recent = FService ? FService->RecentCatalogues() : QStringList();
    QWidget* owner = FWindow.Owner();
    for (const QString& path : recent) {
        // A file that is gone is left out of the menu but stays in the stored list, so it shows
        // again if it comes back, for instance with a removable drive. A server is not contacted
        // to find out whether it answers.
        if (!IsServerAddress(path) && !QFileInfo::exists(path)) continue;
        // `n` grows only for entries shown, so the numbers have no gaps. A "&" in the path is
        // doubled, or the menu would take it for an access key.
        QAction* a = FRecentMenu->addAction(
            QStringLiteral("&%1 %2").arg(++n).arg(Native(path).replace(u'&', QLatin1String("&&"))));
        // `path` is copied into the handler because `recent` is gone by the time the entry is
        // chosen.
        connect(a, &QAction::triggered, this,
                [this, owner, path] { RunShowingErrors(owner, [this, path] { Open(path); }); });
    }
    FRecentMenu->setEnabled(n > 0);
}

// The catalogue open now is closed (after the user chose what to do with unsaved changes) and
// the other one opened in its place; one that cannot be opened leaves the first one open.
void TCatalogueFilesPart::Open(const QString& path) {
    if (!FService) return;
    // Asked before anything is switched or closed, so a user who cancels keeps the catalogue and
    // the edits as they were.
    if (!FWindow.SaveOrDiscardBeforeClosing()) return;
    // Read before the switch, as the catch block needs it to go back.
    const QString previous = Location();
    TADOConnection* connection = FProducts.Connection();
    // A refusal ends here with the table still open, so there is nothing to undo.
    if (!FService->UseCatalogue(path)) return;
    FProducts.Close();
    connection->Close();
    try {
        FWindow.OpenTable();
    } catch (...) {
        // OpenTable takes no path, so the service has to be pointed back before the table is
        // reopened. The closes clear away whatever the failed attempt left open, and the window is
        // told again because its table was closed in between. The error then goes on to the
        // caller.
        FService->UseCatalogue(previous);
        FProducts.Close();
        connection->Close();
        FWindow.OpenTable();
        FWindow.CatalogueOpened();
        throw;
    }
    // Reached only after the table has opened, so a catalogue that failed to open does not enter
    // the recent list.
    Remember(path);
    FWindow.CatalogueOpened();
}

QString TCatalogueFilesPart::StartFolder() const {
    const QString open = LocalFile(Location());
    // A server's catalogue has no folder to start from.
    return open.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          : QFileInfo(open).absolutePath();
}

void TCatalogueFilesPart::OpenCommand() {
    const QString path =
        ShowOpenFileDialogQt(FWindow.Owner(), CaptionOf(FEntries[0]),
                             FWindow.WindowText(TWinText::CatalogueFiles), StartFolder());
    // An empty path means that the dialog was cancelled; the other file commands read it the same
    // way.
    if (!path.isEmpty()) Open(path);
}

// A catalogue on a server, by its address; the password is asked for when the server wants one
// and none is at hand.
void TCatalogueFilesPart::OpenServerCommand() {
    // The prompt starts from the server in use, or from the bare scheme when the open catalogue is
    // a file. PromptForText changes `address` in place and returns false on cancel.
    QString address = IsServerAddress(Location()) ? ShownAddress(Location()) : QString();
    if (address.isEmpty()) address = QStringLiteral("postgresql://");
    if (!PromptForText(CaptionOf(FServerEntry),
                       UserText("The catalogue's address on its server, as "
                                "postgresql://USER@HOST:PORT/DATABASE:"),
                       address))
        return;
    // Spaces pasted around the address would otherwise make the check below refuse it.
    address = address.trimmed();
    if (!IsServerAddress(address))
        throw EDatabaseError(UserText("'%1' is not a server's address: it begins with "
                                      "postgresql:// or postgres://.")
                                 .arg(address));
    Open(address);
}

void TCatalogueFilesPart::NewCommand() {
    if (!FService) return;
    QString path = ShowSaveFileDialog(FWindow.Owner(), CaptionOf(FEntries[1]),
                                      FWindow.WindowText(TWinText::CatalogueFiles),
                                      StartFolder() + QStringLiteral("/catalogo.mdb"));
    if (path.isEmpty()) return;
    // A name typed without an ending, such as "tools", becomes "tools.mdb"; one with another
    // ending is left as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mdb");
    FService->CreateCatalogue(path);  // never over an existing file: that raises
    Open(path);
}

void TCatalogueFilesPart::ExportCommand(bool branch) {
    if (!FService) return;
    std::vector<qint64> branches;
    if (branch) {
        if (FProducts.IsEmpty()) return;
        branches = ChosenBranches();
    }
    QStringList filters;
    for (const char* f : ExportFilters) filters << QLatin1String(f);
    QString chosen = filters.first();
    const QString base = QFileInfo(Location()).completeBaseName();
    QString path = ShowSaveFileDialog(
        FWindow.Owner(), CaptionOf(FEntries[branch ? 3 : 2]), filters.join(QStringLiteral(";;")),
        StartFolder() + u'/' + base + QStringLiteral(".csv"), &chosen);
    if (path.isEmpty()) return;
    // The format by the file's ending, else by the filter chosen.
    int format = int(filters.indexOf(chosen));
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].contains(QStringLiteral("*.") + suffix)) format = i;
    if (format < 0) format = 0;
    if (suffix.isEmpty()) path += filters[format].section(u'*', 1).section(u')', 0, 0);
    int items = 0;
    try {
        // The export reads the file through a connection of its own, on a thread of its own.
        RunWithProgress(FWindow.Owner(), UserText("Exporting the items..."),
                        [&](const TProgressReport& progress) {
                            items = FService->Export(path, format, branches, progress);
                        });
    } catch (const EWorkCancelled&) {
        return;  // the user's choice: no file was written
    }
    // Unsaved changes are not in an export: said only when there are some.
    const QString written =
        FWindow.HasUnsavedChanges()
            ? FormatResource(FWindow.WindowText(TWinText::Exported),
                             {QString::number(items), Native(path)})
            : UserText("%1 item(s) written to %2.").arg(items).arg(Native(path));
    ShowMessageBox(FWindow.Owner(), written, QApplication::applicationName(), mtInformation, mbOK,
                   mbOK);
}

void TCatalogueFilesPart::ExportCatalogueCommand() { ExportCommand(false); }
void TCatalogueFilesPart::ExportBranchCommand() { ExportCommand(true); }

void TCatalogueFilesPart::ImportCsvCommand() {
    if (!FService) return;
    const QString csv = ShowOpenFileDialogQt(FWindow.Owner(), CaptionOf(FEntries[4]),
                                             FWindow.WindowText(TWinText::CsvFiles), StartFolder());
    if (csv.isEmpty()) return;
    // What each column becomes, proposed from its header and first values.
    const std::optional<QList<TCsvColumn>> columns =
        AskCsvColumns(FWindow.Owner(), ProposeCsvColumns(csv, true));
    if (!columns) return;
    // The new catalogue the rows go into, asked under a title of its own.
    QString dest =
        ShowSaveFileDialog(FWindow.Owner(), UserText("The new catalogue for the imported items"),
                           FWindow.WindowText(TWinText::CatalogueFiles),
                           QFileInfo(csv).absolutePath() + u'/' +
                               QFileInfo(csv).completeBaseName() + QStringLiteral(".mdb"));
    if (dest.isEmpty()) return;
    if (QFileInfo(dest).suffix().isEmpty()) dest += QStringLiteral(".mdb");
    TCatalogueService::TImported result;
    try {
        // A million rows take the better part of a minute: the window is drawn meanwhile.
        RunWithProgress(FWindow.Owner(), UserText("Importing the items..."),
                        [&](const TProgressReport& progress) {
                            result = FService->ImportCsv(csv, dest, columns, progress);
                        });
    } catch (const EWorkCancelled&) {
        return;  // the user's choice: nothing was made
    }
    QString text = FormatResource(FWindow.WindowText(TWinText::Imported),
                                  {QString::number(result.Items), Native(dest)});
    if (!result.Notes.isEmpty()) text += QStringLiteral("\r\r") + result.Notes.join(u'\r');
    if (!result.Refused.isEmpty())
        text += QStringLiteral("\r\r") + FWindow.WindowText(TWinText::RowsRefused) + u'\r' +
                LinesForBox(result.Refused, 20);
    if (ShowMessageBox(FWindow.Owner(), text, QApplication::applicationName(), mtConfirmation,
                       mbYes | mbNo, mbYes) == mrYes)
        Open(dest);
}

void TCatalogueFilesPart::PrintCommand() {
    if (!FService) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(Location()).completeBaseName());
    QPrintDialog dialog(&printer, FWindow.Owner());
    dialog.setWindowTitle(CaptionOf(FEntries[5]));
    // "Selection": the branches picked in the tree.
    if (FProducts.Active() && !FProducts.IsEmpty())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (!ChoosePrinter(dialog, printer)) return;
    const std::vector<qint64> branches =
        printer.printRange() == QPrinter::Selection ? ChosenBranches() : std::vector<qint64>();
    // Drawn meanwhile, as an export is; with no Cancel, since a printer's job cannot be taken
    // back half printed (Qt sends what was laid out when the painting ends, however it ends).
    RunWithProgress(
        FWindow.Owner(), UserText("Printing the items..."),
        [&](const TProgressReport& progress) {
            try {
                FService->Print(printer, branches, progress);
            } catch (const EDatabaseError& e) {
                // Printed into a file: the file that could not be written is named.
                if (printer.outputFileName().isEmpty()) throw;
                throw EDatabaseError(UserText("Cannot write '%1': %2")
                                         .arg(Native(printer.outputFileName()), e.Message()));
            }
        },
        TCancelling::NotOffered);
}

void TCatalogueFilesPart::CompactCommand() {
    if (!FService) return;
    // A server's catalogue is refused, with why, before anything is closed.
    if (LocalFile(Location()).isEmpty()) {
        FService->Compact();
        return;
    }
    QWidget* owner = FWindow.Owner();
    const QString title = CaptionOf(FEntries[6]);
    // Compacting closes the table, so pending edits are refused here instead of being saved or
    // dropped on the user's behalf.
    if (FWindow.HasUnsavedChanges()) {
        ShowMessageBox(owner, FWindow.WindowText(TWinText::SaveFirst), title, mtInformation, mbOK,
                       mbOK);
        return;
    }
    if (ShowMessageBox(owner, FWindow.WindowText(TWinText::CompactQuestion), title, mtConfirmation,
                       mbYes | mbNo, mbYes) != mrYes)
        return;
    // The compaction needs the file to itself; the same item is shown again after it.
    const QVariant current =
        FProducts.IsEmpty()
            ? QVariant()
            : QVariant(FProducts.FieldByName(ItemSchema::Name(ItemSchema::PK))->AsInteger());
    TADOConnection* connection = FProducts.Connection();
    // The key was read above because a closed table has no current record to read it from. The
    // table closes before the connection it works through.
    FProducts.Close();
    connection->Close();
    TCatalogueService::TCompacted result;
    try {
        // Inside the try block, so the guard has restored the cursor by the time the catch block
        // reopens the table.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        result = FService->Compact();
    } catch (...) {
        // The table is reopened after a failure as well, or the window would be left without a
        // catalogue; the error is then passed on to be shown.
        FWindow.OpenTable();
        FWindow.CatalogueOpened();
        throw;
    }
    FWindow.OpenTable();
    FWindow.CatalogueOpened();
    // `current` is invalid when the table was empty, and then there is no item to return to.
    if (current.isValid()) FProducts.Locate(ItemSchema::Name(ItemSchema::PK), current, 0);
    const QLocale locale;
    ShowMessageBox(
        owner,
        FormatResource(FWindow.WindowText(TWinText::Compacted),
                       {QString::number(result.Converted), locale.formattedDataSize(result.Before),
                        locale.formattedDataSize(result.After), Native(result.Backup)}),
        title, mtInformation, mbOK, mbOK);
}
