#include "VirtualStringTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyleFactory>
#include <algorithm>

#include "Dialogs.h"
#include "VirtualTreeModel.h"

TVirtualStringTree::TVirtualStringTree(QWidget* parent)
    : QTreeView(parent), FRoot(std::make_unique<TVirtualNode>()), FModel(new TVirtualTreeModel(this)) {
    FRoot->HasChildren = true;
    FRoot->ChildrenInitialized = true;
    FRoot->Expanded = true;
    setModel(FModel);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The classic look: dotted tree lines and plus/minus buttons.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
    }
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TVirtualStringTree::OnCurrentChanged);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { OnExpandedByView(i, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) { OnExpandedByView(i, false); });
}

TVirtualStringTree::~TVirtualStringTree() {
    // Subclasses clear their own nodes; what is left is freed without hooks.
    std::vector<TVirtualNode*> stack(FRoot->Children.begin(), FRoot->Children.end());
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), n->Children.begin(), n->Children.end());
        delete n;
    }
}

void TVirtualStringTree::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        // What escapes to the event loop ends that action and is shown, as any command error is.
        ShowErrorMessage(window(), QString::fromUtf8(e.what()));
    }
}

TVirtualNode* TVirtualStringTree::AddChild(TVirtualNode* parent, void* data) {
    if (!parent) parent = FRoot.get();
    auto* node = new TVirtualNode;
    node->Parent = parent;
    node->Index = int(parent->Children.size());
    node->Data = data;
    parent->Children.push_back(node);
    parent->HasChildren = true;
    ++FNodeCount;
    if (!parent->PendingFlush) {
        parent->PendingFlush = true;
        FPendingParents.push_back(parent);
    }
    if (FUpdateCount == 0) FlushPending();
    return node;
}

void TVirtualStringTree::FlushPending() {
    // Parents are listed in the order they got new children, so a parent is always known to
    // the view before its own children are announced.
    for (size_t i = 0; i < FPendingParents.size(); ++i) {
        TVirtualNode* parent = FPendingParents[i];
        parent->PendingFlush = false;
        const int size = int(parent->Children.size());
        if (size <= parent->CommittedCount) continue;
        if (parent != FRoot.get() && parent->Index >= parent->Parent->CommittedCount) {
            parent->CommittedCount = size;  // its parent is announced later, children included
            continue;
        }
        FModel->beginInsertRows(FModel->IndexOf(parent), parent->CommittedCount, size - 1);
        parent->CommittedCount = size;
        FModel->endInsertRows();
    }
    FPendingParents.clear();
}

void TVirtualStringTree::FreeNodes(TVirtualNode* node) {
    // Children first, as they were made after their parent.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) FreeNodes(*it);
    node->Children.clear();
    if (node->PendingFlush) FPendingParents.erase(std::remove(FPendingParents.begin(), FPendingParents.end(), node), FPendingParents.end());
    if (node == FFocusedNode) FFocusedNode = nullptr;
    FreeNodeHook(node);
    --FNodeCount;
    delete node;
}

void TVirtualStringTree::DeleteNode(TVirtualNode* node) {
    if (!node || node == FRoot.get()) return;
    TVirtualNode* parent = node->Parent;
    const int row = node->Index;
    const bool wasFocused = FFocusedNode && (FFocusedNode == node || [&] {
        for (TVirtualNode* n = FFocusedNode; n; n = n->Parent)
            if (n == node) return true;
        return false;
    }());
    const bool shown = row < parent->CommittedCount;
    // The view must not move the focus on its own while the node goes.
    const bool settingFocus = FSettingFocus;
    FSettingFocus = true;
    if (shown) FModel->beginRemoveRows(FModel->IndexOf(parent), row, row);
    parent->Children.erase(parent->Children.begin() + row);
    for (size_t i = size_t(row); i < parent->Children.size(); ++i) parent->Children[i]->Index = int(i);
    if (shown) {
        --parent->CommittedCount;
        FModel->endRemoveRows();
    }
    if (wasFocused) {
        FFocusedNode = nullptr;
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    }
    FSettingFocus = settingFocus;
    FreeNodes(node);
}

void TVirtualStringTree::Clear() {
    FSettingFocus = true;
    FModel->beginResetModel();
    std::vector<TVirtualNode*> top = std::move(FRoot->Children);
    FRoot->Children.clear();
    FRoot->CommittedCount = 0;
    FPendingParents.clear();
    FRoot->PendingFlush = false;
    for (auto it = top.rbegin(); it != top.rend(); ++it) FreeNodes(*it);
    FFocusedNode = nullptr;
    FModel->endResetModel();
    FSettingFocus = false;
}

int TVirtualStringTree::RootNodeCount() const { return int(FRoot->Children.size()); }

void TVirtualStringTree::SetRootNodeCount(int count) {
    BeginUpdate();
    while (RootNodeCount() > count) DeleteNode(FRoot->Children.back());
    while (RootNodeCount() < count) AddChild(nullptr);
    EndUpdate();
}

int TVirtualStringTree::ChildCount(TVirtualNode* node) const {
    return int((node ? node : FRoot.get())->Children.size());
}

void TVirtualStringTree::BeginUpdate() { ++FUpdateCount; }

void TVirtualStringTree::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) {
        FlushPending();
        viewport()->update();
    }
}

QModelIndex TVirtualStringTree::IndexOf(TVirtualNode* node) const {
    if (node && node != FRoot.get() && node->Index >= node->Parent->CommittedCount)
        const_cast<TVirtualStringTree*>(this)->FlushPending();
    return FModel->IndexOf(node);
}

TVirtualNode* TVirtualStringTree::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? FModel->Node(index) : nullptr;
}

void TVirtualStringTree::SetFocusedNode(TVirtualNode* node) {
    if (node == FFocusedNode && (!node || currentIndex() == IndexOf(node))) return;
    const QModelIndex index = IndexOf(node);
    if (node && !index.isValid()) return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid()) scrollTo(index);
}

bool TVirtualStringTree::Selected(TVirtualNode* node) const {
    const QModelIndex index = FModel->IndexOf(node);
    return index.isValid() && selectionModel()->isSelected(index);
}

void TVirtualStringTree::SetSelected(TVirtualNode* node, bool value) {
    const QModelIndex index = IndexOf(node);
    if (!index.isValid()) return;
    selectionModel()->select(index, value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void TVirtualStringTree::ClearSelection() { selectionModel()->clearSelection(); }

void TVirtualStringTree::InitChildren(TVirtualNode* node) {
    if (!node || node->ChildrenInitialized) return;
    node->ChildrenInitialized = true;
    int count = 0;
    InitChildrenHook(node, count);
    if (node->Children.empty()) node->HasChildren = false;
    if (FUpdateCount == 0) FlushPending();
}

void TVirtualStringTree::InitChildrenForView(TVirtualNode* node) {
    // The view asks from inside its own handling of the model; announcing rows right then
    // would nest one change of the model inside another.
    ++FUpdateCount;
    try {
        InitChildren(node);
    } catch (...) {
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    if (FFlushScheduled || FPendingParents.empty()) return;
    FFlushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFlushScheduled = false;
            if (FUpdateCount == 0) FlushPending();
        },
        Qt::QueuedConnection);
}

void TVirtualStringTree::SetExpanded(TVirtualNode* node, bool value) {
    if (!node || node == FRoot.get()) return;
    if (value) InitChildren(node);
    node->Expanded = value && !node->Children.empty();
    const QModelIndex index = IndexOf(node);
    if (!index.isValid()) return;
    if (node->Expanded)
        expand(index);
    else
        collapse(index);
}

void TVirtualStringTree::OnExpandedByView(const QModelIndex& index, bool expanded) {
    if (TVirtualNode* node = NodeOf(index)) node->Expanded = expanded;
}

void TVirtualStringTree::SetHasChildren(TVirtualNode* node, bool value) {
    if (!node || node->HasChildren == value) return;
    node->HasChildren = value;
    RepaintNode(node);
}

void TVirtualStringTree::RepaintNode(TVirtualNode* node) {
    const QModelIndex index = FModel->IndexOf(node);
    if (index.isValid())
        emit FModel->dataChanged(index, FModel->IndexOf(node, FModel->columnCount() - 1));
    viewport()->update();
}

int TVirtualStringTree::GetNodeLevel(TVirtualNode* node) const {
    int level = -1;
    for (; node && node != FRoot.get(); node = node->Parent) ++level;
    return level;
}

TVirtualNode* TVirtualStringTree::GetNodeAt(const QPoint& viewportPoint) const { return NodeOf(indexAt(viewportPoint)); }

TVirtualTreeColumn* TVirtualStringTree::AddColumn() {
    FModel->beginResetModel();
    FColumns.push_back(ColumnClassHook());
    FModel->endResetModel();
    setHeaderHidden(false);
    return FColumns.back().get();
}

QString TVirtualStringTree::NodeText(TVirtualNode* node, int column) {
    QString text;
    GetTextHook(node, column, ttNormal, text);
    return text;
}

QIcon TVirtualStringTree::NodeImage(TVirtualNode* node, int column, bool selected) {
    int index = -1;
    bool ghosted = false;
    TImageList* list = ImageIndexHook(node, selected ? ikSelected : ikNormal, column, ghosted, index);
    if (!list) list = &Images;
    return index >= 0 && index < list->size() ? list->at(index) : QIcon();
}

QColor TVirtualStringTree::NodeTextColour(TVirtualNode* node, int column) {
    QColor colour;
    if (OnPaintText) OnPaintText(this, colour, node, column, ttNormal);
    return colour;
}

void TVirtualStringTree::OnCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    if (FSettingFocus) return;
    FFocusedNode = NodeOf(current);
    Guarded([&] { ChangeHook(FFocusedNode); });
}

void TVirtualStringTree::keyPressEvent(QKeyEvent* event) {
    KeyDownHook(event);
    QTreeView::keyPressEvent(event);
}

void TVirtualStringTree::ChangeHook(TVirtualNode* node) {
    if (OnChange) OnChange(this, node);
}

void TVirtualStringTree::InitChildrenHook(TVirtualNode* node, int& childCount) {
    if (OnInitChildren) OnInitChildren(this, node, childCount);
    BeginUpdate();
    while (int(node->Children.size()) < childCount) AddChild(node);
    EndUpdate();
}

void TVirtualStringTree::FreeNodeHook(TVirtualNode* node) {
    if (OnFreeNode) OnFreeNode(this, node);
}

void TVirtualStringTree::GetTextHook(TVirtualNode* node, int column, TVSTTextType textType, QString& text) {
    if (OnGetText) OnGetText(this, node, column, textType, text);
}

TImageList* TVirtualStringTree::ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column, bool& ghosted,
                                               int& index) {
    TImageList* list = nullptr;
    if (OnGetImageIndexEx)
        OnGetImageIndexEx(this, node, kind, column, ghosted, index, list);
    else if (OnGetImageIndex)
        OnGetImageIndex(this, node, kind, column, ghosted, index);
    return list;
}

void TVirtualStringTree::NewTextHook(TVirtualNode* node, int column, const QString& text) {
    if (OnNewText) OnNewText(this, node, column, text);
}

std::unique_ptr<TVirtualTreeColumn> TVirtualStringTree::ColumnClassHook() { return std::make_unique<TVirtualTreeColumn>(); }

void TVirtualStringTree::KeyDownHook(QKeyEvent* event) {
    if (OnKeyDown) OnKeyDown(this, event);
}
