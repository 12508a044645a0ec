/*
 * Gives the tree a read-only clone of its bound ADO data set, and detects thrown-away pending
 * changes by comparing discard counts.
 */
#include "tree/ZEVUVUrir.h"

#include "platform/db/ADODataSet.h"
#include "tree/DTCommon.h"

TZEVUVUrir::TZEVUVUrir(QWidget* AOwner)
    : TDTDBTreeView(std::make_unique<TZEVUVUrirModel>(), AOwner) {}

void TZEVUVUrirModel::CreateCloneDataSet() {
    auto* source = dynamic_cast<TCustomADODataSet*>(BoundDataSet());
    if (!source) throw EDatabaseError(DTResources::SNotADODataSet);
    FCloneDataSet = source->CreateSameKind();
    // Discards made before this clone existed are already reflected in it, so they must not count
    // as new.
    FSeenDiscards = source->BatchDiscardCount();
    auto* clone = static_cast<TCustomADODataSet*>(FCloneDataSet.get());
    clone->Clone(source, ltReadOnly);
    clone->Open();
}

bool TZEVUVUrirModel::TakeBatchDiscarded() {
    auto* source = dynamic_cast<TCustomADODataSet*>(BoundDataSet());
    if (!source || source->BatchDiscardCount() == FSeenDiscards) return false;
    FSeenDiscards = source->BatchDiscardCount();
    return true;
}
