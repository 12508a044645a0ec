// The item's picture: added from a file (by way of the clipboard) and deleted.

#include <QApplication>
#include <QClipboard>

#include "mainwindow/MainForm.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"

void TfrmMainForm::ActAddPictureExecute() {
    const QString path = ShowOpenFileDialog(this, OpenDialog1Title, OpenDialog1Filter, ExeFolder());
    if (path.isEmpty()) return;
    // A file that cannot be read as a picture stops here, before the record is touched.
    const QImage picture = LoadPictureFile(path);
    QApplication::clipboard()->setImage(picture);
    ADOtblProducts.Edit();
    DBImage1->PasteFromClipboard();
    ActSaveExecute();
}

void TfrmMainForm::ActDeletePictureExecute() {
    if (ShowMessageBox(this, Message(TMsg::DeletePicture), Message(TMsg::Attention), mtConfirmation,
                       mbYes | mbNo, mbNo) != mrYes)
        return;
    ADOtblProducts.Edit();
    ADOtblProducts.Fields(ItemSchema::IMAGEM)->Clear();
    ADOtblProducts.Post();
}
