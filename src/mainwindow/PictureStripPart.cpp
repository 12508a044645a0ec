/*
 * Shows the pictures of the current item as a strip and turns menu, key, button and drop commands
 * into changes of the catalogue. A change of the current record reaches Reload through the data
 * link, and FReload later calls ReloadNow, which reads the pictures and hands them to Show.
 * Commands go through Change instead, which saves the item, runs the change and shows the new list
 * without waiting for an idle moment. Both ways tell FReload which item is shown. CreateControls
 * must run before the strip can be used; until then Reload, ApplyTexts and UpdateActions do
 * nothing.
 */
#include "mainwindow/PictureStripPart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/PictureStrip.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"

TPictureStripPart::TPictureStripPart(TWindowServices& window, TADOTable& products,
                                     TDataSource& source, THooks hooks)
    : FWindow(window),
      FProducts(products),
      FHooks(std::move(hooks)),
      FReload(this, {[this] { return CurrentItem(); }, [this] { ReloadNow(); },
                     [this](const char* why) {
                         // The strip stays empty; the item itself shows as ever.
                         Show({}, 0);
                         qWarning("the item's further pictures could not be read: %s", why);
                     }}) {
    FLink.FieldName = ItemSchema::Name(ItemSchema::PK);
    FLink.OnDataChange = [this] { Reload(); };
    // The source is attached last, when the field and the handler are already set. A data change
    // that comes before CreateControls is harmless, because Reload does nothing without a strip.
    FLink.SetDataSource(&source);
}

QWidget* TPictureStripPart::CreateControls(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("MorePictures"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* heading = new QHBoxLayout;
    FLabel = new QLabel(box);
    FLabel->setObjectName(QStringLiteral("lblMorePictures"));
    FAddButton = new QToolButton(box);
    FAddButton->setObjectName(QStringLiteral("btAddMorePicture"));
    FAddButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    heading->addWidget(FLabel, 1);
    heading->addWidget(FAddButton);
    column->addLayout(heading);
    FStrip = new TPictureStrip(box);
    FStrip->setObjectName(QStringLiteral("PictureStrip1"));
    FLabel->setBuddy(FStrip);
    column->addWidget(FStrip);
    FStrip->hide();

    QWidget* owner = FWindow.Owner();
    // The lambda is run later, long after CreateControls has returned, so owner and run are
    // captured by value in the connection. Errors thrown by a command end in RunShowingErrors,
    // which is why the methods below let them pass.
    const auto action = [&](const char* name, QKeySequence keys, auto run) {
        auto* a = new QAction(FStrip);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        // The keys work only while the strip itself has the focus, so Insert, Delete, Return and
        // Paste keep their usual meaning in the window's other controls.
        a->setShortcutContext(Qt::WidgetShortcut);
        FStrip->addAction(a);
        connect(a, &QAction::triggered, this, [owner, run] { RunShowingErrors(owner, run); });
        return a;
    };
    FAdd = action("ActAddMorePicture", QKeySequence(Qt::Key_Insert), [this] {
        const QString path = FHooks.ChooseFile ? FHooks.ChooseFile() : QString();
        if (!path.isEmpty()) AddFile(path);
    });
    FRemove = action("ActRemoveMorePicture", QKeySequence::Delete, [this] { Remove(); });
    FMakeMain = action("ActMakeMainPicture", QKeySequence(Qt::Key_Return), [this] { MakeMain(); });
    FLeft =
        action("ActMovePictureLeft", QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { Move(-1); });
    FRight =
        action("ActMovePictureRight", QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { Move(1); });
    FPaste = action("ActPasteMorePicture", QKeySequence::Paste, [this] {
        if (FHooks.ClipboardPicture) Add(FHooks.ClipboardPicture());
    });
    // The button stays visible when the strip is hidden for want of pictures, so a first picture
    // can still be added with it.
    connect(FAddButton, &QToolButton::clicked, FAdd, &QAction::trigger);
    connect(FStrip, &QListWidget::itemActivated, FMakeMain, &QAction::trigger);
    FStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FStrip, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Whether the catalogue takes changes may have altered since the last selection, so the
        // entries are brought up to date just before the menu opens.
        UpdateActions();
        QMenu menu(FStrip);
        menu.addActions({FAdd, FRemove, FMakeMain, FLeft, FRight});
        menu.exec(FStrip->viewport()->mapToGlobal(at));
    });
    connect(FStrip, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    FStrip->AcceptsPicture = [this] { return CanAdd(); };
    connect(FStrip, &TPictureStrip::FileDropped, this, [this, owner](const QString& path) {
        RunShowingErrors(owner, [this, path] { AddFile(path); });
    });
    FStrip->EntryName = [this](int n, int count) {
        return FormatResource(FWindow.WindowText(TWinText::PictureOf),
                              {QString::number(n), QString::number(count)});
    };
    UpdateActions();
    return box;
}

void TPictureStripPart::ApplyTexts() {
    if (!FStrip) return;
    const QString more = FWindow.WindowText(TWinText::MorePictures);
    FLabel->setText(more + u':');
    FStrip->setAccessibleName(more);
    FAdd->setText(FWindow.WindowText(TWinText::AddMorePicture));
    FAddButton->setText(FAdd->text());
    FAddButton->setToolTip(FAdd->text());
    FRemove->setText(FWindow.WindowText(TWinText::RemoveMorePicture));
    FMakeMain->setText(FWindow.WindowText(TWinText::MakeMainPicture));
    FLeft->setText(FWindow.WindowText(TWinText::MovePictureLeft));
    FRight->setText(FWindow.WindowText(TWinText::MovePictureRight));
    Reload(true);  // the pictures' names
}

bool TPictureStripPart::CanAdd() const {
    // The order matters: a key above 0 means that the table is active and has a record, and only
    // then is the connection asked.
    return CurrentItem() > 0 && !FProducts.Connection()->RefusesChanges();
}

qint64 TPictureStripPart::CurrentItem() const {
    // 0 stands for "no item" throughout this class; callers test for a key above 0.
    if (!FProducts.Active() || FProducts.IsEmpty()) return 0;
    return FProducts.Fields(ItemSchema::PK)->AsInteger();
}

void TPictureStripPart::Reload(bool force) {
    if (FStrip) FReload.Reload(force);
}

void TPictureStripPart::ReloadNow() {
    const qint64 item = CurrentItem();
    // The selected picture is kept only when the same item is read again. The comparison has to
    // come before SetShownItem, after which the two keys would agree even for another item and a
    // key from the old item's strip would be passed on.
    const qint64 current = item == FReload.ShownItem() ? FStrip->CurrentKey() : 0;
    FReload.SetShownItem(item);
    Show(item > 0 ? ItemPictures::Of(FProducts.Connection()->Store(), item)
                  : QList<TFurtherPicture>(),
         current);
}

// An item without further pictures leaves the room to its own.
void TPictureStripPart::Show(const QList<TFurtherPicture>& pictures, qint64 current) {
    QList<TPictureStrip::TEntry> entries;
    for (const TFurtherPicture& p : pictures) entries.append({p.Key, p.Bytes});
    FStrip->Show(entries, current);
    FStrip->setVisible(!entries.isEmpty());
    // This comes after the strip is filled, since the commands depend on its current row and
    // count.
    UpdateActions();
}

void TPictureStripPart::UpdateActions() {
    if (!FStrip) return;
    // The value stays false if CanAdd throws, which turns all the commands off.
    bool item = false;
    try {
        item = CanAdd();
    } catch (const std::exception& e) {
        // The catalogue stopped answering: nothing is offered until it answers again.
        qCWarning(lcUi) << "the further pictures' commands cannot be offered:" << e.what();
    }
    const int row = FStrip->currentRow(), count = FStrip->count();
    // Without a selection the current row is -1, so the commands that need a picture are off. With
    // three pictures, row 0 can move only right (0 + 1 < 3) and row 2 only left (2 + 1 is not
    // below 3).
    const bool chosen = item && row >= 0 && row < count;
    FAdd->setEnabled(item);
    FAddButton->setEnabled(item);
    FPaste->setEnabled(item);
    FRemove->setEnabled(chosen);
    FMakeMain->setEnabled(chosen);
    FLeft->setEnabled(chosen && row > 0);
    FRight->setEnabled(chosen && row + 1 < count);
}

// Every command that alters the pictures passes through here. Nothing is changed when there is no
// item or when SaveItemFirst returns false; without that hook the change runs directly. The key is
// read again after saving, and the change must use the key it is given, not one read earlier. An
// error in the change leaves the strip as it was and goes on to the caller.
void TPictureStripPart::Change(const std::function<void(qint64 item)>& change, qint64 select) {
    if (CurrentItem() <= 0) return;
    if (FHooks.SaveItemFirst && !FHooks.SaveItemFirst()) return;
    const qint64 item = CurrentItem();  // a new item has its saved key now
    change(item);
    FReload.SetShownItem(item);
    const QList<TFurtherPicture> pictures = ItemPictures::Of(FProducts.Connection()->Store(), item);
    // A select above 0 names the picture to be current. The default of -1, and 0, fall back to the
    // last picture of the list, or to 0 when the list is empty.
    Show(pictures, select > 0 ? select : (pictures.isEmpty() ? 0 : pictures.last().Key));
}

void TPictureStripPart::AddFile(const QString& path) { Add(ReadPictureFile(path)); }

void TPictureStripPart::Add(TPicture picture) {
    // Change makes the same test, but here it comes before OfferSmaller, so that nothing is
    // offered for a picture that has no item to go to.
    if (CurrentItem() <= 0) return;
    if (FHooks.OfferSmaller) picture = FHooks.OfferSmaller(picture);
    // The picture can be captured by reference because Change runs the function before it returns.
    Change([this, &picture](qint64 item) {
        ItemPictures::Add(FProducts.Connection()->Store(), item, picture.Bytes);
    });
}

void TPictureStripPart::Remove() {
    const qint64 picture = FStrip->CurrentKey();
    if (picture <= 0) return;
    // "No" is the default button, so a hasty Enter removes nothing.
    if (ShowMessageBox(FWindow.Owner(), FWindow.WindowText(TWinText::RemoveMoreQuestion),
                       FWindow.Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                       mbNo) != mrYes)
        return;
    const QList<qint64> keys = FStrip->Keys();
    const qsizetype at = keys.indexOf(picture);
    // The neighbour is worked out before the change, while the strip still holds the removed
    // picture. With keys 11, 12, 13, removing 12 selects 13 and removing 13 selects 12; removing
    // an only picture gives 0.
    const qint64 next = at + 1 < keys.size() ? keys[at + 1] : (at > 0 ? keys[at - 1] : 0);
    Change(
        [this, picture](qint64 item) {
            ItemPictures::Remove(FProducts.Connection()->Store(), item, picture);
        },
        next);
}

void TPictureStripPart::MakeMain() {
    const qint64 picture = FStrip->CurrentKey();
    // The row is noted now because Change fills the strip anew and, given no key to select, makes
    // the last picture current. If the list has become too short for this row, that choice stands.
    const int row = FStrip->currentRow();
    if (picture <= 0) return;
    Change([this, picture](qint64 item) {
        ItemPictures::MakeMain(FProducts.Connection()->Store(), item, picture);
        FProducts.Reread();  // the item's own picture changed in the catalogue
    });
    // The item's old picture stands where the chosen one stood.
    if (row < FStrip->count()) FStrip->setCurrentRow(row);
}

void TPictureStripPart::Move(int step) {
    const qint64 picture = FStrip->CurrentKey();
    const int to = FStrip->currentRow() + step;
    // The target row must exist: of three pictures, row 0 with step -1 gives -1 and row 2 with
    // step 1 gives 3, and both are ignored. Otherwise the moved picture is selected again, so that
    // the same key can move it further.
    if (picture <= 0 || to < 0 || to >= FStrip->count()) return;
    Change(
        [this, picture, to](qint64 item) {
            ItemPictures::Move(FProducts.Connection()->Store(), item, picture, to);
        },
        picture);
}
