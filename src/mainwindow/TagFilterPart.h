#pragma once

#include <QObject>
#include <functional>

#include "search/ItemSearch.h"
#include "tree/DTDBTreeModel.h"

class QLineEdit;
class QWidget;
class TADOTable;
class TDTDBTreeView;
class TWindowServices;

// Below the tree: a filter by tags. Enter shows only the items that carry every tag typed
// ("a; b"), with the items above them; an empty box shows the whole tree again. The
// catalogue's tags are offered for the tag being typed.
// What the tree shows of the items found.
TDTDBTreeModel::TShownRecords ShownOf(const TTaggedItems& found);

class TTagFilterPart : public QObject {
public:
    TTagFilterPart(TWindowServices& window, TADOTable& products,
                   std::function<QStringList()> catalogueTags);
    // The box, put below the tree (made first).
    QWidget* CreateControls(QWidget* parent, TDTDBTreeView* tree);
    void ApplyTexts();
    // The whole tree again (another catalogue opened).
    void Clear();

private:
    void Apply();

    TWindowServices& FWindow;
    TADOTable& FProducts;
    std::function<QStringList()> FCatalogueTags;
    TDTDBTreeView* FTree = nullptr;
    QLineEdit* FBox = nullptr;
};
