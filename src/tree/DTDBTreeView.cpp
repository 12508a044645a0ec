/*
 * Turns drags and the cut and paste keys into moves of records, and paints the row a drop would
 * land on. A drag passes from startDrag through the hooks to DragDropHook, a paste goes through
 * MoveCutHere, and both end in one of the two MoveAsked, where the model proposes the move, the
 * user is told of a refusal or asked, and the model then moves. Between the start and the end of a
 * gesture several items are held as key texts and looked up again, because their nodes may have
 * been freed.
 */
#include "tree/DTDBTreeView.h"

#include <QAction>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSet>

#include "platform/controls/Dialogs.h"
#include "platform/db/DataSet.h"
#include "tree/DTCommon.h"

// The base takes the model first, so TreeModel() already returns it when FDBModel is set. The
// static_cast holds because AModel can only be a TDTDBTreeModel.
TDTDBTreeView::TDTDBTreeView(std::unique_ptr<TDTDBTreeModel> AModel, QWidget* AOwner)
    : TVirtualStringTree(std::move(AModel), AOwner),
      FDBModel(static_cast<TDTDBTreeModel*>(TreeModel())),
      FDBTreeImages(std::make_unique<TDTDBTreeImages>()) {
    // A node freed by the model is no longer the dragged one.
    connect(FDBModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { FDraggedNode = nullptr; });
    // A reset has its own signal and announces no row removals, so the pointer has to be cleared
    // here as well.
    connect(FDBModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { FDraggedNode = nullptr; });
    // What the model finds while it follows the data, and what fails in it, the view shows.
    connect(FDBModel, &TDTDBTreeModel::Notice, this,
            [](const QString& text, const QString& caption) { ShowInformation(text, caption); });
    connect(FDBModel, &TVirtualTreeModel::ErrorOccurred, this,
            [this](const QString& text) { ShowErrorMessage(this, text); });
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);  // drops go onto a node, never between two
    setDefaultDropAction(Qt::MoveAction);
    // Only while the tree has the focus: elsewhere the keys cut and paste text.
    const auto key = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, run] { RunShowingErrors(this, run); });
        // A shortcut works only once its action belongs to a widget, and the WidgetShortcut
        // context then ties it to this widget's own focus.
        addAction(action);
    };
    key(QKeySequence::Cut, [this] { CutFocused(); });
    key(QKeySequence::Paste, [this] { MoveCutHere(); });
}

// With A and B picked and the focus on C, the result is C alone; with the focus on B it is A and
// B. Without a focused node the list is empty, even if items are picked.
QList<TVirtualNode*> TDTDBTreeView::ChosenNodes() const {
    TVirtualNode* focused = FocusedNode();
    const QList<TVirtualNode*> picked = SelectedNodes();
    if (focused && picked.contains(focused)) return picked;
    return focused ? QList<TVirtualNode*>{focused} : QList<TVirtualNode*>{};
}

QStringList TDTDBTreeView::ChosenBranchKeys() const {
    QStringList keys;
    // When a parent and its child are both picked, only the parent's key is listed, since its
    // branch already holds the child.
    for (TVirtualNode* node : TVirtualTreeModel::BranchTops(ChosenNodes()))
        if (const TDTNodeItem* item = FDBModel->GetListNode(node)) keys << item->Key();
    return keys;
}

// Keeps the order of the keys and leaves out those with no node now, so the result can be shorter
// than the list, or empty.
QList<TVirtualNode*> TDTDBTreeView::NodesOf(const QStringList& keys) const {
    QList<TVirtualNode*> nodes;
    for (const QString& key : keys)
        if (TVirtualNode* node = FindNode(key)) nodes.append(node);
    return nodes;
}

// A new cut replaces the earlier one, and with nothing focused it just forgets it. No record
// changes until the paste.
void TDTDBTreeView::CutFocused() {
    FCutKeys.clear();
    for (TVirtualNode* node : ChosenNodes())
        if (const TDTNodeItem* item = FDBModel->GetListNode(node)) FCutKeys.append(item->Key());
}

void TDTDBTreeView::MoveCutHere() {
    TVirtualNode* target = FocusedNode();
    TDataSet* bound = BoundDataSet();
    // Returning here keeps the marks, so the paste can be tried again once an item is focused.
    if (!target || FCutKeys.isEmpty() || !bound) return;
    if (FCutKeys.size() > 1) {
        const QList<TVirtualNode*> cut = NodesOf(FCutKeys);
        // The marks go before the user is asked, so a refused or declined move is not offered
        // again by the next Ctrl+V.
        FCutKeys.clear();
        MoveAsked(cut, target);
        return;
    }
    // The moved item is the current record while it moves, as the dragged one is.
    if (!bound->Locate(DBTreeFields()->KeyFieldName(), KeyToVarArray(FCutKeys.first()), 0)) return;
    // This relies on the focus having followed the record to the cut item, which is why target was
    // read before Locate. Pasting an item onto itself stops here with its mark kept.
    TVirtualNode* cut = FocusedNode();
    if (!cut || cut == target) return;
    FCutKeys.clear();
    MoveAsked(cut, target);
}

// MoveRecord is reached only with a Dragged node, no refusal and a yes from the user. A request
// without a Dragged node ends silently.
void TDTDBTreeView::MoveAsked(TVirtualNode* dragged, TVirtualNode* target) {
    const TDTDBTreeModel::TMoveRequest request = FDBModel->ProposeMove(dragged, target);
    if (!request.Dragged) return;
    const TDTTreeTexts& texts = FDBModel->Texts();
    if (!request.Refusal.isEmpty()) {
        ShowInformation(request.Refusal, texts.Information);
        return;
    }
    if (!ConfirmQuestion(request.Question, texts.Question)) return;
    FDBModel->MoveRecord(request);
}

void TDTDBTreeView::MoveAsked(const QList<TVirtualNode*>& nodes, TVirtualNode* target) {
    // A paste or drop of several items also comes this way when only one of their keys still has a
    // node.
    if (nodes.size() == 1) {
        // One item moves as it always has: the current record while it moves.
        TDataSet* bound = BoundDataSet();
        const TDTNodeItem* item = FDBModel->GetListNode(nodes.first());
        if (item && nodes.first() == target) {
            const QString caption = TDTDBTreeModel::NodeCaption(item);
            ShowInformation(FormatResource(FDBModel->Texts().MoveIntoOwnBranch, {caption, caption}),
                            FDBModel->Texts().Information);
            return;
        }
        if (bound && item &&
            bound->Locate(DBTreeFields()->KeyFieldName(), KeyToVarArray(item->Key()), 0))
            MoveAsked(FindNode(item->Key()), target);
        return;
    }
    const TDTNodeItem* targetItem = FDBModel->GetListNode(target);
    if (!targetItem || nodes.isEmpty()) return;
    const TDTDBTreeModel::TMovePlan plan = FDBModel->ProposeMoves(nodes, target);
    const TDTTreeTexts& texts = FDBModel->Texts();
    const QString refused = plan.Refusals.join(u'\n');
    // With nothing left to move, the reasons are shown as information and no question is asked.
    if (plan.Moves.empty()) {
        if (!refused.isEmpty()) ShowInformation(refused, texts.Information);
        return;
    }
    // Of three items with one refused, the question gives the number 2 and the target's caption,
    // then the refusal below. Of two with one refused, the remaining move asks its own question.
    QString question =
        plan.Moves.size() == 1
            ? plan.Moves.front().Question
            : FormatResource(texts.MoveNodesQuestion, {QString::number(plan.Moves.size()),
                                                       TDTDBTreeModel::NodeCaption(targetItem)});
    if (!refused.isEmpty())
        question += QStringLiteral("\n\n") + texts.MoveNodesRefused + u'\n' + refused;
    if (!ConfirmQuestion(question, texts.Question)) return;
    // They stay picked where they went, and the focused item stays the current record.
    QStringList moved;
    // Keys rather than nodes are carried across MoveRecords, so the items can be found again
    // wherever they end up.
    for (const TDTDBTreeModel::TMoveRequest& r : plan.Moves)
        moved << FDBModel->GetListNode(r.Dragged)->Key();
    const TDTNodeItem* focused = FocusedNode() ? FDBModel->GetListNode(FocusedNode()) : nullptr;
    const QString focusedKey = focused ? focused->Key() : QString();
    FDBModel->MoveRecords(plan);
    if (TDataSet* bound = BoundDataSet(); bound && !focusedKey.isEmpty() && FindNode(focusedKey)) {
        // An open edit is ended before the record changes, and Edit comes last so that the edit
        // left open is on the focused item's record.
        bound->CheckBrowseMode();
        bound->Locate(DBTreeFields()->KeyFieldName(), KeyToVarArray(focusedKey), 0);
        bound->Edit();  // the moves wait, as a single one does, for the save or the cancel
    }
    // Selecting comes after Locate, because a change of focus can change the selection too. Nodes
    // without a valid index are left out.
    QItemSelection picked;
    for (TVirtualNode* node : NodesOf(moved))
        if (const QModelIndex index = IndexOf(node); index.isValid()) picked.select(index, index);
    selectionModel()->select(picked,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The handler captures this view, while the model belongs to the base and outlives this
// destructor's body.
TDTDBTreeView::~TDTDBTreeView() { FDBModel->OnCreateNode = nullptr; }

void TDTDBTreeView::SetOnDBTreeCreateNode(TOnDBTreeCreateNode handler) {
    // Cleared first so that an empty handler leaves OnCreateNode empty. A wrapper around it would
    // count as set and throw when called.
    FDBModel->OnCreateNode = nullptr;
    if (handler)
        FDBModel->OnCreateNode = [this, handler](TVirtualNode* node, TDataSet* dataSet) {
            handler(this, node, dataSet);
        };
}

TImageList* TDTDBTreeView::ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column,
                                          bool& ghosted, int& index) {
    if (OnGetImageIndex || OnGetImageIndexEx) {
        TVirtualStringTree::ImageIndexHook(node, kind, column, ghosted, index);
        return nullptr;  // always drawn from the tree's own list
    }
    // A null node gets the pictures for no children. For kinds other than normal and selected,
    // index stays as the caller passed it.
    const bool parent = node && node->HasChildren;
    if (kind == ikNormal)
        index = parent ? FDBTreeImages->HasChildrenImageIndex : FDBTreeImages->NoChildrenImageIndex;
    else if (kind == ikSelected)
        index = parent ? FDBTreeImages->HasChildrenSelectedIndex
                       : FDBTreeImages->NoChildrenSelectedIndex;
    return nullptr;
}

void TDTDBTreeView::KeyDownHook(QKeyEvent*) {
    // Key presses go to the base tree's own handling; OnKeyDown is never raised.
}

// ---- drag and drop

void TDTDBTreeView::StartDragHook() {
    FDraggedNode = FocusedNode();
    FDraggedKeys.clear();
    for (TVirtualNode* node : ChosenNodes())
        if (const TDTNodeItem* item = FDBModel->GetListNode(node)) FDraggedKeys.append(item->Key());
}

// A handler's answer replaces the tree's own rule entirely. Without one only drags begun in this
// tree are taken; Qt gives a null source for those from other programs.
bool TDTDBTreeView::DragOverHook(QObject* Source, const QPoint& Pt) {
    if (OnDragOver) return OnDragOver(this, Source, Pt);
    return Source == this;
}

void TDTDBTreeView::DragDropHook(QObject* Source, const QPoint& Pt) {
    // Over empty space there is no target and nothing moves, but OnDragDrop is still called. A
    // single item dropped on itself is passed over without a message.
    TVirtualNode* target = GetNodeAt(Pt);
    if (target && FDraggedKeys.size() > 1)
        MoveAsked(NodesOf(FDraggedKeys), target);
    else if (target && FDraggedNode && target != FDraggedNode)
        MoveAsked(FDraggedNode, target);
    if (OnDragDrop) OnDragDrop(this, Source, Pt);
}

void TDTDBTreeView::startDrag(Qt::DropActions) {
    StartDragHook();
    if (!FDraggedNode) return;
    auto* data = new QMimeData;
    data->setData(TVirtualTreeModel::DragFormat(), QByteArray::number(quintptr(this)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drop or the cancel, so dropEvent runs inside this call. Its result is not
    // needed, as the move is made there.
    drag->exec(Qt::MoveAction);
}

void TDTDBTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (DragOverHook(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDTDBTreeView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pt = event->position().toPoint();
    // The base may accept or ignore the event by its own rules, so the tree's decision has to
    // follow this call.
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
    // The highlight goes first, since the drop may open a question and the row would stay marked
    // behind it.
    FDropTargetIndex = QPersistentModelIndex();
    viewport()->update();
    const QPoint pt = event->position().toPoint();
    RunShowingErrors(this, [&] { DragDropHook(event->source(), pt); });
    // Nothing was moved or copied on the source's side.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void TDTDBTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    FDropTargetIndex = QPersistentModelIndex();
    viewport()->update();
    TVirtualStringTree::dragLeaveEvent(event);
}

void TDTDBTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    TVirtualStringTree::drawRow(painter, option, index);
    if (!FDropTargetIndex.isValid() || index != FDropTargetIndex) return;
    QRect rect = visualRect(index);
    // QRect's right edge is inclusive: in a viewport 300 pixels wide the last column of pixels is
    // 299.
    rect.setRight(viewport()->width() - 1);
    QColor fill = palette().color(QPalette::Highlight);
    // At 70 of 255 the fill is about a quarter opaque, so the row already drawn beneath stays
    // readable.
    fill.setAlpha(70);
    painter->fillRect(rect, fill);
    painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The pen is two pixels wide and straddles the rectangle's edge; the inset of one pixel keeps
    // the frame inside the row.
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
}
