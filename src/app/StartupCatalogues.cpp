// The composition root's share of the file menu: catalogues opened, made, exported, imported and
// printed for the main window.

#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>

#include "app/DM.h"
#include "app/LegacyConversion.h"
#include "app/Startup.h"
#include "catalogue/CatalogueCompact.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CsvImport.h"
#include "mainwindow/MainForm.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/store/StoreFactory.h"
#include "text/UserText.h"

bool TPelidor::UseCatalogue(const QString& location) {
    // A location as it was given (a server's address with its password, if it held one): the
    // window knows it as shown, and goes back to it when another catalogue cannot be opened.
    const QString open = DataModule1->CatalogueLocation;
    if (ShownLocation(open) != QDir::toNativeSeparators(open)) FGivenLocation = open;
    const QString path = LocalFile(location);
    if (path.isEmpty()) {
        DataModule1->CatalogueLocation =
            ShownLocation(FGivenLocation) == location ? FGivenLocation : location;
        return true;
    }
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(
            UserText("The catalogue '%1' does not exist.").arg(QDir::toNativeSeparators(path)));
    // An older Access catalogue is carried over first, if the user wants it.
    if (InspectDatabaseFile(path) == TDatabaseFileKind::Jet &&
        !OfferLegacyConversion(path, FLegacyTable))
        return false;
    DataModule1->CatalogueLocation = QFileInfo(path).absoluteFilePath();
    // Checked whole from now, beside the window that opens it.
    const QString opened = DataModule1->CatalogueLocation;
    FOpenCheck->Start(opened, frmMainForm.get(), [this, opened] { OpenCheckFinished(opened); });
    return true;
}

void TPelidor::CreateCatalogue(const QString& path) { CreateEmptyCatalogue(path); }

int TPelidor::Export(const QString& path, int format, const std::vector<qint64>& branches,
                     const std::function<void(int, int)>& progress) {
    return ExportCatalogueToFile(DataModule1->CatalogueLocation, TExportFormat(format), path,
                                 branches, progress);
}

TCatalogueService::TImported TPelidor::ImportCsv(const QString& csv, const QString& dest,
                                                 const std::optional<QList<TCsvColumn>>& columns,
                                                 const std::function<void(int, int)>& progress) {
    const TCsvImportReport report = ::ImportCsv(csv, dest, progress, columns);
    return {report.Items, report.Notes, report.Refused};
}

void TPelidor::Print(QPagedPaintDevice& printer, const std::vector<qint64>& branches,
                     const std::function<void(int done, int total)>& progress) {
    PrintCatalogue(DataModule1->CatalogueLocation, printer, branches, progress);
}

TCatalogueService::TCompacted TPelidor::Compact() {
    const TCompactReport report = CompactCatalogue(DataModule1->CatalogueLocation);
    return {report.Converted, report.BytesBefore, report.BytesAfter, report.Backup};
}

QStringList TPelidor::RecentCatalogues() { return LoadRecentCatalogues(); }

void TPelidor::SaveRecentCatalogues(const QStringList& paths) {
    WithSettings([&] { ::SaveRecentCatalogues(paths); });
}
