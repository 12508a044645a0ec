#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "About.h"
#include "DM.h"
#include "DatabaseFile.h"
#include "Dialogs.h"
#include "LegacyConversion.h"
#include "MainForm.h"
#include "ResourceLocalizer.h"
#include "SettingsUnit.h"

namespace {
std::unique_ptr<TDataModule1> TheDataModule;
std::unique_ptr<TfrmMainForm> TheMainForm;
std::unique_ptr<TAboutBox> TheAboutBox;
bool SettingsFailureReported = false;

const QString MissingDatabaseText = QStringLiteral(
    "File 'informatica.mdb' was not founded on computer..\rThis program will close.");

TSettingsSubject MainFormSubject() {
    TfrmMainForm* f = frmMainForm;
    TSettingsSubject s;
    s.Section = QStringLiteral("MAINFORM");
    s.HeightKey = QStringLiteral("frmMainFormHeight");
    s.WidthKey = QStringLiteral("frmMainFormWidth");
    s.LeftKey = QStringLiteral("frmMainFormLeft");
    s.TopKey = QStringLiteral("frmMainFormTop");
    s.Window = f;
    s.GetLanguage = [f] { return f->sLanguage; };
    s.SetLanguage = [f](const QString& v) { f->sLanguage = v; };
    s.Texts = f->TextTargets();
    s.DefaultHeight = 583;
    s.DefaultWidth = 582;
    s.DefaultLeft = 201;
    s.DefaultTop = 20;
    s.DefaultLanguage = QStringLiteral("Português");
    s.DefaultTexts = f->DefaultTexts();
    return s;
}

TSettingsSubject AboutBoxSubject() {
    TAboutBox* a = AboutBox;
    TSettingsSubject s;
    s.Section = QStringLiteral("ABOUTBOX");
    s.HeightKey = QStringLiteral("AboutHeight");
    s.WidthKey = QStringLiteral("AboutWidth");
    s.LeftKey = QStringLiteral("AboutLeft");
    s.TopKey = QStringLiteral("AboutTop");
    s.Window = a;
    s.Texts = a->TextTargets();
    s.DefaultHeight = 316;
    s.DefaultWidth = 318;
    s.DefaultLeft = 200;
    s.DefaultTop = 108;
    s.DefaultTexts = a->DefaultTexts();
    return s;
}

// A settings file that cannot be written is reported once; the program carries on without it.
void WithSettings(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& e) {
        if (SettingsFailureReported) return;
        SettingsFailureReported = true;
        ShowErrorMessage(QApplication::activeWindow(),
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
    std::fprintf(stderr, "Pelidor: File 'informatica.mdb' was not founded on computer.. This program will close.\n"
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
    TheMainForm = std::make_unique<TfrmMainForm>(DataModule1->ADOtblProducts, DataModule1->dsADOtblProducts);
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
