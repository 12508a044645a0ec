#pragma once

#include <QIcon>
#include <QList>
#include <QTreeView>
#include <functional>
#include <memory>

#include "platform/vtree/VirtualTreeModel.h"

class QKeyEvent;

enum TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum TVSTTextType { ttNormal, ttStatic };

// A list of pictures addressed by index.
using TImageList = QList<QIcon>;

// The base tree control: a view over a TVirtualTreeModel. It shows the model's nodes, follows
// the model's focus and open branches, reports its user's clicks and expansions to the model,
// and paints each node's picture and text colour through a delegate that asks its hooks.
class TVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    explicit TVirtualStringTree(std::unique_ptr<TVirtualTreeModel> model,
                                QWidget* parent = nullptr);
    ~TVirtualStringTree() override;

    TVirtualTreeModel* TreeModel() const { return FModel.get(); }

    // The model's nodes, as the control has always offered them.
    TVirtualNode* RootNode() const { return FModel->RootNode(); }
    void DeleteNode(TVirtualNode* node) { FModel->DeleteNode(node); }
    int RootNodeCount() const { return FModel->RootNodeCount(); }
    int ChildCount(TVirtualNode* node) const { return FModel->ChildCount(node); }
    int TotalCount() const { return FModel->TotalCount(); }
    void BeginUpdate() { FModel->BeginUpdate(); }
    void EndUpdate() { FModel->EndUpdate(); }
    TVirtualNode* FocusedNode() const { return FModel->FocusedNode(); }
    void SetFocusedNode(TVirtualNode* node) { FModel->SetFocusedNode(node); }
    bool Selected(TVirtualNode* node) const;
    // The nodes picked (with Ctrl- and Shift-click too), in tree order.
    QList<TVirtualNode*> SelectedNodes() const;
    bool Expanded(TVirtualNode* node) const { return FModel->Expanded(node); }
    void SetExpanded(TVirtualNode* node, bool value) { FModel->SetExpanded(node, value); }
    bool HasChildren(TVirtualNode* node) const { return FModel->HasChildren(node); }
    int GetNodeLevel(TVirtualNode* node) const { return FModel->GetNodeLevel(node); }
    TVirtualNode* GetNodeAt(const QPoint& viewportPoint) const {
        return NodeOf(indexAt(viewportPoint));
    }
    QModelIndex IndexOf(TVirtualNode* node) const { return FModel->IndexOf(node); }
    TVirtualNode* NodeOf(const QModelIndex& index) const { return FModel->NodeOf(index); }
    int ColumnCount() const { return FModel->ColumnCount(); }
    TVirtualTreeColumn* Column(int index) const { return FModel->Column(index); }
    TVirtualTreeColumn* AddColumn();
    // Columns of values beside the names, headed (TVirtualTreeModel::SetExtraColumns); read
    // again at RefreshExtraColumns.
    void SetExtraColumns(const QList<TVirtualTreeModel::TExtraColumn>& columns,
                         std::function<QStringList(TVirtualNode*)> texts);
    void RefreshExtraColumns();

    TImageList Images;

    // Events of the owner.
    std::function<void(TVirtualStringTree*, TVirtualNode*, TVTImageKind, int column, bool& ghosted,
                       int& index)>
        OnGetImageIndex;
    std::function<void(TVirtualStringTree*, TVirtualNode*, TVTImageKind, int column, bool& ghosted,
                       int& index, TImageList*& images)>
        OnGetImageIndexEx;
    std::function<void(TVirtualStringTree*, QColor& textColour, TVirtualNode*, int column,
                       TVSTTextType)>
        OnPaintText;
    std::function<void(TVirtualStringTree*, QKeyEvent*)> OnKeyDown;

    // What painting shows of a node.
    QString NodeText(TVirtualNode* node, int column) const {
        return FModel->NodeText(node, column);
    }
    QIcon NodeImage(TVirtualNode* node, int column, bool selected);
    QColor NodeTextColour(TVirtualNode* node, int column);
    // What the tree says in its empty area while it has no node (nothing when empty).
    void SetEmptyText(const QString& text);
    QString EmptyText() const { return FEmptyText; }

protected:
    // Hooks: the subclass's say over what the base does. Each default raises the owner's event.
    virtual TImageList* ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column,
                                       bool& ghosted, int& index);
    virtual void KeyDownHook(QKeyEvent* event);

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    void FollowFocus(TVirtualNode* node);
    void ShowFocus(TVirtualNode* node);
    void FollowExpanded(TVirtualNode* node, bool expanded);
    void OnCurrentChanged(const QModelIndex& current);

    std::unique_ptr<TVirtualTreeModel> FModel;
    QString FEmptyText;
    int FFollowing = 0;            // while above 0 the view is following the model, not its user
    int FChoosing = 0;             // while above 0 the model hears of a focus its user chose
    bool FGeometriesOwed = false;  // put off while branches open for a focus
};
