/*
 * Reads the products table and its connection's batch to tell whether work is unsaved and for how
 * many items, then writes the answer to a status panel and a label. Show drives the rest:
 * HasUnsavedChanges picks the panel's text through SetModified, and UnsavedItemCount then fills
 * the label. No result is kept between calls, so each one works from the table's state at that
 * moment.
 */
#include "mainwindow/PendingStatePart.h"

#include <QLabel>
#include <QSet>

#include "mainwindow/MainFormWidgets.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"

TPendingStatePart::TPendingStatePart(TWindowServices& window, TADOTable& products,
                                     TStatusPanel* panel, QLabel* count)
    : FWindow(window), FProducts(products), FPanel(panel), FCount(count) {}

bool TPendingStatePart::HasUnsavedChanges() const {
    const TDataSetState state = FProducts.State();
    // The connection is asked for its batch only while the table is active.
    return state == dsEdit || state == dsInsert ||
           (FProducts.Active() && FProducts.Connection()->BatchPending());
}

int TPendingStatePart::UnsavedItemCount() const {
    if (!FProducts.Active()) return 0;
    // An item is counted once, whether its own fields or its values of the catalogue's are
    // pending: both rows have its key.
    QSet<qint64> items;
    for (const TItemRef& row : FProducts.Connection()->PendingRows()) items.insert(row.second);
    int count = int(items.size());
    // Pending rows of items 7, 7 and 9 give 2. A record being entered adds one; one being edited
    // adds one only if its key is not in the set yet: item 9 leaves 2, item 12 makes 3.
    if (FProducts.State() == dsInsert) return count + 1;
    if (FProducts.State() == dsEdit &&
        !items.contains(FProducts.Fields(ItemSchema::PK)->AsInteger()))
        ++count;
    return count;
}

void TPendingStatePart::SetModified(bool modified) {
    // Where nothing can be saved, the panel says why.
    const TADOConnection* connection = FProducts.Active() ? FProducts.Connection() : nullptr;
    // The read-only reason replaces only the "nothing to save" text; unsaved work is still
    // reported as such.
    if (!modified && connection && connection->ReadOnly())
        FPanel->SetText(connection->Store().ReadOnlyReason());
    else
        FPanel->SetText(modified ? FWindow.Message(TMsg::Unsaved)
                                 : FWindow.Message(TMsg::NothingToSave));
}

void TPendingStatePart::Show() {
    try {
        SetModified(HasUnsavedChanges());
        const int count = UnsavedItemCount();
        const QString text = count > 0 ? FormatResource(FWindow.WindowText(TWinText::UnsavedItems),
                                                        {QString::number(count)})
                                       : QString();
        if (FCount->text() != text) FCount->setText(text);  // else no redraw
    } catch (const std::exception& e) {
        // A text not yet set when the error came keeps its old content until a later call
        // succeeds.
        qCWarning(lcUi) << "the unsaved state cannot be read:" << e.what();
    }
}
