#include "mainwindow/TagsPart.h"

#include <QAction>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStringListModel>

#include "catalogue/ItemTags.h"
#include "mainwindow/AccessKeys.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

TTagsPart::TTagsPart(TWindowServices& window, TADOTable& products, TDataSource& source)
    : FWindow(window),
      FProducts(products),
      FReload(this, {[this] { return CurrentItem(); }, [this] { ReloadNow(); },
                     [this](const char* why) {
                         // No chips; the item itself shows as ever.
                         Show({});
                         qCWarning(lcUi) << "the item's tags could not be read:" << why;
                     }}) {
    FLink.FieldName = ItemSchema::Name(ItemSchema::PK);
    FLink.OnDataChange = [this] { Reload(); };
    FLink.SetDataSource(&source);
}

QWidget* TTagsPart::CreateControls(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("Tags"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    FLabel = new QLabel(box);
    FLabel->setObjectName(QStringLiteral("lblTags"));
    FChips = new QListWidget(box);
    FChips->setObjectName(QStringLiteral("TagChips"));
    // Chips side by side, on as many rows as they need.
    FChips->setFlow(QListView::LeftToRight);
    FChips->setWrapping(true);
    FChips->setResizeMode(QListView::Adjust);
    FChips->setSpacing(2);
    FChips->setFrameShape(QFrame::NoFrame);
    FChips->setMaximumHeight(FChips->fontMetrics().height() * 3);
    // It takes the room the row has, never widening the panel; shown once there are tags.
    FChips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FChips->hide();
    FChips->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(FChips);
    remove->setObjectName(QStringLiteral("RemoveTag"));
    QWidget* owner = FWindow.Owner();
    // Delete and Backspace on a chip are the chip's, never the window's delete of the item.
    FChips->installEventFilter(this);
    connect(remove, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { RemoveChosen(); }); });
    FChips->addAction(remove);
    FEdit = new QLineEdit(box);
    FEdit->setObjectName(QStringLiteral("TagEdit"));
    FEdit->setMaxLength(ItemTags::MaxLength);
    FOffered = new QStringListModel(this);
    auto* completer = new QCompleter(FOffered, FEdit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    FEdit->setCompleter(completer);
    // The catalogue's tags are read when the user starts typing one, not at every item.
    connect(FEdit, &QLineEdit::textEdited, this, [this, owner] {
        if (!FAllRead)
            RunShowingErrors(owner, [this] { FOffered->setStringList(CatalogueTags()); });
    });
    connect(FEdit, &QLineEdit::returnPressed, this,
            [this, owner] { RunShowingErrors(owner, [this] { AddTyped(); }); });
    FLabel->setBuddy(FEdit);
    row->addWidget(FLabel);
    row->addWidget(FChips, 1);
    row->addWidget(FEdit);
    ApplyTexts();
    return box;
}

bool TTagsPart::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FChips ||
        (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier ||
        (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace))
        return false;
    event->accept();
    if (event->type() == QEvent::KeyPress)
        RunShowingErrors(FWindow.Owner(), [this] { RemoveChosen(); });
    return event->type() == QEvent::KeyPress;
}

void TTagsPart::ApplyTexts() {
    if (!FLabel) return;
    FLabel->setText(UserText("&Tags:"));
    FEdit->setPlaceholderText(UserText("new tag"));
    FEdit->setAccessibleName(UserText("New tag"));
    FChips->setAccessibleName(UserText("Tags of the item"));
    FChips->setToolTip(UserText("Delete removes the chosen tag."));
    if (QAction* remove = FChips->findChild<QAction*>(QStringLiteral("RemoveTag")))
        remove->setText(UserText("Remove tag"));
    Reload(true);
}

qint64 TTagsPart::CurrentItem() const {
    if (!FProducts.Active() || FProducts.IsEmpty() || FProducts.State() == dsInsert) return 0;
    return FProducts.Fields(ItemSchema::PK)->AsInteger();
}

bool TTagsPart::CanChange() const {
    const qint64 item = CurrentItem();
    TADOConnection* connection = FProducts.Connection();
    if (item <= 0 || !connection || connection->RefusesChanges()) return false;
    // An item made since the last save gets its tags once it is saved.
    const TItemEdit* pending = connection->Batch().Find(QLatin1String(ItemSchema::TableName), item);
    return !pending || pending->Kind != TPendingKind::Created;
}

void TTagsPart::Reload(bool force) {
    if (FChips) FReload.Reload(force);
    if (force) FAllRead = false;
}

QStringList TTagsPart::CatalogueTags() {
    if (!FAllRead && FProducts.Active() && FProducts.Connection()) {
        FAll.clear();
        for (const auto& [tag, items] : ItemTags::All(FProducts.Connection()->Store())) FAll << tag;
        FAllRead = true;
    }
    return FAll;
}

void TTagsPart::ReloadNow() {
    const qint64 item = CurrentItem();
    FReload.SetShownItem(item);
    Show(item > 0 ? ItemTags::Of(FProducts.Connection()->Store(), item) : QStringList());
}

void TTagsPart::Show(const QStringList& tags) {
    // Chips drawn as such once there are any: a style sheet costs its widget time to set up,
    // and the window's start should not pay for it.
    if (!tags.isEmpty() && FChips->styleSheet().isEmpty())
        FChips->setStyleSheet(
            QStringLiteral("QListWidget { background: transparent; } "
                           "QListWidget::item { border: 1px solid palette(mid); "
                           "border-radius: 8px; padding: 0px 6px; }"));
    FChips->clear();
    FChips->addItems(tags);
    FChips->setVisible(!tags.isEmpty());
    bool changeable = false, unsaved = false;
    try {
        changeable = CanChange();
        unsaved = !changeable && CurrentItem() > 0 && !FProducts.Connection()->RefusesChanges();
    } catch (const std::exception& e) {
        // The catalogue stopped answering: nothing is offered until it answers again.
        qCWarning(lcUi) << "the tags cannot be offered:" << e.what();
    }
    FEdit->setEnabled(changeable);
    FEdit->setToolTip(unsaved
                          ? UserText("Save the item first: its tags are kept with the saved item.")
                          : QString());
}

void TTagsPart::AddTyped() {
    const QString tag = ItemTags::Cleaned(FEdit->text());
    if (tag.isEmpty() || !CanChange()) return;
    TCatalogueStore& store = FProducts.Connection()->Store();
    try {
        ItemTags::Add(store, CurrentItem(), tag);
    } catch (const EDatabaseError&) {
        // A server's catalogue given to its users before tags were: an editor may not make tables.
        if (!ItemTags::Exists(store))
            throw EDatabaseError(
                UserText("This catalogue has no table of tags yet, and it cannot be made with "
                         "your rights: its administrator gives you the catalogue again "
                         "(pelidor-db grant ADDRESS ROLE --editor), which makes it."));
        throw;
    }
    FEdit->clear();
    FAllRead = false;
    FReload.Reload(true);
}

void TTagsPart::RemoveChosen() {
    const QListWidgetItem* chosen = FChips->currentItem();
    if (!chosen || !CanChange()) return;
    const int row = FChips->currentRow();
    ItemTags::Remove(FProducts.Connection()->Store(), CurrentItem(), chosen->text());
    FAllRead = false;
    ReloadNow();
    // The next chip is chosen, so Delete again goes on; the edit when none is left.
    if (FChips->count() > 0)
        FChips->setCurrentRow(std::min(row, FChips->count() - 1));
    else
        FEdit->setFocus();
}
