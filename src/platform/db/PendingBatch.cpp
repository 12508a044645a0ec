/*
 * Merges each posted edit into a single pending edit per item and records what every user action
 * did, so that it can be undone and redone. Create, Change and Delete work out the item's new edit
 * from the stored one and pass both to Keep, which stores the new one and then records the step.
 * Undo and Redo put back the recorded snapshots through Store, so they add no history of their
 * own. FDone splits FActions into the actions in effect and, after them, those that can be redone.
 */
#include "platform/db/PendingBatch.h"

#include <algorithm>

#include "platform/db/DBTypes.h"

// The pointer leads into Fields and holds only until that list is changed.
const TFieldEdit* TItemEdit::Field(const QString& column) const {
    for (const TFieldEdit& f : Fields)
        if (f.Column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

QStringList TItemEdit::Columns() const {
    QStringList columns;
    for (const TFieldEdit& f : Fields) columns << f.Column;
    return columns;
}

QVariantList TItemEdit::Values() const {
    QVariantList values;
    for (const TFieldEdit& f : Fields) values << f.Value;
    return values;
}

// The pointer leads into the hash: any later change to the batch may invalidate it.
const TItemEdit* TPendingBatch::Find(const QString& table, qint64 key) const {
    const auto it = FItems.constFind({table, key});
    return it == FItems.constEnd() ? nullptr : &*it;
}

QList<TItemEdit> TPendingBatch::InOrder() const {
    QList<TItemEdit> items = FItems.values();
    // The hash has no order of its own; Sequence restores the order in which items entered the
    // batch.
    std::sort(items.begin(), items.end(),
              [](const TItemEdit& a, const TItemEdit& b) { return a.Sequence < b.Sequence; });
    return items;
}

QList<TItemRef> TPendingBatch::Refs() const {
    QList<TItemRef> refs;
    for (const TItemEdit& e : InOrder()) refs << TItemRef{e.Table, e.Key};
    return refs;
}

std::optional<TItemEdit> TPendingBatch::Stored(const TItemRef& item) const {
    const auto it = FItems.constFind(item);
    if (it == FItems.constEnd()) return std::nullopt;
    return *it;
}

void TPendingBatch::Store(const TItemRef& item, const std::optional<TItemEdit>& edit) {
    if (!edit) {
        FItems.remove(item);
        return;
    }
    TItemEdit e = *edit;
    // An edit without a number gets the next one. Later merges and the undo snapshots carry the
    // number along, so an item brought back by undo or redo returns to its old place.
    if (e.Sequence == 0) e.Sequence = FNextSequence++;
    FItems.insert(item, e);
}

// The item's edit now, in the batch and in the user's action (one of its own outside Begin/End).
std::optional<TItemEdit> TPendingBatch::Keep(const TItemRef& item,
                                             const std::optional<TItemEdit>& before,
                                             const std::optional<TItemEdit>& now) {
    // Store comes first because Record reads the stored edit, number included, as the state after
    // the step.
    Store(item, now);
    const bool single = FActionDepth == 0;
    Record(item, before);
    if (single) FActionOpen = false;
    return Stored(item);
}

void TPendingBatch::Record(const TItemRef& item, const std::optional<TItemEdit>& before) {
    // A new action forgets what was undone.
    if (!FActionOpen) {
        while (FActions.size() > FDone) FActions.removeLast();
        FActions.append(TRecordedAction());
        ++FDone;
        FActionOpen = true;
    }
    TRecordedAction& action = FActions.last();
    if (action.Subject.first.isEmpty()) action.Subject = item;
    // An item's Before is taken once per action and its After at each post: if a field goes from 5
    // to 7 to 9 within one action, undo returns to 5 and redo to 9.
    if (!action.Items.contains(item)) {
        action.Items << item;
        action.Before << before;
        action.After << std::nullopt;
    }
    action.After[action.Items.indexOf(item)] = Stored(item);
}

std::optional<TItemEdit> TPendingBatch::Create(const QString& table, qint64 key,
                                               const QStringList& columns,
                                               const QVariantList& values) {
    const TItemRef item{table, key};
    const std::optional<TItemEdit> before = Stored(item);
    TItemEdit e = before.value_or(TItemEdit{table, key, TPendingKind::Created, {}, 0});
    e.Kind = TPendingKind::Created;
    // The two lists run in parallel: values must be at least as long as columns.
    for (int i = 0; i < columns.size(); ++i) {
        bool found = false;
        for (TFieldEdit& f : e.Fields)
            if (f.Column.compare(columns[i], Qt::CaseInsensitive) == 0) {
                f.Value = values[i];
                found = true;
            }
        if (!found) e.Fields.append({columns[i], QVariant(), values[i]});
    }
    return Keep(item, before, e);
}

std::optional<TItemEdit> TPendingBatch::Change(const QString& table, qint64 key,
                                               const QStringList& columns,
                                               const QVariantList& reads,
                                               const QVariantList& values) {
    const TItemRef item{table, key};
    const std::optional<TItemEdit> before = Stored(item);
    TItemEdit e = before.value_or(TItemEdit{table, key, TPendingKind::Changed, {}, 0});
    for (int i = 0; i < columns.size(); ++i) {
        auto it = std::find_if(e.Fields.begin(), e.Fields.end(), [&](const TFieldEdit& f) {
            return f.Column.compare(columns[i], Qt::CaseInsensitive) == 0;
        });
        if (it == e.Fields.end()) {
            e.Fields.append({columns[i], reads.value(i), values[i]});
            it = e.Fields.end() - 1;
        } else {
            // Read keeps the value from before the first change: after 5 to 7 to 9 the field holds
            // Read 5 and Value 9.
            it->Value = values[i];
        }
        // A field given back the value it had is no change of a saved item.
        if (e.Kind == TPendingKind::Changed && VarSameValue(it->Read, it->Value) &&
            VarIsNull(it->Read) == VarIsNull(it->Value))
            e.Fields.erase(it);
    }
    std::optional<TItemEdit> now = e;
    // With its last field given back, the item leaves the batch. If it was not pending before
    // either, the return below keeps an empty step out of the history.
    if (e.Kind == TPendingKind::Changed && e.Fields.isEmpty()) now.reset();
    if (!now && !before) return std::nullopt;
    return Keep(item, before, now);
}

std::optional<TItemEdit> TPendingBatch::Delete(const QString& table, qint64 key,
                                               const QStringList& columns,
                                               const QVariantList& values) {
    const TItemRef item{table, key};
    const std::optional<TItemEdit> before = Stored(item);
    std::optional<TItemEdit> now;
    // A created item that is deleted simply leaves the batch, as now stays empty; undo brings it
    // back from Before.
    if (!before || before->Kind != TPendingKind::Created) {
        // The fields changed before stay with it: the journal and undo keep what it was.
        TItemEdit e = before.value_or(TItemEdit{table, key, TPendingKind::Deleted, {}, 0});
        e.Kind = TPendingKind::Deleted;
        // Columns already changed keep their own Read and Value; the others are added with the
        // same value for both.
        for (int i = 0; i < columns.size(); ++i)
            if (!e.Changes(columns[i])) e.Fields.append({columns[i], values[i], values[i]});
        now = e;
    }
    return Keep(item, before, now);
}

// Goes past the history: undo will not take this step back.
void TPendingBatch::Put(const TItemRef& item, const std::optional<TItemEdit>& edit) {
    Store(item, edit);
}

void TPendingBatch::Clear() {
    FItems.clear();
    ForgetHistory();
}

void TPendingBatch::BeginAction(const QString& name) {
    // Nested calls only count the depth, so the outermost name wins. The entry itself is made by
    // the first Record, so an action that posts nothing leaves no entry and keeps what can be
    // redone.
    if (FActionDepth++ > 0) return;
    FActionOpen = false;
    FPendingName = name;
}

void TPendingBatch::EndAction() {
    if (FActionDepth == 0 || --FActionDepth > 0) return;
    if (FActionOpen && !FPendingName.isEmpty()) FActions.last().Name = FPendingName;
    FActionOpen = false;
}

QList<TItemRef> TPendingBatch::Undo() {
    if (!CanUndo()) return {};
    const TRecordedAction& action = FActions[--FDone];
    // An item occurs once in an action, so the order of putting back does not matter.
    for (int i = 0; i < action.Items.size(); ++i) Store(action.Items[i], action.Before[i]);
    return action.Items;
}

QList<TItemRef> TPendingBatch::Redo() {
    if (!CanRedo()) return {};
    const TRecordedAction& action = FActions[FDone++];
    for (int i = 0; i < action.Items.size(); ++i) Store(action.Items[i], action.After[i]);
    return action.Items;
}

void TPendingBatch::ForgetHistory() {
    FActions.clear();
    FDone = 0;
    // Must be reset with the list: Record would otherwise take the last action of an empty list.
    FActionOpen = false;
}
