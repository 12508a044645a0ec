#include "DTDBTreeView.h"

#include <QGuiApplication>

#include "DTCommon.h"
#include "DataSet.h"

TDTDBTreeView::TDTDBTreeView(QWidget* AOwner)
    : TVirtualStringTree(AOwner),
      FDBTreeFields(std::make_unique<TDTDBTreeFields>(this)),
      FDBTreeImages(std::make_unique<TDTDBTreeImages>()),
      FNodes(std::make_unique<TDTNodeList>()),
      FDataLink(std::make_unique<TDTDBTreeViewLink>(this)) {
    SetRootNodeCount(0);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);  // drops go onto a node, never between two
    setDefaultDropAction(Qt::MoveAction);
}

TDTDBTreeView::~TDTDBTreeView() {
    FDataLink->SetDataSource(nullptr);
    DropCloneDataSet();
    Clear();
}

void TDTDBTreeView::SetDataSource(TDataSource* value) {
    if (value == DataSource()) return;
    FDataLink->SetDataSource(value);
}

TDataSet* TDTDBTreeView::BoundDataSet() const { return FDataLink->DataSet(); }

void TDTDBTreeView::Clear() {
    // The index goes first: from here on no node has an entry, so freeing nodes touches none.
    FNodes->FreeItems();
    TVirtualStringTree::Clear();
}

void TDTDBTreeView::DropCloneDataSet() {
    FCloneFields = TCloneFields();
    if (!FCloneDataSet) return;
    FCloneDataSet->Close();
    FCloneDataSet.reset();
}

bool TDTDBTreeView::IsLinkReady() const {
    const TDataSet* ds = BoundDataSet();
    return ds && ds->Active() && FDBTreeFields->FieldsExist(FDBTreeFields->KeyFieldName()) &&
           FDBTreeFields->FieldsExist(FDBTreeFields->ParentFieldName()) &&
           FDBTreeFields->FieldsExist(FDBTreeFields->ListFieldName());
}

TDTNodeItem* TDTDBTreeView::GetListNode(TVirtualNode* Node) const {
    if (FNodes->Count() == 0 || !Node || !Node->Data) return nullptr;
    return static_cast<TDTNodeItem*>(Node->Data);
}

TVirtualNode* TDTDBTreeView::FindNode(const QVariant& V) const { return FNodes->NodeByID(VarToStr(V)); }

QVariant TDTDBTreeView::KeyToVarArray(const QString& Key) {
    const QStringList parts = SplitText(Key, QLatin1Char(';'));
    if (parts.size() == 1) return QVariant(Key);
    QVariantList array;
    for (const QString& part : parts) array.append(part);
    return array;
}

QString TDTDBTreeView::VarArrayToKey(const QVariant& AArray) {
    if (!VarIsArray(AArray)) return VarToStr(AArray);
    QStringList parts;
    for (const QVariant& v : AArray.toList()) parts.append(VarToStr(v));
    return parts.join(QLatin1Char(';'));
}

bool TDTDBTreeView::FieldInNames(const QString& AFieldNames, const TField* AField) {
    for (const QString& name : SplitText(AFieldNames, QLatin1Char(';')))
        if (name.compare(AField->FieldName(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString TDTDBTreeView::BuildChildFilter(const QString& K) const {
    if (!FCloneDataSet) return QString();
    const QStringList parts = SplitText(K, QLatin1Char(';'));
    const QStringList fields = SplitText(FDBTreeFields->ParentFieldName(), QLatin1Char(';'));
    QString text;
    const TDataSet* bound = BoundDataSet();
    if (bound && bound->Filtered() && !bound->Filter().isEmpty()) text = QLatin1Char('(') + bound->Filter() + QLatin1Char(')');
    bool firstCondition = true;
    for (int i = 0; i < fields.size(); ++i) {
        QString part = parts.value(i);
        if (part.isEmpty()) continue;
        // Numbers stand as they are; any other key part is quoted so no character of it counts.
        bool numeric = false;
        part.toLongLong(&numeric);
        if (!numeric) part = QLatin1Char('\'') + part.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        if (!text.isEmpty()) text += firstCondition ? QStringLiteral(" AND") : QStringLiteral("AND");
        text += QLatin1Char('(') + fields[i] + QLatin1Char('=') + part + QLatin1Char(')');
        firstCondition = false;
    }
    return text;
}

void TDTDBTreeView::SetCloneFilter(const QString& K) {
    if (FCloneDataSet) FCloneDataSet->SetFilter(BuildChildFilter(K));
}

bool TDTDBTreeView::ParentKeyMatches(const QString& K) {
    const QString parentKey = VarArrayToKey(FCloneDataSet->FieldValues(FDBTreeFields->ParentFieldName()));
    return SameKeyText(parentKey, K);
}

void TDTDBTreeView::ResolveCloneFields() {
    TCloneFields& c = FCloneFields;
    const TDTDBTreeFields& f = *FDBTreeFields;
    if (c.List && c.KeyNames == f.KeyFieldName() && c.ListName == f.ListFieldName() &&
        c.HasChildrenName == f.HasChildrenFieldName())
        return;
    c = TCloneFields();
    c.Key.clear();
    for (const QString& name : SplitText(f.KeyFieldName(), QLatin1Char(';'))) c.Key.append(FCloneDataSet->FieldByName(name));
    c.List = FCloneDataSet->FieldByName(f.ListFieldName());
    if (!f.HasChildrenFieldName().isEmpty()) c.HasChildren = FCloneDataSet->FieldByName(f.HasChildrenFieldName());
    c.KeyNames = f.KeyFieldName();
    c.ListName = f.ListFieldName();
    c.HasChildrenName = f.HasChildrenFieldName();
}

TVirtualNode* TDTDBTreeView::AddRecordNode(TVirtualNode* Parent) {
    TVirtualNode* node = AddChild(Parent, nullptr);
    ResolveCloneFields();
    QString key;
    for (int i = 0; i < FCloneFields.Key.size(); ++i) {
        if (i > 0) key += QLatin1Char(';');
        key += VarToStr(FCloneFields.Key[i]->Value());
    }
    TDTNodeItem* entry = FNodes->InsertItem(key, node);
    node->Data = entry;
    entry->SetCaption(VarToStr(FCloneFields.List->Value()));
    ReadColumnValues(entry);
    bool hasChildren = false;
    if (FCloneFields.HasChildren) {
        const QVariant v = FCloneFields.HasChildren->Value();
        hasChildren = !VarIsNull(v) && VarToBoolean(v);
    } else if (OnGetHasChildren) {
        OnGetHasChildren(FCloneDataSet.get(), hasChildren);
    } else {
        hasChildren = CloneHasChildren(node);
    }
    node->HasChildren = hasChildren;
    if (OnDBTreeCreateNode) OnDBTreeCreateNode(this, node, FCloneDataSet.get());
    return node;
}

void TDTDBTreeView::ReadColumnValues(TDTNodeItem* entry) {
    if (ColumnCount() == 0) return;
    QVariantList values;
    for (int i = 0; i < ColumnCount(); ++i) {
        const QString& name = static_cast<TDTDBVirtualTreeColumn*>(Column(i))->FieldName();
        values.append(name.isEmpty() ? QVariant() : FCloneDataSet->FieldByName(name)->Value());
    }
    entry->SetFieldValues(values);
}

void TDTDBTreeView::LoadRootNodes() {
    TTreeUpdate update(this);
    Clear();
    if (!FCloneDataSet) return;
    TDataSet& clone = *FCloneDataSet;
    const QString& root = FDBTreeFields->ParentOfRootValue();
    if (UseFilter) {
        SetCloneFilter(root);
        clone.SetFiltered(true);
        for (clone.First(); !clone.Eof(); clone.Next()) AddRecordNode(nullptr);
        clone.SetFiltered(false);
    } else {
        for (clone.First(); !clone.Eof(); clone.Next())
            if (ParentKeyMatches(root)) AddRecordNode(nullptr);
    }
}

void TDTDBTreeView::InitChildrenHook(TVirtualNode* node, int& childCount) {
    if (!node || !node->Initialized || !FCloneDataSet) return;
    TTreeUpdate update(this);
    TDTNodeItem* entry = GetListNode(node);
    if (!entry) return;
    const QString key = entry->Key();
    TDataSet& clone = *FCloneDataSet;
    int count = 0;
    if (UseFilter) {
        SetCloneFilter(key);
        clone.SetFiltered(true);
        for (clone.First(); !clone.Eof(); clone.Next()) {
            AddRecordNode(node);
            ++count;
        }
        clone.SetFiltered(false);
    } else {
        for (clone.First(); !clone.Eof(); clone.Next())
            if (ParentKeyMatches(key)) {
                AddRecordNode(node);
                ++count;
            }
    }
    childCount = count;
}

bool TDTDBTreeView::CloneHasChildren(TVirtualNode* Node) {
    TDTNodeItem* entry = GetListNode(Node);
    if (!FCloneDataSet || !entry) return false;
    TDataSet& clone = *FCloneDataSet;
    const TBookmark mark = clone.GetBookmark();
    const bool filtered = clone.Filtered();
    clone.SetFiltered(false);
    const QString& parentField = FDBTreeFields->ParentFieldName();
    const bool found = !VarIsNull(clone.Lookup(parentField, KeyToVarArray(entry->Key()), parentField));
    clone.SetFiltered(filtered);
    if (clone.BookmarkValid(mark)) clone.GotoBookmark(mark);
    return found;
}

bool TDTDBTreeView::RecordHasChildren() {
    if (!FDBTreeFields->HasChildrenFieldName().isEmpty())
        return VarToBoolean(BoundDataSet()->FieldByName(FDBTreeFields->HasChildrenFieldName())->Value());
    if (!FCloneDataSet) return false;
    TDataSet& clone = *FCloneDataSet;
    const QVariant key = clone.FieldValues(FDBTreeFields->KeyFieldName());
    const TBookmark mark = clone.GetBookmark();
    const bool filtered = clone.Filtered();
    clone.SetFiltered(false);
    const bool found = clone.Locate(FDBTreeFields->ParentFieldName(), key, 0);
    clone.SetFiltered(filtered);
    if (clone.BookmarkValid(mark)) clone.GotoBookmark(mark);
    return found;
}

void TDTDBTreeView::FreeNodeHook(TVirtualNode* node) {
    if (TDTNodeItem* entry = GetListNode(node)) {
        const int index = FNodes->Search(entry->Key());
        if (index >= 0 && FNodes->Items(index) == entry) {
            FNodes->Delete(index);
            delete entry;
        }
        node->Data = nullptr;
    }
    TVirtualStringTree::FreeNodeHook(node);
}

void TDTDBTreeView::GetTextHook(TVirtualNode* node, int column, TVSTTextType, QString& text) {
    try {
        const TDTNodeItem* entry = GetListNode(node);
        if (!entry) return;
        if (ColumnCount() == 0)
            text = entry->Caption();
        else
            text = VarToStr(entry->FieldValues().toList().value(column));
    } catch (...) {
        // painting never fails: the text stays as it was passed in
    }
}

TImageList* TDTDBTreeView::ImageIndexHook(TVirtualNode* node, TVTImageKind kind, int column, bool& ghosted, int& index) {
    if (OnGetImageIndex || OnGetImageIndexEx) {
        TVirtualStringTree::ImageIndexHook(node, kind, column, ghosted, index);
        return nullptr;  // always drawn from the tree's own list
    }
    const bool parent = node && node->HasChildren;
    if (kind == ikNormal)
        index = parent ? FDBTreeImages->HasChildrenImageIndex : FDBTreeImages->NoChildrenImageIndex;
    else if (kind == ikSelected)
        index = parent ? FDBTreeImages->HasChildrenSelectedIndex : FDBTreeImages->NoChildrenSelectedIndex;
    return nullptr;
}

void TDTDBTreeView::NewTextHook(TVirtualNode* node, int column, const QString& text) {
    TVirtualStringTree::NewTextHook(node, column, text);
    if (OnNewText) return;
    // The write goes to the current record, which is the focused node's.
    TDataSet* ds = BoundDataSet();
    ds->Edit();
    ds->FieldByName(FDBTreeFields->ListFieldName())->SetAsString(text);
    ds->Post();
}

std::unique_ptr<TVirtualTreeColumn> TDTDBTreeView::ColumnClassHook() { return std::make_unique<TDTDBVirtualTreeColumn>(); }

void TDTDBTreeView::KeyDownHook(QKeyEvent*) {
    // Key presses go to the base tree's own handling; OnKeyDown is never raised.
}
