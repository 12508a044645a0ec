#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "catalogue/CatalogueFields.h"

class QAction;
class QMenu;
class TADOTable;
class TWindowServices;

// "Campos do catálogo": the window where the catalogue's own fields are made, named, ordered,
// given a kind and the levels that show them, and taken out. Saved at once, when the user says
// OK, with no unsaved changes in hand (the values' table changes with them).
class TCatalogueFieldsPart : public QObject {
public:
    TCatalogueFieldsPart(TWindowServices& window, TADOTable& products,
                         std::function<void()> changed);

    QAction* CreateMenu(QMenu* menu);
    void ApplyTexts();
    void Command();

    static QString KindName(CatalogueFields::TKind kind);

private:
    TWindowServices& FWindow;
    TADOTable& FProducts;
    std::function<void()> FChanged;
    QAction* FEntry = nullptr;
};
