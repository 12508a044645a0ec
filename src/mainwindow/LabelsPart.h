#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "catalogue/LabelSheet.h"

class QAction;
class QMenu;
class TADOTable;
class TWindowServices;
class TDTDBTreeView;

// Ficheiro > Etiquetas: labels for the items picked (else the current one) and every item
// below them, on A4 sheets of
// labels (three usual grids, or another), each with its name, its key and a QR code of both;
// a preview of the first sheet, to PDF or through the print dialog.
class TLabelsPart : public QObject {
public:
    // The labels come in the order the tree shows the items.
    TLabelsPart(TWindowServices& window, TADOTable& products,
                std::function<const TDTDBTreeView*()> tree);
    QAction* CreateMenu(QMenu* file, QAction* before);
    void ApplyTexts();

private:
    void Command();
    // The items picked in the tree, else the current one, by key.
    QList<qint64> ChosenTops() const;
    // The branch's labels, in the order the tree shows it.
    QList<TLabel> BranchLabels(qint64 top) const;

    TWindowServices& FWindow;
    TADOTable& FProducts;
    std::function<const TDTDBTreeView*()> FTree;  // made after the menus
    QAction* FEntry = nullptr;
};
