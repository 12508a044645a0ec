#include "platform/vtree/VirtualStringTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <utility>

#include "platform/controls/Contrast.h"

namespace {

// Paints each node with the picture and text colour its tree's hooks give, selected or not.
class TNodeDelegate : public QStyledItemDelegate {
public:
    explicit TNodeDelegate(TVirtualStringTree* tree) : QStyledItemDelegate(tree), FTree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        TVirtualNode* node = FTree->NodeOf(index);
        if (!node) return;
        // A column after the node's own shows its text alone.
        if (index.column() >= FTree->TreeModel()->FirstExtraColumn()) return;
        const bool selected = option->state & QStyle::State_Selected;
        const QIcon icon = FTree->NodeImage(node, index.column(), selected);
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        // The node's own colour wherever it reads well; where it would not (a dark colour on a
        // dark selection, or under a dark palette), the palette's own text colour.
        const QColor colour = FTree->NodeTextColour(node, index.column());
        if (colour.isValid()) {
            const QPalette& p = option->palette;
            if (Readable(colour, p.color(QPalette::Base)))
                option->palette.setColor(QPalette::Text, colour);
            if (Readable(colour, p.color(QPalette::Highlight)))
                option->palette.setColor(QPalette::HighlightedText, colour);
        }
    }

private:
    TVirtualStringTree* FTree;
};

// A scroll bar whose size hint is worked out once for its style and font: the tree's scroll bars
// are asked for it at every change of its rows, and each answer went through the style anew.
class TSteadyScrollBar : public QScrollBar {
public:
    explicit TSteadyScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}
    QSize sizeHint() const override {
        if (!FHint.isValid()) FHint = QScrollBar::sizeHint();
        return FHint;
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::StyleChange:
            case QEvent::FontChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::ScreenChangeInternal:
            case QEvent::Polish:
                FHint = QSize();
                break;
            default:
                break;
        }
        return QScrollBar::event(event);
    }

private:
    mutable QSize FHint;
};

}  // namespace

TVirtualStringTree::TVirtualStringTree(std::unique_ptr<TVirtualTreeModel> model, QWidget* parent)
    : QTreeView(parent), FModel(std::move(model)) {
    setVerticalScrollBar(new TSteadyScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new TSteadyScrollBar(Qt::Horizontal));
    setModel(FModel.get());
    setItemDelegate(new TNodeDelegate(this));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // Ctrl- and Shift-click pick several items; the focused one stays the current record.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The classic look: dotted tree lines and plus/minus buttons.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
    }
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { FModel->ExpandedByView(NodeOf(i), true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { FModel->ExpandedByView(NodeOf(i), false); });
    connect(FModel.get(), &TVirtualTreeModel::FocusedNodeChanged, this,
            &TVirtualStringTree::FollowFocus);
    connect(FModel.get(), &TVirtualTreeModel::ExpandedChanged, this,
            &TVirtualStringTree::FollowExpanded);
    // While the model removes, moves or resets rows the view's own current index wanders; it is
    // not the user's choice, and afterwards the view shows the model's focus again.
    const auto startFollowing = [this] { ++FFollowing; };
    const auto endFollowing = [this] {
        --FFollowing;
        ShowFocus(FModel->FocusedNode());
    };
    connect(FModel.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this, startFollowing);
    connect(FModel.get(), &QAbstractItemModel::rowsRemoved, this, endFollowing);
    connect(FModel.get(), &QAbstractItemModel::rowsAboutToBeMoved, this, startFollowing);
    connect(FModel.get(), &QAbstractItemModel::rowsMoved, this, endFollowing);
    connect(FModel.get(), &QAbstractItemModel::modelAboutToBeReset, this, startFollowing);
    connect(FModel.get(), &QAbstractItemModel::modelReset, this, endFollowing);
}

void TVirtualStringTree::SetEmptyText(const QString& text) {
    if (text == FEmptyText) return;
    FEmptyText = text;
    viewport()->update();
}

void TVirtualStringTree::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (FEmptyText.isEmpty() || FModel->RootNodeCount() > 0) return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FEmptyText);
}

TVirtualStringTree::~TVirtualStringTree() {
    // The model goes first, while the view can still hear of it going.
    disconnect(FModel.get(), nullptr, this, nullptr);
    setModel(nullptr);
    FModel.reset();
}

void TVirtualStringTree::FollowFocus(TVirtualNode* node) {
    const bool owed = std::exchange(FGeometriesOwed, false);
    ShowFocus(node);
    const QModelIndex index = IndexOf(node);
    if (!index.isValid()) {
        if (owed) QTreeView::updateGeometries();
        return;
    }
    // scrollTo sets the scroll bars' ranges itself; what is left of the geometries owed is the
    // item view's own (its editors).
    scrollTo(index);
    if (owed) QAbstractItemView::updateGeometries();
}

void TVirtualStringTree::updateGeometries() {
    // Each branch opened for a new focus would lay out the margins, the header and the scroll
    // bars again, though rows change none but the scroll bars, and the focus then shown sets
    // those: a walk step opens one, and this was a fifth of its cost.
    if (FModel && FModel->OpeningForFocus()) {
        FGeometriesOwed = true;
        return;
    }
    FGeometriesOwed = false;
    QTreeView::updateGeometries();
}

void TVirtualStringTree::ShowFocus(TVirtualNode* node) {
    // Only what differs is changed: after every row the model removes or moves, this runs.
    TCounterScope following(FFollowing);
    const QModelIndex index = IndexOf(node);
    if (!index.isValid()) {
        if (currentIndex().isValid()) selectionModel()->clearCurrentIndex();
        if (selectionModel()->hasSelection()) selectionModel()->clearSelection();
        return;
    }
    // The user's own choice of the focus (a Ctrl-click) keeps the selection made with it.
    if (FChoosing && currentIndex() == index) return;
    if (currentIndex() != index || !selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TVirtualStringTree::FollowExpanded(TVirtualNode* node, bool expanded) {
    TCounterScope following(FFollowing);
    const QModelIndex index = IndexOf(node);
    if (!index.isValid()) return;
    if (expanded)
        expand(index);
    else
        collapse(index);
}

void TVirtualStringTree::OnCurrentChanged(const QModelIndex& current) {
    // While rows go or move, Qt moves the current index by itself: that is not the user's choice.
    if (FFollowing || FModel->Announcing()) return;
    TCounterScope choosing(FChoosing);
    FModel->FocusChangedByView(NodeOf(current));
}

QList<TVirtualNode*> TVirtualStringTree::SelectedNodes() const {
    // In the order the tree shows them, whatever order they were picked in.
    QList<QPair<QList<int>, TVirtualNode*>> placed;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        TVirtualNode* node = NodeOf(index);
        if (!node) continue;
        QList<int> path;
        for (const TVirtualNode* n = node; n && n->Parent; n = n->Parent) path.prepend(n->Index);
        placed.append({path, node});
    }
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TVirtualNode*> nodes;
    for (const auto& p : placed) nodes.append(p.second);
    return nodes;
}

bool TVirtualStringTree::Selected(TVirtualNode* node) const {
    const QModelIndex index = FModel->IndexOf(node);
    return index.isValid() && selectionModel()->isSelected(index);
}

void TVirtualStringTree::SetExtraColumns(const QList<TVirtualTreeModel::TExtraColumn>& columns,
                                         std::function<QStringList(TVirtualNode*)> texts) {
    FModel->SetExtraColumns(columns, std::move(texts));
    const bool shown = !columns.isEmpty() || FModel->ColumnCount() > 0;
    setHeaderHidden(!shown);
    // A row picked whole; the name takes the room the values leave.
    setSelectionBehavior(columns.isEmpty() ? SelectItems : SelectRows);
    if (columns.isEmpty()) return;
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < columns.size(); ++i) {
        const int section = FModel->FirstExtraColumn() + i;
        header()->setSectionResizeMode(section, QHeaderView::Interactive);
        header()->resizeSection(
            section, std::max(70, fontMetrics().horizontalAdvance(columns[i].Header +
                                                                  QStringLiteral("MMM"))));
    }
}

void TVirtualStringTree::RefreshExtraColumns() {
    FModel->ExtraTextsChanged();
    viewport()->update();
}

TVirtualTreeColumn* TVirtualStringTree::AddColumn() {
    TVirtualTreeColumn* column = FModel->AddColumn();
    setHeaderHidden(false);
    return column;
}

QIcon TVirtualStringTree::NodeImage(TVirtualNode* node, int column, bool selected) {
    int index = -1;
    bool ghosted = false;
    TImageList* list =
        ImageIndexHook(node, selected ? ikSelected : ikNormal, column, ghosted, index);
    if (!list) list = &Images;
    return index >= 0 && index < list->size() ? list->at(index) : QIcon();
}

QColor TVirtualStringTree::NodeTextColour(TVirtualNode* node, int column) {
    QColor colour;
    if (OnPaintText) OnPaintText(this, colour, node, column, ttNormal);
    return colour;
}

void TVirtualStringTree::keyPressEvent(QKeyEvent* event) {
    KeyDownHook(event);
    QTreeView::keyPressEvent(event);
}

TImageList* TVirtualStringTree::ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column,
                                               bool& ghosted, int& index) {
    TImageList* list = nullptr;
    if (OnGetImageIndexEx)
        OnGetImageIndexEx(this, node, kind, column, ghosted, index, list);
    else if (OnGetImageIndex)
        OnGetImageIndex(this, node, kind, column, ghosted, index);
    return list;
}

void TVirtualStringTree::KeyDownHook(QKeyEvent* event) {
    if (OnKeyDown) OnKeyDown(this, event);
}
