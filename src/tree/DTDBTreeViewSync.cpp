// Keeping the tree and the bound data set in step, in both directions.

#include <QGuiApplication>
#include <algorithm>

#include "DTCommon.h"
#include "DTDBTreeView.h"
#include "DataSet.h"

TDTDBTreeViewLink::TDTDBTreeViewLink(TDTDBTreeView* ADBTree) : FDBTree(ADBTree) { SetVisualControl(true); }

void TDTDBTreeViewLink::ActiveStateChanged() { FDBTree->LinkActiveStateChanged(); }

// The base handling runs first, so the link is up to date before the tree compares its nodes with
// the data.
void TDTDBTreeViewLink::DataSetContentChanged() {
    TDataLink::DataSetContentChanged();
    FDBTree->ApplyDataSetChange();
}

void TDTDBTreeViewLink::DataSetCursorMoved() { FDBTree->SyncFocusWithRecord(); }

void TDTDBTreeViewLink::RecordFieldChanged(TField* field) {
    TDataLink::RecordFieldChanged(field);
    FDBTree->RecordChanged(field);
}

void TDTDBTreeView::SettingsChanged() { FDataLink->ActiveStateChanged(); }

// Rebuilds the tree after the data set opens, closes or gets new settings. The clone is made
// before the root nodes load, and the focus comes last because SyncFocusWithRecord reads its key
// from the clone and needs nodes to find.
void TDTDBTreeView::LinkActiveStateChanged() {
    if (InInternalOperation()) return;
    if (IsLinkReady() && FDataLink->Active()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            DropCloneDataSet();
            CreateCloneDataSet();
            LoadRootNodes();
            SyncFocusWithRecord();
        } catch (...) {
            // Qt keeps override cursors on a stack, so the one pushed above must be popped on this
            // path as well, or the wait cursor would stay after the error.
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
    } else {
        BeginUpdate();
        Clear();
        EndUpdate();
        DropCloneDataSet();
    }
}

// Carries a focus change in the tree over to the data set. Changes made inside an internal
// operation are not sent back, otherwise following a record would start another Locate.
void TDTDBTreeView::ChangeHook(TVirtualNode* node) {
    if (!InInternalOperation() && node) LocateNode(node);
    TVirtualStringTree::ChangeHook(node);
}

void TDTDBTreeView::LocateNode(TVirtualNode* Node) {
    if (const TDTNodeItem* entry = GetListNode(Node)) LocateKey(entry->Key());
}

// Neither a failed Locate nor an exception reaches the caller, so code that needs to know whether
// the cursor moved has to call Locate itself, as CheckFocusedRecord does.
void TDTDBTreeView::LocateKey(const QString& AKey) {
    try {
        BoundDataSet()->Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(AKey), 0);
    } catch (...) {
        // a record that cannot be reached leaves the data set where it was
    }
}

// The old focused node is deselected before the focus moves, while FocusedNode() still returns it.
// With a null Node nothing new is selected.
void TDTDBTreeView::SelectNode(TVirtualNode* Node) {
    if (FocusedNode()) SetSelected(FocusedNode(), false);
    SetFocusedNode(Node);
    if (Node) SetSelected(Node, true);
}

// Puts the clone on the bound data set's current record. While controls are disabled the clone
// keeps its old position.
void TDTDBTreeView::SyncCloneWithRecord() {
    TDataSet* bound = BoundDataSet();
    if (!FCloneDataSet || !bound || bound->ControlsDisabled()) return;
    // A filter left on the clone could hide the record from Locate.
    FCloneDataSet->SetFiltered(false);
    FCloneDataSet->Locate(FDBTreeFields->KeyFieldName(), bound->FieldValues(FDBTreeFields->KeyFieldName()), 0);
}

void TDTDBTreeView::SyncFocusWithRecord() {
    FEndOfTree = false;
    try {
        if (!FCloneDataSet || FCloneDataSet->RecordCount() == 0) return;
        TInternalOperation operation(this);
        SyncCloneWithRecord();
        const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName(), FCloneDataSet.get());
        TVirtualNode* node = FindNode(key);
        // EnsureNodePath returns null when an ancestor cannot be found; the old node is then
        // deselected, unlike the exception path below.
        SelectNode(node ? node : EnsureNodePath(key));
    } catch (...) {
        // the focus simply stays where it was
    }
}

// Climbs from a key to the nearest loaded ancestor, then opens the branches on the way back. If
// record 7 lies under 3 and only 3 is loaded, the lookup for 7 gives 3, the nested call finds that
// node, expanding it loads its children, and FindNode then finds 7.
TVirtualNode* TDTDBTreeView::EnsureNodePath(const QString& K) {
    if (K == FDBTreeFields->ParentOfRootValue()) return RootNode();
    if (TVirtualNode* node = FindNode(K)) return node;
    const QVariant parent = FCloneDataSet->Lookup(FDBTreeFields->KeyFieldName(), KeyToVarArray(K),
                                                  FDBTreeFields->ParentFieldName());
    // A null parent ends the climb with a message, and the nullptr passes back through the waiting
    // calls without expanding their levels.
    if (VarIsNull(parent)) {
        ShowInformation(FormatResource(DTResources::SParentNotFound, {FDBTreeFields->KeyFieldName(), K}));
        return nullptr;
    }
    TVirtualNode* parentNode = EnsureNodePath(VarArrayToKey(parent));
    if (!parentNode) return nullptr;
    SetExpanded(parentNode, true);
    return FindNode(K);
}

void TDTDBTreeView::ApplyDataSetChange() {
    TDataSet* bound = BoundDataSet();
    // Leaving here during an edit or insert also leaves a batch discard untaken, so a later call
    // in browse state can still see it.
    if (!bound || bound->State() != dsBrowse) return;
    if (TakeBatchDiscarded()) {
        Reload();
        return;
    }
    // The order matters: a focused node whose record is gone must be removed before the focus
    // moves away from it, and the new record's node is added last.
    CheckFocusedRecord();
    SyncFocusWithRecord();
    AddNodeForCurrentRecord();
}

// Tells a moved cursor from a deleted record. If the focused entry's key differs from the current
// record but can still be located, only the cursor moved and the bookmark takes it back; if it
// cannot, the node is deleted.
void TDTDBTreeView::CheckFocusedRecord() {
    if (InInternalOperation()) return;
    TInternalOperation operation(this);
    TVirtualNode* focused = FocusedNode();
    const TDTNodeItem* entry = GetListNode(focused);
    TDataSet* bound = BoundDataSet();
    if (!entry || SameKeyValue(KeyToVarArray(entry->Key()), bound->FieldValues(FDBTreeFields->KeyFieldName()))) return;
    const TBookmark mark = bound->GetBookmark();
    TVirtualNode* neighbour = nullptr;
    try {
        if (!bound->Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(entry->Key()), 0)) {
            // The record is gone: its next sibling, else its previous one, else its parent.
            TVirtualNode* parent = focused->Parent;
            const size_t row = size_t(focused->Index);
            // With three siblings, deleting row 1 picks row 2, since 2 < 3; deleting row 2 picks
            // row 1. An only child gives its parent, unless that is the invisible root.
            if (row + 1 < parent->Children.size())
                neighbour = parent->Children[row + 1];
            else if (row > 0)
                neighbour = parent->Children[row - 1];
            else if (parent != RootNode())
                neighbour = parent;
            // The neighbour has to be chosen before this, because Parent and Index are read from
            // the node being deleted.
            DeleteNode(focused);
        }
    } catch (...) {
    }
    try {
        if (neighbour) {
            LocateNode(neighbour);
            SelectNode(neighbour);
        } else if (bound->BookmarkValid(mark)) {
            bound->GotoBookmark(mark);
        }
    } catch (...) {
    }
}

// Gives a newly added record its node. If its parent is not loaded nothing is added, as
// EnsureNodePath can open that branch when the record needs focus.
void TDTDBTreeView::AddNodeForCurrentRecord() {
    if (InInternalOperation()) return;
    TInternalOperation operation(this);
    TDataSet* bound = BoundDataSet();
    if (bound->IsEmpty()) return;
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    if (FindNode(key)) return;
    const QString parentKey = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    TVirtualNode* parent = parentKey == FDBTreeFields->ParentOfRootValue() ? RootNode() : FindNode(parentKey);
    if (!parent) return;
    const TBookmark mark = bound->GetBookmark();
    SetExpanded(parent, true);
    // Returns to the new record in case expanding moved the bound cursor; the clone is positioned
    // from it below.
    if (bound->BookmarkValid(mark)) bound->GotoBookmark(mark);
    // Expanding may have loaded the record's node along with its siblings.
    TVirtualNode* node = FindNode(key);
    if (!node) {
        // AddRecordNode is told only the parent, so the clone must already stand on the record.
        SyncCloneWithRecord();
        node = AddRecordNode(parent);
    }
    SelectNode(node);
    SyncFocusWithRecord();
}

// Walks up the parents; a node counts as part of its own subtree.
static bool IsInSubtree(const TVirtualNode* node, const TVirtualNode* top) {
    for (; node; node = node->Parent)
        if (node == top) return true;
    return false;
}

// Shows an edited field at once: the list field changes the caption, a parent field moves the
// node. One field may do both, so the first part does not return.
void TDTDBTreeView::ApplyFieldChange(TField* F) {
    if (InInternalOperation() || !F) return;
    TInternalOperation operation(this);
    TDataSet* bound = BoundDataSet();
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    if (F->FieldName().compare(FDBTreeFields->ListFieldName(), Qt::CaseInsensitive) == 0) {
        TVirtualNode* focused = FocusedNode();
        if (TDTNodeItem* entry = GetListNode(focused); entry && entry->Key() == key) {
            {
                TTreeUpdate update(this);
                entry->SetCaption(VarToStr(F->Value()));
                RepaintNode(focused);
            }
            SelectNode(focused);
        }
    }
    if (!FieldInNames(FDBTreeFields->ParentFieldName(), F)) return;
    TVirtualNode* node = FindNode(key);
    if (!node) return;
    // Kept because the node is deleted and made again, and the new one must still show that it can
    // be expanded.
    const bool hasChildren = node->HasChildren;
    const QString parentKey = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    TVirtualNode* newParent = parentKey == FDBTreeFields->ParentOfRootValue() ? RootNode() : FindNode(parentKey);
    // No new parent in view, the same parent, or one inside the moved branch: the node stays.
    if (!newParent || newParent == node->Parent || IsInSubtree(newParent, node)) return;
    (void)bound;
    DeleteNode(node);
    // The new parent's own children first, so they are not missed once it has a child.
    InitChildren(newParent);
    TVirtualNode* moved = FindNode(key);
    if (!moved) {
        SyncCloneWithRecord();
        moved = AddRecordNode(newParent == RootNode() ? nullptr : newParent);
    }
    SetHasChildren(moved, hasChildren);
    SetExpanded(newParent, true);
    SelectNode(moved);
}

// Finds the node by key, so the record need not be the focused one.
void TDTDBTreeView::UpdateText() {
    TDataSet* bound = BoundDataSet();
    if (!bound || bound->IsEmpty()) return;
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    TVirtualNode* node = FindNode(key);
    TDTNodeItem* entry = GetListNode(node);
    if (!entry || entry->Key() != key) return;
    TTreeUpdate update(this);
    entry->SetCaption(VarToStr(bound->FieldByName(FDBTreeFields->ListFieldName())->Value()));
    RepaintNode(node);
}

void TDTDBTreeView::RecordChanged(TField* F) {
    ApplyFieldChange(F);
    // Only a notice without a field goes on from here; it may concern the entire record.
    if (F || InInternalOperation() || !FCloneDataSet) return;
    TDataSet* bound = BoundDataSet();
    if (bound && bound->State() == dsBrowse) {
        try {
            RestoreNodeOfRecord();
        } catch (...) {
        }
    }
}

void TDTDBTreeView::RestoreNodeOfRecord() {
    // After an abandoned edit: the node shows the record as it is again, caption and place.
    TDataSet* bound = BoundDataSet();
    if (bound->IsEmpty()) return;
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    TVirtualNode* node = FindNode(key);
    TDTNodeItem* entry = GetListNode(node);
    if (!entry) return;
    const QString caption = VarToStr(bound->FieldByName(FDBTreeFields->ListFieldName())->Value());
    if (entry->Caption() != caption) UpdateText();
    const QString parentKey = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    const TDTNodeItem* parentEntry = GetListNode(node->Parent);
    // A top-level node's parent has no entry, so the root value stands for its key.
    const QString shownParent = parentEntry ? parentEntry->Key() : FDBTreeFields->ParentOfRootValue();
    if (shownParent != parentKey) {
        const QStringList parentFields = SplitText(FDBTreeFields->ParentFieldName(), QLatin1Char(';'));
        // Any one parent field starts the move, since ApplyFieldChange reads the full parent key
        // itself; for "A;B" this passes A.
        ApplyFieldChange(bound->FieldByName(parentFields.value(0)));
    }
}

void TDTDBTreeView::Reload() {
    // The pending changes were thrown away: show the data as it now is, keeping what was open.
    std::vector<std::pair<int, QString>> open;
    std::vector<TVirtualNode*> stack(RootNode()->Children.begin(), RootNode()->Children.end());
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        // Nodes below a closed one are skipped, even if they were expanded themselves.
        if (!n->Expanded) continue;
        if (const TDTNodeItem* entry = GetListNode(n)) open.emplace_back(GetNodeLevel(n), entry->Key());
        stack.insert(stack.end(), n->Children.begin(), n->Children.end());
    }
    // Pairs compare by level first, so parents are opened before the children that only load with
    // them.
    std::sort(open.begin(), open.end());
    {
        TInternalOperation operation(this);
        LoadRootNodes();
        for (const auto& [level, key] : open)
            if (TVirtualNode* n = FindNode(key)) SetExpanded(n, true);
    }
    SyncFocusWithRecord();
}
