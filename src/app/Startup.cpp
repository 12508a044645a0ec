#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <memory>

#include "app/DM.h"
#include "app/FirstCatalogue.h"
#include "app/LegacyConversion.h"
#include "app/SignalWatch.h"
#include "catalogue/Backups.h"
#include "catalogue/CatalogueMend.h"
#include "catalogue/CatalogueTree.h"
#include "catalogue/CheckStamp.h"
#include "localization/About.h"
#include "localization/QtTranslation.h"
#include "localization/ResourceLocalizer.h"
#include "localization/SettingsUnit.h"
#include "localization/StringCatalogue.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/AppFolders.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/LazyIconStyle.h"
#include "platform/controls/PictureMemory.h"
#include "platform/controls/UiLog.h"
#include "platform/controls/WaitIndicator.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbLog.h"
#include "platform/db/store/FileStore.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

const QString MissingDatabaseText = QStringLiteral(
    "File 'informatica.mdb' was not founded on computer..\rThis program will close.");

// What both windows keep: the section, the geometry keys "<prefix>Height" and so on, with their
// defaults, and the texts.
TSettingsSubject WindowSubject(const QString& section, const QString& prefix, QWidget* window,
                               const QRect& defaults, const TTextTargets& texts,
                               const QStringList& defaultTexts) {
    TSettingsSubject s;
    s.Section = section;
    s.HeightKey = prefix + QStringLiteral("Height");
    s.WidthKey = prefix + QStringLiteral("Width");
    s.LeftKey = prefix + QStringLiteral("Left");
    s.TopKey = prefix + QStringLiteral("Top");
    s.Window = window;
    s.DefaultHeight = defaults.height();
    s.DefaultWidth = defaults.width();
    s.DefaultLeft = defaults.left();
    s.DefaultTop = defaults.top();
    s.Texts = texts;
    s.DefaultTexts = defaultTexts;
    return s;
}

// Runs a piece of work once, just after the window's first paint has been done.
class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(QWidget* window, std::function<void()> work)
        : FWindow(window), FWork(std::move(work)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Paint) {
            FWindow->removeEventFilter(this);
            QTimer::singleShot(0, this, FWork);
        }
        return false;
    }

private:
    QWidget* FWindow;
    std::function<void()> FWork;
};

}  // namespace

TPelidor::TPelidor(const TStartOptions& options) {
    const bool firstStart = !QFileInfo::exists(SettingsPath());
    DataModule1 = std::make_unique<TDataModule1>();
    if (!options.Catalogue.isEmpty()) DataModule1->CatalogueLocation = options.Catalogue;
    FGivenCatalogue = options.FromArguments ? options.Catalogue : QString();
    DataModule1->ServerTimeoutSeconds = StoredServerTimeoutSeconds();
    if (options.NetworkFileSystemProbe)
        DataModule1->ADOConnection1.NetworkFileSystemProbe = options.NetworkFileSystemProbe;
    frmMainForm =
        std::make_unique<TfrmMainForm>(DataModule1->ADOtblProducts, DataModule1->dsADOtblProducts);
    TfrmMainForm* f = frmMainForm.get();
    DataModule1->OnEditingChanged = [f](bool) { f->SetModified(f->HasUnsavedChanges()); };
    // A file's first write waits for the check of the whole file, which says why it may not.
    FOpenCheck = std::make_unique<TOpenCheck>();
    DataModule1->ADOConnection1.AwaitSoundCheck = [this](const QString& path) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const QStringList damage = FOpenCheck->AwaitDamage(path);
        return damage.isEmpty() ? QString() : DamageText(path, damage);
    };
    // A server's password nothing else gives is asked for in a box, for this session only.
    DataModule1->ADOConnection1.AskPassword = [f](const QString& address, const QString& role,
                                                  bool refused) {
        return ShowPasswordPrompt(
            f->isVisible() ? f : nullptr, UserText("Password"),
            (refused ? UserText("The server did not accept that password.") + u' ' : QString()) +
                UserText("The password of the role '%1' on the server '%2':").arg(role, address));
    };
    try {
        FLegacyTable = options.LegacyTable;
        f->SetHost(this);
        f->SetTexts(this);
        f->SetCatalogues(this);
        f->FormCreate();
        // At the first start the window speaks the system's language, when it is one of ours.
        const QString systemLanguage = LanguageForLocale(options.SystemLocale);
        if (firstStart && systemLanguage != f->sLanguage) {
            f->SwitchLanguageTo(systemLanguage);
            WithSettings([this] {
                const TSettingsSubject s = MainFormSubject();
                SaveMainFormSettings(s);
            });
        }
        FFirstPaintWatch = std::make_unique<TFirstPaintWatch>(f, [this] { AfterFirstPaint(); });
        f->show();
    } catch (...) {
        DataModule1->OnEditingChanged = nullptr;  // the window goes before the table closes
        throw;
    }
}

// The first save of each day leaves a copy of the catalogue in its backups folder. A copy that
// cannot be written is said once; the save itself stands.
void TPelidor::BackUpOncePerDay() {
    // A server's catalogue is backed up by the server's own means.
    const TADOConnection& connection = DataModule1->ADOConnection1;
    if (!connection.Connected() || connection.Store().KeepsOwnBackups()) return;
    const QString path = DataModule1->CatalogueLocation;
    const QDate today = QDate::currentDate();
    if (FBackupFailed || !Backups::DueOn(path, today)) return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Made outside the log line, which is not evaluated while its category is off.
        bool unchanged = false;
        const QString copy = Backups::Make(path, today, &unchanged);
        qCInfo(lcDb) << (unchanged ? "catalogue unchanged since the backup copy"
                                   : "backup copy written:")
                     << copy;
    } catch (const EDatabaseError& e) {
        FBackupFailed = true;
        ShowMessageBox(frmMainForm.get(), e.Message(), QApplication::applicationName(), mtWarning,
                       mbOK, mbOK);
    }
}

// What the first sight of the window does not need waits until it is painted.
void TPelidor::AfterFirstPaint() {
    // Drawn at four sizes for the window manager, it cost the first paint some milliseconds:
    // the window, and the boxes after it, get it now.
    frmMainForm->ShowProgramIcon();
    QApplication::setWindowIcon(frmMainForm->windowIcon());
    WarnOfPasswordInArguments();
    frmMainForm->OfferKeptChanges();
    About();
    CheckTreeInBackground();
    FAfterFirstPaintDone = true;
}

// A password in the address given at start can be read by anyone on this computer (the list
// of running programs shows it): said once, with what to do instead.
void TPelidor::WarnOfPasswordInArguments() {
    if (FGivenCatalogue.isEmpty() || !IsServerAddress(FGivenCatalogue)) return;
    const QUrl url(FGivenCatalogue);
    if (!url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password")))
        ShowMessageBox(frmMainForm.get(),
                       UserText("The address given to the program holds a password, which other "
                                "users of this computer can see among the running programs. Put "
                                "it in ~/.pgpass or PGPASSWORD instead, or leave it out and type "
                                "it when the program asks."),
                       QApplication::applicationName(), mtWarning, mbOK, mbOK);
}

TAboutBox* TPelidor::About() {
    if (AboutBox) return AboutBox.get();
    AboutBox = std::make_unique<TAboutBox>(frmMainForm.get());
    WireAboutBox();
    AboutBox->FormCreate();
    if (!FAboutTexts.isEmpty()) AboutBox->SetTexts(FAboutTexts);
    return AboutBox.get();
}

void TPelidor::CheckTreeInBackground() {
    const TADOConnection& connection = DataModule1->ADOConnection1;
    // nothing could be mended; a server's tree is its administrator's (pelidor-db check)
    if (!connection.Connected() || connection.ReadOnly() || connection.Store().KeepsOwnBackups())
        return;
    const QString path = DataModule1->CatalogueLocation;
    try {
        // Nobody has changed the file since its last sound check: read whole again, it would
        // only say the same.
        if (StampHolds(DataModule1->ADOConnection1.Store())) {
            qCInfo(lcDb) << "the catalogue is unchanged since its last sound check";
            FOpenCheck->Start(
                path, frmMainForm.get(), [this, path] { OpenCheckFinished(path); }, false);
            return;
        }
    } catch (const EDatabaseError& e) {
        qCWarning(lcDb) << "the stamp of the catalogue's last check could not be read:"
                        << e.Message();
    }
    FOpenCheck->Start(path, frmMainForm.get(), [this, path] { OpenCheckFinished(path); });
}

bool TPelidor::Settling() const {
    return !FAfterFirstPaintDone || (FOpenCheck && FOpenCheck->Running());
}

void TPelidor::OpenCheckFinished(const QString& path) {
    // A check of a file since left, or one that a later start took over, says nothing now.
    if (FOpenCheck->Path() != path || !FOpenCheck->Done() || DataModule1->CatalogueLocation != path)
        return;
    // Not in the middle of a request of the store's: asked again once it is answered.
    if (TWaitIndicator::Waiting())
        return QTimer::singleShot(100, frmMainForm.get(),
                                  [this, path] { OpenCheckFinished(path); });
    const QStringList damage = FOpenCheck->Damage();
    if (!damage.isEmpty()) {
        bool mended = false;
        frmMainForm->OfferMend(DamageText(path, damage) + u' ' +
                                   UserText("Mend it now? Its indexes are rebuilt if only they are "
                                            "damaged; else the items that can still be read are "
                                            "carried into a new file. The damaged file is kept "
                                            "beside it first."),
                               [&mended, path] {
                                   const TMendReport mend = MendDamagedCatalogue(path);
                                   mended = true;
                                   const QString copy = QDir::toNativeSeparators(mend.Backup);
                                   return mend.Reindexed
                                              ? UserText(
                                                    "The catalogue's indexes were damaged "
                                                    "and have been rebuilt; every item (%1) "
                                                    "is kept. The file as it was is in "
                                                    "'%2'.")
                                                    .arg(mend.Saved)
                                                    .arg(copy)
                                              : UserText(
                                                    "%1 item(s) were carried into a new "
                                                    "catalogue file; %2 could not be read. "
                                                    "The damaged file is kept in '%3'.")
                                                    .arg(mend.Saved)
                                                    .arg(mend.Lost)
                                                    .arg(copy);
                               });
        if (mended) CheckTreeInBackground();  // the mended file, afresh: its tree
        return;
    }
    TADOConnection& connection = DataModule1->ADOConnection1;
    try {
        if (connection.Connected()) connection.Store().BeforeWriting();
    } catch (const EDatabaseError& e) {
        qCWarning(lcDb) << "the catalogue's upkeep after its check failed:" << e.Message();
    }
    // An item counter another program left wrong would have the window show another number of
    // items than the catalogue holds: it says what the table holds again.
    if (FOpenCheck->CounterWrong() && connection.Connected() && !connection.ReadOnly()) {
        try {
            const QString sql = QStringLiteral("UPDATE %1 SET n = (SELECT count(*) FROM %2)")
                                    .arg(QLatin1String(ItemSchema::RowCounterTable),
                                         QLatin1String(ItemSchema::TableName));
            connection.Store().Save({TStatement{sql, {}}}, {});
            frmMainForm->WriteRecordCount();
        } catch (const EDatabaseError& e) {
            qCWarning(lcDb) << "the item counter could not be set right:" << e.Message();
        }
    }
    const qint64 problems = FOpenCheck->TreeProblems();
    if (problems == 0) {
        try {
            if (connection.Connected()) KeepStamp(connection.Store(), FOpenCheck->Stamp());
        } catch (const EDatabaseError& e) {
            qCWarning(lcDb) << "the stamp of the catalogue's sound check could not be kept:"
                            << e.Message();
        }
        return;
    }
    frmMainForm->OfferTreeRepair(problems, [path] {
        const TTreeRepair repair = RepairCatalogueTree(path);
        return TfrmMainForm::TRepairResult{repair.ChangedCount, repair.Backup};
    });
}

QString TPelidor::DamageText(const QString& path, const QStringList& damage) const {
    QStringList shown = damage.mid(0, 3);
    if (damage.size() > 3) shown << UserText("and %1 more").arg(damage.size() - 3);
    return UserText(
               "The catalogue '%1' is damaged below the tree (%2); nothing has been written "
               "to it since it was opened, and your changes are kept.")
        .arg(QDir::toNativeSeparators(path), shown.join(QStringLiteral("; ")));
}

TPelidor::~TPelidor() {
    FFirstPaintWatch.reset();
    if (FOpenCheck) FOpenCheck->Stop();  // interrupted, not waited out
    // The table is closed last, with the window that shows its state already gone.
    if (DataModule1) DataModule1->OnEditingChanged = nullptr;
    AboutBox.reset();
    frmMainForm.reset();
    DataModule1.reset();
}

TSettingsSubject TPelidor::MainFormSubject() {
    TfrmMainForm* f = frmMainForm.get();
    TSettingsSubject s =
        WindowSubject(QStringLiteral("MAINFORM"), QStringLiteral("frmMainForm"), f,
                      QRect(201, 20, 582, 583), f->TextTargets(), f->DefaultTexts());
    s.GetLanguage = [f] { return f->sLanguage; };
    s.SetLanguage = [f](const QString& v) { f->sLanguage = v; };
    s.DefaultLanguage = QStringLiteral("Português");
    s.AllTexts = [f](const std::function<void()>& set) { f->WithAllTexts(set); };
    s.GetDependentsByName = [f] { return f->DependentsByName(); };
    s.SetDependentsByName = [f](bool byName) { f->ShowDependentsByName(byName); };
    s.Resizable = true;
    return s;
}

TSettingsSubject TPelidor::AboutBoxSubject() {
    return WindowSubject(QStringLiteral("ABOUTBOX"), QStringLiteral("About"), AboutBox.get(),
                         QRect(200, 108, 318, 316), AboutBox->TextTargets(),
                         AboutBox->DefaultTexts());
}

// A settings file that cannot be written is reported once; the program carries on without it.
void TPelidor::WithSettings(const std::function<void()>& work) {
    try {
        work();
    } catch (const ESettingsPutAside& e) {
        // A new file is written in its place: places and texts are kept from now on.
        qCWarning(lcSettings) << "settings file:" << e.what();
        if (FSettingsFailureReported) return;
        FSettingsFailureReported = true;
        ShowErrorMessage(QApplication::activeWindow(), QString::fromUtf8(e.what()));
    } catch (const std::runtime_error& e) {
        qCWarning(lcSettings) << "settings file:" << e.what();
        if (FSettingsFailureReported) return;
        FSettingsFailureReported = true;
        ShowErrorMessage(
            QApplication::activeWindow(),
            QString::fromUtf8(e.what()) +
                UserText("\rThe program goes on; window places and texts will not be kept."));
    }
}

void TPelidor::LoadSettings() {
    WithSettings([this] {
        TSettingsSubject s = MainFormSubject();
        LoadMainFormSettings(s);
    });
}

void TPelidor::SaveSettings() {
    WithSettings([this] { SaveMainFormSettings(MainFormSubject()); });
}

void TPelidor::ShowAboutBox() { About()->exec(); }

QString TPelidor::PictureFolder() { return StoredPictureFolder(); }

void TPelidor::SetPictureFolder(const QString& folder) {
    WithSettings([&] { SavePictureFolder(folder); });
}

int TPelidor::PictureLongestSide() { return StoredPictureLongestSide(); }

QList<QPair<QString, int>> TPelidor::Languages() {
    TResourceLocalizer::TLanguageList languages;
    TResourceLocalizer::GetLanguages(languages);
    return languages;
}

QStringList TPelidor::CatalogueTexts(int base) {
    static_assert(CataloguePosition::FirstTreeText == TreeTextsFirst &&
                  CataloguePosition::TreeTextCount == TreeTextsCount &&
                  CataloguePosition::FirstWindowText == WindowTextsFirst &&
                  CataloguePosition::WindowTextCount == WindowTextsCount);
    return Texts(base, CataloguePosition::FirstText, CataloguePosition::LastText);
}

QStringList TPelidor::Texts(int base, int first, int last) {
    QList<int> positions;
    for (int p = first; p <= last; ++p) positions.append(p);
    QStringList texts;
    TResourceLocalizer::GetStrings(texts, base, positions);
    return texts;
}

void TPelidor::LanguageChanged(const QString& language) { ApplyQtTranslation(language); }

void TPelidor::ApplyAboutTexts(const QStringList& texts) {
    FAboutTexts = texts;
    if (AboutBox) AboutBox->SetTexts(texts);
}

void TPelidor::WireAboutBox() {
    AboutBox->OnFormCreate = [this] {
        WithSettings([this] {
            TSettingsSubject s = AboutBoxSubject();
            LoadAboutBoxSettings(s);
        });
    };
    AboutBox->OnFormClose = [this] {
        WithSettings([this] { SaveAboutBoxSettings(AboutBoxSubject()); });
    };
}

void ShowMissingDatabaseBox(const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    std::fprintf(
        stderr,
        "Pelidor: File 'informatica.mdb' was not founded on computer.. This program will close.\n"
        "Pelidor: looked for %s\n",
        qPrintable(shown));
    // Said in the language the program was left in, or the system's at a first start.
    ApplyQtTranslation(StoredLanguage());
    const QString where =
        UserText(
            "\r\rLooked for: %1\rTo make one: pelidor-db sample \"%1\" (a sample catalogue) "
            "or pelidor-db create \"%1\" (an empty one); or start the program with the "
            "path of a catalogue.")
            .arg(shown);
    ShowMessageBox(nullptr, MissingDatabaseText + where, QStringLiteral("ATTENTION"), mtError, mbOK,
                   mbOK);
}

// Something other than a file stands where the catalogue should be (a folder of its name): said
// as it is, not as a catalogue that is missing.
void ShowNotACatalogueBox(const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    ApplyQtTranslation(StoredLanguage());
    const QString text =
        UserText("'%1' is a folder or a device, not a catalogue file.").arg(shown) +
        UserText(
            "\r\rThis program will close. Give the folder another name, or start the "
            "program with the path of a catalogue.");
    std::fprintf(stderr, "Pelidor: %s\n",
                 qPrintable(QString(text).replace(u'\r', u' ').simplified()));
    ShowMessageBox(nullptr, text, QStringLiteral("ATTENTION"), mtError, mbOK, mbOK);
}

std::unique_ptr<TPelidor> StartPelidor(const TStartOptions& given) {
    QApplication::setApplicationName(QStringLiteral("Pelidor"));
    // Docks match the window to the desktop entry by this name (and the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelidor.Pelidor"));
    KeepPictureBuffersInHeap();
    // The catalogue given at start, else the one the settings name, else the usual one.
    TStartOptions options = given;
    if (options.Catalogue.isEmpty()) options.Catalogue = StoredCatalogue();
    const QString path =
        options.Catalogue.isEmpty() ? TDataModule1::DatabasePath() : options.Catalogue;
    // What only a file has: a conversion to finish, a file to find, an older format to carry over.
    const QString file = LocalFile(path);
    // What the file's schema is compared with is made while the window is.
    if (!file.isEmpty()) TFileStore::PrepareSchemaCheck(ItemSchema::Description());
    if (!file.isEmpty()) FinishInterruptedConversion(file);
    // Only a file counts: a folder of that name is no catalogue. An installed copy's first
    // start, with nothing where it keeps its catalogue, offers to make one or open another.
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        if (QFileInfo::exists(file)) {
            ShowNotACatalogueBox(file);
            return nullptr;
        }
        if (PortableCopy() || path != TDataModule1::DatabasePath()) {
            ShowMissingDatabaseBox(file);
            return nullptr;
        }
        ApplyQtTranslation(StoredLanguage());
        options.Catalogue = OfferFirstCatalogue(file);
        if (options.Catalogue.isEmpty()) return nullptr;
        return StartPelidor(options);
    }
    if (!dynamic_cast<TLazyIconStyle*>(QApplication::style()))
        QApplication::setStyle(new TLazyIconStyle(QApplication::style()->name()));
    // A catalogue of the older Access version is carried over first, if the user wants it.
    if (!file.isEmpty() && InspectDatabaseFile(file) == TDatabaseFileKind::Jet &&
        !OfferLegacyConversion(file, options.LegacyTable))
        return nullptr;
    return std::make_unique<TPelidor>(options);
}

int RunPelidor(const TStartOptions& options) {
    int code = 1;
    try {
        if (const std::unique_ptr<TPelidor> program = StartPelidor(options)) {
            // Ended by a signal: the work in hand is kept for the next start, nothing asked.
            TSignalWatch watch([&program] { program->frmMainForm->CloseKeepingWork(); });
            code = QApplication::exec();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pelidor: %s\n", e.what());
        code = 1;
    }
    return code;
}
