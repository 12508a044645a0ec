#include "tree/DTDBTreeView.h"

#include <QAction>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "platform/controls/Dialogs.h"
#include "platform/db/DataSet.h"
#include "tree/DTCommon.h"

TDTDBTreeView::TDTDBTreeView(std::unique_ptr<TDTDBTreeModel> AModel, QWidget* AOwner)
    : TVirtualStringTree(std::move(AModel), AOwner),
      FDBModel(static_cast<TDTDBTreeModel*>(TreeModel())),
      FDBTreeImages(std::make_unique<TDTDBTreeImages>()) {
    // A node freed by the model is no longer the dragged one.
    connect(FDBModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { FDraggedNode = nullptr; });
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
        addAction(action);
    };
    key(QKeySequence::Cut, [this] { CutFocused(); });
    key(QKeySequence::Paste, [this] { MoveCutHere(); });
}

void TDTDBTreeView::CutFocused() {
    const TDTNodeItem* item = FocusedNode() ? FDBModel->GetListNode(FocusedNode()) : nullptr;
    FCutKey = item ? KeyToVarArray(item->Key()) : QVariant();
}

void TDTDBTreeView::MoveCutHere() {
    TVirtualNode* target = FocusedNode();
    TDataSet* bound = BoundDataSet();
    if (!target || !FCutKey.isValid() || !bound) return;
    // The moved item is the current record while it moves, as the dragged one is.
    if (!bound->Locate(DBTreeFields()->KeyFieldName(), FCutKey, 0)) return;
    TVirtualNode* cut = FocusedNode();
    if (!cut || cut == target) return;
    FCutKey = QVariant();
    MoveAsked(cut, target);
}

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

TDTDBTreeView::~TDTDBTreeView() { FDBModel->OnCreateNode = nullptr; }

void TDTDBTreeView::SetOnDBTreeCreateNode(TOnDBTreeCreateNode handler) {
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

void TDTDBTreeView::StartDragHook() { FDraggedNode = FocusedNode(); }

bool TDTDBTreeView::DragOverHook(QObject* Source, const QPoint& Pt) {
    if (OnDragOver) return OnDragOver(this, Source, Pt);
    return Source == this;
}

void TDTDBTreeView::DragDropHook(QObject* Source, const QPoint& Pt) {
    TVirtualNode* target = GetNodeAt(Pt);
    if (target && FDraggedNode && target != FDraggedNode) MoveAsked(FDraggedNode, target);
    if (OnDragDrop) OnDragDrop(this, Source, Pt);
}

void TDTDBTreeView::startDrag(Qt::DropActions) {
    StartDragHook();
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
    rect.setRight(viewport()->width() - 1);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(70);
    painter->fillRect(rect, fill);
    painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
}
