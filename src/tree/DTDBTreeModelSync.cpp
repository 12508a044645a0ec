// Keeping the tree and the bound data set in step, in both directions.

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/vtree/TreeLog.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeModel.h"

// Each notification from the bound data set arrives at this link first and is handed to a method
// of the model, which decides what the tree does with it.
TDTDBTreeViewLink::TDTDBTreeViewLink(TDTDBTreeModel* ADBTree) : FDBTree(ADBTree) {
    SetVisualControl(true);
}

void TDTDBTreeViewLink::ActiveStateChanged() { FDBTree->LinkActiveStateChanged(); }

// The base link handles the change first, and only then does the model compare its nodes with the
// records.
void TDTDBTreeViewLink::DataSetContentChanged() {
    TDataLink::DataSetContentChanged();
    FDBTree->ApplyDataSetChange();
}

void TDTDBTreeViewLink::DataSetCursorMoved() { FDBTree->SyncFocusWithRecord(); }

// A null field stands for the whole record rather than one value; RecordChanged in the model tells
// the two cases apart.
void TDTDBTreeViewLink::RecordFieldChanged(TField* field) {
    TDataLink::RecordFieldChanged(field);
    FDBTree->RecordChanged(field);
}

// Takes the same path as an activation: with a ready, active link the clone and the nodes are
// built anew from the new settings, otherwise the tree is emptied.
void TDTDBTreeModel::SettingsChanged() { FDataLink->ActiveStateChanged(); }

void TDTDBTreeModel::LinkActiveStateChanged() {
    if (InInternalOperation()) return;
    FShown.reset();  // the part shown was of the data set as it was
    if (IsLinkReady() && FDataLink->Active()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            DropCloneDataSet();
            CreateCloneDataSet();
            LoadRootNodes();
            SyncFocusWithRecord();
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;  // to whoever activated the link
        }
        QGuiApplication::restoreOverrideCursor();
    } else {
        TTreeUpdate update(this);
        Clear();
        DropCloneDataSet();
    }
}

// A selection made by the user moves the bound data set. One made by the model inside a
// TInternalOperation is ignored, otherwise following a record would send a Locate back to the data
// set it came from.
void TDTDBTreeModel::ChangeHook(TVirtualNode* node) {
    if (!InInternalOperation() && node) LocateNode(node);
}

void TDTDBTreeModel::LocateNode(TVirtualNode* Node) {
    if (const TDTNodeItem* entry = GetListNode(Node)) LocateKey(entry->Key());
}

void TDTDBTreeModel::LocateKey(const QString& AKey) {
    try {
        // FLocatedKey changes only after a successful Locate, so it keeps the last key reached
        // this way. The handler below relies on that to find the node to highlight again.
        if (BoundDataSet()->Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(AKey), 0))
            FLocatedKey = AKey;
    } catch (const std::exception& e) {
        // A record that cannot be reached (the server gone) leaves the data set where it was: the
        // highlight goes back to its record, so the fields always show the highlighted item, and
        // the user is told why.
        qCWarning(lcTree) << "cannot locate the record of key" << AKey << ":" << e.what();
        // The call is queued, so the highlight goes back only after the current selection change
        // has finished. The node is looked up by key at that time, since it may have gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (TVirtualNode* node = FindNode(FLocatedKey)) {
                    TInternalOperation operation(this);
                    SelectNode(node);
                }
            },
            Qt::QueuedConnection);
        emit ErrorOccurred(QString::fromUtf8(e.what()));
    }
}

// Puts the clone on the bound record. While the bound data set has its controls disabled nothing
// happens and the clone stays where it is.
void TDTDBTreeModel::SyncCloneWithRecord() {
    TDataSet* bound = BoundDataSet();
    if (!FCloneDataSet || !bound || bound->ControlsDisabled()) return;
    // The filter goes off first: navigation may have left the clone showing only one parent's
    // children, and the record sought need not be among them.
    FCloneDataSet->SetFiltered(false);
    FCloneDataSet->Locate(FDBTreeFields->KeyFieldName(),
                          bound->FieldValues(FDBTreeFields->KeyFieldName()), 0);
}

bool TDTDBTreeModel::CloneOnRecord() const {
    const TDataSet* bound = BoundDataSet();
    if (!FCloneDataSet || !bound || FCloneDataSet->IsEmpty() || bound->IsEmpty()) return false;
    const QString& keyField = FDBTreeFields->KeyFieldName();
    return SameKeyValue(FCloneDataSet->FieldValues(keyField), bound->FieldValues(keyField));
}

void TDTDBTreeModel::SyncFocusWithRecord() {
    FEndOfTree = false;
    try {
        // A clone on a record is a table with records: no count needed.
        if (!FCloneDataSet || (FCloneDataSet->IsEmpty() && FCloneDataSet->RecordCount() == 0))
            return;
        TInternalOperation operation(this);
        TDataSet* bound = BoundDataSet();
        const QString& keyField = FDBTreeFields->KeyFieldName();
        // Never a current record the tree does not show: outside the part shown, all of it.
        if (FShown && bound && !bound->IsEmpty() &&
            !FShown->Keys.contains(FDBTreeFields->FieldToKey(keyField, bound))) {
            FShown.reset();
            LoadRootNodes();
            emit ShownRecordsDropped();
        }
        // A saved or posted record is the clone's too: its node, or the way to it, is found by
        // its key without placing the clone on it. A walk moves the clone first and the record
        // after it, so the clone keeps its filter and what it read ahead for the next step.
        if (bound && bound->State() == dsBrowse && !bound->IsEmpty() &&
            !bound->ControlsDisabled()) {
            const QString key = FDBTreeFields->FieldToKey(keyField, bound);
            if (TVirtualNode* node = FindNode(key)) return SelectNode(node);
            return SelectNode(EnsureNodePath(
                key, FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), bound)));
        }
        if (!CloneOnRecord()) SyncCloneWithRecord();
        const QString key = FDBTreeFields->FieldToKey(keyField, FCloneDataSet.get());
        TVirtualNode* node = FindNode(key);
        SelectNode(node ? node : EnsureNodePath(key));
    } catch (const std::exception& e) {
        // the focus simply stays where it was
        qCWarning(lcTree) << "cannot focus the current record:" << e.what();
    }
}

void TDTDBTreeModel::ReportMissingParent(const QString& K) {
    // Focusing happens on each cursor move, so a key is remembered once reported and the same
    // notice is not repeated.
    if (FReportedMissing.contains(K)) return;
    FReportedMissing.insert(K);
    emit Notice(FormatResource(FTexts.ParentNotFound, {FDBTreeFields->KeyFieldName(), K}),
                FTexts.Information);
}

TVirtualNode* TDTDBTreeModel::EnsureNodePath(const QString& K, const QString& parentOfK) {
    // Climb from the record to the first ancestor that has a node, then open the way down.
    // A missing parent or a key met twice (the records make a circle) ends the climb. The
    // record's own parent may be known (a step of a walk needs no more).
    const QString& root = FDBTreeFields->ParentOfRootValue();
    QStringList way;
    QSet<QString> seen;
    QString k = K;
    TVirtualNode* node = nullptr;
    while (!node) {
        if (k == root) {
            node = RootNode();
            break;
        }
        node = FindNode(k);
        if (node) break;
        if (seen.contains(k)) {
            ReportMissingParent(k);
            return nullptr;
        }
        seen.insert(k);
        way.append(k);
        if (k == K && !parentOfK.isEmpty()) {
            k = parentOfK;
            continue;
        }
        // The climb looks among all the records.
        if (FCloneDataSet->Filtered()) FCloneDataSet->SetFiltered(false);
        const QVariant parent = FCloneDataSet->Lookup(
            FDBTreeFields->KeyFieldName(), KeyToVarArray(k), FDBTreeFields->ParentFieldName());
        if (VarIsNull(parent)) {
            ReportMissingParent(k);
            return nullptr;
        }
        k = VarArrayToKey(parent);
    }
    for (auto it = way.crbegin(); it != way.crend() && node; ++it) {
        SetExpanded(node, true);
        node = FindNode(*it);
    }
    return node;
}

void TDTDBTreeModel::ApplyDataSetChange() {
    TDataSet* bound = BoundDataSet();
    // During an edit or insert the record is not settled, so nodes are compared with records only
    // in browse state.
    if (!bound || bound->State() != dsBrowse) return;
    // After a discarded batch many nodes may be out of date at once, so the tree is reloaded
    // instead of being checked record by record.
    if (TakeBatchDiscarded()) {
        Reload();
        return;
    }
    // This check must come before the focus moves: it needs the old focused node to notice that
    // its record is gone. Afterwards the focused key would equal the current one and the check
    // would end at once.
    CheckFocusedRecord();
    SyncFocusWithRecord();
    AddNodeForCurrentRecord();
}

void TDTDBTreeModel::CheckFocusedRecord() {
    if (InInternalOperation()) return;
    TInternalOperation operation(this);
    TVirtualNode* focused = FocusedNode();
    const TDTNodeItem* entry = GetListNode(focused);
    TDataSet* bound = BoundDataSet();
    if (!entry || SameKeyValue(KeyToVarArray(entry->Key()),
                               bound->FieldValues(FDBTreeFields->KeyFieldName())))
        return;
    // The Locate below moves the cursor when it succeeds, so the place is kept for the return at
    // the end.
    const TBookmark mark = bound->GetBookmark();
    TVirtualNode* neighbour = nullptr;
    try {
        if (!bound->Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(entry->Key()), 0)) {
            // The record is gone: its next sibling, else its previous one, else its parent.
            TVirtualNode* parent = focused->Parent;
            const int row = focused->Index;
            // With three siblings, a deletion at row 1 selects row 2, since 2 < 3. At row 2 the
            // test 3 < 3 fails and row 1 is taken. The choice is made before DeleteNode, while the
            // row and parent can still be read from the node.
            if (row + 1 < parent->ChildCount())
                neighbour = parent->Child(row + 1);
            else if (row > 0)
                neighbour = parent->Child(row - 1);
            else if (parent != RootNode())
                neighbour = parent;
            DeleteNode(focused);
            // A parent whose last dependent went no longer shows an expander.
            if (parent != RootNode() && parent->Children.empty()) SetHasChildren(parent, false);
        }
    } catch (const std::exception& e) {
        qCWarning(lcTree) << "cannot check the focused record:" << e.what();
    }
    try {
        // With a neighbour, data set and highlight both go to it. Without one the record was
        // found, the lookup failed or nothing was left to select, and the cursor returns to its
        // bookmark if that is still valid.
        if (neighbour) {
            LocateNode(neighbour);
            SelectNode(neighbour);
        } else if (bound->BookmarkValid(mark)) {
            bound->GotoBookmark(mark);
        }
    } catch (const std::exception& e) {
        qCWarning(lcTree) << "cannot return to a record after a deletion:" << e.what();
    }
}

void TDTDBTreeModel::AddNodeForCurrentRecord() {
    if (InInternalOperation()) return;
    TInternalOperation operation(this);
    TDataSet* bound = BoundDataSet();
    if (bound->IsEmpty()) return;
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    if (FindNode(key)) return;
    const QString parentKey = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    TVirtualNode* parent =
        parentKey == FDBTreeFields->ParentOfRootValue() ? RootNode() : FindNode(parentKey);
    if (!parent) return;
    const TBookmark mark = bound->GetBookmark();
    SetExpanded(parent, true);
    if (bound->BookmarkValid(mark)) bound->GotoBookmark(mark);
    // Expanding may have loaded the record's node along with its siblings.
    TVirtualNode* node = FindNode(key);
    if (!node) {
        SyncCloneWithRecord();
        node = AddRecordNode(parent);
        PlaceInOrder(node);
    }
    SelectNode(node);
    SyncFocusWithRecord();
}

void TDTDBTreeModel::ApplyFieldChange(TField* F) {
    if (InInternalOperation() || !F) return;
    TInternalOperation operation(this);
    TDataSet* bound = BoundDataSet();
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    if (F->FieldName().compare(FDBTreeFields->ListFieldName(), Qt::CaseInsensitive) == 0) {
        TVirtualNode* focused = FocusedNode();
        if (TDTNodeItem* entry = GetListNode(focused); entry && entry->Key() == key) {
            entry->SetCaption(VarToStr(F->Value()));
            PlaceInOrder(focused);
            RepaintNode(focused);
            SelectNode(focused);
        }
    }
    if (!FieldInNames(FDBTreeFields->ParentFieldName(), F)) return;
    TVirtualNode* node = FindNode(key);
    if (!node) return;
    const QString parentKey = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName());
    TVirtualNode* newParent =
        parentKey == FDBTreeFields->ParentOfRootValue() ? RootNode() : FindNode(parentKey);
    // No new parent in view, the same parent, or one inside the moved branch: the node stays.
    if (!newParent || newParent == node->Parent || IsInBranch(newParent, node)) return;
    if (MoveIsTooDeep(key, newParent)) {
        // Refused: the field gets back the parent the tree shows.
        const TDTNodeItem* shown = GetListNode(node->Parent);
        const QString shownKey = shown ? shown->Key() : FDBTreeFields->ParentOfRootValue();
        emit Notice(
            FormatResource(FTexts.MoveTooDeep,
                           {NodeCaption(GetListNode(node)), NodeCaption(GetListNode(newParent)),
                            QString::number(FDBTreeFields->MaxLevels())}),
            FTexts.Information);
        bound->SetFieldValues(FDBTreeFields->ParentFieldName(), KeyToVarArray(shownKey));
        return;
    }
    MoveBranch(node, newParent);
}

void TDTDBTreeModel::MoveBranch(TVirtualNode* node, TVirtualNode* newParent) {
    // The new parent's own children first, so they are not missed once it has a child.
    InitChildren(newParent);
    TVirtualNode* oldParent = node->Parent;
    if (!MoveNode(node, newParent)) return;
    PlaceInOrder(node);
    if (oldParent != RootNode() && oldParent->Children.empty()) SetHasChildren(oldParent, false);
    SetExpanded(newParent, true);
    SelectNode(node);
}

void TDTDBTreeModel::UpdateText() {
    TDataSet* bound = BoundDataSet();
    if (!bound || bound->IsEmpty()) return;
    const QString key = FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName());
    TVirtualNode* node = FindNode(key);
    TDTNodeItem* entry = GetListNode(node);
    if (!entry || entry->Key() != key) return;
    entry->SetCaption(VarToStr(bound->FieldByName(FDBTreeFields->ListFieldName())->Value()));
    PlaceInOrder(node);
    RepaintNode(node);
}

void TDTDBTreeModel::RecordChanged(TField* F) {
    ApplyFieldChange(F);
    // A change of a single field is done at this point. What follows is for a change of the whole
    // record, for which ApplyFieldChange has returned without doing anything.
    if (F || InInternalOperation() || !FCloneDataSet) return;
    TDataSet* bound = BoundDataSet();
    if (bound && bound->State() == dsBrowse) {
        try {
            RestoreNodeOfRecord();
        } catch (const std::exception& e) {
            qCWarning(lcTree) << "cannot show the record as it is again:" << e.what();
        }
    }
}

void TDTDBTreeModel::RestoreNodeOfRecord() {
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
    const QString shownParent =
        parentEntry ? parentEntry->Key() : FDBTreeFields->ParentOfRootValue();
    // The place in the tree is compared with the parent key in the record, and the branch moves
    // only if they differ.
    if (shownParent != parentKey) {
        const QStringList parentFields =
            SplitText(FDBTreeFields->ParentFieldName(), QLatin1Char(';'));
        // One field is enough even for a parent of several fields: ApplyFieldChange only checks
        // that it belongs to the list and reads the whole key itself.
        ApplyFieldChange(bound->FieldByName(parentFields.value(0)));
    }
}

void TDTDBTreeModel::Reload() {
    // The pending changes were thrown away: show the data as it now is, keeping what was open.
    std::vector<std::pair<int, QString>> open;
    std::vector<TVirtualNode*> stack;
    for (const auto& child : RootNode()->Children) stack.push_back(child.get());
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        // Branches under a collapsed node are not visited, so what was open inside them is not
        // restored.
        if (!n->Expanded) continue;
        if (const TDTNodeItem* entry = GetListNode(n))
            open.emplace_back(GetNodeLevel(n), entry->Key());
        for (const auto& child : n->Children) stack.push_back(child.get());
    }
    // Sorting by level opens parents before their children: a node at level 2 can be found only
    // once its parent at level 1 has been expanded.
    std::sort(open.begin(), open.end());
    {
        TInternalOperation operation(this);
        LoadRootNodes();
        for (const auto& [level, key] : open)
            if (TVirtualNode* n = FindNode(key)) SetExpanded(n, true);
    }
    SyncFocusWithRecord();
}
