#pragma once

#include <QAbstractItemModel>

class TVirtualStringTree;
struct TVirtualNode;

// The Qt model over the tree's nodes: it only translates; every answer comes from the tree.
class TVirtualTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TVirtualTreeModel(TVirtualStringTree* tree);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The format of a drag of a node; what a drop does is the tree's business, not the model's.
    static QString DragFormat() { return QStringLiteral("application/x-pelidor-tree-node"); }

    TVirtualNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(TVirtualNode* node, int column = 0) const;

    // For the tree, which owns the nodes and tells the view what changed.
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;

    bool Editable = false;

private:
    TVirtualStringTree* FTree;
};
