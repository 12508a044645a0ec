#pragma once

#include <QVariant>
#include <functional>
#include <memory>

#include "DTDBTreeSettings.h"
#include "DTNodeList.h"
#include "DataSource.h"
#include "VirtualStringTree.h"

class TDTDBTreeView;
class TDataSet;
class TField;

// The tree's link to its data source: it turns the data layer's notices into tree updates.
class TDTDBTreeViewLink : public TDataLink {
public:
    explicit TDTDBTreeViewLink(TDTDBTreeView* ADBTree);
    TDTDBTreeView* DBTree() const { return FDBTree; }
    void ActiveStateChanged() override;

protected:
    void DataSetContentChanged() override;
    void DataSetCursorMoved() override;
    void RecordFieldChanged(TField* field) override;

private:
    TDTDBTreeView* FDBTree;
};

using TOnDBTreeCreateNode = std::function<void(TDTDBTreeView* Sender, TVirtualNode* Node, TDataSet* DataSet)>;
using TDTOnGetFieldValue = std::function<void(TDataSet* ADataSet, bool& HasChildrenValue)>;

// A tree that shows a self-referencing table. It reads through a clone of the bound data set,
// so loading never moves the record the user is on; levels load when they are first needed;
// its focus and the table's current record follow each other.
class TDTDBTreeView : public TVirtualStringTree {
    Q_OBJECT
public:
    explicit TDTDBTreeView(QWidget* AOwner = nullptr);
    ~TDTDBTreeView() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    TDataSet* BoundDataSet() const;
    TDataSet* CloneDataSet() const { return FCloneDataSet.get(); }
    TDTDBTreeFields* DBTreeFields() const { return FDBTreeFields.get(); }
    TDTDBTreeImages* DBTreeImages() const { return FDBTreeImages.get(); }
    bool UseFilter = true;
    TOnDBTreeCreateNode OnDBTreeCreateNode;
    TDTOnGetFieldValue OnGetHasChildren;

    // Loading
    void Clear() override;
    void LoadRootNodes();
    TVirtualNode* AddRecordNode(TVirtualNode* Parent);
    bool CloneHasChildren(TVirtualNode* Node);
    virtual bool RecordHasChildren();
    void DropCloneDataSet();
    void SetCloneFilter(const QString& K);
    QString BuildChildFilter(const QString& K) const;
    bool ParentKeyMatches(const QString& K);
    bool IsLinkReady() const;

    // Node index and keys
    TDTNodeItem* GetListNode(TVirtualNode* Node) const;
    TVirtualNode* FindNode(const QVariant& V) const;
    static QVariant KeyToVarArray(const QString& Key);
    static QString VarArrayToKey(const QVariant& AArray);
    static bool FieldInNames(const QString& AFieldNames, const TField* AField);

    // Synchronisation
    bool InInternalOperation() const { return FIntOperationCounter > 0; }
    void MarkInternalOperation(bool AValue) { FIntOperationCounter += AValue ? 1 : -1; }
    void LocateNode(TVirtualNode* Node);
    virtual void LocateKey(const QString& AKey);
    virtual void SyncFocusWithRecord();
    virtual void SyncCloneWithRecord();
    void SelectNode(TVirtualNode* Node);
    virtual void ApplyDataSetChange();
    void CheckFocusedRecord();
    virtual void AddNodeForCurrentRecord();
    void ApplyFieldChange(TField* F);
    TVirtualNode* EnsureNodePath(const QString& K);
    void UpdateText();
    // Navigation in tree order
    bool CanGoUp(TDataSet* ADataSet = nullptr) const;
    bool CanGoDown();
    void GoTop();
    void GoUp();
    void GoDown();
    void Next();
    bool EndOfTree() const { return FEndOfTree; }

    // Drag and drop inside the tree
    void StartDragHook();
    bool DragOverHook(QObject* Source, const QPoint& Pt);
    void DragDropHook(QObject* Source, const QPoint& Pt);
    std::function<bool(TDTDBTreeView* Sender, QObject* Source, const QPoint& Pt)> OnDragOver;
    std::function<void(TDTDBTreeView* Sender, QObject* Source, const QPoint& Pt)> OnDragDrop;
    TVirtualNode* DraggedNode() const { return FDraggedNode; }

    // For the link and the settings.
    void LinkActiveStateChanged();
    void SettingsChanged();
    void RecordChanged(TField* F);
    TDTDBTreeViewLink* DataLink() const { return FDataLink.get(); }

protected:
    // Leaves in FCloneDataSet an open, read-only clone of the bound data set, or raises.
    virtual void CreateCloneDataSet() = 0;
    // Whether the bound data set threw its pending changes away since this was last asked.
    virtual bool TakeBatchDiscarded() { return false; }

    void ChangeHook(TVirtualNode* node) override;
    void InitChildrenHook(TVirtualNode* node, int& childCount) override;
    void FreeNodeHook(TVirtualNode* node) override;
    void GetTextHook(TVirtualNode* node, int column, TVSTTextType textType, QString& text) override;
    TImageList* ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column, bool& ghosted, int& index) override;
    void NewTextHook(TVirtualNode* node, int column, const QString& text) override;
    std::unique_ptr<TVirtualTreeColumn> ColumnClassHook() override;
    void KeyDownHook(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    std::unique_ptr<TDataSet> FCloneDataSet;
    bool FEndOfTree = false;
    TVirtualNode* FDraggedNode = nullptr;

private:
    void ReadColumnValues(TDTNodeItem* entry);
    void MoveCloneToFirstChild();
    void MoveCloneToParent();
    void SyncRecordWithClone();
    void FilterCloneToSiblings();
    QString NodeCaption(TVirtualNode* node) const;
    void ResolveCloneFields();

    // The clone's fields that make a node, looked up once for each load, not once per node.
    struct TCloneFields {
        QString KeyNames, ListName, HasChildrenName;
        QList<TField*> Key;
        TField* List = nullptr;
        TField* HasChildren = nullptr;
    } FCloneFields;
    void Reload();
    void RestoreNodeOfRecord();

    std::unique_ptr<TDTDBTreeFields> FDBTreeFields;
    std::unique_ptr<TDTDBTreeImages> FDBTreeImages;
    std::unique_ptr<TDTNodeList> FNodes;
    std::unique_ptr<TDTDBTreeViewLink> FDataLink;
    int FIntOperationCounter = 0;
    QPersistentModelIndex FDropTargetIndex;
};

// Raises the internal-operation counter for a scope, lowering it again however the scope ends.
class TInternalOperation {
public:
    explicit TInternalOperation(TDTDBTreeView* tree) : FTree(tree) { FTree->MarkInternalOperation(true); }
    ~TInternalOperation() { FTree->MarkInternalOperation(false); }
    TInternalOperation(const TInternalOperation&) = delete;
    TInternalOperation& operator=(const TInternalOperation&) = delete;

private:
    TDTDBTreeView* FTree;
};

// BeginUpdate/EndUpdate for a scope.
class TTreeUpdate {
public:
    explicit TTreeUpdate(TVirtualStringTree* tree) : FTree(tree) { FTree->BeginUpdate(); }
    ~TTreeUpdate() { FTree->EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TVirtualStringTree* FTree;
};
