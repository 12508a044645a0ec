// The search command and the window's own texts: what the search looks at, the file menu's
// catalogue entries, and what assistive technology says of the fields.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/CatalogueFieldsPart.h"
#include "mainwindow/CatalogueFilesPart.h"
#include "mainwindow/FieldsPart.h"
#include "mainwindow/HistoryPart.h"
#include "mainwindow/ItemDatesPart.h"
#include "mainwindow/LabelsPart.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MoveToPart.h"
#include "mainwindow/PictureStripPart.h"
#include "mainwindow/SearchPart.h"
#include "mainwindow/TagFilterPart.h"
#include "mainwindow/TagsPart.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/WaitIndicator.h"
#include "text/UserText.h"
#include "tree/ZEVUVUrir.h"

void TfrmMainForm::ActSearchExecute() { FSearch->Search(); }

void TfrmMainForm::ApplyWindowTexts() {
    if (!FSearch) return;
    FSearch->ApplyTexts();
    FCatalogueFiles->ApplyTexts();
    if (FHistory) FHistory->ApplyTexts();
    if (FMorePictures) FMorePictures->ApplyTexts();
    if (FItemDates) FItemDates->ApplyTexts();
    if (FLabels) FLabels->ApplyTexts();
    if (FMoveTo) FMoveTo->ApplyTexts();
    if (FTags) FTags->ApplyTexts();
    if (FFields) FFields->ApplyTexts();
    if (FCatalogueFields) FCatalogueFields->ApplyTexts();
    if (FTagFilter) FTagFilter->ApplyTexts();
    if (FDependentsByName) SetCaption(FDependentsByName, UserText("Dependents by name"));
    if (FDuplicate) SetCaption(FDuplicate, UserText("Duplicate branch"));
    AssignAccessKeys();
    // What assistive technology says of the fields: their labels' words, in this language.
    const auto spoken = [](const QLabel* label) {
        QString text = CaptionOf(label).trimmed();
        if (text.endsWith(u':')) text.chop(1);
        return text.trimmed();
    };
    ZEVUVUrir1->setAccessibleName(WindowText(TWinText::TreeName));
    ZEVUVUrir1->TreeModel()->SetHeaderText(WindowText(TWinText::TreeName));
    DBEdit1->setAccessibleName(spoken(lblItemName));
    DBMemo1->setAccessibleName(spoken(lblNotes));
    DBImage1->setAccessibleName(spoken(lblImage));
    Edit1->setAccessibleName(ActSearch->text());
    FWait->SetText(WindowText(TWinText::WaitingForServer));
    Edit1->setAccessibleDescription(WindowText(TWinText::SearchIn));
    // The diagnostic buttons keep their captions; what they show is said to assistive technology.
    btPKNODE->setAccessibleDescription(
        UserText("Shows the current item's key (PK) and the key of the item above it (NODE)"));
    btNode->setAccessibleDescription(
        UserText("Shows the number of the current item's node in the tree"));
}
