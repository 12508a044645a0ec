// Moving a record under another record, keeping the hierarchy's shape: no record below the
// deepest level, level flags that agree with the depth, dependents marks that agree with the
// records. What the move writes goes into the pending batch, so cancelling puts it all back.

#include "platform/db/DataSet.h"
#include "platform/vtree/TreeLog.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeModel.h"

// A move runs in two phases: the Propose methods test the tree and read the dragged branch through
// the clone without writing a field, and the Move methods then write what was proposed through the
// bound data set. The request carries the branch from one phase to the other, each record with its
// depth below the dragged one, so the level flags can be written without reading the branch again.
// WriteMove takes the old parent from the bound data set's current record, so that data set must
// stand on the dragged record when it is called. The clone is shared by these methods, and only
// ReadBranch puts its filter and position back.
std::vector<TDTDBTreeModel::TBranchRecord> TDTDBTreeModel::ReadBranch(const QString& key,
                                                                      int maxDepth, bool* deeper) {
    // Level by level through the clone; a record met twice (damaged data) is read once.
    std::vector<TBranchRecord> branch{{key, 0}};
    if (deeper) *deeper = false;
    TDataSet& clone = *FCloneDataSet;
    const TBookmark mark = clone.GetBookmark();
    const QString filter = clone.Filter();
    const bool filtered = clone.Filtered();
    QSet<QString> seen{key};
    QStringList level{key};
    for (int depth = 1; !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& parent : level) {
            SetCloneFilter(parent);
            clone.SetFiltered(true);
            for (clone.First(); !clone.Eof(); clone.Next()) {
                const QString child = CloneKeyText();
                // Tested before the depth, so a circle leading back to a record already read does
                // not count as a deeper level.
                if (seen.contains(child)) continue;
                // One unseen record below the limit settles the answer, and reading stops. With
                // maxDepth 0 the first child found sets deeper, and the branch holds the key
                // alone.
                if (depth > maxDepth) {
                    if (deeper) *deeper = true;
                    level.clear();
                    next.clear();
                    break;
                }
                seen.insert(child);
                next.append(child);
                branch.push_back({child, depth});
            }
            // The level was cleared while this loop runs over it, so the loop must be left before
            // it takes another step.
            if (level.isEmpty()) break;
        }
        level = next;
    }
    // The filter goes back before the bookmark, so the position is restored among the same records
    // it was taken from.
    clone.SetFilter(filter);
    clone.SetFiltered(filtered);
    if (clone.BookmarkValid(mark)) clone.GotoBookmark(mark);
    return branch;
}

// Example: with 4 levels and a new parent at level 1, the record lands on level 2 and 4 - 1 - 2 =
// 1 level may hang below it. Children fit; a grandchild makes the move too deep.
bool TDTDBTreeModel::MoveIsTooDeep(const QString& key, TVirtualNode* newParent,
                                   std::vector<TBranchRecord>* branch) {
    const int levels = FDBTreeFields->MaxLevels();
    // Without a level limit the branch is left unread and the caller's list stays as it was;
    // WriteMove then has no level flags to write either.
    if (levels <= 0 || !FCloneDataSet) return false;
    const int newLevel = GetNodeLevel(newParent) + 1;  // 0 is the top
    if (newLevel >= levels) return true;
    // Read as deep as the move allows: when it fits, that is the whole branch.
    bool deeper = false;
    std::vector<TBranchRecord> read = ReadBranch(key, levels - 1 - newLevel, &deeper);
    if (branch) *branch = std::move(read);
    return deeper;
}

// Both nodes must have entries, which ProposeMove checks first. An empty result means the move is
// allowed, and in that case the branch, when levels are limited, has been read in full.
QString TDTDBTreeModel::MoveRefusal(TVirtualNode* ADragged, TVirtualNode* ATarget,
                                    std::vector<TBranchRecord>* branch) {
    const TDTNodeItem* dragged = GetListNode(ADragged);
    const TDTNodeItem* target = GetListNode(ATarget);
    const QStringList captions = {NodeCaption(dragged), NodeCaption(target)};
    if (IsInBranch(ATarget, ADragged)) return FormatResource(FTexts.MoveIntoOwnBranch, captions);
    if (MoveIsTooDeep(dragged->Key(), ATarget, branch))
        return FormatResource(FTexts.MoveTooDeep,
                              captions + QStringList{QString::number(FDBTreeFields->MaxLevels())});
    return QString();
}

TDTDBTreeModel::TMoveRequest TDTDBTreeModel::ProposeMove(TVirtualNode* ADragged,
                                                         TVirtualNode* ATarget) {
    TMoveRequest request;
    const TDTNodeItem* dragged = GetListNode(ADragged);
    const TDTNodeItem* target = GetListNode(ATarget);
    // A request without a dragged node means there is nothing to move: MoveRecord and ProposeMoves
    // pass over it without a message.
    if (!dragged || !target || ADragged == ATarget || !BoundDataSet() || !FCloneDataSet)
        return request;
    request.Dragged = ADragged;
    request.Target = ATarget;
    request.Refusal = MoveRefusal(ADragged, ATarget, &request.Branch);
    if (request.Refusal.isEmpty())
        request.Question =
            FormatResource(FTexts.MoveNodeQuestion, {NodeCaption(dragged), NodeCaption(target)});
    return request;
}

void TDTDBTreeModel::MoveRecord(const TMoveRequest& request) {
    if (!request.Dragged || !request.Refusal.isEmpty()) return;
    const TDTNodeItem* dragged = GetListNode(request.Dragged);
    TDataSet* bound = BoundDataSet();
    if (!dragged || !bound) return;
    // Makes the dragged record current for WriteMove. If it can no longer be found, nothing is
    // written.
    if (!bound->Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(dragged->Key()), 0)) return;
    WriteMove(request.Dragged, request.Target, request.Branch);
}

TDTDBTreeModel::TMovePlan TDTDBTreeModel::ProposeMoves(const QList<TVirtualNode*>& nodes,
                                                       TVirtualNode* ATarget) {
    TMovePlan plan;
    for (TVirtualNode* node : BranchTops(nodes)) {
        // ProposeMove would return an empty request here and the node would be dropped silently,
        // so the refusal is made before calling it.
        if (node == ATarget) {
            const QString caption = NodeCaption(GetListNode(node));
            plan.Refusals << FormatResource(FTexts.MoveIntoOwnBranch, {caption, caption});
            continue;
        }
        TMoveRequest request = ProposeMove(node, ATarget);
        if (!request.Dragged) continue;
        if (!request.Refusal.isEmpty())
            plan.Refusals << request.Refusal;
        else
            plan.Moves.push_back(std::move(request));
    }
    return plan;
}

void TDTDBTreeModel::MoveRecords(const TMovePlan& plan) {
    TDataSet* bound = BoundDataSet();
    if (!bound || plan.Moves.empty()) return;
    // Spans the whole plan; the scope WriteMove opens for each record nests inside this one.
    TUserActionScope action(*bound);
    for (const TMoveRequest& request : plan.Moves) MoveRecord(request);
}

// The data set must already be in edit state. With three level fields, level 1 writes false, true,
// false; a level outside the list clears them all.
void TDTDBTreeModel::SetLevelFlags(TDataSet* ADataSet, int level) {
    const QStringList names = SplitText(FDBTreeFields->LevelFieldNames(), QLatin1Char(';'));
    for (int i = 0; i < names.size(); ++i)
        ADataSet->FieldByName(names[i])->SetAsBoolean(i == level);
}

// WriteMove asks while the moved record still carries its old parent, hence the key to leave out:
// a parent with only that child gives false. The clone is left unfiltered and on another record.
bool TDTDBTreeModel::CloneHasOtherChildren(const QString& parentKey, const QString& exceptKey) {
    TDataSet& clone = *FCloneDataSet;
    SetCloneFilter(parentKey);
    clone.SetFiltered(true);
    bool found = false;
    for (clone.First(); !clone.Eof() && !found; clone.Next()) found = CloneKeyText() != exceptKey;
    clone.SetFiltered(false);
    return found;
}

void TDTDBTreeModel::WriteMove(TVirtualNode* dragged, TVirtualNode* target,
                               const std::vector<TBranchRecord>& branch) {
    TDataSet* bound = BoundDataSet();
    const TDTDBTreeFields& f = *FDBTreeFields;
    const QString key = GetListNode(dragged)->Key();
    const QString targetKey = GetListNode(target)->Key();
    // Must be read before the writes below, which move the bound data set to other records.
    const QString oldParentKey = f.FieldToKey(f.ParentFieldName());
    const bool levels = f.MaxLevels() > 0;
    const int newLevel = GetNodeLevel(target) + 1;
    // The nodes have not moved yet, so the dragged node still gives the old level.
    const bool levelChanges = levels && newLevel != GetNodeLevel(dragged);
    const auto locate = [&](const QString& k) {
        return bound->Locate(f.KeyFieldName(), KeyToVarArray(k), 0);
    };
    {
        // The tree follows once, at the end, not at every record written; the records written
        // are one action of the user, undone together.
        TInternalOperation operation(this);
        TControlsDisabled quiet(*bound);
        TUserActionScope action(*bound);
        if (levelChanges)
            for (const TBranchRecord& r : branch)
                if (r.Depth > 0 && locate(r.Key)) {
                    bound->Edit();
                    SetLevelFlags(bound, newLevel + r.Depth);
                    bound->Post();
                }
        if (!f.HasChildrenFieldName().isEmpty()) {
            TField* mark = nullptr;
            // The mark is looked at only once the target is current, and a target already marked
            // is not written again.
            if (locate(targetKey) &&
                (mark = bound->FieldByName(f.HasChildrenFieldName()), !mark->AsBoolean())) {
                bound->Edit();
                mark->SetAsBoolean(true);
                bound->Post();
            }
            if (oldParentKey != f.ParentOfRootValue() &&
                !CloneHasOtherChildren(oldParentKey, key) && locate(oldParentKey)) {
                bound->Edit();
                bound->FieldByName(f.HasChildrenFieldName())->SetAsBoolean(false);
                bound->Post();
            }
        }
        // The writes above left the data set on other records. If the dragged one is gone, the
        // tree stays as it is.
        if (!locate(key)) return;
        bound->Edit();
        bound->SetFieldValues(f.ParentFieldName(), KeyToVarArray(targetKey));
        if (levels) SetLevelFlags(bound, newLevel);
        bound->Post();
        {
            TInternalOperation moving(this);
            // Comes after the post, since the refresh that follows reads the stored records
            // through the clone.
            MoveBranch(dragged, target);
            RefreshBranch(dragged);
        }
    }
    // Runs after the block has ended, because with controls still disabled the clone would not be
    // placed on the current record.
    SyncFocusWithRecord();
    // The move waits, with the rest of the batch, for the save or the cancel command.
    bound->Edit();
}

void TDTDBTreeModel::RefreshBranch(TVirtualNode* node) {
    // The moved nodes show their records as now stored: level, caption and dependents.
    TDataSet& clone = *FCloneDataSet;
    // The records lie under different parents, so a filter on one parent would hide the others.
    clone.SetFiltered(false);
    std::vector<TVirtualNode*> stack{node};
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        // Pushed before the record is looked up, so the nodes below a record that is not found are
        // still refreshed. Only nodes already loaded are visited.
        for (const auto& child : n->Children) stack.push_back(child.get());
        TDTNodeItem* entry = GetListNode(n);
        if (!entry || !clone.Locate(FDBTreeFields->KeyFieldName(), KeyToVarArray(entry->Key()), 0))
            continue;
        ResolveCloneFields();
        entry->SetCaption(VarToStr(FCloneFields.List->Value()));
        PlaceInOrder(n);
        ReadColumnValues(entry);
        ReadParamValues(entry);
        // The handler receives the clone standing on this node's record.
        if (OnCreateNode) OnCreateNode(n, &clone);
        RepaintNode(n);
    }
}
