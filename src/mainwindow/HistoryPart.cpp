/*
 * Puts the recorded changes of the open catalogue before the user in two picker dialogs, opened
 * from two entries of the edit menu. Each command reads its list from the connection's store,
 * turns the entries into caption rows with the helpers below, and acts on the index the picker
 * returns. The item history writes the chosen old value into the products table or hands it to
 * PutValueBack, and does not save it. Putting a deleted item back goes through ItemHistory
 * directly, so the table has to be read again afterwards.
 */
#include "mainwindow/HistoryPart.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QMenu>

#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemHistory.h"
#include "mainwindow/AccessKeys.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/Field.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

using namespace ItemSchema;

using TCatalogueFields = QHash<QString, CatalogueFields::TDefinition>;  // by column

// A field of the catalogue's own by its name, or as its column where it is gone since.
QString FieldCaption(const QString& field, const TCatalogueFields& catalogueFields) {
    if (field == Name(NODE)) return UserText("Place in the tree");
    if (field == Name(NOME)) return UserText("Name");
    if (field == Name(DESCRICAO)) return UserText("Description");
    if (field == Name(IMAGEM)) return UserText("Picture");
    if (field == QLatin1String(TagsField)) return UserText("Tags");
    const auto it = catalogueFields.constFind(field);
    return it == catalogueFields.constEnd() ? field : it->Name;
}

// The stored action words are compared exactly; one that is neither "created" nor "deleted" reads
// as changed.
QString ActionCaption(const QString& action) {
    if (action == QLatin1String("created")) return UserText("created");
    if (action == QLatin1String("deleted")) return UserText("deleted");
    return UserText("changed");
}

QString WhoCaption(const QString& who) { return who.isEmpty() ? UserText("another program") : who; }

// A moment of the history in the user's own time and way of writing it.
QString WhenCaption(const QString& at) {
    // The stored text is parsed as ISO 8601. One that does not parse is shown as it is kept, so an
    // odd moment still tells the user something.
    const QDateTime moment = QDateTime::fromString(at, Qt::ISODate);
    return moment.isValid() ? QLocale().toString(moment.toLocalTime(), QLocale::ShortFormat) : at;
}

// The order of the tests matters: a catalogue field is shown by its own definition, a picture by
// its size, and what remains as plain text on one line. Null gives an empty cell.
QString ValueCaption(const THistoryEntry& e, const QVariant& value,
                     const TCatalogueFields& catalogueFields) {
    if (value.isNull()) return QString();
    if (const auto it = catalogueFields.constFind(e.Field); it != catalogueFields.constEnd())
        return CatalogueFields::Shown(*it, value.toString(), QLocale());
    // The history's value for a picture is its count of bytes, rounded up to whole KB: 1 byte
    // gives (1 + 1023) / 1024 = 1, 2048 gives 2 and 2049 gives 3, so a small picture never reads
    // as 0 KB.
    if (e.Field == Name(IMAGEM))
        return UserText("a picture of %1 KB")
            .arg(QLocale().toString((value.toLongLong() + 1023) / 1024));
    QString text = value.toString().simplified();
    // A text of 80 characters stays whole; one of 81 becomes its first 79 and an ellipsis, 80
    // again.
    if (text.size() > 80) text = text.left(79) + QChar(0x2026);
    return text;
}

void SayNoHistoryYet(QWidget* owner, const QString& title) {
    ShowMessageBox(owner,
                   UserText("This catalogue keeps no history of changes yet: it starts once the "
                            "catalogue can be written (on a server, once its administrator runs "
                            "pelidor-db upgrade)."),
                   title, mtInformation, mbOK, mbOK);
}

}  // namespace

THistoryPart::THistoryPart(TWindowServices& window, TADOTable& products)
    : FWindow(window), FProducts(products) {}

QList<QAction*> THistoryPart::CreateMenu(QMenu* edit) {
    QWidget* owner = FWindow.Owner();
    // Makes one entry whose handler runs inside RunShowingErrors, so an exception from the
    // catalogue is dealt with there and does not escape into Qt's event loop. The object name is
    // an identifier, apart from the translated caption that ApplyTexts sets.
    const auto entry = [&](const char* name, void (THistoryPart::*handler)()) {
        auto* a = new QAction(edit);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, owner, handler] {
            RunShowingErrors(owner, [this, handler] { (this->*handler)(); });
        });
        edit->addAction(a);
        return a;
    };
    edit->addSeparator();
    // ApplyTexts finds the entries by position, so their order here and the indexes there must
    // change together.
    FEntries = {entry("HistoricoItem", &THistoryPart::ItemHistoryCommand),
                entry("ItensApagados", &THistoryPart::DeletedItemsCommand)};
    FEntries.first()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Both read the catalogue: nothing to show while none is open.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : std::as_const(FEntries)) a->setEnabled(FProducts.Active());
    });
    ApplyTexts();
    return FEntries;
}

void THistoryPart::ApplyTexts() {
    // Nothing to caption until CreateMenu has made the entries.
    if (FEntries.isEmpty()) return;
    SetCaption(FEntries[0], UserText("Item history..."));
    SetCaption(FEntries[1], UserText("Deleted items..."));
}

// Lists the current item's changes and puts the old value of the chosen one back. The key is taken
// before the dialog opens, because the table's current record may be another one when it closes.
void THistoryPart::ItemHistoryCommand() {
    if (!FProducts.Active() || FProducts.IsEmpty()) return;
    TCatalogueStore& store = FProducts.Connection()->Store();
    QWidget* owner = FWindow.Owner();
    const qint64 item = FProducts.FieldByName(Name(PK))->Value().toLongLong();
    const QString name = FProducts.FieldByName(Name(NOME))->AsString();
    const QString title = UserText("History of the item \"%1\"").arg(name);
    if (!ItemHistory::Kept(store)) {
        SayNoHistoryYet(owner, title);
        return;
    }
    const QList<THistoryEntry> entries = ItemHistory::Read(store, item, {}, 1000);
    // Keyed by column, since that is what a history entry names; the captions, the values and the
    // choice of how to put a value back all look fields up here.
    TCatalogueFields catalogueFields;
    for (const CatalogueFields::TDefinition& f : CatalogueFields::All(store))
        catalogueFields.insert(f.Column(), f);
    QList<QStringList> rows;
    QList<bool> restorable;
    const bool writable = FProducts.CanModify();
    // Adds one element per entry to both lists, in the order of the entries, so the index the
    // picker returns fits all three.
    for (const THistoryEntry& e : entries) {
        rows << QStringList{WhenCaption(e.At),
                            WhoCaption(e.Who),
                            ActionCaption(e.Action),
                            FieldCaption(e.Field, catalogueFields),
                            ValueCaption(e, e.Old, catalogueFields),
                            ValueCaption(e, e.New, catalogueFields)};
        // A move is made in the tree, by dragging; a picture comes back only with its bytes; a
        // value of the catalogue's fields is typed again under the description.
        const bool value = catalogueFields.contains(e.Field) && PutValueBack;
        // Only a change can be put back, and only where its field still exists in the table or as
        // a catalogue field with PutValueBack set. A picture also needs its old bytes, unless
        // there was none before: then putting back means clearing it.
        restorable << (writable && e.Action == QLatin1String("changed") && e.Field != Name(NODE) &&
                       (FProducts.FindField(e.Field) || value) &&
                       (e.Field != Name(IMAGEM) || e.OldPicture || e.Old.isNull()));
    }
    const QString text =
        entries.isEmpty()
            ? UserText("No change of this item is recorded.")
            : UserText(
                  "Changes of this item, the newest first. Choose one to put the value it "
                  "replaced back as an unsaved change.");
    const std::optional<int> chosen =
        ShowRowPicker(owner, title, text,
                      {UserText("When"), UserText("Who"), UserText("What"), UserText("Field"),
                       UserText("Before"), UserText("After")},
                      rows, restorable, UserText("Put the value before back"));
    // No choice was made: nothing has been touched yet.
    if (!chosen) return;
    const THistoryEntry& e = entries[*chosen];
    // The record may have moved while the box was open (another copy's save).
    if (FProducts.FieldByName(Name(PK))->Value().toLongLong() != item &&
        !FProducts.Locate(Name(PK), item, {}))
        return;
    // Catalogue fields are put back through their own boxes, not through a field of the products
    // table, so they must be handled before FieldByName below. PutValueBack answers false where
    // the item shows no such field, and the hint then says why nothing changed.
    if (catalogueFields.contains(e.Field)) {
        if (!PutValueBack(e.Field, e.Old.toString()))
            FWindow.ShowHint(UserText("The field '%1' is not shown for this item's level.")
                                 .arg(catalogueFields.value(e.Field).Name));
        FWindow.UpdateActions();
        return;
    }
    TField* field = FProducts.FieldByName(e.Field);
    // The table is left in its edit state without a Post, which is what keeps the value an unsaved
    // change. A null old value goes back as empty text or empty bytes: undoing the first
    // description an item was given empties it again.
    FProducts.Edit();
    if (e.Field == Name(IMAGEM))
        field->SetAsBytes(e.OldPicture ? ItemHistory::OldPicture(store, e.Id) : QByteArray());
    else if (e.Old.isNull())
        field->SetAsString(QString());
    else
        field->SetAsString(e.Old.toString());
    FWindow.UpdateActions();
}

// Lists the deleted items and restores the chosen one with its dependents. Unlike the item history
// it needs no current record, so it also works on an empty table.
void THistoryPart::DeletedItemsCommand() {
    if (!FProducts.Active()) return;
    TCatalogueStore& store = FProducts.Connection()->Store();
    QWidget* owner = FWindow.Owner();
    const QString title = UserText("Deleted items");
    if (!ItemHistory::Kept(store)) {
        SayNoHistoryYet(owner, title);
        return;
    }
    const QList<TDeletedItem> deleted = ItemHistory::Deleted(store);
    QList<QStringList> rows;
    QList<bool> restorable;
    for (const TDeletedItem& d : deleted) {
        rows << QStringList{d.Name, QLocale().toString(d.Dependents), WhenCaption(d.At),
                            WhoCaption(d.Who)};
        // The same answer for each row: in a table that cannot be modified the list can still be
        // read, but no row is marked for putting back.
        restorable << FProducts.CanModify();
    }
    const QString text = deleted.isEmpty()
                             ? UserText("No deleted item is recorded.")
                             : UserText(
                                   "Items deleted and not put back, the newest first. One put "
                                   "back comes with the dependents deleted with it, and is "
                                   "saved at once.");
    const std::optional<int> chosen =
        ShowRowPicker(owner, title, text,
                      {UserText("Name"), UserText("Dependents"), UserText("When"), UserText("Who")},
                      rows, restorable, UserText("Put back"));
    if (!chosen) return;
    const qint64 item = deleted[*chosen].Item;
    // The edit in hand joins the unsaved changes first: the items are read again after this.
    if (FProducts.State() == dsEdit || FProducts.State() == dsInsert) FProducts.Post();
    // The restored rows are written behind the table's back, so the table is reread before Locate
    // can find the item by its key. The returned count feeds the hint.
    const int back = ItemHistory::RestoreDeleted(store, item);
    FProducts.Reread();
    FProducts.Locate(Name(PK), item, {});
    FWindow.UpdateActions();
    FWindow.ShowHint(UserText("%1 item(s) put back.").arg(back));
}
