// Walking the records in tree order. A step from a record the tree shows goes over the nodes;
// from any other it places the clone. Either way it moves the bound data set, and the tree's
// focus follows the data set.

#include "platform/db/DataSet.h"
#include "platform/vtree/TreeLog.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeModel.h"

bool TDTDBTreeModel::CanGoUp(TDataSet* ADataSet) const {
    return FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), ADataSet) !=
           FDBTreeFields->ParentOfRootValue();
}

bool TDTDBTreeModel::CanGoDown() { return RecordHasChildren(); }

void TDTDBTreeModel::SyncRecordWithClone() {
    const QString& keyField = FDBTreeFields->KeyFieldName();
    const QVariant cloneKey = FCloneDataSet->FieldValues(keyField);
    TDataSet* bound = BoundDataSet();
    if (!SameKeyValue(cloneKey, bound->FieldValues(keyField))) bound->Locate(keyField, cloneKey, 0);
}

bool TDTDBTreeModel::MoveCloneToFirstChild() {
    SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName(), FCloneDataSet.get()));
    FCloneDataSet->SetFiltered(true);
    FCloneDataSet->First();
    return !FCloneDataSet->IsEmpty();
}

bool TDTDBTreeModel::MoveCloneToParent() {
    TDataSet& clone = *FCloneDataSet;
    const QVariant parent = clone.FieldValues(FDBTreeFields->ParentFieldName());
    // The parent shown has its own parent's node above it: the clone goes among the parent's
    // siblings without asking who they are (a walk climbs at the end of every branch).
    if (const TVirtualNode* node = FindNode(VarArrayToKey(parent)); node && node->Parent) {
        const TDTNodeItem* above = GetListNode(node->Parent);
        const QString grandparent = above ? above->Key()
                                    : node->Parent == RootNode()
                                        ? FDBTreeFields->ParentOfRootValue()
                                        : QString();
        if (!grandparent.isNull()) {
            SetCloneFilter(grandparent);
            clone.SetFiltered(true);
            if (clone.Locate(FDBTreeFields->KeyFieldName(), parent, 0)) return true;
        }
    }
    clone.SetFiltered(false);
    if (!clone.Locate(FDBTreeFields->KeyFieldName(), parent, 0)) return false;
    SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), &clone));
    clone.SetFiltered(true);
    return clone.Locate(FDBTreeFields->KeyFieldName(), parent, 0);
}

void TDTDBTreeModel::FilterCloneToSiblings() {
    TDataSet& clone = *FCloneDataSet;
    TDataSet* bound = BoundDataSet();
    const QString& keyField = FDBTreeFields->KeyFieldName();
    const QString parentText = VarToStr(bound->FieldValues(FDBTreeFields->ParentFieldName()));
    if (!clone.Filtered() || clone.Filter() != BuildChildFilter(parentText)) {
        SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName()));
        clone.SetFiltered(true);
    }
    const QVariant key = bound->FieldValues(keyField);
    if (!SameKeyValue(clone.FieldValues(keyField), key)) clone.Locate(keyField, key, 0);
}

bool TDTDBTreeModel::CurrentRecordReachable() {
    // Whether the current record's ancestors lead to the top: a missing parent or a circle of
    // records does not, and a walk from there would never come back to the tree.
    // A record with a node was loaded from the top: no need to climb (the usual case, each step).
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    if (FindNode(key)) return true;
    TDataSet& clone = *FCloneDataSet;
    const QString& root = FDBTreeFields->ParentOfRootValue();
    QSet<QString> seen{key};
    QString parent = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    const bool filtered = clone.Filtered();
    clone.SetFiltered(false);
    bool reachable = false;
    while (!seen.contains(parent)) {
        if (parent == root) {
            reachable = true;
            break;
        }
        seen.insert(parent);
        const QVariant next = clone.Lookup(FDBTreeFields->KeyFieldName(), KeyToVarArray(parent),
                                           FDBTreeFields->ParentFieldName());
        if (VarIsNull(next)) break;
        parent = VarArrayToKey(next);
    }
    clone.SetFiltered(filtered);
    return reachable;
}

void TDTDBTreeModel::NextShown(TVirtualNode* node) {
    TVirtualNode* next = nullptr;
    if (!node) {
        // Outside the tree (damaged ancestry): the walk starts again at its first item.
        next = RootNode()->ChildCount() > 0 ? RootNode()->Child(0) : nullptr;
    } else {
        if (node->HasChildren) InitChildren(node);
        if (node->ChildCount() > 0) next = node->Child(0);
        for (TVirtualNode* n = node; !next && n && n != RootNode(); n = n->Parent)
            if (n->Index + 1 < n->Parent->ChildCount()) next = n->Parent->Child(n->Index + 1);
    }
    if (next)
        LocateNode(next);
    else
        FEndOfTree = true;  // past the last item: where the step started, and the walk is over
}

void TDTDBTreeModel::GoTop() {
    if (!FCloneDataSet) return;
    if (WalksNodes()) {
        if (RootNode()->ChildCount() > 0) LocateNode(RootNode()->Child(0));
        return;
    }
    SetCloneFilter(FDBTreeFields->ParentOfRootValue());
    FCloneDataSet->SetFiltered(true);
    FCloneDataSet->First();
    if (FCloneDataSet->IsEmpty()) return;
    SyncRecordWithClone();
}

void TDTDBTreeModel::GoUp() {
    if (!FCloneDataSet || !CanGoUp()) return;
    SyncCloneWithRecord();
    if (MoveCloneToParent()) SyncRecordWithClone();
}

void TDTDBTreeModel::GoDown() {
    if (!FCloneDataSet || !CanGoDown()) return;
    if (WalksNodes()) {
        if (TVirtualNode* node =
                FindNode(FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName()))) {
            InitChildren(node);
            if (node->ChildCount() > 0) LocateNode(node->Child(0));
        }
        return;
    }
    SyncCloneWithRecord();
    if (MoveCloneToFirstChild()) SyncRecordWithClone();
}

void TDTDBTreeModel::Next() {
    if (FEndOfTree || !FCloneDataSet || BoundDataSet()->IsEmpty()) return;
    // A record with a node is walked over the nodes: they hold its branch as read, and a step
    // then reads no more than the branch it enters and the record it lands on.
    TVirtualNode* node = FindNode(FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName()));
    if (node || WalksNodes()) return NextShown(node);
    TDataSet& clone = *FCloneDataSet;
    if (!CurrentRecordReachable()) {
        // Outside the tree (damaged ancestry): the walk starts again at its first item.
        GoTop();
        const bool none = clone.IsEmpty();
        FEndOfTree = none;
        return;
    }
    // A record flagged as having children that has none is passed like a record without any.
    if (CanGoDown()) {
        if (!CloneOnRecord()) SyncCloneWithRecord();
        if (MoveCloneToFirstChild()) {
            SyncRecordWithClone();
            return;
        }
    }
    FilterCloneToSiblings();
    const QString& keyField = FDBTreeFields->KeyFieldName();
    const QVariant rememberedKey = clone.FieldValues(keyField);
    const QString rememberedParent =
        FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), &clone);
    clone.Next();
    bool climbed = true;
    while (clone.Eof() && CanGoUp(&clone) && climbed) {
        climbed = MoveCloneToParent();
        if (climbed) clone.Next();
    }
    if (!climbed || (clone.Eof() && !CanGoUp(&clone))) {
        // Past the last record: back where the step started, and the walk is over.
        SetCloneFilter(rememberedParent);
        clone.SetFiltered(true);
        clone.Locate(keyField, rememberedKey, 0);
        FEndOfTree = true;
    }
    SyncRecordWithClone();
}
