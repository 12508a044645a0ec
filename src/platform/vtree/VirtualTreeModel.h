#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vtree/VirtualNode.h"

// A header column; trees that bind columns to fields derive their own class.
class TVirtualTreeColumn {
public:
    virtual ~TVirtualTreeColumn() = default;
    QString Text;
};

// The item model of the virtual tree: it owns the nodes, loads children on demand and tells
// its views what changed. It knows nothing of its views: the focused node and expanded
// branches are state of the model, announced by signals, which the views follow.
// Subclasses answer the hooks.
class TVirtualTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TVirtualTreeModel(QObject* parent = nullptr);
    ~TVirtualTreeModel() override;

    // Qt's model interface.
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    // The format of a drag of a node; what a drop does is the tree's business.
    static QString DragFormat() { return QStringLiteral("application/x-pelidor-tree-node"); }

    // Nodes.
    TVirtualNode* RootNode() const { return FRoot.get(); }
    TVirtualNode* AddChild(TVirtualNode* parent, std::unique_ptr<TVirtualNodeData> data = {});
    void DeleteNode(TVirtualNode* node);
    // Makes the node the last child of newParent; its branch goes with it, loaded and open.
    bool MoveNode(TVirtualNode* node, TVirtualNode* newParent);
    // The node put at `index` among its siblings (its place once moved), the views told.
    bool PlaceNode(TVirtualNode* node, int index);
    virtual void Clear();
    int RootNodeCount() const { return FRoot->ChildCount(); }
    int ChildCount(TVirtualNode* node) const { return (node ? node : FRoot.get())->ChildCount(); }
    int TotalCount() const { return FNodeCount; }
    int GetNodeLevel(TVirtualNode* node) const;  // 0 for top-level nodes
    static bool IsInBranch(const TVirtualNode* node, const TVirtualNode* top);
    // Of the nodes, those not inside another one's branch, in the order given.
    static QList<TVirtualNode*> BranchTops(const QList<TVirtualNode*>& nodes);
    QModelIndex IndexOf(TVirtualNode* node, int column = 0) const;
    TVirtualNode* NodeOf(const QModelIndex& index) const;

    // New children are announced once the outermost update ends.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // Whether the views are hearing of a change right now: what they do meanwhile is theirs.
    bool Announcing() const { return FAnnouncing > 0; }

    void InitChildren(TVirtualNode* node);
    bool Expanded(TVirtualNode* node) const { return node && node->Expanded; }
    void SetExpanded(TVirtualNode* node, bool value);
    bool HasChildren(TVirtualNode* node) const { return node && node->HasChildren; }
    void SetHasChildren(TVirtualNode* node, bool value);
    void RepaintNode(TVirtualNode* node);

    TVirtualNode* FocusedNode() const { return FFocusedNode; }
    void SetFocusedNode(TVirtualNode* node);
    // Whether branches are opening to bring a new focus into sight; the focus is announced next.
    bool OpeningForFocus() const { return FOpeningForFocus > 0; }

    // Header columns; none by default, so each node shows one text.
    int ColumnCount() const { return int(FColumns.size()); }
    TVirtualTreeColumn* Column(int index) const { return FColumns.at(size_t(index)).get(); }
    TVirtualTreeColumn* AddColumn();
    // What the one column holds when there are no header columns: said by assistive technology
    // even with the header hidden.
    void SetHeaderText(const QString& text);
    // Columns after the nodes' own, read-only, each with its header and its texts by node (a
    // value of each item shown beside its name); numbers right-aligned.
    struct TExtraColumn {
        QString Header;
        bool RightAligned = false;
    };
    void SetExtraColumns(const QList<TExtraColumn>& columns,
                         std::function<QStringList(TVirtualNode*)> texts);
    int ExtraColumnCount() const { return int(FExtraColumns.size()); }
    int FirstExtraColumn() const { return std::max(1, ColumnCount()); }
    // The extra columns' texts read again when next shown.
    void ExtraTextsChanged();
    bool Editable = false;
    // What assistive technology says of a node beside its text (its level, its dependents).
    std::function<QString(TVirtualNode*)> AccessibleDescription;

    QString NodeText(TVirtualNode* node, int column);

    // What a view reports of its user: a node focused, a branch opened or closed.
    void FocusChangedByView(TVirtualNode* node);
    void ExpandedByView(TVirtualNode* node, bool expanded);

signals:
    void FocusedNodeChanged(TVirtualNode* node);
    // A change asked of the model by a view failed (reading children, a new text): its views
    // tell the user; with none to tell, it is logged.
    void ErrorOccurred(const QString& message);
    void ExpandedChanged(TVirtualNode* node, bool expanded);

protected:
    virtual void ChangeHook(TVirtualNode*) {}
    virtual void InitChildrenHook(TVirtualNode*) {}
    virtual void FreeNodeHook(TVirtualNode*) {}
    virtual void GetTextHook(TVirtualNode*, int /*column*/, QString& /*text*/) {}
    virtual void NewTextHook(TVirtualNode*, int /*column*/, const QString& /*text*/) {}
    virtual std::unique_ptr<TVirtualTreeColumn> ColumnClassHook();

private:
    template <class F>
    void Guarded(F work);
    void FlushPending();
    void ForgetBranch(TVirtualNode* node);
    void Reindex(TVirtualNode* parent, int from);

    std::unique_ptr<TVirtualNode> FRoot;
    TVirtualNode* FFocusedNode = nullptr;
    std::vector<TVirtualNode*> FPendingParents;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> FColumns;
    QString FHeaderText;
    QList<TExtraColumn> FExtraColumns;
    std::function<QStringList(TVirtualNode*)> FExtraTexts;
    mutable QHash<const TVirtualNode*, QStringList> FExtraShown;  // read once a node is shown
    int FUpdateCount = 0;
    int FNodeCount = 0;
    int FAnnouncing = 0;  // above 0 while the views hear of a change
    int FOpeningForFocus = 0;
    bool FFlushScheduled = false;
};

// Raises a counter for a scope, lowering it again however the scope ends.
struct TCounterScope {
    explicit TCounterScope(int& counter) : FCounter(counter) { ++FCounter; }
    ~TCounterScope() { --FCounter; }
    TCounterScope(const TCounterScope&) = delete;
    TCounterScope& operator=(const TCounterScope&) = delete;
    int& FCounter;
};

// BeginUpdate/EndUpdate for a scope.
class TTreeUpdate {
public:
    explicit TTreeUpdate(TVirtualTreeModel* model) : FModel(model) { FModel->BeginUpdate(); }
    ~TTreeUpdate() { FModel->EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TVirtualTreeModel* FModel;
};
