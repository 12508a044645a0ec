/*
 * Holds a tree of nodes behind Qt's item-model interface and lets views hear of new nodes later
 * than they are made. AddChild puts a node in the tree at once but only queues its parent;
 * FlushPending then announces the rows and raises the parent's CommittedCount, the count that
 * index and rowCount report. Between BeginUpdate and EndUpdate the queue grows, and the outermost
 * EndUpdate flushes it. FAnnouncing is raised around row changes and Clear's reset, so that
 * IndexOf and fetchMore, called back by a view, do not start a second announcement inside the
 * first. Focus and open branches are kept here too and sent out as signals.
 */
#include "platform/vtree/VirtualTreeModel.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSet>
#include <algorithm>

#include "platform/vtree/TreeLog.h"

// Runs work that a view asked for and stops a std::exception here, since Qt's event handling does
// not support exceptions passing through it. Work done before the throw is not undone.
template <class F>
void TVirtualTreeModel::Guarded(F work) {
    try {
        work();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // With no listener the signal would vanish silently, so the message goes to the log
        // instead.
        if (isSignalConnected(QMetaMethod::fromSignal(&TVirtualTreeModel::ErrorOccurred)))
            emit ErrorOccurred(message);
        else
            qCWarning(lcTree) << "the tree could not follow a change:" << message;
    }
}

TVirtualTreeModel::TVirtualTreeModel(QObject* parent)
    : QAbstractItemModel(parent), FRoot(std::make_unique<TVirtualNode>()) {
    // The root counts as loaded and open from the start, so InitChildren returns at once for it
    // and InitChildrenHook is never asked for top-level nodes; these come through AddChild.
    FRoot->HasChildren = true;
    FRoot->ChildrenInitialized = true;
    FRoot->Expanded = true;
}

// Nodes still held go down with FRoot without passing through ForgetBranch, so FreeNodeHook is not
// called for them from here.
TVirtualTreeModel::~TVirtualTreeModel() = default;

// ---- Qt's model interface

TVirtualNode* TVirtualTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TVirtualNode*>(index.internalPointer()) : nullptr;
}

// Whether the views can know the node: it and its ancestors must all lie below their parent's
// CommittedCount. With 5 children and a count of 3, the children at 0 to 2 are announced and those
// at 3 and 4 are not, nor is anything under them. The root is always announced.
static bool Announced(const TVirtualNode* node) {
    for (; node && node->Parent; node = node->Parent)
        if (node->Index >= node->Parent->CommittedCount) return false;
    return true;
}

// Asking for the index of a node still waiting flushes the whole queue first, even inside an open
// update, so this const call can emit row insertions. During an announcement it cannot flush, and
// the caller gets an invalid index.
QModelIndex TVirtualTreeModel::IndexOf(TVirtualNode* node, int column) const {
    if (!node || node == FRoot.get()) return QModelIndex();
    if (!Announced(node) && !FAnnouncing) const_cast<TVirtualTreeModel*>(this)->FlushPending();
    if (!Announced(node)) return QModelIndex();
    return createIndex(node->Index, column, node);
}

QModelIndex TVirtualTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TVirtualNode* p = parent.isValid() ? NodeOf(parent) : FRoot.get();
    if (row < 0 || row >= p->CommittedCount || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, p->Child(row));
}

QModelIndex TVirtualTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return QModelIndex();
    TVirtualNode* p = NodeOf(child)->Parent;
    // Qt's convention is that children hang from column 0, so the parent's index is made there
    // whatever the child's column.
    return p == FRoot.get() ? QModelIndex() : createIndex(p->Index, 0, p);
}

int TVirtualTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return (parent.isValid() ? NodeOf(parent) : FRoot.get())->CommittedCount;
}

// FirstExtraColumn is at least 1, so a tree with no header columns and 2 extra ones has 3 columns.
int TVirtualTreeModel::columnCount(const QModelIndex&) const {
    return FirstExtraColumn() + ExtraColumnCount();
}

bool TVirtualTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return FRoot->CommittedCount > 0;
    if (parent.column() > 0) return false;
    // Answers from the flag, not the count, so a branch can be opened before its children have
    // been read.
    return NodeOf(parent)->HasChildren;
}

bool TVirtualTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TVirtualNode* node = NodeOf(parent);
    return node && node->HasChildren && !node->ChildrenInitialized;
}

// Loads the children when a view first needs them. Outside an announcement InitChildren announces
// them itself as its update ends.
void TVirtualTreeModel::fetchMore(const QModelIndex& parent) {
    TVirtualNode* node = NodeOf(parent);
    if (!FAnnouncing) {
        Guarded([&] { InitChildren(node); });
        return;
    }
    // Asked by a view while it hears of another change: the children are made now, and
    // announced once that change is over, never inside it.
    ++FUpdateCount;
    // The counter raised above keeps InitChildren's own update from being the outermost, so its
    // end does not flush. It is lowered by hand because EndUpdate would flush right here.
    Guarded([&] { InitChildren(node); });
    --FUpdateCount;
    if (FFlushScheduled || FPendingParents.empty()) return;
    FFlushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFlushScheduled = false;
            // If an update is open by then, its end does the flush. If the queue was emptied
            // meanwhile, this does nothing.
            if (FUpdateCount == 0) FlushPending();
        },
        Qt::QueuedConnection);
}

QVariant TVirtualTreeModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::AccessibleDescriptionRole && AccessibleDescription)
        return AccessibleDescription(NodeOf(index));
    if (index.isValid() && index.column() >= FirstExtraColumn()) {
        const int extra = index.column() - FirstExtraColumn();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                (FExtraColumns.value(extra).RightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter);
        if (role != Qt::DisplayRole || !FExtraTexts) return QVariant();
        const TVirtualNode* node = NodeOf(index);
        // One call of FExtraTexts gives a node's texts for all the extra columns, and they are
        // kept until ExtraTextsChanged, SetExtraColumns or the node's end. A list shorter than the
        // columns leaves the rest blank.
        auto it = FExtraShown.find(node);
        if (it == FExtraShown.end())
            it = FExtraShown.insert(node, FExtraTexts(const_cast<TVirtualNode*>(node)));
        return it->value(extra);
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return const_cast<TVirtualTreeModel*>(this)->NodeText(NodeOf(index), index.column());
}

bool TVirtualTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    bool ok = false;
    Guarded([&] {
        NewTextHook(NodeOf(index), index.column(), value.toString());
        // Reached only if the hook did not throw, so a failed edit returns false to the view.
        ok = true;
    });
    return ok;
}

Qt::ItemFlags TVirtualTreeModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the area outside the nodes, which accepts drops too.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (Editable && index.column() < FirstExtraColumn()) f |= Qt::ItemIsEditable;
    return f;
}

Qt::DropActions TVirtualTreeModel::supportedDropActions() const { return Qt::MoveAction; }

Qt::DropActions TVirtualTreeModel::supportedDragActions() const { return Qt::MoveAction; }

QStringList TVirtualTreeModel::mimeTypes() const { return {DragFormat()}; }

// ---- nodes

TVirtualNode* TVirtualTreeModel::AddChild(TVirtualNode* parent,
                                          std::unique_ptr<TVirtualNodeData> data) {
    // A null parent means the root. The returned pointer stays good while the node lives, as
    // growth of the Children vector moves only the owning pointers.
    if (!parent) parent = FRoot.get();
    auto owned = std::make_unique<TVirtualNode>();
    TVirtualNode* node = owned.get();
    node->Parent = parent;
    node->Index = parent->ChildCount();
    node->Data = std::move(data);
    parent->Children.push_back(std::move(owned));
    parent->HasChildren = true;
    ++FNodeCount;
    // The flag keeps a parent in the queue once however many children it gets, so 100 children
    // added in one update are announced as one range.
    if (!parent->PendingFlush) {
        parent->PendingFlush = true;
        FPendingParents.push_back(parent);
    }
    if (FUpdateCount == 0) FlushPending();
    return node;
}

void TVirtualTreeModel::FlushPending() {
    // Parents are listed in the order they got new children, so a parent is always known to
    // the views before its own children are announced.
    for (size_t i = 0; i < FPendingParents.size(); ++i) {
        // The queue may grow while this loop runs, because a view hearing of rows can fetch more.
        // Hence the loop by index with the size read anew, and the flag cleared before announcing,
        // so that the same parent can be queued again.
        TVirtualNode* parent = FPendingParents[i];
        parent->PendingFlush = false;
        const int size = parent->ChildCount();
        if (size <= parent->CommittedCount) continue;
        if (!Announced(parent)) {
            parent->CommittedCount = size;  // announced later, children included, with its parent
            continue;
        }
        TCounterScope announcing(FAnnouncing);
        // With 3 rows committed and 5 children, rows 3 to 4 are announced. The count must change
        // between begin and end, as Qt expects the old row count before and the new one after.
        beginInsertRows(IndexOf(parent), parent->CommittedCount, size - 1);
        parent->CommittedCount = size;
        endInsertRows();
    }
    FPendingParents.clear();
}

void TVirtualTreeModel::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, so the counter cannot go below 0.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) FlushPending();
}

void TVirtualTreeModel::Reindex(TVirtualNode* parent, int from) {
    for (int i = from; i < parent->ChildCount(); ++i) parent->Child(i)->Index = i;
}

// Removes what the model remembers of a branch already taken out of the tree. The nodes themselves
// must still be alive, because the hook receives them; the caller destroys them afterwards.
void TVirtualTreeModel::ForgetBranch(TVirtualNode* node) {
    // Children first, as they were made after their parent.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
        ForgetBranch(it->get());
    // A queued pointer to a dead node would be followed by the next FlushPending.
    if (node->PendingFlush)
        FPendingParents.erase(std::remove(FPendingParents.begin(), FPendingParents.end(), node),
                              FPendingParents.end());
    if (node == FFocusedNode) FFocusedNode = nullptr;
    if (!FExtraShown.isEmpty()) FExtraShown.remove(node);  // its address may be a new node's
    FreeNodeHook(node);
    --FNodeCount;
}

void TVirtualTreeModel::DeleteNode(TVirtualNode* node) {
    if (!node || node == FRoot.get()) return;
    TVirtualNode* parent = node->Parent;
    const int row = node->Index;
    // Worked out first, because ForgetBranch clears FFocusedNode when it meets the focused node
    // anywhere in the branch.
    const bool wasFocused = IsInBranch(FFocusedNode, node);
    const bool shown = row < parent->CommittedCount && Announced(parent);
    TCounterScope announcing(FAnnouncing);
    if (shown) beginRemoveRows(IndexOf(parent), row, row);
    std::unique_ptr<TVirtualNode> owned = std::move(parent->Children[size_t(row)]);
    parent->Children.erase(parent->Children.begin() + row);
    Reindex(parent, row);
    // Only a committed row lowers the count. With 5 children and 3 committed, deleting row 1
    // leaves 2 committed, while deleting row 4 leaves 3 and tells the views nothing.
    if (row < parent->CommittedCount) --parent->CommittedCount;
    ForgetBranch(owned.get());
    if (shown) endRemoveRows();
    // Destroyed only after endRemoveRows, so node pointers held by the views' handlers stay valid
    // while they hear of the removal.
    owned.reset();
    if (wasFocused) emit FocusedNodeChanged(nullptr);
}

// Refuses the root, a move to the parent the node already has, and a move into its own branch,
// which would cut the branch off from the tree. The node keeps its address, so the focus and
// cached texts still hold.
bool TVirtualTreeModel::MoveNode(TVirtualNode* node, TVirtualNode* newParent) {
    if (!newParent) newParent = FRoot.get();
    if (!node || node == FRoot.get() || node->Parent == newParent || IsInBranch(newParent, node))
        return false;
    FlushPending();  // every node known to the views, so the move is one announced change
    TVirtualNode* oldParent = node->Parent;
    const int row = node->Index;
    const int destination = newParent->ChildCount();
    TCounterScope announcing(FAnnouncing);
    if (!beginMoveRows(IndexOf(oldParent), row, row, IndexOf(newParent), destination)) return false;
    std::unique_ptr<TVirtualNode> owned = std::move(oldParent->Children[size_t(row)]);
    oldParent->Children.erase(oldParent->Children.begin() + row);
    Reindex(oldParent, row);
    --oldParent->CommittedCount;
    owned->Parent = newParent;
    owned->Index = destination;
    newParent->Children.push_back(std::move(owned));
    // After the flush both parents had all their children committed, so one down and one up keeps
    // the counts equal to the children.
    ++newParent->CommittedCount;
    newParent->HasChildren = true;
    endMoveRows();
    return true;
}

// Index is the final place, clamped to the siblings. For A B C D, moving A to 2 gives B C A D and
// tells Qt 3, the gap before D; moving D to 1 gives A D B C and tells Qt 1.
bool TVirtualTreeModel::PlaceNode(TVirtualNode* node, int index) {
    if (!node || node == FRoot.get()) return false;
    TVirtualNode* parent = node->Parent;
    const int row = node->Index;
    index = std::clamp(index, 0, parent->ChildCount() - 1);
    if (index == row) return false;
    FlushPending();
    TCounterScope announcing(FAnnouncing);
    // The views count the place before the node leaves it.
    if (!beginMoveRows(IndexOf(parent), row, row, IndexOf(parent), index > row ? index + 1 : index))
        return false;
    std::unique_ptr<TVirtualNode> owned = std::move(parent->Children[size_t(row)]);
    parent->Children.erase(parent->Children.begin() + row);
    parent->Children.insert(parent->Children.begin() + index, std::move(owned));
    // Siblings before the lower of the two places have not shifted.
    Reindex(parent, std::min(row, index));
    endMoveRows();
    return true;
}

void TVirtualTreeModel::Clear() {
    const bool hadFocus = FFocusedNode != nullptr;
    {
        TCounterScope announcing(FAnnouncing);
        beginResetModel();
        // The nodes are taken out first, so the root is already empty when FreeNodeHook runs, yet
        // they live until all hooks are done.
        std::vector<std::unique_ptr<TVirtualNode>> top = std::move(FRoot->Children);
        FRoot->Children.clear();
        FRoot->CommittedCount = 0;
        FPendingParents.clear();
        // Left set, it would keep AddChild from queueing the root again, and new top-level nodes
        // would not be announced.
        FRoot->PendingFlush = false;
        for (auto it = top.rbegin(); it != top.rend(); ++it) ForgetBranch(it->get());
        top.clear();
        FFocusedNode = nullptr;
        endResetModel();
    }
    if (hadFocus) emit FocusedNodeChanged(nullptr);
}

int TVirtualTreeModel::GetNodeLevel(TVirtualNode* node) const {
    // Starting at -1 gives 0 for a top-level node and 1 for its child; null and the root give -1.
    int level = -1;
    for (; node && node != FRoot.get(); node = node->Parent) ++level;
    return level;
}

// Given A, its descendant B and an unrelated C, it returns A and C. Nulls are dropped, and a node
// given twice comes back twice.
QList<TVirtualNode*> TVirtualTreeModel::BranchTops(const QList<TVirtualNode*>& nodes) {
    const QSet<const TVirtualNode*> given(nodes.begin(), nodes.end());
    QList<TVirtualNode*> tops;
    for (TVirtualNode* node : nodes) {
        bool inside = false;
        for (const TVirtualNode* a = node ? node->Parent : nullptr; a && !inside; a = a->Parent)
            inside = given.contains(a);
        if (node && !inside) tops << node;
    }
    return tops;
}

// A node is in its own branch; null on either side gives false.
bool TVirtualTreeModel::IsInBranch(const TVirtualNode* node, const TVirtualNode* top) {
    for (; node && top; node = node->Parent)
        if (node == top) return true;
    return false;
}

void TVirtualTreeModel::InitChildren(TVirtualNode* node) {
    if (!node || node->ChildrenInitialized) return;
    // Set before the hook, so a call coming back for the same node returns at once. It stays set
    // if the hook throws, so the branch is not read a second time.
    node->ChildrenInitialized = true;
    {
        TTreeUpdate update(this);
        InitChildrenHook(node);
    }
    // A branch that turned out empty gives up its claim to children, and the views are told to
    // redraw it.
    if (node->Children.empty() && node->HasChildren) SetHasChildren(node, false);
}

// Loads before opening, so the rows are normally announced ahead of the signal. A node without
// children stays closed, and the signal carries that real state, even if nothing changed.
// Exceptions from loading reach the caller.
void TVirtualTreeModel::SetExpanded(TVirtualNode* node, bool value) {
    if (!node || node == FRoot.get()) return;
    if (value) InitChildren(node);
    node->Expanded = value && !node->Children.empty();
    emit ExpandedChanged(node, node->Expanded);
}

// No signal goes out, as the view has already made the change itself.
void TVirtualTreeModel::ExpandedByView(TVirtualNode* node, bool expanded) {
    if (node) node->Expanded = expanded;
}

void TVirtualTreeModel::SetHasChildren(TVirtualNode* node, bool value) {
    if (!node || node->HasChildren == value) return;
    node->HasChildren = value;
    RepaintNode(node);
}

void TVirtualTreeModel::RepaintNode(TVirtualNode* node) {
    // Views that have not heard of the node need no notice; they read it when it is announced.
    if (!node || node == FRoot.get() || !Announced(node)) return;
    emit dataChanged(IndexOf(node), IndexOf(node, columnCount() - 1));
}

void TVirtualTreeModel::SetFocusedNode(TVirtualNode* node) {
    // A focused node is always in sight: its closed ancestors open, the outermost first.
    std::vector<TVirtualNode*> closed;
    for (TVirtualNode* a = node ? node->Parent : nullptr; a && a != FRoot.get(); a = a->Parent)
        if (!a->Expanded) closed.push_back(a);
    {
        TCounterScope opening(FOpeningForFocus);
        // The list was gathered from the node upwards, so it is walked backwards: for a node in B
        // in A, both closed, A opens and then B.
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) SetExpanded(*it, true);
    }
    // Set after the branches open, so handlers of ExpandedChanged still see the old focus.
    // ChangeHook is not called here, unlike in FocusChangedByView.
    FFocusedNode = node;
    emit FocusedNodeChanged(node);
}

void TVirtualTreeModel::FocusChangedByView(TVirtualNode* node) {
    FFocusedNode = node;
    Guarded([&] { ChangeHook(node); });
}

TVirtualTreeColumn* TVirtualTreeModel::AddColumn() {
    beginResetModel();
    FColumns.push_back(ColumnClassHook());
    endResetModel();
    return FColumns.back().get();
}

std::unique_ptr<TVirtualTreeColumn> TVirtualTreeModel::ColumnClassHook() {
    return std::make_unique<TVirtualTreeColumn>();
}

QString TVirtualTreeModel::NodeText(TVirtualNode* node, int column) {
    QString text;
    if (node) GetTextHook(node, column, text);
    return text;
}

QVariant TVirtualTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    if (section >= FirstExtraColumn())
        return FExtraColumns.value(section - FirstExtraColumn()).Header;
    // Header columns name themselves; the single header text is used only when there are none.
    if (section >= 0 && section < ColumnCount()) return Column(section)->Text;
    return section == 0 ? QVariant(FHeaderText) : QVariant();
}

void TVirtualTreeModel::SetExtraColumns(const QList<TExtraColumn>& columns,
                                        std::function<QStringList(TVirtualNode*)> texts) {
    // The old columns are removed and the new ones inserted as two announced changes, with texts
    // and cache replaced in between, so old columns are never filled from the new function. With
    // no header columns, two extra ones take sections 1 to 2.
    const int first = FirstExtraColumn();
    if (!FExtraColumns.isEmpty()) {
        beginRemoveColumns(QModelIndex(), first, first + ExtraColumnCount() - 1);
        FExtraColumns.clear();
        endRemoveColumns();
    }
    FExtraTexts = std::move(texts);
    FExtraShown.clear();
    if (columns.isEmpty()) return;
    beginInsertColumns(QModelIndex(), first, first + int(columns.size()) - 1);
    FExtraColumns = columns;
    endInsertColumns();
}

void TVirtualTreeModel::ExtraTextsChanged() {
    if (FExtraColumns.isEmpty()) return;
    // Dropping the cache makes data call FExtraTexts again for a node when a view next asks; no
    // dataChanged is sent for the nodes.
    FExtraShown.clear();
    emit headerDataChanged(Qt::Horizontal, FirstExtraColumn(),
                           FirstExtraColumn() + ExtraColumnCount() - 1);
}

void TVirtualTreeModel::SetHeaderText(const QString& text) {
    if (text == FHeaderText) return;
    FHeaderText = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}
