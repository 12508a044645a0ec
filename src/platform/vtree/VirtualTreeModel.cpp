#include "VirtualTreeModel.h"

#include <QMimeData>

#include "VirtualStringTree.h"

TVirtualTreeModel::TVirtualTreeModel(TVirtualStringTree* tree) : QAbstractItemModel(tree), FTree(tree) {}

TVirtualNode* TVirtualTreeModel::Node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TVirtualNode*>(index.internalPointer()) : FTree->RootNode();
}

QModelIndex TVirtualTreeModel::IndexOf(TVirtualNode* node, int column) const {
    if (!node || node == FTree->RootNode() || node->Index >= node->Parent->CommittedCount) return QModelIndex();
    return createIndex(node->Index, column, node);
}

QModelIndex TVirtualTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TVirtualNode* p = Node(parent);
    if (row < 0 || row >= p->CommittedCount || column < 0 || column >= columnCount()) return QModelIndex();
    return createIndex(row, column, p->Children[size_t(row)]);
}

QModelIndex TVirtualTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return QModelIndex();
    return IndexOf(Node(child)->Parent);
}

int TVirtualTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return Node(parent)->CommittedCount;
}

int TVirtualTreeModel::columnCount(const QModelIndex&) const { return std::max(1, FTree->ColumnCount()); }

bool TVirtualTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    const TVirtualNode* node = Node(parent);
    return node == FTree->RootNode() ? node->CommittedCount > 0 : node->HasChildren;
}

bool TVirtualTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TVirtualNode* node = Node(parent);
    return node != FTree->RootNode() && node->HasChildren && !node->ChildrenInitialized;
}

void TVirtualTreeModel::fetchMore(const QModelIndex& parent) {
    TVirtualNode* node = Node(parent);
    FTree->Guarded([&] { FTree->InitChildrenForView(node); });
}

QVariant TVirtualTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    TVirtualNode* node = Node(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return FTree->NodeText(node, index.column());
        case Qt::DecorationRole: {
            const QIcon icon = FTree->NodeImage(node, index.column(), FTree->Selected(node));
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        case Qt::ForegroundRole: {
            const QColor colour = FTree->NodeTextColour(node, index.column());
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        default:
            return QVariant();
    }
}

bool TVirtualTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    bool ok = false;
    FTree->Guarded([&] {
        FTree->NewTextHook(Node(index), index.column(), value.toString());
        ok = true;
    });
    return ok;
}

Qt::ItemFlags TVirtualTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (Editable) f |= Qt::ItemIsEditable;
    return f;
}

Qt::DropActions TVirtualTreeModel::supportedDropActions() const { return Qt::MoveAction; }

Qt::DropActions TVirtualTreeModel::supportedDragActions() const { return Qt::MoveAction; }

QStringList TVirtualTreeModel::mimeTypes() const { return {DragFormat()}; }

bool TVirtualTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
    return data && data->hasFormat(DragFormat());
}

bool TVirtualTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) { return false; }
