#include "ZEVUVUrir.h"

#include "ADODataSet.h"
#include "DTCommon.h"

void TZEVUVUrir::CreateCloneDataSet() {
    auto* source = dynamic_cast<TCustomADODataSet*>(BoundDataSet());
    if (!source) throw EDatabaseError(DTResources::SNotADODataSet);
    FCloneDataSet = source->CreateSameKind();
    FSeenDiscards = source->BatchDiscardCount();
    auto* clone = static_cast<TCustomADODataSet*>(FCloneDataSet.get());
    clone->Clone(source, ltReadOnly);
    clone->Open();
}

bool TZEVUVUrir::TakeBatchDiscarded() {
    auto* source = dynamic_cast<TCustomADODataSet*>(BoundDataSet());
    if (!source || source->BatchDiscardCount() == FSeenDiscards) return false;
    FSeenDiscards = source->BatchDiscardCount();
    return true;
}
