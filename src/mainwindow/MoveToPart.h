#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class TADOTable;
class TDTDBTreeView;
class TWindowServices;

// Editar > Mover para...: the items picked in the tree (else the current one) moved into an
// item found by part of its name, asked and refused as a drop of them is.
class TMoveToPart : public QObject {
public:
    TMoveToPart(TWindowServices& window, TADOTable& products, std::function<TDTDBTreeView*()> tree);
    QAction* CreateMenu(QMenu* edit);
    void ApplyTexts();

private:
    void Command();
    // The item the user chose in the dialog, by key text; empty when none was.
    QString ChooseTarget(int moving);

    TWindowServices& FWindow;
    TADOTable& FProducts;
    std::function<TDTDBTreeView*()> FTree;  // made after the menus
    QAction* FEntry = nullptr;
};
