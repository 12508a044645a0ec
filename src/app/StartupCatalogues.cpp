// The composition root's share of the file menu: catalogue files opened, made, exported,
// imported and printed for the main window.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include "app/DM.h"
#include "app/LegacyConversion.h"
#include "app/Startup.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CsvImport.h"
#include "mainwindow/MainForm.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/store/StoreFactory.h"
#include "text/UserText.h"

void TPelidor::WireCatalogueCommands(const TStartOptions& options) {
    TfrmMainForm* f = frmMainForm.get();
    const TLegacyTableSource legacy = options.LegacyTable;
    f->Hooks.UseCatalogue = [this, legacy, given = QString()](const QString& location) mutable {
        // A location as it was given (a server's address with its password, if it held one): the
        // window knows it as shown, and goes back to it when another catalogue cannot be opened.
        const QString open = DataModule1->CatalogueLocation;
        if (ShownLocation(open) != QDir::toNativeSeparators(open)) given = open;
        const QString path = LocalFile(location);
        if (path.isEmpty()) {
            DataModule1->CatalogueLocation = ShownLocation(given) == location ? given : location;
            return true;
        }
        if (!QFileInfo(path).isFile())
            throw EDatabaseError(
                UserText("The catalogue '%1' does not exist.").arg(QDir::toNativeSeparators(path)));
        // An older Access catalogue is carried over first, if the user wants it.
        if (InspectDatabaseFile(path) == TDatabaseFileKind::Jet &&
            !OfferLegacyConversion(path, legacy))
            return false;
        DataModule1->CatalogueLocation = QFileInfo(path).absoluteFilePath();
        return true;
    };
    f->Hooks.CreateCatalogue = [](const QString& path) { CreateEmptyCatalogue(path); };
    f->Hooks.Export = [this](const QString& path, int format, qint64 branch) {
        return ExportCatalogueToFile(DataModule1->CatalogueLocation, TExportFormat(format), path,
                                     branch);
    };
    f->Hooks.ImportCsv = [](const QString& csv, const QString& dest) {
        const TCsvImportReport report = ImportCsv(csv, dest);
        return QPair<int, QStringList>(report.Items, report.Refused);
    };
    f->Hooks.PrintDocument = [this] { return CatalogueDocument(DataModule1->CatalogueLocation); };
    f->Hooks.LoadRecent = [] { return LoadRecentCatalogues(); };
    f->Hooks.SaveRecent = [this](const QStringList& paths) {
        WithSettings([&] { SaveRecentCatalogues(paths); });
    };
}
