#pragma once

#include "tree/DTDBTreeModel.h"
#include "tree/DTDBTreeView.h"

// The tree model for data sets of our SQLite data layer: its clone is a read-only clone of
// the bound table, sharing its connection and so its pending changes.
class TZEVUVUrirModel : public TDTDBTreeModel {
    Q_OBJECT
public:
    using TDTDBTreeModel::TDTDBTreeModel;

protected:
    void CreateCloneDataSet() override;
    bool TakeBatchDiscarded() override;

private:
    int FSeenDiscards = 0;
};

// The tree control over that model.
class TZEVUVUrir : public TDTDBTreeView {
    Q_OBJECT
public:
    explicit TZEVUVUrir(QWidget* AOwner = nullptr);
};
