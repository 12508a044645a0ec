#pragma once

#include <QLocale>
#include <functional>
#include <memory>

#include "app/LegacyConversion.h"
#include "app/OpenCheck.h"
#include "localization/SettingsUnit.h"
#include "mainwindow/MainFormHost.h"

class QThread;
class TAboutBox;
class TDataModule1;
class TfrmMainForm;

struct TStartOptions {
    QString Catalogue;  // the catalogue to open; empty: the usual one (TDataModule1::DatabasePath)
    TLegacyTableSource LegacyTable = ReadLegacyTable;  // rows of a catalogue to convert
    QLocale SystemLocale = QLocale::system();          // the first start's language follows it
    std::function<bool(const QString&)> NetworkFileSystemProbe;  // empty: the file system's word
    bool FromArguments = false;  // the catalogue was given on the command line
};

// The program's composition root: it makes the data module, the main window and the About
// window, wires them to each other, to the settings file and to the string catalogue, and
// frees them in the opposite order; it is what the main window asks of the program around it.
// The members carry the names the program has always given these objects.
class TPelidor final : private TMainFormHost, private TLanguageTexts, private TCatalogueService {
public:
    explicit TPelidor(
        const TStartOptions& options = {});  // creates the windows, shows the main one
    ~TPelidor();
    TPelidor(const TPelidor&) = delete;
    TPelidor& operator=(const TPelidor&) = delete;

    std::unique_ptr<TDataModule1> DataModule1;
    std::unique_ptr<TfrmMainForm> frmMainForm;
    std::unique_ptr<TAboutBox> AboutBox;  // made just after the main window's first paint
    TAboutBox* About();                   // the About window, made now if not yet
    // Still at what follows the first paint: the opened file's check among it.
    bool Settling() const;

private:
    // TMainFormHost
    void LoadSettings() override;
    void SaveSettings() override;
    void ShowAboutBox() override;
    void Saved() override { BackUpOncePerDay(); }
    QString PictureFolder() override;
    void SetPictureFolder(const QString& folder) override;
    int PictureLongestSide() override;
    // TLanguageTexts
    QList<QPair<QString, int>> Languages() override;
    QStringList CatalogueTexts(int base) override;
    QStringList Texts(int base, int first, int last) override;
    void LanguageChanged(const QString& language) override;
    void ApplyAboutTexts(const QStringList& texts) override;
    // TCatalogueService (StartupCatalogues.cpp)
    bool UseCatalogue(const QString& location) override;
    void CreateCatalogue(const QString& path) override;
    int Export(const QString& path, int format, const std::vector<qint64>& branches,
               const std::function<void(int, int)>& progress) override;
    TImported ImportCsv(const QString& csv, const QString& dest,
                        const std::optional<QList<TCsvColumn>>& columns,
                        const std::function<void(int, int)>& progress) override;
    void Print(QPagedPaintDevice& printer, const std::vector<qint64>& branches,
               const std::function<void(int done, int total)>& progress) override;
    TCompacted Compact() override;
    QStringList RecentCatalogues() override;
    void SaveRecentCatalogues(const QStringList& paths) override;

    void WireAboutBox();
    TLegacyTableSource FLegacyTable;
    QString FGivenCatalogue;  // as given on the command line
    QString FGivenLocation;   // a server's address as it was given, with its password
    TSettingsSubject MainFormSubject();
    TSettingsSubject AboutBoxSubject();
    void WithSettings(const std::function<void()>& work);
    // The file is checked whole beside the running window (a whole-file read would slow the
    // start): damage is offered for mending, then problems of the tree for repair. Nothing is
    // written to the file before the first part has passed.
    void CheckTreeInBackground();
    void OpenCheckFinished(const QString& path);
    QString DamageText(const QString& path, const QStringList& damage) const;
    void WarnOfPasswordInArguments();
    void AfterFirstPaint();
    void BackUpOncePerDay();
    bool FBackupFailed = false;

    std::unique_ptr<QObject> FFirstPaintWatch;
    QStringList FAboutTexts;  // the language's texts, when switched before the window was made

    std::unique_ptr<TOpenCheck> FOpenCheck;
    bool FAfterFirstPaintDone = false;

    bool FSettingsFailureReported = false;
};

// The program's start: everything up to the message loop. It gives the running program's
// objects, or none when the loop should not run; freeing them ends the program.
// RunPelidor is the whole program.
std::unique_ptr<TPelidor> StartPelidor(const TStartOptions& options = {});
int RunPelidor(const TStartOptions& options = {});

// The box shown when the catalogue is missing (also written to standard error).
void ShowMissingDatabaseBox(const QString& path);
