#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "DM.h"
#include "Dialogs.h"
#include "MainForm.h"

namespace {
std::unique_ptr<TDataModule1> TheDataModule;
std::unique_ptr<TfrmMainForm> TheMainForm;

const QString MissingDatabaseText = QStringLiteral(
    "File 'informatica.mdb' was not founded on computer..\rThis program will close.");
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
    TheDataModule = std::make_unique<TDataModule1>();
    DataModule1 = TheDataModule.get();
    TheMainForm = std::make_unique<TfrmMainForm>(DataModule1->ADOtblProducts, DataModule1->dsADOtblProducts);
    frmMainForm = TheMainForm.get();
    frmMainForm->FormCreate();
    frmMainForm->show();
    return true;
}

void StopPelidor() {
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
