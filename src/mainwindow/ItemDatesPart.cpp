/*
 * Keeps a label under the description saying when the current item was made and last changed, and
 * by whom. A data link on the key field reports a change of record to Reload, which leaves the
 * reading to the idle reloader; that calls ReloadNow, which picks the text or hides the label. The
 * label stays hidden where there is no item or no history, or where reading fails.
 */
#include "mainwindow/ItemDatesPart.h"

#include <QDateTime>
#include <QLabel>

#include "catalogue/ItemHistory.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"

TItemDatesPart::TItemDatesPart(TWindowServices& window, TADOTable& products, TDataSource& source)
    : FWindow(window),
      FProducts(products),
      FReload(this, {[this] { return CurrentItem(); }, [this] { ReloadNow(); },
                     [this](const char* why) {
                         // The line goes; the item itself shows as ever.
                         FLabel->hide();
                         qCWarning(lcUi) << "the item's history could not be read:" << why;
                     }}) {
    FLink.FieldName = ItemSchema::Name(ItemSchema::PK);
    FLink.OnDataChange = [this] { Reload(); };
    FLink.SetDataSource(&source);
}

QLabel* TItemDatesPart::CreateControls(QWidget* parent) {
    FLabel = new QLabel(parent);
    FLabel->setObjectName(QStringLiteral("lblItemDates"));
    FLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FLabel->setWordWrap(true);
    FLabel->hide();
    return FLabel;
}

qint64 TItemDatesPart::CurrentItem() const {
    // An item still being inserted counts as none, so ReloadNow hides the label for it.
    if (!FProducts.Active() || FProducts.IsEmpty() || FProducts.State() == dsInsert) return 0;
    return FProducts.Fields(ItemSchema::PK)->AsInteger();
}

void TItemDatesPart::Reload(bool force) {
    // Nothing is scheduled before CreateControls has made the label, which is why ReloadNow and
    // the failure hook can use FLabel unchecked.
    if (FLabel) FReload.Reload(force);
}

namespace {
// A moment of the history in the user's time, to the minute.
QString Moment(const QString& at) {
    const QDateTime moment = QDateTime::fromString(at, Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                            : at;
}
}  // namespace

// Picks one of four sentences by created or changed and by whether a name is recorded; without
// one, the "elsewhere" wording takes the moment alone. Only a missing creation has a text of its
// own.
QString TItemDatesPart::Said(bool happened, const QString& at, const QString& who,
                             bool created) const {
    if (!happened) return created ? FWindow.WindowText(TWinText::CreationUnknown) : QString();
    if (who.isEmpty())
        return FormatResource(
            FWindow.WindowText(created ? TWinText::CreatedElsewhere : TWinText::ChangedElsewhere),
            {Moment(at)});
    return FormatResource(FWindow.WindowText(created ? TWinText::CreatedBy : TWinText::ChangedBy),
                          {Moment(at), who});
}

void TItemDatesPart::ReloadNow() {
    const qint64 item = CurrentItem();
    // Noted before anything is read, so an early return or a failed read is not repeated for the
    // same item until a reload is forced.
    FReload.SetShownItem(item);
    TADOConnection* connection = FProducts.Connection();
    if (item <= 0 || !connection) return FLabel->hide();
    // An item made since the last save has no history yet.
    const TItemEdit* pending = connection->Batch().Find(QLatin1String(ItemSchema::TableName), item);
    // Other kinds of pending edit fall through: such an item is already in the catalogue and may
    // have a history.
    if (pending && pending->Kind == TPendingKind::Created) {
        FLabel->setText(FWindow.WindowText(TWinText::NotSavedYet));
        return FLabel->show();
    }
    TCatalogueStore& store = connection->Store();
    if (!ItemHistory::Kept(store)) return FLabel->hide();
    const TItemDates dates = ItemHistory::Dates(store, item);
    QStringList lines{Said(dates.Created, dates.CreatedAt, dates.CreatedBy, true)};
    // The creation line is there even when unknown; the second line is added only for an item that
    // has changed since.
    if (dates.Changed) lines << Said(true, dates.ChangedAt, dates.ChangedBy, false);
    FLabel->setText(lines.join(u'\n'));
    FLabel->show();
}
