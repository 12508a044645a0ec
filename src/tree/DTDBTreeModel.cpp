// The tree model's nodes: loading levels through the clone, the key index, what a node shows.

#include "tree/DTDBTreeModel.h"

#include <QLocale>
#include <optional>

#include "platform/db/DataSet.h"
#include "platform/vtree/TreeLog.h"
#include "tree/DTCommon.h"

// Builds and fills the nodes of a tree over a self-referencing table, reading through a clone so
// the bound data set stays where the user left it. A load starts in LoadRootNodes, or in
// InitChildrenHook for a deeper level, and goes through LoadChildren, which tries one bulk read
// first and otherwise walks the clone record by record. Each record becomes a node whose entry
// holds caption, column values and extra values; FNodes finds it by key text, and GetTextHook
// later shows what the entry holds without touching the data. The clone's position and filter are
// shared by these methods, so the ones that probe for children put both back.
TDTDBTreeModel::TDTDBTreeModel(QObject* parent)
    : TVirtualTreeModel(parent),
      FDBTreeFields(std::make_unique<TDTDBTreeFields>(this)),
      FDataLink(std::make_unique<TDTDBTreeViewLink>(this)) {
    // The C locale's order is that of the character codes, numbers and accents aside.
    const QLocale here;
    FNameOrder.setLocale(here.language() == QLocale::C ? QLocale(QLocale::English) : here);
    FNameOrder.setNumericMode(true);
    FNameOrder.setCaseSensitivity(Qt::CaseInsensitive);
}

// Clears here, not in the base destructor: by then FNodes is gone and virtual calls no longer
// reach this class's hooks. The link is detached first, before the clone and the nodes go.
TDTDBTreeModel::~TDTDBTreeModel() {
    FDataLink->SetDataSource(nullptr);
    DropCloneDataSet();
    Clear();
}

void TDTDBTreeModel::SetDataSource(TDataSource* value) {
    if (value == DataSource()) return;
    FDataLink->SetDataSource(value);
}

TDataSet* TDTDBTreeModel::BoundDataSet() const { return FDataLink->DataSet(); }

void TDTDBTreeModel::Clear() {
    // The index goes first: from here on no entry is found while the nodes go.
    FNodes.Clear();
    TVirtualTreeModel::Clear();
}

// FCloneFields holds bare pointers to the clone's fields, so it is emptied before the clone that
// owns them is closed and destroyed.
void TDTDBTreeModel::DropCloneDataSet() {
    FCloneFields = TCloneFields();
    if (!FCloneDataSet) return;
    FCloneDataSet->Close();
    FCloneDataSet.reset();
}

// Key, parent and list fields must exist on an open data set. The has-children field is optional
// and is not asked about here.
bool TDTDBTreeModel::IsLinkReady() const {
    const TDataSet* ds = BoundDataSet();
    return ds && ds->Active() && FDBTreeFields->FieldsExist(FDBTreeFields->KeyFieldName()) &&
           FDBTreeFields->FieldsExist(FDBTreeFields->ParentFieldName()) &&
           FDBTreeFields->FieldsExist(FDBTreeFields->ListFieldName());
}

TDTNodeItem* TDTDBTreeModel::GetListNode(TVirtualNode* Node) const {
    // An empty index answers null even for a node that still carries an entry. Clear relies on
    // this: it empties the index first, so FreeNodeHook then finds no entry and removes nothing.
    if (FNodes.Count() == 0 || !Node) return nullptr;
    return dynamic_cast<TDTNodeItem*>(Node->Data.get());
}

// The index works on text, so the number 12 and the text "12" find the same node.
TVirtualNode* TDTDBTreeModel::FindNode(const QVariant& V) const {
    return FNodes.NodeByID(VarToStr(V));
}

// Turns key text into the value Lookup takes: "12" stays one value, "12;AB" becomes a list of two.
// An empty key has no parts and gives an empty list.
QVariant TDTDBTreeModel::KeyToVarArray(const QString& Key) {
    const QStringList parts = SplitText(Key, QLatin1Char(';'));
    if (parts.size() == 1) return QVariant(Key);
    QVariantList array;
    for (const QString& part : parts) array.append(part);
    return array;
}

QString TDTDBTreeModel::VarArrayToKey(const QVariant& AArray) {
    if (!VarIsArray(AArray)) return VarToStr(AArray);
    QStringList parts;
    for (const QVariant& v : AArray.toList()) parts.append(VarToStr(v));
    return parts.join(QLatin1Char(';'));
}

bool TDTDBTreeModel::FieldInNames(const QString& AFieldNames, const TField* AField) {
    for (const QString& name : SplitText(AFieldNames, QLatin1Char(';')))
        if (name.compare(AField->FieldName(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The condition that picks the children of K, joined to the filter the user has on the bound data
// set. With fields "P;Q", key "12;AB" and no such filter it gives (P=12)AND(Q='AB'); with a filter
// X=1 it begins (X=1) AND(P=12). An empty key part adds no condition, so an empty key leaves just
// the bound filter.
QString TDTDBTreeModel::BuildChildFilter(const QString& K) const {
    if (!FCloneDataSet) return QString();
    const QStringList parts = SplitText(K, QLatin1Char(';'));
    const QStringList fields = SplitText(FDBTreeFields->ParentFieldName(), QLatin1Char(';'));
    QString text;
    const TDataSet* bound = BoundDataSet();
    if (bound && bound->Filtered() && !bound->Filter().isEmpty())
        text = QLatin1Char('(') + bound->Filter() + QLatin1Char(')');
    bool firstCondition = true;
    for (int i = 0; i < fields.size(); ++i) {
        QString part = parts.value(i);
        if (part.isEmpty()) continue;
        // Numbers stand as they are; any other key part is quoted so no character of it counts.
        bool numeric = false;
        // Only the test counts here, not the number it returns. "12" stays bare, while "O'Neil"
        // becomes 'O''Neil'; digits too many for 64 bits fail the test and are quoted like text.
        part.toLongLong(&numeric);
        if (!numeric)
            part = QLatin1Char('\'') + part.replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        if (!text.isEmpty())
            text += firstCondition ? QStringLiteral(" AND") : QStringLiteral("AND");
        text += QLatin1Char('(') + fields[i] + QLatin1Char('=') + part + QLatin1Char(')');
        firstCondition = false;
    }
    return text;
}

// Sets the filter's text only; LoadChildren switches filtering on and off around its walk.
void TDTDBTreeModel::SetCloneFilter(const QString& K) {
    if (FCloneDataSet) FCloneDataSet->SetFilter(BuildChildFilter(K));
}

// The test for walks without a filter, made on the clone's current record. As in BuildChildFilter,
// an empty key part rules nothing out, but both keys must have the same number of parts.
bool TDTDBTreeModel::ParentKeyMatches(const QString& K) {
    const QString parentKey =
        VarArrayToKey(FCloneDataSet->FieldValues(FDBTreeFields->ParentFieldName()));
    return SameKeyText(parentKey, K);
}

void TDTDBTreeModel::ResolveCloneFields() {
    TCloneFields& c = FCloneFields;
    const TDTDBTreeFields& f = *FDBTreeFields;
    // List doubles as the mark that the fields were looked up. Comparing the names as well means a
    // changed setting is noticed at the next load, without anyone having to reset the cache.
    if (c.List && c.KeyNames == f.KeyFieldName() && c.ListName == f.ListFieldName() &&
        c.HasChildrenName == f.HasChildrenFieldName() && c.ParamNames == FParamFieldNames)
        return;
    c = TCloneFields();
    for (const QString& name : SplitText(f.KeyFieldName(), QLatin1Char(';')))
        c.Key.append(FCloneDataSet->FieldByName(name));
    c.List = FCloneDataSet->FieldByName(f.ListFieldName());
    if (!f.HasChildrenFieldName().isEmpty())
        c.HasChildren = FCloneDataSet->FieldByName(f.HasChildrenFieldName());
    c.KeyNames = f.KeyFieldName();
    c.ListName = f.ListFieldName();
    c.HasChildrenName = f.HasChildrenFieldName();
    for (const QString& name : SplitText(FParamFieldNames, QLatin1Char(';')))
        c.Param.append(FCloneDataSet->FieldByName(name));
    c.ParamNames = FParamFieldNames;
}

// Nodes already made keep the values they have; the new fields are read for nodes made from now
// on.
void TDTDBTreeModel::SetParamFieldNames(const QString& names) {
    FParamFieldNames = names;
    FCloneFields = TCloneFields();
}

void TDTDBTreeModel::SetChildOrder(TChildOrder order) {
    if (order == FChildOrder) return;
    FChildOrder = order;
    // With no clone yet the order is just kept, and the first load follows it.
    if (FCloneDataSet) Reload();
}

void TDTDBTreeModel::SetShownRecords(std::optional<TShownRecords> shown) {
    if (!shown && !FShown) return;
    FShown = std::move(shown);
    if (!FCloneDataSet) return;
    if (!FShown) return Reload();
    {
        TInternalOperation operation(this);
        LoadRootNodes();
        // A few branches are opened down to what they lead to; many are left for the user.
        if (FShown->Parents.size() <= MostOpenedBranches) {
            std::vector<TVirtualNode*> stack{RootNode()};
            while (!stack.empty()) {
                TVirtualNode* n = stack.back();
                stack.pop_back();
                // Expanded before its children are walked, as a level loads only when first
                // needed. Only nodes named in Parents have HasChildren set while part is shown, so
                // the descent goes no further than those branches.
                if (n != RootNode()) SetExpanded(n, true);
                for (const auto& child : n->Children)
                    if (child->HasChildren) stack.push_back(child.get());
            }
        }
    }
    // The current record outside the part shown: the first item shown is current.
    TDataSet* bound = BoundDataSet();
    if (bound && !bound->IsEmpty() && RootNode()->ChildCount() > 0 &&
        !FShown->Keys.contains(FDBTreeFields->FieldToKey(FDBTreeFields->KeyFieldName(), bound)))
        LocateNode(RootNode()->Child(0));
    else
        SyncFocusWithRecord();
}

bool TDTDBTreeModel::ShownBefore(const QString& caption, const QString& key,
                                 const QString& otherCaption, const QString& otherKey) const {
    const int names = FNameOrder.compare(caption.trimmed(), otherCaption.trimmed());
    if (names != 0) return names < 0;
    // The same name: as stored, by key.
    bool number = false, otherNumber = false;
    const qint64 k = key.toLongLong(&number), other = otherKey.toLongLong(&otherNumber);
    // Compared as numbers, key 9 comes before 10, where plain text would put "10" first. If either
    // key is not a whole number, CompareIDs decides.
    if (number && otherNumber) return k < other;
    return TDTNodeList::CompareIDs(key, otherKey) < 0;
}

// The place is the count of siblings that come before the node, itself left out: B among A, C and
// B gets place 1. Counting them all means the siblings need not be in order yet. In key order
// nothing moves.
void TDTDBTreeModel::PlaceInOrder(TVirtualNode* node) {
    if (FChildOrder != TChildOrder::ByName || !node || !node->Parent) return;
    const TDTNodeItem* entry = GetListNode(node);
    if (!entry) return;
    int place = 0;
    for (const auto& sibling : node->Parent->Children) {
        const TDTNodeItem* other = GetListNode(sibling.get());
        if (sibling.get() != node && other &&
            ShownBefore(other->Caption(), other->Key(), entry->Caption(), entry->Key()))
            ++place;
    }
    PlaceNode(node, place);
}

void TDTDBTreeModel::ReadParamValues(TDTNodeItem* entry) {
    if (FCloneFields.Param.isEmpty()) return;
    QVariantList values;
    for (const TField* field : FCloneFields.Param) values.append(field->Value());
    entry->SetParam(values);
}

// Gives the key of the clone's current record in the same ";"-joined form as VarArrayToKey, which
// is what lets index lookups match. It also resolves the clone's fields, which FillNode then uses.
QString TDTDBTreeModel::CloneKeyText() {
    ResolveCloneFields();
    if (FCloneFields.Key.size() == 1) return VarToStr(FCloneFields.Key.first()->Value());
    QString key;
    for (int i = 0; i < FCloneFields.Key.size(); ++i) {
        if (i > 0) key += QLatin1Char(';');
        key += VarToStr(FCloneFields.Key[i]->Value());
    }
    return key;
}

// The clone must stand on the record to add. A key that already has a node raises an error here,
// while LoadChildren logs it and skips the record.
TVirtualNode* TDTDBTreeModel::AddRecordNode(TVirtualNode* Parent) {
    const QString key = CloneKeyText();
    TDTNodeItem* entry = FNodes.InsertNew(key, [&] { return AddChild(Parent); });
    if (!entry)  // raised before a node is made, so no node is left without entry
        throw EDatabaseError(FormatResource(DTResources::SDuplicateListKey, {key}));
    FillNode(entry);
    return entry->Node();
}

// Needs the clone on the entry's record and its fields resolved. Whether there are children is
// taken from the flag field if it has a value, from OnGetHasChildren if there is no flag field,
// and otherwise from a search of the records.
void TDTDBTreeModel::FillNode(TDTNodeItem* entry) {
    TVirtualNode* node = entry->Node();
    entry->SetCaption(VarToStr(FCloneFields.List->Value()));
    ReadColumnValues(entry);
    ReadParamValues(entry);
    bool hasChildren = false;
    const QVariant flag = FCloneFields.HasChildren ? FCloneFields.HasChildren->Value() : QVariant();
    if (FCloneFields.HasChildren && !VarIsNull(flag))
        hasChildren = VarToBoolean(flag);
    else if (!FCloneFields.HasChildren && OnGetHasChildren)
        OnGetHasChildren(FCloneDataSet.get(), hasChildren);
    else
        hasChildren =
            CloneHasChildren(node);  // no flag, or a flag with no value: the records decide
    // While part of the tree is shown, Parents overrides what was found above, so a record whose
    // dependents are not shown gets no sign of having any.
    node->HasChildren = FShown ? FShown->Parents.contains(entry->Key()) : hasChildren;
    if (OnCreateNode) OnCreateNode(node, FCloneDataSet.get());
}

void TDTDBTreeModel::ReadColumnValues(TDTNodeItem* entry) {
    if (ColumnCount() == 0) return;
    QVariantList values;
    for (int i = 0; i < ColumnCount(); ++i) {
        const QString& name = static_cast<TDTDBVirtualTreeColumn*>(Column(i))->FieldName();
        // A column without a field still takes a slot, because GetTextHook uses the column number
        // as the index into this list.
        values.append(name.isEmpty() ? QVariant() : FCloneDataSet->FieldByName(name)->Value());
    }
    entry->SetFieldValues(values);
}

bool TDTDBTreeModel::LoadChildrenAtOnce(TVirtualNode* parent, const QString& key) {
    // Where no one needs the clone on each child's record, the clone reads the children in one go,
    // only the fields the nodes show, and stays where it was.
    if (!UseFilter || OnCreateNode || (!FCloneFields.HasChildren && OnGetHasChildren)) return false;
    // The fields are read by position, so the order of the appends below must agree with the
    // indexes kept. With one key field, a flag, two extra fields and one column: key 0, list 1,
    // flag 2, extras 3 and 4, column 5.
    QList<TField*> fields = FCloneFields.Key;
    const int keyParts = int(fields.size());
    const int list = int(fields.size());
    fields.append(FCloneFields.List);
    const int flag = FCloneFields.HasChildren ? int(fields.size()) : -1;
    if (FCloneFields.HasChildren) fields.append(FCloneFields.HasChildren);
    const int param = int(fields.size());
    fields += FCloneFields.Param;
    QList<int> columns;  // each column's place among the fields read, or -1 for none
    for (int i = 0; i < ColumnCount(); ++i) {
        const QString& name = static_cast<TDTDBVirtualTreeColumn*>(Column(i))->FieldName();
        columns.append(name.isEmpty() ? -1 : int(fields.size()));
        if (!name.isEmpty()) fields.append(FCloneDataSet->FieldByName(name));
    }
    struct TChild {
        QString Key, Caption;
        std::optional<QCollatorSortKey> Order;  // by name: made once, compared many times
        QVariantList Values, Param;
        int HasChildren = -1;  // -1: the flag does not say
    };
    const auto add = [&](TChild& child) {
        if (FShown && !FShown->Keys.contains(child.Key)) return;
        TDTNodeItem* entry = FNodes.InsertNew(child.Key, [&] { return AddChild(parent); });
        if (!entry) {
            qCDebug(lcTree) << "record" << child.Key << "already has a node; not loaded again";
            return;
        }
        entry->SetCaption(child.Caption);
        if (!columns.isEmpty()) entry->SetFieldValues(child.Values);
        if (!FCloneFields.Param.isEmpty()) entry->SetParam(child.Param);
        TVirtualNode* node = entry->Node();
        node->HasChildren = FShown                   ? FShown->Parents.contains(child.Key)
                            : child.HasChildren >= 0 ? child.HasChildren == 1
                                                     : CloneHasChildren(node);
    };
    // By key, each node is made as its row comes; by name, once all are read and put in order.
    const bool byName = FChildOrder == TChildOrder::ByName;
    // Stays empty in key order, where the sort and the loop after the read have nothing to do.
    std::vector<TChild> children;
    const bool read =
        FCloneDataSet->ReadGroup(BuildChildFilter(key), fields, [&](const TGroupRow& row) {
            TChild child;
            child.Key = row.Text(0);
            for (int i = 1; i < keyParts; ++i) child.Key += QLatin1Char(';') + row.Text(i);
            child.Caption = row.Text(list);
            for (int c : columns) child.Values.append(c < 0 ? QVariant() : row.Value(c));
            for (int i = 0; i < FCloneFields.Param.size(); ++i)
                child.Param.append(row.Value(param + i));
            if (flag >= 0 && !row.IsNull(flag))
                child.HasChildren = VarToBoolean(row.Value(flag)) ? 1 : 0;
            if (byName) {
                // Trimmed as in ShownBefore, so a node placed later by PlaceInOrder lands where
                // this sort would have put it.
                child.Order = FNameOrder.sortKey(child.Caption.trimmed());
                children.push_back(std::move(child));
            } else
                add(child);
        });
    // LoadChildren then goes record by record. Any node made before the read gave up is kept,
    // since InsertNew refuses its key the second time.
    if (!read) return false;
    // Rows come by key: the same name keeps that order.
    std::stable_sort(children.begin(), children.end(), [](const TChild& a, const TChild& b) {
        return a.Order->compare(*b.Order) < 0;
    });
    for (TChild& child : children) add(child);
    return true;
}

// Needs an open clone, which the callers check. Without UseFilter every record of the clone is
// visited and tested against the key, for each level loaded.
void TDTDBTreeModel::LoadChildren(TVirtualNode* parent, const QString& key) {
    ResolveCloneFields();
    if (LoadChildrenAtOnce(parent, key)) return;
    TDataSet& clone = *FCloneDataSet;
    std::vector<TVirtualNode*> added;
    const auto addUnlessShown = [&] {
        // A record shown elsewhere already (being moved here) keeps its one node.
        const QString childKey = CloneKeyText();
        if (FShown && !FShown->Keys.contains(childKey)) return;
        if (TDTNodeItem* entry = FNodes.InsertNew(childKey, [&] { return AddChild(parent); })) {
            FillNode(entry);
            added.push_back(entry->Node());
        } else
            qCDebug(lcTree) << "record" << childKey << "already has a node; not loaded again";
    };
    if (UseFilter) {
        SetCloneFilter(key);
        clone.SetFiltered(true);
        for (clone.First(); !clone.Eof(); clone.Next()) addUnlessShown();
        clone.SetFiltered(false);
    } else {
        for (clone.First(); !clone.Eof(); clone.Next())
            if (ParentKeyMatches(key)) addUnlessShown();
    }
    // Placed only after the walk, when all the siblings that count towards a node's place are
    // there.
    for (TVirtualNode* node : added) PlaceInOrder(node);
}

void TDTDBTreeModel::LoadRootNodes() {
    TTreeUpdate update(this);
    Clear();
    // A fresh load may tell the user about a broken ancestry again.
    FReportedMissing.clear();
    if (FCloneDataSet) LoadChildren(RootNode(), FDBTreeFields->ParentOfRootValue());
}

void TDTDBTreeModel::InitChildrenHook(TVirtualNode* node) {
    const TDTNodeItem* entry = GetListNode(node);
    if (!entry || !FCloneDataSet) return;
    LoadChildren(node, entry->Key());
}

// Called in the middle of LoadChildren's walk, so it must leave the clone on the same record and
// with the same filter state, or the walk would go on from elsewhere. The filter is off during the
// search because it lets through only the level being loaded, not the children looked for.
bool TDTDBTreeModel::CloneHasChildren(TVirtualNode* Node) {
    TDTNodeItem* entry = GetListNode(Node);
    if (!FCloneDataSet || !entry) return false;
    TDataSet& clone = *FCloneDataSet;
    const TBookmark mark = clone.GetBookmark();
    const bool filtered = clone.Filtered();
    clone.SetFiltered(false);
    const QString& parentField = FDBTreeFields->ParentFieldName();
    // Asks for the parent field's own value: a matching record gives back the key searched for,
    // and null means none was found.
    const bool found =
        !VarIsNull(clone.Lookup(parentField, KeyToVarArray(entry->Key()), parentField));
    clone.SetFiltered(filtered);
    if (clone.BookmarkValid(mark)) clone.GotoBookmark(mark);
    return found;
}

// Answers for the bound data set's current record when a flag field is named: by the flag, or by
// that record's key if the flag is null. With no flag field the key comes from the clone, which
// must then already stand on the record in question.
bool TDTDBTreeModel::RecordHasChildren() {
    TDataSet* bound = BoundDataSet();
    QVariant key;
    if (!FDBTreeFields->HasChildrenFieldName().isEmpty()) {
        const QVariant flag = bound->FieldByName(FDBTreeFields->HasChildrenFieldName())->Value();
        if (!VarIsNull(flag)) return VarToBoolean(flag);
        key = bound->FieldValues(FDBTreeFields->KeyFieldName());  // no value: the records decide
    }
    if (!FCloneDataSet) return false;
    TDataSet& clone = *FCloneDataSet;
    if (!key.isValid()) key = clone.FieldValues(FDBTreeFields->KeyFieldName());
    const TBookmark mark = clone.GetBookmark();
    const bool filtered = clone.Filtered();
    clone.SetFiltered(false);
    // Locate moves the clone to the child it finds, hence the bookmark taken before and returned
    // to after.
    const bool found = clone.Locate(FDBTreeFields->ParentFieldName(), key, 0);
    clone.SetFiltered(filtered);
    if (clone.BookmarkValid(mark)) clone.GotoBookmark(mark);
    return found;
}

// Takes the entry out of the index as its node goes, so FindNode cannot return a node that no
// longer exists.
void TDTDBTreeModel::FreeNodeHook(TVirtualNode* node) {
    const TDTNodeItem* entry = GetListNode(node);
    if (!entry) return;
    FNodes.Remove(entry);
}

void TDTDBTreeModel::GetTextHook(TVirtualNode* node, int column, QString& text) {
    const TDTNodeItem* entry = GetListNode(node);
    if (!entry) return;
    if (ColumnCount() == 0)
        text = entry->Caption();
    else
        text = VarToStr(entry->FieldValues().toList().value(column));
}

void TDTDBTreeModel::NewTextHook(TVirtualNode* node, int column, const QString& text) {
    // A handler takes the edit over completely; nothing is written to the data set here.
    if (OnNewText) {
        OnNewText(node, column, text);
        return;
    }
    // The write goes to the current record, which is the focused node's.
    TDataSet* ds = BoundDataSet();
    ds->Edit();
    ds->FieldByName(FDBTreeFields->ListFieldName())->SetAsString(text);
    ds->Post();
}

// ReadColumnValues and LoadChildrenAtOnce cast columns to this type unchecked, so a class returned
// here must derive from it.
std::unique_ptr<TVirtualTreeColumn> TDTDBTreeModel::ColumnClassHook() {
    return std::make_unique<TDTDBVirtualTreeColumn>();
}

QString TDTDBTreeModel::NodeCaption(const TDTNodeItem* entry) {
    return entry ? entry->Caption().trimmed() : QString();
}
