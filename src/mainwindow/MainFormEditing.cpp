// Creating, saving, cancelling and deleting items, and keeping parents' dependents flags right.

#include <QLabel>

#include "mainwindow/FieldsPart.h"
#include "mainwindow/ItemDatesPart.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/NamePrompt.h"
#include "mainwindow/SearchPart.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "text/UserText.h"
#include "tree/DTCommon.h"
#include "tree/ZEVUVUrir.h"

namespace {

// Blank once leading and trailing blanks and control characters are gone.
bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 32) return false;
    // An empty text ends here too, so a prompt confirmed with nothing typed counts as cancelled.
    return true;
}

}  // namespace

int TfrmMainForm::LevelFlagOfCurrent(bool deeper) const {
    // The last flag that reads True; for a dependent, the one after it (the fifth never has one).
    int last = -1;
    // The last flag is left out for a dependent, as none follows it. A record with only the fifth
    // flag set therefore falls back to its depth, 4, and the result 5 is one that
    // ActNewChildExecute refuses.
    const int examined = deeper ? ItemSchema::LevelCount - 1 : ItemSchema::LevelCount;
    if (!ADOtblProducts.IsEmpty())
        for (int i = 0; i < examined; ++i)
            if (ADOtblProducts.Fields(ItemSchema::LevelFields[i])->AsBoolean()) last = i;
    if (last < 0) {
        // No flag to go by: the focused node's depth says where the record stands.
        TVirtualNode* focused = ZEVUVUrir1->FocusedNode();
        // With no node either, both cases come to 0: a sibling takes 0 directly, a dependent -1 +
        // 1.
        last = focused ? ZEVUVUrir1->GetNodeLevel(focused) : (deeper ? -1 : 0);
    }
    return deeper ? last + 1 : last;
}

// The limit comes from the name field itself; a field that reports no size gets 255.
// ActDuplicateExecute also cuts a copied name by it, to leave room for the suffix.
int TfrmMainForm::NameLength() {
    const int size =
        ADOtblProducts.FieldByName(ZEVUVUrir1->DBTreeFields()->ListFieldName())->Size();
    return size > 0 ? size : 255;
}

void TfrmMainForm::NameReadyForTyping() {
    if (!DBEdit1->isEnabled() || !DBEdit1->isVisible()) return;
    DBEdit1->setFocus(Qt::OtherFocusReason);
    DBEdit1->selectAll();
}

void TfrmMainForm::ActNewSiblingExecute() {
    QString name;
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    // A cancelled prompt created nothing, so it throws nothing away.
    if (!PromptForText(Message(TMsg::NewMainItem), Message(TMsg::EnterName), name, NameLength()) ||
        IsBlank(name))
        return;
    ADOtblProducts.FieldByName(fields->ListFieldName())
        ->Convert(name);  // a name that does not fit changes nothing
    // Read while the current record is still the one the user stands on; after Append it would be
    // the new, empty record. The parent below is read early for the same reason.
    const int flag = LevelFlagOfCurrent(false);
    {
        TControlsDisabled quiet(ADOtblProducts);
        // An empty catalogue gets its first item at the root.
        const QVariant parent =
            ADOtblProducts.IsEmpty()
                ? QVariant(0)
                : ADOtblProducts.FieldByName(fields->ParentFieldName())->Value();
        ADOtblProducts.Append();
        // A record without a parent value stands at the root, so its sibling is given parent 0
        // rather than null.
        ADOtblProducts.FieldByName(fields->ParentFieldName())
            ->SetValue(VarIsNull(parent) ? QVariant(0) : parent);
        ADOtblProducts.FieldByName(fields->HasChildrenFieldName())->SetAsBoolean(false);
        // The flag may come from a node's depth, which the list of level fields does not bound;
        // clamping keeps the index within it.
        ADOtblProducts
            .Fields(ItemSchema::LevelFields[std::clamp(flag, 0, ItemSchema::LevelCount - 1)])
            ->SetAsBoolean(true);
        // Posted, the new record has its key; the name follows in the same batch, so the item
        // reaches the file whole in one transaction, never nameless.
        ADOtblProducts.Post();
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->ListFieldName())->SetAsString(name);
        ADOtblProducts.Post();
        SaveBatch();
    }
    WriteRecordCount();
    NameReadyForTyping();
}

void TfrmMainForm::ActNewChildExecute() {
    // Depths count from 0, so 4 is the fifth and deepest level. Checked before the prompt, so that
    // nobody types a name in vain.
    if (ZEVUVUrir1->GetNodeLevel(ZEVUVUrir1->FocusedNode()) == 4) {
        ShowMessageBox(this, Message(TMsg::NoDependentsHere), Message(TMsg::Attention),
                       mtInformation, mbOK, mbOK);
        return;
    }
    QString name;
    if (!PromptForText(Message(TMsg::NewDependentItem), Message(TMsg::EnterName), name,
                       NameLength()) ||
        IsBlank(name))
        return;
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const int flag = LevelFlagOfCurrent(true);
    // The key of the future parent must be taken before Append moves the dataset to the new
    // record.
    const QVariant key = ADOtblProducts.FieldByName(fields->KeyFieldName())->Value();
    // Checked before anything is written: the name must fit.
    ADOtblProducts.FieldByName(fields->ListFieldName())->Convert(name);
    // Going by the flags the result is at most 3 + 1 = 4. Only the depth used in their absence can
    // exceed it: a node at depth 5 gives 6.
    if (flag > 4) {
        ShowMessageBox(this, Message(TMsg::NoDependentsHere), Message(TMsg::Attention),
                       mtInformation, mbOK, mbOK);
        return;
    }
    {
        TControlsDisabled quiet(ADOtblProducts);
        ADOtblProducts.Append();
        ADOtblProducts.FieldByName(fields->ParentFieldName())->SetValue(key);
        ADOtblProducts.FieldByName(fields->HasChildrenFieldName())->SetAsBoolean(false);
        // Flag 0 belongs to the top level, so a dependent gets at least 1, even when neither a
        // flag nor a focused node told the level.
        ADOtblProducts.Fields(ItemSchema::LevelFields[std::max(flag, 1)])->SetAsBoolean(true);
        // One transaction for the item, its name and its parent's mark (written by
        // UpdateHasDependent's save).
        ADOtblProducts.Post();
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->ListFieldName())->SetAsString(name);
        ADOtblProducts.Post();
        UpdateHasDependent(key);
        // UpdateHasDependent saves nothing when it finds no record for the parent; the new item
        // would then still be waiting in the batch.
        if (ADOtblProducts.Connection()->BatchPending()) SaveBatch();
    }
    WriteRecordCount();
    NameReadyForTyping();
}

// Saves the whole batch, not just the mark, and only when the parent has a record. A top item's
// parent, 0, normally has none, so callers must see to the save themselves.
void TfrmMainForm::UpdateHasDependent(const QVariant& ParentKey) {
    if (MarkHasDependent(ParentKey)) SaveBatch();
}

// Works the mark out from the records instead of switching it, so calling it again does no harm.
// It must run after the insertion or deletion it accounts for, and it leaves its change posted in
// the batch for the caller to save.
bool TfrmMainForm::MarkHasDependent(const QVariant& ParentKey) {
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const TBookmark mark = ADOtblProducts.GetBookmark();
    const bool hasDependents = ADOtblProducts.Locate(fields->ParentFieldName(), ParentKey, 0);
    // This search has to come second: it puts the dataset on the parent, the record edited next,
    // while the first one stops on a dependent.
    const bool found = ADOtblProducts.Locate(fields->KeyFieldName(), ParentKey, 0);
    if (found) {
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->HasChildrenFieldName())->SetAsBoolean(hasDependents);
        ADOtblProducts.Post();
    }
    // Both searches moved the current record. The caller gets its place back unless that record is
    // no longer there to return to.
    if (ADOtblProducts.BookmarkValid(mark)) ADOtblProducts.GotoBookmark(mark);
    return found;
}

void TfrmMainForm::ActSaveExecute() {
    // Only posted changes are in the batch, so the record in hand and then the values typed in the
    // catalogue's fields are posted before it is written.
    if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
        ADOtblProducts.Post();
    if (FFields) FFields->PostTyped();
    SaveBatch();
    if (FHost) FHost->Saved();
}

// A normal return does not prove that everything was written: the user may have left collided
// items pending. Errors other than collisions pass through to the caller.
void TfrmMainForm::SaveBatch() {
    // Collisions with another user's saves are answered item by item, and what the user keeps
    // is saved again; a save that collides again asks again.
    for (;;) {
        try {
            WriteBatch();
            if (FItemDates) FItemDates->Reload(true);  // the save is in the history now
            return;
        } catch (const ESaveCollisions& e) {
            if (!ResolveCollisions(e.Collisions)) return;
        }
    }
}

namespace {
// Makes a value fit one cell of the collision table. Null gives an empty text, binary data only
// its size, such as [2048 B], and line breaks become single blanks.
QString Shown(const QVariant& value) {
    if (VarIsNull(value)) return QString();
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("[%1 B]").arg(value.toByteArray().size());
    const QString text = VarToStr(value).simplified();
    // The result stays within 60 characters: a text of 80 is cut to 57 and three dots.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}
// Turns a field's label into a plain name: "&Nome :" loses the access key mark, then the colon,
// and the second trim takes the blank that stood before it.
QString Spoken(const QLabel* label) {
    QString text = label->text().remove(u'&').trimmed();
    if (text.endsWith(u':')) text.chop(1);
    return text.trimmed();
}
}  // namespace

// Builds one table row for each collision and applies the answers. The rows, options and meanings
// run parallel to the collisions, so each turn of the loop must add exactly one entry to each.
// True tells SaveBatch that there is something to write again; false ends its loop.
bool TfrmMainForm::ResolveCollisions(const QList<TCollision>& collisions) {
    using namespace ItemSchema;
    enum TChoice { KeepMine, TakeTheirs, Top, KeepPending };
    QHash<QString, QString> fieldNames = {{Name(NOME), Spoken(lblItemName)},
                                          {Name(DESCRICAO), Spoken(lblNotes)},
                                          {Name(IMAGEM), Spoken(lblImage)},
                                          {Name(NODE), Spoken(lblDependent)}};
    // The catalogue's own fields join under upper-case column names, because the lookup below
    // converts the column to upper case. A column without an entry is shown by its own name.
    if (FFields)
        for (const CatalogueFields::TDefinition& f : FFields->Fields())
            fieldNames.insert(f.Column().toUpper(), f.Name);
    QList<QStringList> rows, options;
    QList<QList<TChoice>> meanings;
    for (const TCollision& c : collisions) {
        QStringList what, theirs, yours;
        // These two stand for the kinds that set no list of their own: an item deleted by the
        // other user, a refused move, gained dependents.
        QList<TChoice> choices{TakeTheirs, KeepPending};
        switch (c.Kind) {
            case TCollisionKind::FieldsChanged:
                for (const TCollisionField& f : c.Fields) {
                    what << fieldNames.value(f.Column.toUpper(), f.Column);
                    theirs << Shown(f.Theirs);
                    yours << Shown(f.Yours);
                }
                choices = {KeepMine, TakeTheirs, KeepPending};
                break;
            case TCollisionKind::DeletedByOther:
                what << WindowText(TWinText::WhatDeleted);
                break;
            case TCollisionKind::ParentGone:
            case TCollisionKind::TooDeep:
                what << WindowText(c.Kind == TCollisionKind::ParentGone ? TWinText::WhatParentGone
                                                                        : TWinText::WhatTooDeep);
                // Only an item created in this batch may go to the top level instead. One that
                // already exists in the file keeps the two default choices.
                if (const TItemEdit* e =
                        ADOtblProducts.Connection()->Batch().Find(c.Item.first, c.Item.second);
                    e && e->Kind == TPendingKind::Created)
                    choices = {Top, TakeTheirs, KeepPending};
                break;
            case TCollisionKind::MoveRefused:
                what << WindowText(TWinText::WhatMoved);
                break;
            case TCollisionKind::GainedDependents:
                what << WindowText(TWinText::WhatGainedDependents);
                break;
        }
        rows << QStringList{c.Name, what.join(QStringLiteral(", ")),
                            theirs.join(QStringLiteral(", ")), yours.join(QStringLiteral(", "))};
        QStringList texts;
        // The texts follow the order of the choices, since an answer comes back as a position.
        // Taking theirs is worded as discarding when the parent is gone or the level too deep.
        for (TChoice choice : choices)
            texts << WindowText(choice == KeepMine      ? TWinText::ChoiceKeepMine
                                : choice == Top         ? TWinText::ChoiceTop
                                : choice == KeepPending ? TWinText::ChoiceKeepPending
                                : c.Kind == TCollisionKind::ParentGone ||
                                        c.Kind == TCollisionKind::TooDeep
                                    ? TWinText::ChoiceDiscard
                                    : TWinText::ChoiceTakeTheirs);
        options << texts;
        meanings << choices;
    }
    const std::optional<QList<int>> answers = ShowChoiceTable(
        this, WindowText(TWinText::CollisionsTitle), WindowText(TWinText::CollisionsText),
        {WindowText(TWinText::ColumnItem), WindowText(TWinText::ColumnWhat),
         WindowText(TWinText::ColumnTheirs), WindowText(TWinText::ColumnYours),
         WindowText(TWinText::ColumnChoice)},
        rows, options);
    if (!answers) return false;  // all of it stays pending
    bool again = false;
    TControlsDisabled quiet(ADOtblProducts);
    for (int i = 0; i < collisions.size(); ++i) {
        // The same position means different things in different rows: answer 1 is TakeTheirs where
        // fields changed, but KeepPending in a row with the default choices. A position outside
        // the list counts as KeepPending, which changes nothing.
        const TChoice choice = meanings[i].value(answers->value(i), KeepPending);
        if (choice == KeepPending) continue;
        // With both flags false the other user's state is accepted.
        ADOtblProducts.ResolveCollision(collisions[i].Item, choice == KeepMine, choice == Top);
        // Accepting theirs leaves nothing to write for that item, so by itself it does not call
        // for another save.
        again |= choice == KeepMine || choice == Top;
    }
    return again;
}

// Takes back one layer per call: the record's unposted typing, then typing in the catalogue's
// fields, then the last recorded action.
void TfrmMainForm::UndoExecute() {
    // A change typed and not yet posted goes first; then the user's actions, last first.
    if ((ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert) &&
        ADOtblProducts.Modified()) {
        ADOtblProducts.Cancel();
        return;
    }
    if (FFields && FFields->DropTyped()) return;
    // A copy taken back leaves the user on the item it copied.
    const TRecordedAction* action = ADOtblProducts.Connection()->Batch().UndoAction();
    // Must be read before UndoBatch, which changes the history that the action pointer looks into.
    // 0 means that the action did not concern an unsaved copy, and the position is then left to
    // UndoBatch.
    const qint64 copied = action ? CopiedFrom(action->Subject.second) : 0;
    ADOtblProducts.UndoBatch();
    if (copied) ADOtblProducts.Locate(ItemSchema::Name(ItemSchema::PK), copied, 0);
    WriteRecordCount();
}

void TfrmMainForm::RedoExecute() {
    ADOtblProducts.RedoBatch();
    WriteRecordCount();
}

// What undo or redo would do, in the user's language: "Undo the move of 'Portáteis'".
QString TfrmMainForm::ActionText(bool undo) const {
    using namespace ItemSchema;
    const TPendingBatch& batch = ADOtblProducts.Connection()->Batch();
    const TRecordedAction* action = undo ? batch.UndoAction() : batch.RedoAction();
    if (!action || action->Items.isEmpty())
        return WindowText(undo ? TWinText::Undo : TWinText::Redo);
    // Compares an item's pending edit before and after the action; at least one of them must
    // exist, as the other is used in its absence. Creation and deletion are tested before the
    // fields, because they decide the wording whatever fields the edit holds.
    const auto kindOf = [&](int i) {
        const std::optional<TItemEdit>& before = action->Before[i];
        const std::optional<TItemEdit>& after = action->After[i];
        const TItemEdit* e = after ? &*after : &*before;
        if (after && after->Kind == TPendingKind::Created && !before)
            return TWinText::ActionCreation;
        // Deleting an item that was never saved leaves no pending edit behind, so a created edit
        // that vanishes also reads as a deletion.
        if ((after && after->Kind == TPendingKind::Deleted) ||
            (before && before->Kind == TPendingKind::Created && !after))
            return TWinText::ActionDeletion;
        // The first match wins: an item both moved and renamed in one action is called a move.
        if (e->Changes(Name(NODE))) return TWinText::ActionMove;
        if (e->Changes(Name(NOME))) return TWinText::ActionRename;
        if (e->Changes(Name(DESCRICAO))) return TWinText::ActionDescription;
        if (e->Changes(Name(IMAGEM))) return TWinText::ActionPicture;
        return TWinText::ActionChange;  // only levels or a dependents mark
    };
    // Several moved together are counted, not named.
    int moved = 0;
    // Three items moved in one action give 3, and the text speaks of the move of 3 items. A single
    // move goes on to be named below.
    for (int i = 0; i < int(action->Items.size()); ++i) moved += kindOf(i) == TWinText::ActionMove;
    if (moved > 1)
        return FormatResource(WindowText(undo ? TWinText::UndoAction : TWinText::RedoAction),
                              {UserText("the move of %1 items").arg(moved)});
    // Named after the item that moved, else the first whose own fields changed: a move also
    // writes the levels below it and the marks of the parents.
    int subject = 0;
    // A move takes over from the other kinds. With marks at positions 0 and 2 and the move at 1,
    // the subject becomes 1.
    for (int i = int(action->Items.size()) - 1; i >= 0; --i)
        if (kindOf(i) != TWinText::ActionChange &&
            (kindOf(subject) == TWinText::ActionChange || kindOf(i) == TWinText::ActionMove))
            subject = i;
    const std::optional<TItemEdit>& e =
        action->After[subject] ? action->After[subject] : action->Before[subject];
    // The pending edit holds a name only if it touches that field; for a plain move the name is
    // looked up in the table by key.
    const TFieldEdit* n = e ? e->Field(Name(NOME)) : nullptr;
    const QString name =
        n ? VarToStr(n->Value)
          : VarToStr(ADOtblProducts.Lookup(Name(PK), action->Items[subject].second, Name(NOME)));
    // The inner text puts the name into the kind of action, and the outer one puts that phrase
    // after undo or redo.
    return FormatResource(WindowText(undo ? TWinText::UndoAction : TWinText::RedoAction),
                          {FormatResource(WindowText(kindOf(subject)), {name})});
}

void TfrmMainForm::ActCancelExecute() {
    // More than the edit in hand is thrown away only when the user says so.
    const int count = UnsavedItemCount();
    // One record being edited is dropped without a question. The same edit with two other items
    // pending makes the count 3, and the user is asked first, with No as the default.
    const bool onlyTheEdit =
        count <= 1 && (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert);
    if (!onlyTheEdit && count > 0 &&
        ShowMessageBox(
            this, FormatResource(WindowText(TWinText::DiscardUnsaved), {QString::number(count)}),
            Message(TMsg::Attention), mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    // Cancelled from the outside in: the open edit, the values typed in the fields, and last the
    // posted changes in the batch.
    if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
        ADOtblProducts.Cancel();
    if (FFields) FFields->DropTyped();
    ADOtblProducts.CancelBatch(arAll);
}

bool TfrmMainForm::CurrentHasChildren() {
    // The flag, and the items themselves: a wrong flag must not let an item with dependents go.
    bool flagged = false;
    // An unreadable mark must not stop the command, since the records can answer the question by
    // themselves.
    try {
        flagged = ZEVUVUrir1->RecordHasChildren();
    } catch (const EDatabaseError& e) {
        qCWarning(lcUi) << "the dependents mark cannot be read:" << e.what();
        flagged = false;  // no value in the flag: the items decide
    }
    return flagged ||
           HasDependentItems(
               ADOtblProducts.FieldByName(ZEVUVUrir1->DBTreeFields()->KeyFieldName())->Value());
}

// Looks for a record that names this key as its parent; Lookup gives null when there is none.
// Unlike Locate it leaves the current record in place, which the delete commands rely on. A null
// key has no dependents.
bool TfrmMainForm::HasDependentItems(const QVariant& key) {
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    return !VarIsNull(key) && !VarIsNull(ADOtblProducts.Lookup(fields->ParentFieldName(), key,
                                                               fields->KeyFieldName()));
}

void TfrmMainForm::ActDeleteExecute() {
    // Several chosen nodes take their own path; one or none means the current record.
    if (const QList<TVirtualNode*> chosen = ZEVUVUrir1->ChosenNodes(); chosen.size() > 1) {
        DeleteSeveral(chosen);
        return;
    }
    if (CurrentHasChildren()) {
        ShowMessageBox(
            this, Message(TMsg::HasDependents) + QLatin1Char('\r') + Message(TMsg::CannotDelete),
            Message(TMsg::Information), mtInformation, mbOK, mbOK);
        return;
    }
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const QString question =
        FormatResource(Message(TMsg::DeleteItem),
                       {ADOtblProducts.FieldByName(fields->ListFieldName())->AsString()});
    if (ShowMessageBox(this, question, Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                       mbNo) != mrYes)
        return;
    {
        TControlsDisabled quiet(ADOtblProducts);
        // Parent and key are read before Delete, after which the dataset stands on another record.
        const QVariant parent = ADOtblProducts.FieldByName(fields->ParentFieldName())->Value();
        const qint64 key = ADOtblProducts.FieldByName(fields->KeyFieldName())->AsInteger();
        ADOtblProducts.Delete();
        // Only after the deletion, or the search for dependents would still find this item and
        // leave its parent marked.
        UpdateHasDependent(parent);
        // Needed for an item at the top, whose parent has no record and for which the call above
        // saves nothing.
        SaveBatch();
        if (FSearch) FSearch->Forget(key);
    }
    WriteRecordCount();
}

void TfrmMainForm::DeleteSeveral(const QList<TVirtualNode*>& nodes) {
    // Those without dependents go, under one question that names the others, which stay.
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    QStringList doomed, kept;
    QList<qint64> keys;
    for (TVirtualNode* node : nodes) {
        const TDTNodeItem* item = ZEVUVUrir1->GetListNode(node);
        if (!item) continue;
        const QString name = TDTDBTreeModel::NodeCaption(item);
        const QVariant key = TDTDBTreeView::KeyToVarArray(item->Key());
        // Either sign is enough to keep the item. A chosen parent stays even when all its
        // dependents are chosen too, because this is decided before anything is deleted.
        if (node->HasChildren || HasDependentItems(key)) {
            kept << name;
            continue;
        }
        doomed << name;
        keys << key.toLongLong();
    }
    // Every usable node had dependents, so there is nothing to ask, only the reason to tell.
    if (keys.isEmpty()) {
        ShowMessageBox(this,
                       Message(TMsg::HasDependents) + QLatin1Char('\r') +
                           Message(TMsg::CannotDelete) + QLatin1Char('\r') + LinesForBox(kept, 20),
                       Message(TMsg::Information), mtInformation, mbOK, mbOK);
        return;
    }
    // A single item left to delete gets the same question as an ordinary delete, with its name.
    QString question = keys.size() == 1
                           ? FormatResource(Message(TMsg::DeleteItem), {doomed.first()})
                           : UserText("Delete these %1 items?").arg(keys.size()) +
                                 QLatin1Char('\r') + LinesForBox(doomed, 20);
    if (!kept.isEmpty())
        question += QStringLiteral("\r\r") +
                    UserText("These have dependents and are not deleted:") + QLatin1Char('\r') +
                    LinesForBox(kept, 20);
    if (ShowMessageBox(this, question, Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                       mbNo) != mrYes)
        return;
    {
        TUserActionScope action(ADOtblProducts);
        ADOtblProducts.CheckBrowseMode();
        QList<QVariant> parents;
        for (qint64 key : keys) {
            // The tree stands on each in turn, and lets its node go with the record.
            if (!ADOtblProducts.Locate(fields->KeyFieldName(), key, 0)) continue;
            // Made anew in each turn, after Locate, so that the controls are live again when the
            // next record is looked for.
            TControlsDisabled quiet(ADOtblProducts);
            const QVariant parent = ADOtblProducts.FieldByName(fields->ParentFieldName())->Value();
            // Each parent is noted once: ten siblings deleted together need a single mark.
            if (!parents.contains(parent)) parents << parent;
            ADOtblProducts.Delete();
        }
        TControlsDisabled quiet(ADOtblProducts);
        // The marks wait until all the deletions are done, so a parent losing two dependents is
        // judged by what finally remains. MarkHasDependent is used because UpdateHasDependent
        // would save after each parent.
        for (const QVariant& parent : parents) MarkHasDependent(parent);
        // Written at once, as a single delete is: one transaction for all of them.
        SaveBatch();
        if (FSearch)
            for (qint64 key : keys) FSearch->Forget(key);
    }
    WriteRecordCount();
}

void TfrmMainForm::DBEdit1Change() {
    // Goes by the focused node, not the record, so it must run once the tree has moved. Without a
    // focused node the label says that there are no dependents.
    TVirtualNode* focused = ZEVUVUrir1->FocusedNode();
    lblHasDependent->setText(focused && focused->HasChildren ? Message(TMsg::WithDependents)
                                                             : Message(TMsg::WithoutDependents));
}
