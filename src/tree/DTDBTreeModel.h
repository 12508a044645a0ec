#pragma once

#include <QCollator>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/DataSource.h"
#include "platform/vtree/VirtualTreeModel.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeSettings.h"
#include "tree/DTNodeList.h"

class TDTDBTreeModel;
class TDataSet;
class TField;

// The tree's link to its data source: it turns the data layer's notices into tree updates.
class TDTDBTreeViewLink : public TDataLink {
public:
    explicit TDTDBTreeViewLink(TDTDBTreeModel* ADBTree);
    TDTDBTreeModel* DBTree() const { return FDBTree; }
    void ActiveStateChanged() override;

protected:
    void DataSetContentChanged() override;
    void DataSetCursorMoved() override;
    void RecordFieldChanged(TField* field) override;

private:
    TDTDBTreeModel* FDBTree;
};

using TDTOnGetFieldValue = std::function<void(TDataSet* ADataSet, bool& HasChildrenValue)>;

// The model of a tree that shows a self-referencing table. It owns the nodes and their
// entries, the key index and the clone of the bound data set it reads through, so loading
// never moves the record the user is on; levels load when they are first needed; its focused
// node and the table's current record follow each other. It keeps the hierarchy's shape:
// moves that would go too deep are refused, and an accepted move rewrites what is stored
// about levels and dependents.
class TDTDBTreeModel : public TVirtualTreeModel {
    Q_OBJECT
public:
    explicit TDTDBTreeModel(QObject* parent = nullptr);
    ~TDTDBTreeModel() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    TDataSet* BoundDataSet() const;
    TDataSet* CloneDataSet() const { return FCloneDataSet.get(); }
    TDTDBTreeFields* DBTreeFields() const { return FDBTreeFields.get(); }
    TDTTreeTexts& Texts() { return FTexts; }
    bool UseFilter = true;
    // Raised for every node made, with the clone on the node's record (children then load record
    // by record).
    std::function<void(TVirtualNode* Node, TDataSet* DataSet)> OnCreateNode;
    // The ";"-separated fields each node keeps, as the list of their values, for its Param.
    void SetParamFieldNames(const QString& names);
    // How each item's dependents are shown, and walked: by key as stored (the default), or by
    // name in natural order ("Item 2" before "Item 10", letter case aside). Changes no data.
    enum class TChildOrder { ByKey, ByName };
    void SetChildOrder(TChildOrder order);
    TChildOrder ChildOrder() const { return FChildOrder; }
    // Part of the tree shown: the records named (by key text) and, to reach them, their
    // ancestors, named among the parents (which alone show their dependents). Walks go over
    // what is shown; a record moved to that is not (a search, a new item) shows the whole tree
    // again, and says so. Changes no data.
    struct TShownRecords {
        QSet<QString> Keys;
        QSet<QString> Parents;
    };
    void SetShownRecords(std::optional<TShownRecords> shown);
    static constexpr int MostOpenedBranches = 500;
    bool ShowsPart() const { return FShown.has_value(); }
    // Walks go node by node: over names in order, or over part of the tree.
    bool WalksNodes() const { return FChildOrder == TChildOrder::ByName || FShown; }
    // By name: whether an item of that caption and key is shown before the other.
    bool ShownBefore(const QString& caption, const QString& key, const QString& otherCaption,
                     const QString& otherKey) const;
    TDTOnGetFieldValue OnGetHasChildren;
    std::function<void(TVirtualNode* Node, int Column, const QString& Text)> OnNewText;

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
    void SelectNode(TVirtualNode* Node) { SetFocusedNode(Node); }
    virtual void ApplyDataSetChange();
    void CheckFocusedRecord();
    virtual void AddNodeForCurrentRecord();
    void ApplyFieldChange(TField* F);
    TVirtualNode* EnsureNodePath(const QString& K, const QString& parentOfK = QString());
    void UpdateText();

    // Navigation in tree order
    bool CanGoUp(TDataSet* ADataSet = nullptr) const;
    bool CanGoDown();
    void GoTop();
    void GoUp();
    void GoDown();
    void Next();
    bool EndOfTree() const { return FEndOfTree; }

    // A record below the moved one: its key text and how many levels below it lies.
    struct TBranchRecord {
        QString Key;
        int Depth;
    };
    // Moving a record under another, as a drop does. The model shows nothing: it gives its view
    // what to refuse (a text to show) or else the question to ask, and the view, once the user
    // agreed, has MoveRecord write the move into the batch and leave the record in edit state.
    struct TMoveRequest {
        TVirtualNode* Dragged = nullptr;  // none: nothing to move
        TVirtualNode* Target = nullptr;
        QString Refusal;
        QString Question;
        std::vector<TBranchRecord> Branch;
    };
    TMoveRequest ProposeMove(TVirtualNode* ADragged, TVirtualNode* ATarget);
    void MoveRecord(const TMoveRequest& request);
    // Several records under one target: each asked as a single move is, those picked inside a
    // picked branch left to go with it. Written as one action of the user, undone together.
    struct TMovePlan {
        std::vector<TMoveRequest> Moves;
        QStringList Refusals;
    };
    TMovePlan ProposeMoves(const QList<TVirtualNode*>& nodes, TVirtualNode* ATarget);
    void MoveRecords(const TMovePlan& plan);
    static QString NodeCaption(const TDTNodeItem* entry);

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
    void InitChildrenHook(TVirtualNode* node) override;
    void FreeNodeHook(TVirtualNode* node) override;
    void GetTextHook(TVirtualNode* node, int column, QString& text) override;
    void NewTextHook(TVirtualNode* node, int column, const QString& text) override;
    std::unique_ptr<TVirtualTreeColumn> ColumnClassHook() override;

    std::unique_ptr<TDataSet> FCloneDataSet;
    bool FEndOfTree = false;

signals:
    // Something the user should be told of, found while following the data (a missing parent, a
    // change of parent that would go too deep): the view shows it.
    void Notice(const QString& text, const QString& caption);
    // The whole tree is shown again, since the current record was outside the part shown.
    void ShownRecordsDropped();

private:
    void LoadChildren(TVirtualNode* parent, const QString& key);
    bool LoadChildrenAtOnce(TVirtualNode* parent, const QString& key);
    // The node put at its place among its siblings (by name; by key it stays where it is).
    void PlaceInOrder(TVirtualNode* node);
    // The walk as the nodes are shown: the record of the node after the given one (the current
    // record's), its first dependent or the next of it or of an ancestor.
    void NextShown(TVirtualNode* node);
    // The clone stands on the bound data set's current record (filtered or not).
    bool CloneOnRecord() const;
    void FillNode(TDTNodeItem* entry);
    QString CloneKeyText();
    void ReadColumnValues(TDTNodeItem* entry);
    void ReadParamValues(TDTNodeItem* entry);
    void ResolveCloneFields();
    void ReportMissingParent(const QString& K);
    void MoveBranch(TVirtualNode* node, TVirtualNode* newParent);
    // Why a move cannot be (empty when it can); a move that fits gives its branch.
    QString MoveRefusal(TVirtualNode* ADragged, TVirtualNode* ATarget,
                        std::vector<TBranchRecord>* branch);
    bool MoveIsTooDeep(const QString& key, TVirtualNode* newParent,
                       std::vector<TBranchRecord>* branch = nullptr);
    std::vector<TBranchRecord> ReadBranch(const QString& key, int maxDepth, bool* deeper = nullptr);
    void WriteMove(TVirtualNode* dragged, TVirtualNode* target,
                   const std::vector<TBranchRecord>& branch);
    void SetLevelFlags(TDataSet* ADataSet, int level);
    void RefreshBranch(TVirtualNode* node);
    bool CloneHasOtherChildren(const QString& parentKey, const QString& exceptKey);
    bool CurrentRecordReachable();
    bool MoveCloneToFirstChild();
    bool MoveCloneToParent();
    void SyncRecordWithClone();
    void FilterCloneToSiblings();
    void Reload();
    void RestoreNodeOfRecord();

    // The clone's fields that make a node, looked up once for each load, not once per node.
    struct TCloneFields {
        QString KeyNames, ListName, HasChildrenName, ParamNames;
        QList<TField*> Key;
        QList<TField*> Param;
        TField* List = nullptr;
        TField* HasChildren = nullptr;
    } FCloneFields;

    QString FParamFieldNames;
    TChildOrder FChildOrder = TChildOrder::ByKey;
    std::optional<TShownRecords> FShown;
    QCollator FNameOrder;
    std::unique_ptr<TDTDBTreeFields> FDBTreeFields;
    TDTNodeList FNodes;
    std::unique_ptr<TDTDBTreeViewLink> FDataLink;
    TDTTreeTexts FTexts;
    QSet<QString> FReportedMissing;  // records whose broken ancestry was shown already
    QString FLocatedKey;             // the record the data set was last moved to from the tree
    int FIntOperationCounter = 0;
};

// Raises the internal-operation counter for a scope, lowering it again however the scope ends.
class TInternalOperation {
public:
    explicit TInternalOperation(TDTDBTreeModel* tree) : FTree(tree) {
        FTree->MarkInternalOperation(true);
    }
    ~TInternalOperation() { FTree->MarkInternalOperation(false); }
    TInternalOperation(const TInternalOperation&) = delete;
    TInternalOperation& operator=(const TInternalOperation&) = delete;

private:
    TDTDBTreeModel* FTree;
};
