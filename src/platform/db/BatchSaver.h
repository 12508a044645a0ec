#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/PendingBatch.h"

class TCatalogueStore;

// A table whose rows make a tree: each row's parent (the root value at the top), its level flags
// (one set, first to last level) and its has-dependents mark follow from where it stands.
struct TTreeShape {
    QString Parent;
    QStringList Levels;
    QString HasChildren;
    QVariant Root;
    bool Valid() const { return !Parent.isEmpty(); }
};

// What the batch must know of a table to save it: the columns that follow from others (a folded
// copy of a name: written, never compared), its tree and the column that names a row.
// A table may extend another's rows (OwnerTable): its row has the owner's key, is made with the
// first value written to it and goes with the owner's row.
struct TTableRules {
    QStringList Derived;
    TTreeShape Tree;
    QString NameColumn;
    QString OwnerTable;
};

// Why a pending item was not saved.
enum class TCollisionKind {
    FieldsChanged,    // another user saved other values in fields this user changed
    DeletedByOther,   // the item this user changed is gone
    ParentGone,       // the parent of a new item, or the one an item was moved under, is gone
    TooDeep,          // under its parent now it would lie below the last level
    MoveRefused,      // the place it was moved to moved meanwhile (or under the item itself)
    GainedDependents  // another user put items under the item this user deleted
};
struct TCollisionField {
    QString Column;
    QVariant Theirs;
    QVariant Yours;
};
struct TCollision {
    TItemRef Item;
    QString Name;
    TCollisionKind Kind;
    QList<TCollisionField> Fields;
};

struct TSaveOutcome {
    QList<TItemRef> Saved;
    QList<TCollision> Collisions;
};

// Writes a batch in one transaction: each item in one statement whose condition is that the
// fields it changes still hold what was read (or already what it writes, so a save done again
// after a lost reply writes nothing twice); an item whose condition fails is left out, alone,
// and described. Another user's changes to other fields of the same item are kept. A tree's
// derived fields (level flags, dependents marks) are computed from the tree as it stands at the
// save, so concurrent moves leave it sound. Raises, writing nothing, when the engine fails.
class TBatchSaver {
public:
    TBatchSaver(TCatalogueStore& store, const QHash<QString, TTableRules>& rules);
    TSaveOutcome Save(const QList<TItemEdit>& items);

private:
    // Each writes an item's own statement (RETURNING its key when it wrote); the index of it among
    // the save's statements, or -1 when the item writes nothing of its own.
    int Created(const TItemEdit& item);
    int Changed(const TItemEdit& item);
    int Deleted(const TItemEdit& item);
    int Extended(const TItemEdit& item);  // a changed row of a table that extends another
    void DeriveTree(const QList<TItemEdit>& items);
    int Add(const QString& sql, const QVariantList& params);
    TCollision Describe(const TItemEdit& item);
    bool Exists(const QString& table, qint64 key);
    const TTableRules& Rules(const QString& table) const;
    bool IsDerived(const QString& table, const QString& column) const;
    bool IsCopy(const QString& table, const QString& column) const;         // a folded copy
    bool IsTreeDerived(const QString& table, const QString& column) const;  // levels, mark
    QList<TItemEdit> InSavingOrder(const QList<TItemEdit>& items) const;
    bool PlaceChanges(const TItemRef& item) const;  // the batch moves it, or its levels change
    int NewLevel(const TItemEdit& item) const;      // 1 at the top; 0: the edit does not say

    TCatalogueStore& FStore;
    QHash<QString, TTableRules> FRules;
    QHash<TItemRef, const TItemEdit*> FItems;  // the batch being saved
    QSet<TItemRef> FMarks;                     // items whose dependents may have changed
    QList<TStatement> FStatements;             // the save's, in order
};
