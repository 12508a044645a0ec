#pragma once

#include <QColor>
#include <QMainWindow>
#include <functional>

class QLabel;
class QStatusBar;
class QWidget;
class TADOTable;
class TDataSource;
class TZEVUVUrir;

enum TCloseAction { caNone, caHide, caFree };

// The saved background colour: the system's button face, read once at creation.
extern QColor SavedBackgroundColour;

// The main window. Its creation handler connects the window to the item table; its close
// handler closes the table.
class TfrmMainForm : public QMainWindow {
    Q_OBJECT
public:
    TfrmMainForm(TADOTable& products, TDataSource& source, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& Action);
    void ActCloseExecute();
    void SetModified(bool Value);

    // Hooked in by the settings file; empty until then.
    std::function<void()> LoadMainFormSettings;
    std::function<void()> SaveMainFormSettings;

    QWidget* Panel1;
    TZEVUVUrir* ZEVUVUrir1;
    QWidget* Panel2;
    QLabel* lblRecords;
    QLabel* lblCount;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;

    // The unsaved-changes texts (messages 0 and 1 of the message table).
    QString MessageUnsaved;
    QString MessageNoChanges;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void WriteRecordCount();
    void ReportReadOnlyCatalogue();

    TADOTable& ADOtblProducts;
    TDataSource& dsADOtblProducts;
};

extern TfrmMainForm* frmMainForm;
