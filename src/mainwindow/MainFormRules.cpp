// When each command can run. The rules are evaluated whenever the application goes idle.

#include <QLineEdit>

#include "mainwindow/MainForm.h"
#include "platform/controls/ActionList.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "tree/ZEVUVUrir.h"

namespace {
bool Editing(const TDataSet& t) { return t.State() == dsEdit || t.State() == dsInsert; }

// The text once leading and trailing characters with codes 0 to 32 are gone.
bool HasSearchText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 32) return true;
    return false;
}
}  // namespace

void TfrmMainForm::InstallEnablingRules() {
    TADOTable& t = ADOtblProducts;
    auto field = [&t](ItemSchema::TItemField f) { return t.Fields(f); };
    // Anything not yet in the file can be saved or thrown away: an edit, or posted changes.
    ActSave->OnUpdate = [this](TAction* a) { a->setEnabled(HasUnsavedChanges()); };
    ActCancel->OnUpdate = [this](TAction* a) { a->setEnabled(HasUnsavedChanges()); };
    // A new main item needs no current item (the first of an empty catalogue goes to the root);
    // a dependent one does.
    // A catalogue that refuses every change (a server's role that may only read) offers no
    // command that changes it; a file that cannot be written now keeps changes pending.
    const auto writable = [&t] { return t.Active() && !t.Connection()->RefusesChanges(); };
    ActNewSibling->OnUpdate = [&t, writable](TAction* a) {
        a->setEnabled(writable() && !Editing(t));
    };
    ActNewChild->OnUpdate = [&t, writable](TAction* a) {
        a->setEnabled(writable() && !Editing(t) && !t.IsEmpty());
    };
    ActDelete->OnUpdate = [&t, writable](TAction* a) { a->setEnabled(writable() && !t.IsEmpty()); };
    ActAddPicture->OnUpdate = [&t, field, writable](TAction* a) {
        a->setEnabled(writable() && !t.IsEmpty() && field(ItemSchema::IMAGEM)->AsBytes().isEmpty());
    };
    ActDeletePicture->OnUpdate = [&t, field, writable](TAction* a) {
        a->setEnabled(writable() && !t.IsEmpty() &&
                      !field(ItemSchema::IMAGEM)->AsBytes().isEmpty());
    };
    ActGoTop->OnUpdate = [&t, field](TAction* a) {
        a->setEnabled(t.Active() && field(ItemSchema::PK)->AsInteger() != 1);
    };
    ActGoUp->OnUpdate = [&t, field](TAction* a) {
        a->setEnabled(t.Active() && field(ItemSchema::NODE)->AsInteger() != 0);
    };
    ActGoDown->OnUpdate = [&t, field](TAction* a) {
        const QVariant v = t.Active() ? field(ItemSchema::HasDependent)->Value() : QVariant();
        a->setEnabled(v.typeId() == QMetaType::Bool && v.toBool());
    };
    ActNext->OnUpdate = [this, &t](TAction* a) {
        a->setEnabled(t.Active() && !ZEVUVUrir1->EndOfTree());
    };
    ActSearch->OnUpdate = [this, &t](TAction* a) {
        a->setEnabled(t.Active() && HasSearchText(Edit1->text()));
    };
}
