#pragma once

#include <QPersistentModelIndex>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/vtree/VirtualStringTree.h"
#include "tree/DTDBTreeModel.h"
#include "tree/DTDBTreeSettings.h"

class TDTDBTreeView;
class TDataSet;
class TField;

using TOnDBTreeCreateNode =
    std::function<void(TDTDBTreeView* Sender, TVirtualNode* Node, TDataSet* DataSet)>;

// A tree control that shows a self-referencing table: a view over its TDTDBTreeModel, which
// does the loading, the synchronisation with the bound data set and the walking. The view
// adds what needs a window: pictures, dragging a node onto another, the drop highlight.
class TDTDBTreeView : public TVirtualStringTree {
    Q_OBJECT
public:
    ~TDTDBTreeView() override;

    TDTDBTreeModel* DBTreeModel() const { return FDBModel; }

    TDataSource* DataSource() const { return FDBModel->DataSource(); }
    void SetDataSource(TDataSource* value) { FDBModel->SetDataSource(value); }
    TDataSet* BoundDataSet() const { return FDBModel->BoundDataSet(); }
    TDataSet* CloneDataSet() const { return FDBModel->CloneDataSet(); }
    TDTDBTreeFields* DBTreeFields() const { return FDBModel->DBTreeFields(); }
    TDTDBTreeImages* DBTreeImages() const { return FDBTreeImages.get(); }
    // The texts the tree shows its user; the owner puts them in the user's language.
    TDTTreeTexts& Texts() { return FDBModel->Texts(); }
    void SetUseFilter(bool value) { FDBModel->UseFilter = value; }
    bool UseFilter() const { return FDBModel->UseFilter; }
    // Called with the clone on each new node's record; while set, children load record by record.
    void SetOnDBTreeCreateNode(TOnDBTreeCreateNode handler);
    // What each node keeps of its record without the clone on it: these fields' values.
    void SetParamFieldNames(const QString& names) { FDBModel->SetParamFieldNames(names); }
    void SetChildOrder(TDTDBTreeModel::TChildOrder order) { FDBModel->SetChildOrder(order); }
    TDTDBTreeModel::TChildOrder ChildOrder() const { return FDBModel->ChildOrder(); }
    const TDTDBTreeModel& DBModel() const { return *FDBModel; }

    // The model's operations, as the control has always offered them.
    void LoadRootNodes() { FDBModel->LoadRootNodes(); }
    bool RecordHasChildren() { return FDBModel->RecordHasChildren(); }
    TDTNodeItem* GetListNode(TVirtualNode* Node) const { return FDBModel->GetListNode(Node); }
    TVirtualNode* FindNode(const QVariant& V) const { return FDBModel->FindNode(V); }
    static QVariant KeyToVarArray(const QString& Key) { return TDTDBTreeModel::KeyToVarArray(Key); }
    static QString VarArrayToKey(const QVariant& AArray) {
        return TDTDBTreeModel::VarArrayToKey(AArray);
    }
    void SelectNode(TVirtualNode* Node) { FDBModel->SelectNode(Node); }
    void SyncFocusWithRecord() { FDBModel->SyncFocusWithRecord(); }
    void UpdateText() { FDBModel->UpdateText(); }
    bool CanGoUp() const { return FDBModel->CanGoUp(); }
    bool CanGoDown() { return FDBModel->CanGoDown(); }
    void GoTop() { FDBModel->GoTop(); }
    void GoUp() { FDBModel->GoUp(); }
    void GoDown() { FDBModel->GoDown(); }
    void Next() { FDBModel->Next(); }
    bool EndOfTree() const { return FDBModel->EndOfTree(); }

    // Drag and drop inside the tree
    void StartDragHook();
    bool DragOverHook(QObject* Source, const QPoint& Pt);
    void DragDropHook(QObject* Source, const QPoint& Pt);
    // Asks for a move as a drop or a paste does: refused with a message, or confirmed first.
    void MoveAsked(TVirtualNode* dragged, TVirtualNode* target);
    // The same for several under one question, which names those refused; the rest move.
    void MoveAsked(const QList<TVirtualNode*>& nodes, TVirtualNode* target);
    // What a drag, a cut or a command takes: the picked items when the focused one is among
    // them, else the focused one.
    QList<TVirtualNode*> ChosenNodes() const;
    // The key texts of the chosen items that are not inside another chosen one's branch, in
    // tree order: the branches an export, a print or the labels take.
    QStringList ChosenBranchKeys() const;
    std::function<bool(TDTDBTreeView* Sender, QObject* Source, const QPoint& Pt)> OnDragOver;
    std::function<void(TDTDBTreeView* Sender, QObject* Source, const QPoint& Pt)> OnDragDrop;
    TVirtualNode* DraggedNode() const { return FDraggedNode; }
    // Drag and drop from the keyboard: Ctrl+X marks the chosen items, Ctrl+V moves them into
    // the focused item, asked and refused as a drop is.
    void CutFocused();
    void MoveCutHere();

protected:
    // The tree takes the model, which knows how to clone the bound data set.
    TDTDBTreeView(std::unique_ptr<TDTDBTreeModel> AModel, QWidget* AOwner);

    TImageList* ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column, bool& ghosted,
                               int& index) override;
    void KeyDownHook(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

    TVirtualNode* FDraggedNode = nullptr;

private:
    TDTDBTreeModel* FDBModel;
    std::unique_ptr<TDTDBTreeImages> FDBTreeImages;
    QPersistentModelIndex FDropTargetIndex;
    // By key: their nodes may be freed meanwhile.
    QStringList FCutKeys;      // the items Ctrl+X marked
    QStringList FDraggedKeys;  // the items a drag takes
    QList<TVirtualNode*> NodesOf(const QStringList& keys) const;
};
