#pragma once

#include "DTDBTreeView.h"

// The tree for data sets of our SQLite data layer: its clone is a read-only clone of the
// bound table, sharing its connection and so its pending changes.
class TZEVUVUrir : public TDTDBTreeView {
    Q_OBJECT
public:
    using TDTDBTreeView::TDTDBTreeView;

protected:
    void CreateCloneDataSet() override;
    bool TakeBatchDiscarded() override;

private:
    int FSeenDiscards = 0;
};
