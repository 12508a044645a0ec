#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "app/DM.h"
#include "app/LegacyConversion.h"
#include "localization/About.h"
#include "localization/ResourceLocalizer.h"
#include "localization/SettingsUnit.h"
#include "localization/StringCatalogue.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/DatabaseFile.h"

namespace {
std::unique_ptr<TDataModule1> TheDataModule;
std::unique_ptr<TfrmMainForm> TheMainForm;
std::unique_ptr<TAboutBox> TheAboutBox;
bool SettingsFailureReported = false;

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

TSettingsSubject MainFormSubject() {
    TfrmMainForm* f = frmMainForm;
    TSettingsSubject s =
        WindowSubject(QStringLiteral("MAINFORM"), QStringLiteral("frmMainForm"), f,
                      QRect(201, 20, 582, 583), f->TextTargets(), f->DefaultTexts());
    s.GetLanguage = [f] { return f->sLanguage; };
    s.SetLanguage = [f](const QString& v) { f->sLanguage = v; };
    s.DefaultLanguage = QStringLiteral("Português");
    return s;
}

TSettingsSubject AboutBoxSubject() {
    return WindowSubject(QStringLiteral("ABOUTBOX"), QStringLiteral("About"), AboutBox,
                         QRect(200, 108, 318, 316), AboutBox->TextTargets(),
                         AboutBox->DefaultTexts());
}

// A settings file that cannot be written is reported once; the program carries on without it.
void WithSettings(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& e) {
        qCWarning(lcSettings) << "settings file:" << e.what();
        if (SettingsFailureReported) return;
        SettingsFailureReported = true;
        ShowErrorMessage(
            QApplication::activeWindow(),
            QString::fromUtf8(e.what()) +
                QStringLiteral("\rThe program goes on; window places and texts will not be kept."));
    }
}

void WireMainForm(TfrmMainForm* f) {
    f->FetchLanguages = [] {
        TResourceLocalizer::TLanguageList languages;
        TResourceLocalizer::GetLanguages(languages);
        return languages;
    };
    f->FetchCatalogueTexts = [](int base) {
        QList<int> positions;
        for (int p = 1; p <= 86; ++p) positions.append(p);
        QStringList texts;
        TResourceLocalizer::GetStrings(texts, base, positions);
        return texts;
    };
    f->FetchTreeTexts = [](int base) {
        QList<int> positions;
        for (int p = TreeTextsFirst; p < TreeTextsFirst + TreeTextsCount; ++p) positions.append(p);
        QStringList texts;
        TResourceLocalizer::GetStrings(texts, base, positions);
        return texts;
    };
    f->ApplyAboutTexts = [](const QStringList& texts) {
        if (AboutBox) AboutBox->SetTexts(texts);
    };
    f->LoadMainFormSettings = [] {
        WithSettings([] {
            TSettingsSubject s = MainFormSubject();
            LoadMainFormSettings(s);
        });
    };
    f->SaveMainFormSettings = [] { WithSettings([] { SaveMainFormSettings(MainFormSubject()); }); };
    f->ShowAboutBox = [] {
        if (AboutBox) AboutBox->exec();
    };
}

void WireAboutBox(TAboutBox* a) {
    a->OnFormCreate = [] {
        WithSettings([] {
            TSettingsSubject s = AboutBoxSubject();
            LoadAboutBoxSettings(s);
        });
    };
    a->OnFormClose = [] { WithSettings([] { SaveAboutBoxSettings(AboutBoxSubject()); }); };
}
}  // namespace

void ShowMissingDatabaseBox() {
    std::fprintf(
        stderr,
        "Pelidor: File 'informatica.mdb' was not founded on computer.. This program will close.\n"
        "Pelidor: looked for %s\n",
        qPrintable(QDir::toNativeSeparators(TDataModule1::DatabasePath())));
    ShowMessageBox(nullptr, MissingDatabaseText, QStringLiteral("ATTENTION"), mtError, mbOK, mbOK);
}

bool StartPelidor() {
    // Only a file counts: a folder of that name is no catalogue.
    if (!QFileInfo(TDataModule1::DatabasePath()).isFile()) {
        ShowMissingDatabaseBox();
        return false;
    }
    QApplication::setApplicationName(QStringLiteral("Pelidor"));
    // A catalogue of the older Access version is carried over first, if the user wants it.
    if (InspectDatabaseFile(TDataModule1::DatabasePath()) == TDatabaseFileKind::Jet &&
        !OfferLegacyConversion(TDataModule1::DatabasePath()))
        return false;
    SettingsFailureReported = false;
    TheDataModule = std::make_unique<TDataModule1>();
    DataModule1 = TheDataModule.get();
    TheMainForm =
        std::make_unique<TfrmMainForm>(DataModule1->ADOtblProducts, DataModule1->dsADOtblProducts);
    frmMainForm = TheMainForm.get();
    QApplication::setWindowIcon(frmMainForm->windowIcon());
    WireMainForm(frmMainForm);
    frmMainForm->FormCreate();
    TheAboutBox = std::make_unique<TAboutBox>(frmMainForm);
    AboutBox = TheAboutBox.get();
    WireAboutBox(AboutBox);
    AboutBox->FormCreate();
    frmMainForm->show();
    return true;
}

void StopPelidor() {
    AboutBox = nullptr;
    TheAboutBox.reset();
    frmMainForm = nullptr;
    TheMainForm.reset();
    DataModule1 = nullptr;
    TheDataModule.reset();
}

int RunPelidor() {
    int code = 1;
    try {
        if (StartPelidor()) code = QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pelidor: %s\n", e.what());
        code = 1;
    }
    StopPelidor();
    return code;
}
