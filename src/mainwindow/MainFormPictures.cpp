// The item's picture: added from a file (by way of the clipboard), dropped or pasted onto the
// picture box, and deleted.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHost.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/PictureMimeData.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"

namespace {

// Every format the image plug-ins read first, then the dialog's own entries.
QString PictureFilter(const QString& allPictures, const QString& stored) {
    return allPictures + u'|' + PictureFilePatterns().join(u';') + u'|' + stored;
}

}  // namespace

QString TfrmMainForm::PictureStartFolder() const {
    const QString last = FHost ? FHost->PictureFolder() : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void TfrmMainForm::ActAddPictureExecute() {
    const QString path = ShowOpenFileDialog(
        this, OpenDialog1Title, PictureFilter(WindowText(TWinText::AllPictures), OpenDialog1Filter),
        PictureStartFolder());
    if (path.isEmpty()) return;
    AddPictureFile(path);
}

void TfrmMainForm::AddPictureFile(const QString& path) {
    // A file that cannot be read as a picture stops here, before the record is touched.
    const TPicture picture = ReadPictureFile(path);
    if (FHost) FHost->SetPictureFolder(QFileInfo(path).absolutePath());
    AddPicture(picture);
}

void TfrmMainForm::AddPictureFromClipboard() { AddPicture(ClipboardPicture()); }

void TfrmMainForm::AddPicture(TPicture picture) {
    // A picture larger than any screen shows is offered smaller, in its own kind of file.
    const int longest = FHost ? FHost->PictureLongestSide() : 4096;
    if (std::max(picture.Size.width(), picture.Size.height()) > longest &&
        ShowMessageBox(
            this,
            FormatResource(WindowText(TWinText::ScaleDown),
                           {QString::number(picture.Size.width()),
                            QString::number(picture.Size.height()), QString::number(longest)}),
            Message(TMsg::Attention), mtConfirmation, mbYes | mbNo, mbYes) == mrYes)
        picture = ScaledPicture(picture, longest);
    // On the clipboard as its own bytes, the box takes it from there as the record's picture.
    QApplication::clipboard()->setMimeData(new TPictureMimeData(picture));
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
