#pragma once

#include <QIcon>
#include <QList>
#include <QTreeView>
#include <functional>
#include <memory>

#include "VirtualNode.h"

class TVirtualTreeModel;
class TVirtualStringTree;

enum TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum TVSTTextType { ttNormal, ttStatic };

// A header column; trees that bind columns to fields derive their own class.
class TVirtualTreeColumn {
public:
    virtual ~TVirtualTreeColumn() = default;
    QString Text;
};

// A list of pictures addressed by index.
using TImageList = QList<QIcon>;

// The base tree control: a QTreeView over light nodes whose children are made on demand.
// Subclasses answer the hooks; without them the owner's events (On...) are raised.
class TVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    explicit TVirtualStringTree(QWidget* parent = nullptr);
    ~TVirtualStringTree() override;

    TVirtualNode* RootNode() const { return FRoot.get(); }
    TVirtualNode* AddChild(TVirtualNode* parent, void* data = nullptr);
    void DeleteNode(TVirtualNode* node);
    virtual void Clear();
    int RootNodeCount() const;
    void SetRootNodeCount(int count);  // blank top-level nodes, as a designer shows
    int ChildCount(TVirtualNode* node) const;
    int TotalCount() const { return FNodeCount; }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    TVirtualNode* FocusedNode() const { return FFocusedNode; }
    void SetFocusedNode(TVirtualNode* node);
    bool Selected(TVirtualNode* node) const;
    void SetSelected(TVirtualNode* node, bool value);
    void ClearSelection();
    bool Expanded(TVirtualNode* node) const { return node && node->Expanded; }
    void SetExpanded(TVirtualNode* node, bool value);
    bool HasChildren(TVirtualNode* node) const { return node && node->HasChildren; }
    void SetHasChildren(TVirtualNode* node, bool value);
    int GetNodeLevel(TVirtualNode* node) const;  // 0 for top-level nodes
    TVirtualNode* GetNodeAt(const QPoint& viewportPoint) const;
    QModelIndex IndexOf(TVirtualNode* node) const;
    TVirtualNode* NodeOf(const QModelIndex& index) const;
    void RepaintNode(TVirtualNode* node);

    // Header columns; none by default, so each node shows one text.
    int ColumnCount() const { return int(FColumns.size()); }
    TVirtualTreeColumn* Column(int index) const { return FColumns.at(size_t(index)).get(); }
    TVirtualTreeColumn* AddColumn();

    TImageList Images;

    // Events of the owner.
    std::function<void(TVirtualStringTree*, TVirtualNode*)> OnChange;
    std::function<void(TVirtualStringTree*, TVirtualNode*, int& childCount)> OnInitChildren;
    std::function<void(TVirtualStringTree*, TVirtualNode*)> OnFreeNode;
    std::function<void(TVirtualStringTree*, TVirtualNode*, int column, TVSTTextType, QString& text)> OnGetText;
    std::function<void(TVirtualStringTree*, TVirtualNode*, TVTImageKind, int column, bool& ghosted, int& index)> OnGetImageIndex;
    std::function<void(TVirtualStringTree*, TVirtualNode*, TVTImageKind, int column, bool& ghosted, int& index,
                       TImageList*& images)> OnGetImageIndexEx;
    std::function<void(TVirtualStringTree*, QColor& textColour, TVirtualNode*, int column, TVSTTextType)> OnPaintText;
    std::function<void(TVirtualStringTree*, TVirtualNode*, int column, const QString& text)> OnNewText;
    std::function<void(TVirtualStringTree*, QKeyEvent*)> OnKeyDown;

    // Painting and the model ask these.
    QString NodeText(TVirtualNode* node, int column);
    QIcon NodeImage(TVirtualNode* node, int column, bool selected);
    QColor NodeTextColour(TVirtualNode* node, int column);
    void InitChildren(TVirtualNode* node);
    // For the view: the children are made now, the view hears of them once its own work is done.
    void InitChildrenForView(TVirtualNode* node);

protected:
    // Hooks: the subclass's say over what the base does. Each default raises the owner's event.
    virtual void ChangeHook(TVirtualNode* node);
    virtual void InitChildrenHook(TVirtualNode* node, int& childCount);
    virtual void FreeNodeHook(TVirtualNode* node);
    virtual void GetTextHook(TVirtualNode* node, int column, TVSTTextType textType, QString& text);
    virtual TImageList* ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column, bool& ghosted, int& index);
    virtual void NewTextHook(TVirtualNode* node, int column, const QString& text);
    virtual std::unique_ptr<TVirtualTreeColumn> ColumnClassHook();
    virtual void KeyDownHook(QKeyEvent* event);

    // Runs an action coming from the view, showing its error the way the program shows errors.
    void Guarded(const std::function<void()>& action);

    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TVirtualTreeModel;
    void FlushPending();
    void FreeNodes(TVirtualNode* node);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnExpandedByView(const QModelIndex& index, bool expanded);

    std::unique_ptr<TVirtualNode> FRoot;
    TVirtualTreeModel* FModel;
    TVirtualNode* FFocusedNode = nullptr;
    std::vector<TVirtualNode*> FPendingParents;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> FColumns;
    int FUpdateCount = 0;
    int FNodeCount = 0;
    bool FSettingFocus = false;
    bool FFlushScheduled = false;
};
