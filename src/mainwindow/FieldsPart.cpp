/*
 * Shows one box for each catalogue field that belongs to the current item's level, and writes what
 * the user enters to the values' table. A change of record arrives through FLink, which first
 * posts what was typed for the item left and then asks for a reload; ReloadNow rebuilds the rows
 * if the level or the definitions changed, and ShowValues fills them. Every write goes through
 * Post, to the item in FValuesItem, which may lag behind the current one. FPosting, FHolding and
 * FReloadOwed keep reloads from replacing rows that are being posted.
 */
#include "mainwindow/FieldsPart.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

using CatalogueFields::TKind;

namespace {

QString ValuesTable() { return QLatin1String(ItemSchema::ValuesTable); }

// Esc in a value's box puts back what it showed.
class TValueEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The text the program last put for the kept value, set by ShowValues and Post; Esc and
    // DropTyped go back to it.
    QString Shown;

protected:
    // Esc is taken only when there is something to undo; in an untouched box it goes on to the
    // base class as usual.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && isModified()) {
            setText(Shown);
            setModified(false);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

TFieldsPart::TFieldsPart(TWindowServices& window, TADOTable& products, TDataSource& source)
    : FWindow(window),
      FProducts(products),
      FReload(this, {[this] { return CurrentItem(); }, [this] { ReloadNow(); },
                     [this](const char* why) {
                         for (TRow& row : FRows) {
                             if (row.Edit) row.Edit->clear();
                             if (row.Check) row.Check->setChecked(false);
                         }
                         qCWarning(lcUi) << "the item's fields could not be read:" << why;
                     }}) {
    FLink.FieldName = ItemSchema::Name(ItemSchema::PK);
    // Any change of the record: another item, an undo, a cancel, a save.
    FLink.OnDataChange = [this] {
        // A change signalled while Post writes is ignored: a reload here could rebuild FRows while
        // Post still holds a reference to one of its rows.
        if (FPosting) return;
        // What was typed for the item left is posted to it first, as its name is.
        if (CurrentItem() != FValuesItem) PostTyped();
        if (ValuesChanged) ValuesChanged();  // an undo, a cancel, another's save
        Reload();
    };
    // Attached last, so that a change signalled at once finds the field name and the handler in
    // place.
    FLink.SetDataSource(&source);
}

QWidget* TFieldsPart::CreateControls(QWidget* parent) {
    FBox = new QWidget(parent);
    FBox->setObjectName(QStringLiteral("Fields"));
    FForm = new QFormLayout(FBox);
    FForm->setContentsMargins(0, 0, 0, 0);
    FForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FBox->hide();  // shown once the catalogue has fields for the item
    return FBox;
}

void TFieldsPart::ApplyTexts() {
    // CurrentLevel never gives -1, so the next ReloadNow sees a different level and builds the
    // rows again.
    FBuiltLevel = -1;  // yes and no are written in the language
    Reload();
}

// The definitions are read once and kept until Reload(true) drops them. With the table closed, the
// old list is returned and the flag stays unset, so the next call tries again.
const QList<CatalogueFields::TDefinition>& TFieldsPart::Fields() {
    if (!FFieldsRead && FProducts.Active() && FProducts.Connection()) {
        TADOConnection* connection = FProducts.Connection();
        QList<CatalogueFields::TDefinition> now = CatalogueFields::All(connection->Store());
        // Fields another copy of the program added or took out: the values' columns are read
        // again, unless this one has values pending there.
        const auto keys = [](const QList<CatalogueFields::TDefinition>& fields) {
            QList<qint64> ids;
            for (const CatalogueFields::TDefinition& f : fields) ids << f.Id;
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // The ids are compared sorted, so a new order or name alone does not count: 3, 1 and 1, 3
        // are the same set. On the first read FFields is empty, and a catalogue with fields counts
        // as changed.
        if (keys(now) != keys(FFields)) {
            bool pending = false;
            for (const TItemRef& row : connection->PendingRows())
                pending |= row.first == ValuesTable();
            if (!pending) connection->Store().TableChanged(ValuesTable());
        }
        // The list and its flag are set before DefinitionsRead is called, so a handler that asks
        // for Fields() gets this list instead of starting another read.
        FFields = std::move(now);
        FFieldsRead = true;
        if (DefinitionsRead) DefinitionsRead(FFields);
    }
    return FFields;
}

void TFieldsPart::Reload(bool definitions) {
    if (definitions) {
        FFieldsRead = false;
        FBuiltLevel = -1;
    }
    if (FBox) FReload.Reload(true);
}

// 0 stands for no item: the table closed, empty, or on a record still being inserted. The callers
// take anything not above 0 as nothing to show or post.
qint64 TFieldsPart::CurrentItem() const {
    if (!FProducts.Active() || FProducts.IsEmpty() || FProducts.State() == dsInsert) return 0;
    return FProducts.Fields(ItemSchema::PK)->AsInteger();
}

// Levels count from 1 in the order of LevelFields, and the first flag set wins: false, true, true
// gives 2. A null flag counts as false, and 0 means that none is set.
int TFieldsPart::CurrentLevel() const {
    for (int i = 0; i < ItemSchema::LevelCount; ++i)
        if (const QVariant v = FProducts.Fields(ItemSchema::LevelFields[i])->Value();
            !VarIsNull(v) && v.toBool())
            return i + 1;
    return 0;
}

bool TFieldsPart::CanChange() const {
    TADOConnection* connection = FProducts.Connection();
    return CurrentItem() > 0 && connection && !connection->RefusesChanges();
}

void TFieldsPart::ReloadNow() {
    // Not while typed values are being posted: once they are.
    if (FHolding) {
        // Paid back by the guard in PostTyped, once the outermost hold ends.
        FReloadOwed = true;
        return;
    }
    const qint64 item = CurrentItem();
    FReload.SetShownItem(item);
    const int level = item > 0 ? CurrentLevel() : 0;
    // With the same level and the definitions still good, the boxes are kept and only their values
    // change, which leaves the focus and the text being typed alone.
    if (!FFieldsRead || level != FBuiltLevel) Build(level);
    ShowValues(item);
}

void TFieldsPart::PostTyped() {
    // A refusal's box lets the window work meanwhile, and the rows may be made anew then: each
    // box typed into is looked for again before it is posted.
    QList<QPointer<QLineEdit>> typed;
    // QPointer turns null when its box is deleted, so a box removed during an earlier post is
    // passed over below.
    for (const TRow& row : FRows)
        if (row.Edit && row.Edit->isModified()) typed << row.Edit;
    // Puts back the earlier value, not false: a PostTyped run inside another leaves the outer hold
    // standing, and only the outermost one reloads. The owed flag is cleared before Reload, so one
    // reload settles however many were asked for.
    const auto holding = qScopeGuard([this, was = FHolding] {
        FHolding = was;
        if (!FHolding && std::exchange(FReloadOwed, false)) Reload();
    });
    FHolding = true;
    // The row is searched for in FRows as it is now, and the box tested again, because posting the
    // one before may have rebuilt the rows or posted this box too.
    for (const QPointer<QLineEdit>& edit : typed)
        for (TRow& row : FRows)
            if (edit && row.Edit == edit && edit->isModified()) {
                RunShowingErrors(FWindow.Owner(), [this, &row] { Post(row, row.Edit->text()); });
                break;  // (the rows are not looked at after the box)
            }
}

// Gives up what was typed without posting it; true when at least one box had something to lose.
bool TFieldsPart::DropTyped() {
    bool dropped = false;
    for (TRow& row : FRows)
        if (row.Edit && row.Edit->isModified()) {
            row.Edit->setText(static_cast<TValueEdit*>(row.Edit)->Shown);
            row.Edit->setModified(false);
            dropped = true;
        }
    return dropped;
}

void TFieldsPart::Build(int level) {
    const QList<CatalogueFields::TDefinition>& all = Fields();
    // What was typed lives only in the boxes about to be removed. FValuesItem is still the item
    // they stand for, as ShowValues moves it on only after the build.
    PostTyped();
    FRows.clear();  // before the boxes go: none of them posts while going
    while (FForm->rowCount() > 0) FForm->removeRow(0);
    FBuiltLevel = level;
    QWidget* owner = FWindow.Owner();
    for (const CatalogueFields::TDefinition& field : all) {
        if (!field.ShownAt(level)) continue;
        TRow row;
        row.Field = field;
        row.Label = new QLabel(CatalogueFields::Caption(field) + u':', FBox);
        const QString name = QStringLiteral("Field") + field.Column();
        if (field.Kind == TKind::YesNo) {
            row.Check = new QCheckBox(FBox);
            row.Check->setObjectName(name);
            row.Check->setAccessibleName(field.Name);
            row.Label->setBuddy(row.Check);
            FForm->addRow(row.Label, row.Check);
        } else {
            auto* edit = new TValueEdit(FBox);
            edit->setObjectName(name);
            edit->setAccessibleName(field.Name);
            if (field.Numeric()) edit->setAlignment(Qt::AlignRight);
            edit->setMaxLength(CatalogueFields::MaxTextLength);
            row.Edit = edit;
            row.Label->setBuddy(edit);
            FForm->addRow(row.Label, edit);
        }
        FRows << row;
    }
    // Each box posts what it holds once the user is done with it.
    for (qsizetype i = 0; i < FRows.size(); ++i) {
        // Connected once FRows is complete, and by index rather than by reference, since adding
        // rows may move them in memory.
        if (QLineEdit* edit = FRows[i].Edit)
            connect(edit, &QLineEdit::editingFinished, this, [this, i, edit, owner] {
                // editingFinished can come more than once for one edit, with Enter and again as
                // the focus leaves; Post clears the modified mark, so the second finds nothing to
                // do. The other tests drop a signal from a box whose row has been replaced.
                if (!edit->isModified() || i >= FRows.size() || FRows[i].Edit != edit) return;
                RunShowingErrors(owner, [this, i, edit] { Post(FRows[i], edit->text()); });
            });
        // clicked comes from the user and not from setChecked, so ShowValues can tick the box
        // without posting it.
        if (QCheckBox* check = FRows[i].Check)
            connect(check, &QCheckBox::clicked, this, [this, i, check, owner](bool on) {
                if (i >= FRows.size() || FRows[i].Check != check) return;
                RunShowingErrors(owner, [this, i, on] {
                    Post(FRows[i], on ? QStringLiteral("1") : QStringLiteral("0"));
                });
            });
    }
    FBox->setVisible(!FRows.isEmpty());
}

void TFieldsPart::ShowValues(qint64 item) {
    // Has to be worked out before FValuesItem is overwritten; it tells a refresh of the same item,
    // where typing is kept, from a move to another.
    const bool sameItem = item == FValuesItem;
    FValuesItem = item;
    // (a row for each field shown: the values' table is there, made with the first field)
    QList<CatalogueFields::TDefinition> shown;
    for (const TRow& row : FRows) shown << row.Field;
    // The loop below takes one text per row, in the order of FRows; with no item or no fields, a
    // list of empty texts of that length stands in.
    const QStringList kept =
        item > 0 && !shown.isEmpty()
            ? CatalogueFields::TValueReader(FProducts.Connection()->Store(), shown, true).Of(item)
            : QStringList(FRows.size());
    const bool changeable = CanChange();
    const QLocale locale;
    for (int i = 0; i < FRows.size(); ++i) {
        TRow& row = FRows[i];
        row.Kept = kept[i];
        if (row.Edit) {
            auto* edit = static_cast<TValueEdit*>(row.Edit);
            // Renewed even when the typed text stays, so that Esc goes back to the latest kept
            // value.
            edit->Shown = CatalogueFields::Editable(row.Field, row.Kept, locale);
            // What the user is typing for this item now stays.
            if (!(sameItem && edit->hasFocus() && edit->isModified())) {
                edit->setText(edit->Shown);
                edit->setModified(false);
            }
            // Read-only rather than disabled, so the text can still be selected and copied; a
            // check box has no such state and is disabled.
            edit->setReadOnly(!changeable);
        } else if (row.Check) {
            row.Check->setChecked(row.Kept == u"1");
            row.Check->setEnabled(changeable);
        }
    }
}

// Puts a kept value back into the current item's field as if it had been typed. False when no row
// shows that column, and then that value is not written.
bool TFieldsPart::PutBack(const QString& column, const QString& kept) {
    PostTyped();  // what is typed elsewhere stays
    // The typed texts went to the item the boxes stood for; now the boxes are moved to the current
    // item, since Post writes to FValuesItem.
    if (FValuesItem != CurrentItem()) ReloadNow();
    for (TRow& row : FRows) {
        if (row.Field.Column() != column) continue;
        Post(row, CatalogueFields::Editable(row.Field, kept, QLocale()));
        return true;
    }
    return false;
}

// Checks the item, parses the text, compares it with the kept value and only then writes. A text
// that does not parse throws before anything is changed, with the box still marked as modified so
// that it can be corrected.
void TFieldsPart::Post(TRow& row, const QString& typed) {
    TADOConnection* connection = FProducts.Connection();
    const qint64 item = FValuesItem;
    if (item <= 0 || !connection || connection->RefusesChanges() || !FProducts.Active()) return;
    // Typed for an item deleted meanwhile (by another user, say): it went with it.
    const QString key = ItemSchema::Name(ItemSchema::PK);
    if (VarIsNull(FProducts.Lookup(key, item, key))) {
        if (row.Edit) row.Edit->setModified(false);
        return;
    }
    QString why;
    const std::optional<QString> value = CatalogueFields::Parse(row.Field, typed, QLocale(), &why);
    if (!value) {
        if (row.Edit) row.Edit->setFocus();
        throw EDatabaseError(why);
    }
    // An empty value is written as null. The kept one is turned the same way, so an empty box over
    // an empty value counts as no change.
    const QVariant now = value->isEmpty() ? QVariant() : QVariant(*value);
    const QVariant read = row.Kept.isEmpty() ? QVariant() : QVariant(row.Kept);
    // Cleared before the write, so an editingFinished that comes meanwhile does not post the same
    // text again.
    if (row.Edit) row.Edit->setModified(false);
    // The same value written another way is not a change: no action is begun, and the box goes
    // back to the usual form.
    if (VarSameValue(now, read)) {
        if (row.Edit) row.Edit->setText(CatalogueFields::Editable(row.Field, row.Kept, QLocale()));
        return;
    }
    FPosting = true;
    // Guards run in reverse order: the action ends first and FPosting drops after it, so changes
    // signalled by EndAction are still ignored. Both run when the write throws, too.
    const auto done = qScopeGuard([this] { FPosting = false; });
    connection->BeginAction(row.Field.Name);
    const auto ended = qScopeGuard([connection] { connection->EndAction(); });
    connection->PostChanged(ValuesTable(), item, {row.Field.Column()}, {read}, {now});
    if (ValuesChanged) ValuesChanged();
    // The link's reload was held off during the write, so the row is brought up to date here; the
    // next Post compares against this Kept.
    row.Kept = *value;
    if (row.Edit) {
        auto* edit = static_cast<TValueEdit*>(row.Edit);
        edit->Shown = CatalogueFields::Editable(row.Field, row.Kept, QLocale());
        edit->setText(edit->Shown);
        edit->setModified(false);
    }
    FWindow.UpdateActions();
}
