#include "MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "ADOConnection.h"
#include "ADODataSet.h"
#include "Dialogs.h"
#include "ZEVUVUrir.h"

TfrmMainForm* frmMainForm = nullptr;
QColor SavedBackgroundColour;

TfrmMainForm::TfrmMainForm(TADOTable& products, TDataSource& source, QWidget* parent)
    : QMainWindow(parent),
      MessageUnsaved(QStringLiteral("A tabela TEM alterações não guardadas")),
      MessageNoChanges(QStringLiteral("A tabela não tem alterações por guardar")),
      ADOtblProducts(products),
      dsADOtblProducts(source) {
    CreateControls();
}

void TfrmMainForm::CreateControls() {
    setWindowTitle(QStringLiteral("Pelidor"));
    resize(566, 524);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(91);
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, QColor(253, 251, 242));
    Panel1->setPalette(panelPalette);
    auto* panelLayout = new QHBoxLayout(Panel1);
    lblRecords = new QLabel(QStringLiteral("Total de registos:"), Panel1);
    lblRecords->setObjectName(QStringLiteral("lblRecords"));
    lblCount = new QLabel(Panel1);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    QPalette countPalette = lblCount->palette();
    countPalette.setColor(QPalette::WindowText, QColor(128, 0, 128));
    lblCount->setPalette(countPalette);
    panelLayout->addWidget(lblRecords);
    panelLayout->addWidget(lblCount);
    panelLayout->addStretch();
    layout->addWidget(Panel1);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    ZEVUVUrir1 = new TZEVUVUrir(splitter);
    ZEVUVUrir1->setObjectName(QStringLiteral("ZEVUVUrir1"));
    ZEVUVUrir1->setMinimumWidth(277);
    QPalette treePalette = ZEVUVUrir1->palette();
    treePalette.setColor(QPalette::Base, QColor(230, 230, 230));
    ZEVUVUrir1->setPalette(treePalette);
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    fields->SetKeyFieldName(QStringLiteral("PK"));
    fields->SetParentFieldName(QStringLiteral("NODE"));
    fields->SetListFieldName(QStringLiteral("NOME"));
    fields->SetHasChildrenFieldName(QStringLiteral("HasDependent"));
    fields->SetParentOfRootValue(QStringLiteral("0"));
    ZEVUVUrir1->SetDataSource(&dsADOtblProducts);
    Panel2 = new QWidget(splitter);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumWidth(286);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setMinimumWidth(220);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(180);
    StatusPanel1->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    setStatusBar(StatusBar1);
}

void TfrmMainForm::FormCreate() {
    // The two hidden language lists come with the language switch.
    StatusPanel1->setText(MessageNoChanges);
    SavedBackgroundColour = QApplication::palette().color(QPalette::Button);
    try {
        if (LoadMainFormSettings) LoadMainFormSettings();
        if (!ADOtblProducts.Active()) {
            ADOtblProducts.SetTableName(QStringLiteral("Processing"));
            ADOtblProducts.Open();
            ADOtblProducts.SetSort(QStringLiteral("PK"));
            ADOtblProducts.First();
            WriteRecordCount();
            ReportReadOnlyCatalogue();
        }
    } catch (const std::exception& e) {
        // The window still comes up; the steps after the failing one are skipped.
        const auto* dbError = dynamic_cast<const EDatabaseError*>(&e);
        ShowErrorMessage(this, dbError ? dbError->Message() : QString::fromLocal8Bit(e.what()));
    }
}

void TfrmMainForm::ReportReadOnlyCatalogue() {
    const TADOConnection* connection = ADOtblProducts.Connection();
    if (!connection || !connection->ReadOnly()) return;
    ShowMessageBox(this,
                   QStringLiteral("The catalogue '%1' is read-only: you can browse it, but changes cannot be "
                                  "saved until the file and its folder can be written.")
                       .arg(QDir::toNativeSeparators(connection->DatabaseFile())),
                   QApplication::applicationName(), mtWarning, mbOK, mbOK);
}

void TfrmMainForm::WriteRecordCount() { lblCount->setText(QString::number(ADOtblProducts.RecordCount())); }

void TfrmMainForm::FormShow() {
    QPalette p = palette();
    p.setColor(QPalette::Window, SavedBackgroundColour);
    setPalette(p);
}

void TfrmMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmMainForm::FormClose(TCloseAction& Action) {
    Action = caNone;
    if (ADOtblProducts.State() == dsEdit) {
        ActCloseExecute();
        return;
    }
    ADOtblProducts.Close();
    if (SaveMainFormSettings) SaveMainFormSettings();
    Action = caFree;
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = caFree;
    try {
        FormClose(action);
    } catch (const EDatabaseError& e) {
        ShowErrorMessage(this, e.Message());
        action = caNone;
    }
    if (action == caNone)
        event->ignore();
    else
        event->accept();
}

void TfrmMainForm::ActCloseExecute() {
    ADOtblProducts.Close();
    if (SaveMainFormSettings) SaveMainFormSettings();
    // Asked, not done here: the request reaches FormClose once this command has ended.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmMainForm::SetModified(bool Value) { StatusPanel1->setText(Value ? MessageUnsaved : MessageNoChanges); }
