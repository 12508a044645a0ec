// The composition root's share of the file menu: catalogue files opened, made, exported,
// imported and printed for the main window.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include "app/CatalogueExport.h"
#include "app/CatalogueSchema.h"
#include "app/CsvImport.h"
#include "app/DM.h"
#include "app/LegacyConversion.h"
#include "app/ServerCatalogue.h"
#include "app/Startup.h"
#include "mainwindow/MainForm.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/UserText.h"
#include "platform/pg/PgConnection.h"

namespace {

// The saved items of the open catalogue as a file: a server's are copied into a temporary one.
template <class F>
auto FromLocalCopy(const TDataModule1& data, F use) {
    const TADOConnection& connection = data.ADOConnection1;
    if (!connection.OnServer()) return use(connection.DatabaseFile());
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.mdb"));
    PullCatalogue(data.CataloguePath, copy);
    return use(copy);
}

}  // namespace

void TPelidor::WireCatalogueCommands(const TStartOptions& options) {
    TfrmMainForm* f = frmMainForm.get();
    const TLegacyTableSource legacy = options.LegacyTable;
    f->Hooks.UseCatalogue = [this, legacy, server = QString()](const QString& path) mutable {
        // A server's address as it was given (with its password, if it held one): the window
        // knows it only without, and goes back to it when another catalogue cannot be opened.
        if (IsServerAddress(DataModule1->CataloguePath)) server = DataModule1->CataloguePath;
        if (IsServerAddress(path)) {
            DataModule1->CataloguePath = ShownAddress(server) == path ? server : path;
            return true;
        }
        if (!QFileInfo(path).isFile())
            throw EDatabaseError(
                UserText("The catalogue '%1' does not exist.").arg(QDir::toNativeSeparators(path)));
        // An older Access catalogue is carried over first, if the user wants it.
        if (InspectDatabaseFile(path) == TDatabaseFileKind::Jet &&
            !OfferLegacyConversion(path, legacy))
            return false;
        DataModule1->CataloguePath = QFileInfo(path).absoluteFilePath();
        return true;
    };
    f->Hooks.CreateCatalogue = [](const QString& path) { CreateEmptyCatalogue(path); };
    f->Hooks.Export = [this](const QString& path, int format, qint64 branch) {
        return FromLocalCopy(*DataModule1, [&](const QString& file) {
            return ExportCatalogueToFile(file, TExportFormat(format), path, branch);
        });
    };
    f->Hooks.ImportCsv = [](const QString& csv, const QString& dest) {
        const TCsvImportReport report = ImportCsv(csv, dest);
        return QPair<int, QStringList>(report.Items, report.Refused);
    };
    f->Hooks.PrintDocument = [this] {
        return FromLocalCopy(*DataModule1,
                             [](const QString& file) { return CatalogueDocument(file); });
    };
    f->Hooks.LoadRecent = [] { return LoadRecentCatalogues(); };
    f->Hooks.SaveRecent = [this](const QStringList& paths) {
        WithSettings([&] { SaveRecentCatalogues(paths); });
    };
}
