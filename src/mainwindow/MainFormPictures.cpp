// The item's picture: added from a file (by way of the clipboard), dropped or pasted onto the
// picture box, and deleted.

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/PictureStripPart.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/PictureMimeData.h"
#include "platform/db/ADOConnection.h"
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

QString TfrmMainForm::ChoosePictureFile() {
    const QString path = ShowOpenFileDialog(
        this, OpenDialog1Title, PictureFilter(WindowText(TWinText::AllPictures), OpenDialog1Filter),
        PictureStartFolder());
    if (!path.isEmpty() && FHost) FHost->SetPictureFolder(QFileInfo(path).absolutePath());
    return path;
}

void TfrmMainForm::ActAddPictureExecute() {
    const QString path = ChoosePictureFile();
    if (path.isEmpty()) return;
    AddPictureFile(path);
}

void TfrmMainForm::AddPictureFile(const QString& path) {
    // A file that cannot be read as a picture stops here, before the record is touched.
    const TPicture picture = ReadPictureFile(path);
    if (FHost) FHost->SetPictureFolder(QFileInfo(path).absolutePath());
    AddPicture(picture);
}

TPicture TfrmMainForm::OfferSmaller(TPicture picture) {
    const int longest = FHost ? FHost->PictureLongestSide() : 4096;
    if (std::max(picture.Size.width(), picture.Size.height()) > longest &&
        ShowMessageBox(
            this,
            FormatResource(WindowText(TWinText::ScaleDown),
                           {QString::number(picture.Size.width()),
                            QString::number(picture.Size.height()), QString::number(longest)}),
            Message(TMsg::Attention), mtConfirmation, mbYes | mbNo, mbYes) == mrYes)
        return ScaledPicture(picture, longest);
    return picture;
}

void TfrmMainForm::CreateMorePictures(QWidget* parent, QBoxLayout* layout) {
    TPictureStripPart::THooks hooks;
    // The item is saved before its pictures change, as adding its own picture saves it.
    hooks.SaveItemFirst = [this] {
        if (HasUnsavedChanges()) ActSaveExecute();
        return !HasUnsavedChanges();
    };
    hooks.ChooseFile = [this] { return ChoosePictureFile(); };
    hooks.OfferSmaller = [this](TPicture picture) { return OfferSmaller(std::move(picture)); };
    hooks.ClipboardPicture = [] { return ClipboardPicture(); };
    FMorePictures = std::make_unique<TPictureStripPart>(Services(), ADOtblProducts,
                                                        dsADOtblProducts, std::move(hooks));
    layout->addWidget(FMorePictures->CreateControls(parent));
}

void TfrmMainForm::AddPictureFromClipboard() { AddPicture(ClipboardPicture()); }

void TfrmMainForm::AddPicture(TPicture picture) {
    // A picture larger than any screen shows is offered smaller, in its own kind of file.
    picture = OfferSmaller(std::move(picture));
    // On the clipboard as its own bytes, the box takes it from there as the record's picture.
    QApplication::clipboard()->setMimeData(new TPictureMimeData(picture));
    // What was typed goes to the journal of unsaved changes first. The picture is saved at once
    // and reaches the journal only if the save leaves it pending: its file is still on the disk
    // should the program stop meanwhile, and its megabytes are written once.
    if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
        ADOtblProducts.Post();
    bool collided = false;
    {
        const TJournalHold hold(*ADOtblProducts.Connection());
        ADOtblProducts.Edit();
        DBImage1->PasteFromClipboard();
        ADOtblProducts.Post();
        try {
            WriteBatch();
        } catch (const ESaveCollisions&) {
            collided = true;  // answered below, once the journal holds what stays pending
        }
    }
    if (collided) SaveBatch();
    if (FHost) FHost->Saved();
}

void TfrmMainForm::ActDeletePictureExecute() {
    if (ShowMessageBox(this, Message(TMsg::DeletePicture), Message(TMsg::Attention), mtConfirmation,
                       mbYes | mbNo, mbNo) != mrYes)
        return;
    ADOtblProducts.Edit();
    ADOtblProducts.Fields(ItemSchema::IMAGEM)->Clear();
    ADOtblProducts.Post();
}
