// Walking the items, finding one by the beginning of its name, and the two diagnostic buttons.

#include <QLineEdit>

#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "tree/DTCommon.h"
#include "tree/ZEVUVUrir.h"

void TfrmMainForm::ActGoTopExecute() { ZEVUVUrir1->GoTop(); }
void TfrmMainForm::ActGoUpExecute() { ZEVUVUrir1->GoUp(); }
void TfrmMainForm::ActGoDownExecute() { ZEVUVUrir1->GoDown(); }
void TfrmMainForm::ActNextExecute() { ZEVUVUrir1->Next(); }

void TfrmMainForm::btPKNODE1Click() {
    TDTDBTreeFields* fields = ZEVUVUrir1->DBTreeFields();
    const QString pattern = Message(TMsg::FieldValues) + QStringLiteral("\rPK = %s\rNODE = %s");
    QStringList values;
    // No record, or one not yet given a key: the values stand empty.
    for (const QString& name : {fields->KeyFieldName(), fields->ParentFieldName()})
        values.append(VarToStr(ADOtblProducts.FieldByName(name)->Value()));
    ShowMessageBox(this, FormatResource(pattern, values), Message(TMsg::Information), mtInformation,
                   mbOK, mbOK);
}

void TfrmMainForm::btNode1Click() {
    const int level = std::max(0, ZEVUVUrir1->GetNodeLevel(ZEVUVUrir1->FocusedNode()));
    ShowMessageBox(this, FormatResource(Message(TMsg::TreeNode), {QString::number(level)}),
                   Message(TMsg::Information), mtInformation, mbOK, mbOK);
}
