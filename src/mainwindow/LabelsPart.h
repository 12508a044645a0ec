#pragma once

#include <QList>
#include <QObject>

#include "catalogue/LabelSheet.h"

class QAction;
class QMenu;
class TADOTable;
class TWindowServices;

// Ficheiro > Etiquetas: labels for the current item and every item below it, on A4 sheets of
// labels (three usual grids, or another), each with its name, its key and a QR code of both;
// a preview of the first sheet, to PDF or through the print dialog.
class TLabelsPart : public QObject {
public:
    TLabelsPart(TWindowServices& window, TADOTable& products);
    QAction* CreateMenu(QMenu* file, QAction* before);
    void ApplyTexts();

private:
    void Command();
    // The branch's labels, in the order the tree shows it (by key).
    QList<TLabel> BranchLabels() const;

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QAction* FEntry = nullptr;
};
