// Walking the records in tree order, and moving a record under another by drag and drop.
// Navigation never touches the nodes: it places the clone and moves the bound data set, and
// the tree's focus follows the data set.

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "DTCommon.h"
#include "DTDBTreeView.h"
#include "DataSet.h"

#include <QPainter>

#include "VirtualTreeModel.h"

// A record is at the top when its parent key equals the root's parent value. Without an argument
// the bound record is tested; Next passes the clone instead.
bool TDTDBTreeView::CanGoUp(TDataSet* ADataSet) const {
    return FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), ADataSet) != FDBTreeFields->ParentOfRootValue();
}

bool TDTDBTreeView::CanGoDown() { return RecordHasChildren(); }

void TDTDBTreeView::SyncRecordWithClone() {
    const QString& keyField = FDBTreeFields->KeyFieldName();
    const QVariant cloneKey = FCloneDataSet->FieldValues(keyField);
    TDataSet* bound = BoundDataSet();
    // The bound data set is moved only if it stands on another record, which spares its listeners
    // a needless cursor change.
    if (!SameKeyValue(cloneKey, bound->FieldValues(keyField))) bound->Locate(keyField, cloneKey, 0);
}

void TDTDBTreeView::MoveCloneToFirstChild() {
    // The key is read from the clone's current record before the filter changes, so the clone must
    // already stand on the parent. Afterwards it shows only that record's children and may be
    // empty.
    SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName(), FCloneDataSet.get()));
    FCloneDataSet->SetFiltered(true);
    FCloneDataSet->First();
}

void TDTDBTreeView::MoveCloneToParent() {
    TDataSet& clone = *FCloneDataSet;
    // The parent key has to be taken while the clone still stands on the child.
    const QVariant parent = clone.FieldValues(FDBTreeFields->ParentFieldName());
    // The parent is not among the records the sibling filter lets through, so the filter goes off
    // for the search.
    clone.SetFiltered(false);
    clone.Locate(FDBTreeFields->KeyFieldName(), parent, 0);
    SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), &clone));
    clone.SetFiltered(true);
    // The filter now shows the parent's own siblings, and the second Locate puts the clone back on
    // the parent. Example: from 12 under 5 under 1, the clone ends on 5 among the children of 1,
    // so Next gives 5's next sibling.
    clone.Locate(FDBTreeFields->KeyFieldName(), parent, 0);
}

void TDTDBTreeView::FilterCloneToSiblings() {
    TDataSet& clone = *FCloneDataSet;
    TDataSet* bound = BoundDataSet();
    const QString& keyField = FDBTreeFields->KeyFieldName();
    const QString parentText = VarToStr(bound->FieldValues(FDBTreeFields->ParentFieldName()));
    // A clone already filtered to these siblings is left alone, so a walk along one level need not
    // filter again at each step.
    if (!clone.Filtered() || clone.Filter() != BuildChildFilter(parentText)) {
        SetCloneFilter(FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName()));
        clone.SetFiltered(true);
    }
    const QVariant key = bound->FieldValues(keyField);
    if (!SameKeyValue(clone.FieldValues(keyField), key)) clone.Locate(keyField, key, 0);
}

void TDTDBTreeView::GoTop() {
    if (!FCloneDataSet) return;
    // Top-level records are those whose parent is the root value; the first of them in the clone's
    // order becomes the current record.
    SetCloneFilter(FDBTreeFields->ParentOfRootValue());
    FCloneDataSet->SetFiltered(true);
    FCloneDataSet->First();
    SyncRecordWithClone();
}

void TDTDBTreeView::GoUp() {
    if (!FCloneDataSet || !CanGoUp()) return;
    // The clone may still stand where an earlier step left it, so it is brought to the bound
    // record before it climbs.
    SyncCloneWithRecord();
    MoveCloneToParent();
    SyncRecordWithClone();
}

void TDTDBTreeView::GoDown() {
    if (!FCloneDataSet || !CanGoDown()) return;
    SyncCloneWithRecord();
    MoveCloneToFirstChild();
    SyncRecordWithClone();
}

// Walks depth first: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one. With A holding B and C, followed by D, the steps go A, B, C, D. From C the clone
// reaches its end, climbs to A and moves on to D. From D it can neither move on nor climb, so the
// walk ends there.
void TDTDBTreeView::Next() {
    if (FEndOfTree || !FCloneDataSet) return;
    TDataSet& clone = *FCloneDataSet;
    if (CanGoDown()) {
        SyncCloneWithRecord();
        MoveCloneToFirstChild();
        // A record flagged as having children that has none would stop the walk for good:
        // it is passed like a record without children.
        if (!clone.IsEmpty()) {
            SyncRecordWithClone();
            return;
        }
    }
    // This also replaces the empty child filter left by a record that turned out to have no
    // children.
    FilterCloneToSiblings();
    const QString& keyField = FDBTreeFields->KeyFieldName();
    // Key and parent are kept because the climb below changes both the clone's filter and its
    // position.
    const QVariant rememberedKey = clone.FieldValues(keyField);
    const QString rememberedParent = FDBTreeFields->FieldToKey(FDBTreeFields->ParentFieldName(), &clone);
    clone.Next();
    // At the end of a level the clone must still give the parent of its last record, which both
    // CanGoUp and MoveCloneToParent read. One pass climbs one level, and the loop stops at a level
    // with a further sibling or at the top.
    while (clone.Eof() && CanGoUp(&clone)) {
        MoveCloneToParent();
        clone.Next();
    }
    if (clone.Eof() && !CanGoUp(&clone)) {
        // Past the last record: back where the step started, and the walk is over.
        SetCloneFilter(rememberedParent);
        clone.Locate(keyField, rememberedKey, 0);
        // From now on Next returns at once. With the clone back on its starting record, the call
        // below finds equal keys and the bound data set does not move.
        FEndOfTree = true;
    }
    SyncRecordWithClone();
}

// ---- drag and drop

QString TDTDBTreeView::NodeCaption(TVirtualNode* node) const {
    const TDTNodeItem* entry = GetListNode(node);
    // Gives an empty text for a node without an item, so callers need no check of their own.
    return entry ? entry->Caption().trimmed() : QString();
}

void TDTDBTreeView::StartDragHook() { FDraggedNode = FocusedNode(); }

bool TDTDBTreeView::DragOverHook(QObject* Source, const QPoint& Pt) {
    if (OnDragOver) return OnDragOver(this, Source, Pt);
    return Source == this;
}

void TDTDBTreeView::DragDropHook(QObject* Source, const QPoint& Pt) {
    TVirtualNode* target = GetNodeAt(Pt);
    TVirtualNode* dragged = FDraggedNode;
    const TDTNodeItem* targetEntry = GetListNode(target);
    const TDTNodeItem* draggedEntry = GetListNode(dragged);
    TDataSet* bound = BoundDataSet();
    if (target && dragged && target != dragged && targetEntry && draggedEntry && bound) {
        const QStringList captions = {NodeCaption(dragged), NodeCaption(target)};
        bool refused = false;
        // Looks for the dragged node among the target's ancestors. A record moved under its own
        // descendant would form a circle no longer reachable from the root.
        for (TVirtualNode* n = target->Parent; n; n = n->Parent)
            if (n == dragged) {
                ShowInformation(FormatResource(DTResources::SMoveIntoOwnBranch, captions));
                refused = true;
                break;
            }
        if (!refused) {
            // The target's key must fit the parent field before anything is asked or written.
            const QStringList parentFields = SplitText(FDBTreeFields->ParentFieldName(), QLatin1Char(';'));
            const QStringList keyParts = SplitText(targetEntry->Key(), QLatin1Char(';'));
            for (int i = 0; i < parentFields.size() && !refused; ++i) {
                try {
                    // Only the exception counts here; the converted value is not kept. Key parts
                    // and parent fields are matched by position, and a part that is missing is
                    // tried as an empty text.
                    bound->FieldByName(parentFields[i])->Convert(keyParts.value(i));
                } catch (const EDatabaseError& e) {
                    ShowInformation(FormatResource(DTResources::SMoveTargetKeyTooLarge, captions + QStringList{e.Message()}));
                    refused = true;
                }
            }
        }
        // After a refusal the question is not asked, because the test stops at the first
        // condition.
        if (!refused && ConfirmQuestion(FormatResource(DTResources::SMoveNodeQuestion, captions))) {
            // Both keys are taken before the Locate, which moves the data set and, with it, the
            // tree's focus.
            const QVariant targetKey = KeyToVarArray(targetEntry->Key());
            const QVariant draggedKey = KeyToVarArray(draggedEntry->Key());
            if (bound->Locate(FDBTreeFields->KeyFieldName(), draggedKey, 0)) {
                // The data set must be in edit state before a field is written. No Post follows
                // here, so the change stays pending in the record.
                bound->Edit();
                bound->SetFieldValues(FDBTreeFields->ParentFieldName(), targetKey);
            }
        }
    }
    // The owner's handler runs after every drop, whether the record was moved, refused or
    // declined.
    if (OnDragDrop) OnDragDrop(this, Source, Pt);
}

void TDTDBTreeView::startDrag(Qt::DropActions) {
    StartDragHook();
    // With no focused node there is nothing to drag, so no drag is started.
    if (!FDraggedNode) return;
    auto* data = new QMimeData;
    data->setData(TVirtualTreeModel::DragFormat(), QByteArray::number(quintptr(this)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TDTDBTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (DragOverHook(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDTDBTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The position is read before the base class handles the event, and the hook and the highlight
    // both use this same point.
    const QPoint pt = event->position().toPoint();
    TVirtualStringTree::dragMoveEvent(event);  // scrolls near the edges
    if (!DragOverHook(event->source(), pt)) {
        event->ignore();
        return;
    }
    // The node under the pointer is shown as the drop target.
    const QModelIndex index = indexAt(pt);
    if (index != FDropTargetIndex) {
        FDropTargetIndex = index;
        viewport()->update();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TDTDBTreeView::dropEvent(QDropEvent* event) {
    FDropTargetIndex = QPersistentModelIndex();
    viewport()->update();
    const QPoint pt = event->position().toPoint();
    // Qt does not support exceptions leaving an event handler, and a drop can raise them from
    // Locate or from writing the field, so the work runs inside Guarded.
    Guarded([&] { DragDropHook(event->source(), pt); });
    // Nothing was moved or copied on the source's side.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void TDTDBTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    FDropTargetIndex = QPersistentModelIndex();
    viewport()->update();
    TVirtualStringTree::dragLeaveEvent(event);
}

void TDTDBTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    TVirtualStringTree::drawRow(painter, option, index);
    // A persistent index turns invalid when its row is removed, so the highlight disappears with
    // it.
    if (!FDropTargetIndex.isValid() || index != FDropTargetIndex) return;
    QRect rect = visualRect(index);
    // The rectangle is stretched to the right edge, so the highlight covers the row beyond its
    // text.
    rect.setRight(viewport()->width() - 1);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(70);
    painter->fillRect(rect, fill);
    painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
}
