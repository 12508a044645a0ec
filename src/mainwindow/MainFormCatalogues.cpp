// The file menu's catalogue commands: open another catalogue, make an empty one, the recent
// ones, export, import a CSV file, print; and the title bar that names the open catalogue.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextDocument>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "mainwindow/Messages.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "tree/DTCommon.h"

namespace {

// RememberCatalogue cuts the list to this length before saving it, so opening a sixth catalogue
// drops the one opened longest ago.
constexpr int RecentCount = 5;

// For text the user reads only: the menu entries and the message boxes. The paths given to the
// hooks go without this conversion.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The export formats, as the save dialog offers them (the same in every language).
const char* const ExportFilters[] = {"CSV (*.csv)", "JSON (*.json)", "HTML (*.html)",
                                     "PDF (*.pdf)"};

}  // namespace

// Empty when the table has no connection; ShowCatalogueName then shows the caption alone.
QString TfrmMainForm::CataloguePath() const {
    const TADOConnection* c = ADOtblProducts.Connection();
    return c ? c->CatalogueLocation() : QString();
}

// Fills FCatalogueEntries in a fixed order that other methods index by number: 0 open, 1 new, 2
// export, 3 export branch, 4 import, 5 print. A command added in the middle shifts the texts in
// ApplyCatalogueTexts and the dialog titles read through CaptionOf.
void TfrmMainForm::CreateCatalogueMenu(QMenu* file, QAction* before) {
    const auto entry = [&](const char* name, auto handler) {
        auto* a = new QAction(file);
        a->setObjectName(QLatin1String(name));
        // The handler is captured by value because the parameter is gone by the time the user
        // clicks. RunShowingErrors wraps each command, so the commands may let exceptions out.
        connect(a, &QAction::triggered, this, [this, handler] {
            RunShowingErrors(this, [this, handler] { (this->*handler)(); });
        });
        // Each insertion goes just above the same anchor, so the entries stand in the menu in the
        // order they are created.
        file->insertAction(before, a);
        return a;
    };
    FCatalogueEntries = {entry("AbrirCatalogo", &TfrmMainForm::OpenCatalogueCommand),
                         entry("NovoCatalogo", &TfrmMainForm::NewCatalogueCommand)};
    FCatalogueEntries[0]->setShortcut(QKeySequence::Open);
    FRecentMenu = new QMenu(file);
    FRecentMenu->setObjectName(QStringLiteral("CatalogosRecentes"));
    file->insertMenu(before, FRecentMenu);
    // Filled as the file menu opens, so an empty list shows as a disabled entry.
    connect(file, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    file->insertSeparator(before);
    // The chain runs left to right, which matters because entry() also inserts into the menu: the
    // list and the menu keep one order.
    FCatalogueEntries << entry("ExportarCatalogo", &TfrmMainForm::ExportCatalogueCommand)
                      << entry("ExportarRamo", &TfrmMainForm::ExportBranchCommand)
                      << entry("ImportarCsv", &TfrmMainForm::ImportCsvCommand)
                      << entry("ImprimirCatalogo", &TfrmMainForm::PrintCommand);
    FCatalogueEntries.last()->setShortcut(QKeySequence::Print);
    file->insertSeparator(before);
}

void TfrmMainForm::ApplyCatalogueTexts() {
    // Before CreateCatalogueMenu has run there are no entries and no recent menu to name, so the
    // texts can be applied at any time.
    if (FCatalogueEntries.isEmpty()) return;
    // Parallel to FCatalogueEntries: texts[i] names entry i. The loop is bounded by the entries,
    // so an entry without a text here would read past the array.
    const TWinText texts[] = {TWinText::OpenCatalogue,   TWinText::NewCatalogue,
                              TWinText::ExportCatalogue, TWinText::ExportBranch,
                              TWinText::ImportCsv,       TWinText::PrintCatalogue};
    for (int i = 0; i < FCatalogueEntries.size(); ++i)
        SetCaption(FCatalogueEntries[i], WindowText(texts[i]));
    SetCaption(FRecentMenu->menuAction(), WindowText(TWinText::RecentCatalogues));
}

// The bare caption is kept apart from the window title, so that the title can be built again
// whenever another catalogue opens.
void TfrmMainForm::SetCaptionText(const QString& caption) {
    FCaption = caption;
    ShowCatalogueName();
}

void TfrmMainForm::ShowCatalogueName() {
    // The stored caption, then the open catalogue's file name; an empty caption stays empty.
    const QString path = CataloguePath();
    // A server's catalogue is named by its address (shown without a password).
    const QString file = LocalFile(path).isEmpty() ? path : QFileInfo(path).fileName();
    // With the caption "Items" and the local file C:/data/shop.mdb, the title reads "Items -
    // shop.mdb".
    setWindowTitle(FCaption.isEmpty() || file.isEmpty() ? FCaption
                                                        : FCaption + QStringLiteral(" - ") + file);
}

QStringList TfrmMainForm::RecentCatalogues() const {
    return Hooks.LoadRecent ? Hooks.LoadRecent() : QStringList();
}

// Moves the catalogue to the front without repeating it: with a, b, c, d, e stored, opening c
// gives c, a, b, d, e, and opening f gives f, a, b, c, d. Paths are made absolute first, so that
// one file reached by two relative paths is one entry.
void TfrmMainForm::RememberCatalogue(const QString& path) {
    QStringList recent = RecentCatalogues();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > RecentCount) recent.removeLast();
    if (Hooks.SaveRecent) Hooks.SaveRecent(recent);
}

void TfrmMainForm::FillRecentMenu() {
    FRecentMenu->clear();
    int n = 0;
    for (const QString& path : RecentCatalogues()) {
        // A missing file is passed over here but stays in the stored list, so it shows again once
        // its drive is back. It takes no number either: with the second of three missing, the
        // others are 1 and 2.
        if (!QFileInfo::exists(path)) continue;
        // The number is the access key. An ampersand in the path is doubled, or Qt would take it
        // as an access key too: R&D.mdb becomes R&&D.mdb.
        QAction* a = FRecentMenu->addAction(
            QStringLiteral("&%1 %2").arg(++n).arg(Native(path).replace(u'&', QLatin1String("&&"))));
        connect(a, &QAction::triggered, this,
                [this, path] { RunShowingErrors(this, [this, path] { OpenCatalogue(path); }); });
    }
    FRecentMenu->setEnabled(n > 0);
}

// The catalogue open now is closed (after the user chose what to do with unsaved changes) and
// the other one opened in its place; one that cannot be opened leaves the first one open.
void TfrmMainForm::OpenCatalogue(const QString& path) {
    if (!Hooks.UseCatalogue) return;
    // Asked before anything is switched or closed, so a user who backs out keeps the catalogue
    // just as it was.
    if (!SaveOrDiscardBeforeClosing()) return;
    // Read before the hook gets the new path, since the catch below needs the old one to go back.
    const QString previous = CataloguePath();
    TADOConnection* connection = ADOtblProducts.Connection();
    // A refusal here comes before the table and the connection are closed, so the first catalogue
    // is still open.
    if (!Hooks.UseCatalogue(path)) return;
    ADOtblProducts.Close();
    connection->Close();
    try {
        OpenTable();
    } catch (...) {
        // The way back repeats the way forward: choose the path, close what the failed attempt may
        // have left half open, then open the table. Should this opening fail as well, its own
        // exception leaves instead of the first.
        Hooks.UseCatalogue(previous);
        ADOtblProducts.Close();
        connection->Close();
        OpenTable();
        ShowCatalogueName();
        throw;
    }
    ShowCatalogueName();
    // Reached only after the table has opened, so a catalogue that failed never enters the recent
    // list.
    RememberCatalogue(path);
    ReportNetworkShare();
    ReportReadOnlyCatalogue();
    UpdateActions();
}

QString TfrmMainForm::StartFolder() const {
    const QString open = CataloguePath();
    // A server's catalogue has no folder to start from.
    return LocalFile(open).isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
               : QFileInfo(open).absolutePath();
}

void TfrmMainForm::OpenCatalogueCommand() {
    const QString path = ShowOpenFileDialogQt(this, CaptionOf(FCatalogueEntries[0]),
                                              WindowText(TWinText::CatalogueFiles), StartFolder());
    if (!path.isEmpty()) OpenCatalogue(path);
}

void TfrmMainForm::NewCatalogueCommand() {
    if (!Hooks.CreateCatalogue) return;
    QString path = ShowSaveFileDialog(this, CaptionOf(FCatalogueEntries[1]),
                                      WindowText(TWinText::CatalogueFiles),
                                      StartFolder() + QStringLiteral("/catalogo.mdb"));
    if (path.isEmpty()) return;
    // Only a name without an ending gets one: "stock" becomes "stock.mdb", while "stock.old" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mdb");
    Hooks.CreateCatalogue(path);  // never over an existing file: that raises
    OpenCatalogue(path);
}

void TfrmMainForm::ExportCommand(bool branch) {
    if (!Hooks.Export) return;
    // Stays 0 when the whole catalogue is exported; a branch passes the key of the current item,
    // and with no items there is no branch to export.
    qint64 key = 0;
    if (branch) {
        if (ADOtblProducts.IsEmpty()) return;
        key = ADOtblProducts.FieldByName(ItemSchema::Name(ItemSchema::PK))->AsInteger();
    }
    QStringList filters;
    for (const char* f : ExportFilters) filters << QLatin1String(f);
    // Goes in as the filter first offered and comes back as the one the user picked.
    QString chosen = filters.first();
    const QString base = QFileInfo(CataloguePath()).completeBaseName();
    QString path = ShowSaveFileDialog(
        this, CaptionOf(FCatalogueEntries[branch ? 3 : 2]), filters.join(QStringLiteral(";;")),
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
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard gives the cursor back even when the export throws, and the block ends before
        // the message box, so the user does not answer it under a wait cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        items = Hooks.Export(path, format, key);
    }
    ShowMessageBox(
        this,
        FormatResource(WindowText(TWinText::Exported), {QString::number(items), Native(path)}),
        QApplication::applicationName(), mtInformation, mbOK, mbOK);
}

void TfrmMainForm::ExportCatalogueCommand() { ExportCommand(false); }
void TfrmMainForm::ExportBranchCommand() { ExportCommand(true); }

void TfrmMainForm::ImportCsvCommand() {
    if (!Hooks.ImportCsv) return;
    const QString csv = ShowOpenFileDialogQt(this, CaptionOf(FCatalogueEntries[4]),
                                             WindowText(TWinText::CsvFiles), StartFolder());
    if (csv.isEmpty()) return;
    // The new catalogue the rows go into, asked under the same title.
    QString dest = ShowSaveFileDialog(
        this, CaptionOf(FCatalogueEntries[4]), WindowText(TWinText::CatalogueFiles),
        QFileInfo(csv).absolutePath() + u'/' + QFileInfo(csv).completeBaseName() +
            QStringLiteral(".mdb"));
    if (dest.isEmpty()) return;
    if (QFileInfo(dest).suffix().isEmpty()) dest += QStringLiteral(".mdb");
    // The number of items imported, and a line for each row refused; the second part is shown only
    // when it has lines.
    QPair<int, QStringList> result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        result = Hooks.ImportCsv(csv, dest);
    }
    QString text = FormatResource(WindowText(TWinText::Imported),
                                  {QString::number(result.first), Native(dest)});
    if (!result.second.isEmpty())
        text += QStringLiteral("\r\r") + WindowText(TWinText::RowsRefused) + u'\r' +
                LinesForBox(result.second, 20);
    // The current catalogue stays open until the user answers Yes; OpenCatalogue then asks about
    // its unsaved changes.
    if (ShowMessageBox(this, text, QApplication::applicationName(), mtConfirmation, mbYes | mbNo,
                       mbYes) == mrYes)
        OpenCatalogue(dest);
}

void TfrmMainForm::PrintCommand() {
    if (!Hooks.PrintDocument) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(CataloguePath()).completeBaseName());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(CaptionOf(FCatalogueEntries[5]));
    // While a dialog script is active the command ends here: the print dialog is not shown and
    // nothing is printed.
    if (DialogScript::Active() || dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Hooks.PrintDocument()->print(&printer);
}
