#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class TADOTable;
class TCatalogueService;
class TDTDBTreeView;
class TWindowServices;

// The file menu's catalogues: open another (Ctrl+O), make an empty one, the recent ones, export
// the catalogue or the branches picked in the tree (else the current one), import a CSV file
// into a new one, print (Ctrl+P: all, or the branches picked), compact it; and the name the
// title bar gives the open one.
class TCatalogueFilesPart : public QObject {
public:
    TCatalogueFilesPart(TWindowServices& window, TADOTable& products,
                        std::function<const TDTDBTreeView*()> tree);
    void SetService(TCatalogueService* service) { FService = service; }

    // Its entries, put into the file menu before `before`.
    QList<QAction*> CreateMenu(QMenu* file, QAction* before);
    void ApplyTexts();
    // What needs an open catalogue (export, print, compact) is offered only with one open; the
    // branch's export, with an item to start from. Run when the window is idle.
    void UpdateEntries();
    QList<QAction*> MenuEntries() const;

    // Where the open catalogue lies (a file's path, or a server's address without its password),
    // and what the title bar calls it.
    QString Location() const;
    QString ShownName() const;
    // Closes the catalogue open now (asking about unsaved changes) and opens this one; one that
    // cannot be opened leaves the first one open. Errors raise.
    void Open(const QString& location);

private:
    void Remember(const QString& path);
    void FillRecentMenu();
    QString StartFolder() const;
    void OpenCommand();
    void OpenServerCommand();
    void NewCommand();
    void ExportCommand(bool branch);
    void ExportCatalogueCommand();
    void ExportBranchCommand();
    void ImportCsvCommand();
    void PrintCommand();
    void CompactCommand();
    std::vector<qint64> ChosenBranches() const;  // by key, in tree order

    TWindowServices& FWindow;
    TADOTable& FProducts;
    std::function<const TDTDBTreeView*()> FTree;  // made after the menus
    TCatalogueService* FService = nullptr;
    QList<QAction*> FEntries;  // open, new, export, export branch, import, print, compact
    QMenu* FRecentMenu = nullptr;
    QAction* FServerEntry = nullptr;  // open a catalogue on a server, by its address
};
