#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class TADOTable;
class TWindowServices;

// Who changed what, in the edit menu: the current item's history (Ctrl+H), whose old values can
// be put back as an unsaved edit, and the items deleted, which can be put back with their
// branch (saved at once).
class THistoryPart : public QObject {
public:
    THistoryPart(TWindowServices& window, TADOTable& products);
    QList<QAction*> CreateMenu(QMenu* edit);
    void ApplyTexts();
    // A value of the catalogue's fields put back as an unsaved change (false: not shown for the
    // item).
    std::function<bool(const QString& column, const QString& kept)> PutValueBack;

private:
    void ItemHistoryCommand();
    void DeletedItemsCommand();

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QList<QAction*> FEntries;  // the item's history, the deleted items
};
