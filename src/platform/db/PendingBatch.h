#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "platform/db/store/CatalogueStore.h"

// One field of a pending item: the value it had when the user began changing it, and the value
// the user gave it. A created item's fields have no value read.
struct TFieldEdit {
    QString Column;
    QVariant Read;
    QVariant Value;
};

// A pending item: made, changed field by field, or deleted. The batch of posted changes is a list
// of these, in the order the items were first touched.
struct TItemEdit {
    QString Table;
    qint64 Key = 0;
    TPendingKind Kind = TPendingKind::Changed;
    QList<TFieldEdit> Fields;
    qint64 Sequence = 0;

    const TFieldEdit* Field(const QString& column) const;
    bool Changes(const QString& column) const { return Field(column) != nullptr; }
    QStringList Columns() const;
    QVariantList Values() const;
};

using TItemRef = QPair<QString, qint64>;  // table, key

// What one user action did (a rename, a description typed between two focus changes, a move, a
// picture, a creation, a deletion): the items as they were before it and after.
struct TRecordedAction {
    QString Name;
    TItemRef Subject;  // the item it is named after
    QList<TItemRef> Items;
    QList<std::optional<TItemEdit>> Before, After;
};

// The batch of posted changes: the truth of the user's unsaved work (the store only shows it to
// reads, the journal only keeps a copy), with the undo history of the user's actions since the
// last save.
class TPendingBatch {
public:
    bool IsEmpty() const { return FItems.isEmpty(); }
    int Count() const { return int(FItems.size()); }
    const TItemEdit* Find(const QString& table, qint64 key) const;
    QList<TItemEdit> InOrder() const;
    QList<TItemRef> Refs() const;

    // A post merged into the item's edit; gives the item's edit now, or none when nothing of it
    // is left pending (a field typed back to what it was; a created item deleted again).
    std::optional<TItemEdit> Create(const QString& table, qint64 key, const QStringList& columns,
                                    const QVariantList& values);
    std::optional<TItemEdit> Change(const QString& table, qint64 key, const QStringList& columns,
                                    const QVariantList& reads, const QVariantList& values);
    // columns: what the item held when deleted (kept with it, as read).
    std::optional<TItemEdit> Delete(const QString& table, qint64 key,
                                    const QStringList& columns = {},
                                    const QVariantList& values = {});
    // Puts an item's edit as given (or takes it away), as undo, a restore or a collision's
    // answer does.
    void Put(const TItemRef& item, const std::optional<TItemEdit>& edit);
    void Clear();

    // The user's actions: posts between Begin and End are one; a post outside them is one of its
    // own. Undo and Redo give the items they touched, with their edits now.
    void BeginAction(const QString& name = QString());
    void EndAction();
    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FActions.size(); }
    const TRecordedAction* UndoAction() const { return CanUndo() ? &FActions[FDone - 1] : nullptr; }
    const TRecordedAction* RedoAction() const { return CanRedo() ? &FActions[FDone] : nullptr; }
    QList<TItemRef> Undo();
    QList<TItemRef> Redo();
    void ForgetHistory();

private:
    std::optional<TItemEdit> Stored(const TItemRef& item) const;
    void Record(const TItemRef& item, const std::optional<TItemEdit>& before);
    std::optional<TItemEdit> Keep(const TItemRef& item, const std::optional<TItemEdit>& before,
                                  const std::optional<TItemEdit>& now);
    void Store(const TItemRef& item, const std::optional<TItemEdit>& edit);

    QHash<TItemRef, TItemEdit> FItems;
    qint64 FNextSequence = 1;
    QList<TRecordedAction> FActions;
    int FDone = 0;         // the actions not undone
    int FActionDepth = 0;  // above 0 inside BeginAction/EndAction
    bool FActionOpen = false;
    QString FPendingName;  // the name the action being recorded is given at its end
};
