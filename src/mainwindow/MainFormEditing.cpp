// Creating, saving, cancelling and deleting items, and keeping parents' dependents flags right.

#include <QLabel>

#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/NamePrompt.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "tree/DTCommon.h"
#include "tree/ZEVUVUrir.h"

namespace {

// Blank once leading and trailing blanks and control characters are gone.
bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 32) return false;
    return true;
}

}  // namespace

int TfrmMainForm::LevelFlagOfCurrent(bool deeper) const {
    // The last flag that reads True; for a dependent, the one after it (the fifth never has one).
    int last = -1;
    const int examined = deeper ? ItemSchema::LevelCount - 1 : ItemSchema::LevelCount;
    if (!ADOtblProducts.IsEmpty())
        for (int i = 0; i < examined; ++i)
            if (ADOtblProducts.Fields(ItemSchema::LevelFields[i])->AsBoolean()) last = i;
    if (last < 0) {
        // No flag to go by: the focused node's depth says where the record stands.
        TVirtualNode* focused = ZEVUVUrir1->FocusedNode();
        last = focused ? ZEVUVUrir1->GetNodeLevel(focused) : (deeper ? -1 : 0);
    }
    return deeper ? last + 1 : last;
}

void TfrmMainForm::ActNewSiblingExecute() {
    QString name;
    // A cancelled prompt created nothing, so it throws nothing away.
    if (!PromptForText(Message(TMsg::NewMainItem), Message(TMsg::EnterName), name) || IsBlank(name))
        return;
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    ADOtblProducts.FieldByName(fields->ListFieldName())
        ->Convert(name);  // a name that does not fit changes nothing
    const int flag = LevelFlagOfCurrent(false);
    {
        TControlsDisabled quiet(ADOtblProducts);
        // An empty catalogue gets its first item at the root.
        const QVariant parent =
            ADOtblProducts.IsEmpty()
                ? QVariant(0)
                : ADOtblProducts.FieldByName(fields->ParentFieldName())->Value();
        ADOtblProducts.Append();
        ADOtblProducts.FieldByName(fields->ParentFieldName())
            ->SetValue(VarIsNull(parent) ? QVariant(0) : parent);
        ADOtblProducts.FieldByName(fields->HasChildrenFieldName())->SetAsBoolean(false);
        ADOtblProducts
            .Fields(ItemSchema::LevelFields[std::clamp(flag, 0, ItemSchema::LevelCount - 1)])
            ->SetAsBoolean(true);
        // Posted, the new record has its key; the name follows in the same batch, so the item
        // reaches the file whole in one transaction, never nameless.
        ADOtblProducts.Post();
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->ListFieldName())->SetAsString(name);
        ADOtblProducts.Post();
        ADOtblProducts.UpdateBatch(arAll);
    }
    WriteRecordCount();
}

void TfrmMainForm::ActNewChildExecute() {
    if (ZEVUVUrir1->GetNodeLevel(ZEVUVUrir1->FocusedNode()) == 4) {
        ShowMessageBox(this, Message(TMsg::NoDependentsHere), Message(TMsg::Attention),
                       mtInformation, mbOK, mbOK);
        return;
    }
    QString name;
    if (!PromptForText(Message(TMsg::NewDependentItem), Message(TMsg::EnterName), name) ||
        IsBlank(name))
        return;
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const int flag = LevelFlagOfCurrent(true);
    const QVariant key = ADOtblProducts.FieldByName(fields->KeyFieldName())->Value();
    // Checked before anything is written: the name must fit.
    ADOtblProducts.FieldByName(fields->ListFieldName())->Convert(name);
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
        ADOtblProducts.Fields(ItemSchema::LevelFields[std::max(flag, 1)])->SetAsBoolean(true);
        // One transaction for the item, its name and its parent's mark (written by
        // UpdateHasDependent's save).
        ADOtblProducts.Post();
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->ListFieldName())->SetAsString(name);
        ADOtblProducts.Post();
        UpdateHasDependent(key);
        if (ADOtblProducts.Connection()->BatchPending()) ADOtblProducts.UpdateBatch(arAll);
    }
    WriteRecordCount();
}

void TfrmMainForm::UpdateHasDependent(const QVariant& ParentKey) {
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const TBookmark mark = ADOtblProducts.GetBookmark();
    const bool hasDependents = ADOtblProducts.Locate(fields->ParentFieldName(), ParentKey, 0);
    if (ADOtblProducts.Locate(fields->KeyFieldName(), ParentKey, 0)) {
        ADOtblProducts.Edit();
        ADOtblProducts.FieldByName(fields->HasChildrenFieldName())->SetAsBoolean(hasDependents);
        ADOtblProducts.Post();
        ADOtblProducts.UpdateBatch(arAll);
    }
    if (ADOtblProducts.BookmarkValid(mark)) ADOtblProducts.GotoBookmark(mark);
}

void TfrmMainForm::ActSaveExecute() {
    if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
        ADOtblProducts.Post();
    ADOtblProducts.UpdateBatch(arAll);
    if (FHost) FHost->Saved();
}

void TfrmMainForm::ActCancelExecute() {
    // More than the edit in hand is thrown away only when the user says so.
    const int count = UnsavedItemCount();
    const bool onlyTheEdit =
        count <= 1 && (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert);
    if (!onlyTheEdit && count > 0 &&
        ShowMessageBox(
            this, FormatResource(WindowText(TWinText::DiscardUnsaved), {QString::number(count)}),
            Message(TMsg::Attention), mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
        ADOtblProducts.Cancel();
    ADOtblProducts.CancelBatch(arAll);
}

bool TfrmMainForm::CurrentHasChildren() {
    // The flag, and the items themselves: a wrong flag must not let an item with dependents go.
    bool flagged = false;
    try {
        flagged = ZEVUVUrir1->RecordHasChildren();
    } catch (const EDatabaseError& e) {
        qCWarning(lcUi) << "the dependents mark cannot be read:" << e.what();
        flagged = false;  // no value in the flag: the items decide
    }
    if (flagged) return true;
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const QVariant key = ADOtblProducts.FieldByName(fields->KeyFieldName())->Value();
    return !VarIsNull(key) && !VarIsNull(ADOtblProducts.Lookup(fields->ParentFieldName(), key,
                                                               fields->KeyFieldName()));
}

void TfrmMainForm::ActDeleteExecute() {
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
        const QVariant parent = ADOtblProducts.FieldByName(fields->ParentFieldName())->Value();
        ADOtblProducts.Delete();
        UpdateHasDependent(parent);
        ADOtblProducts.UpdateBatch(arAll);
    }
    WriteRecordCount();
}

void TfrmMainForm::DBEdit1Change() {
    TVirtualNode* focused = ZEVUVUrir1->FocusedNode();
    lblHasDependent->setText(focused && focused->HasChildren ? Message(TMsg::WithDependents)
                                                             : Message(TMsg::WithoutDependents));
}
