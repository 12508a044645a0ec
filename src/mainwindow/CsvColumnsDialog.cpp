/*
 * Lets the user settle what each column of a CSV becomes and gives back a changed copy of the
 * proposal, or nothing on Cancel. The Targets table drives it both ways: its order is the order of
 * the entries in each row's list, so a place in that list leads back to the column's Own and
 * IsField. With a scripted choice queued, the answer is worked out with no window; otherwise a
 * table with one row per column is filled from the proposal and read back by row number on OK,
 * where the checks are made.
 */
#include "mainwindow/CsvColumnsDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "mainwindow/CatalogueFieldsPart.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/DBTypes.h"
#include "text/UserText.h"

namespace {

// What a column may become, in the list's order: nothing, each of the item's own, a field.
struct TTarget {
    const char* Own;  // nullptr: nothing; "": a new field
    const char* Caption;
};
// The order matters: an index into this table is what the combo boxes hold and what a script
// queues, so moving an entry changes the meaning of both.
const TTarget Targets[] = {
    {nullptr, "(left out)"}, {"name", "Name"},     {"description", "Description"},
    {"key", "Key"},          {"parent", "Parent"}, {"path", "Path"},
    {"tags", "Tags"},        {"", "New field"}};
// The index of the "" entry, the last one. Entries 1 to 6 are taken below as the item's own
// columns, so an entry added before the last needs this number raised with it.
constexpr int FieldTarget = 7;

// The way back from a column to its entry. IsField wins whatever Own holds, and an Own that
// matches no entry, an empty one included, falls to 0, left out.
int TargetOf(const TCsvColumn& c) {
    if (c.IsField) return FieldTarget;
    for (int i = 1; i < FieldTarget; ++i)
        if (c.Own == QLatin1String(Targets[i].Own)) return i;
    return 0;
}

}  // namespace

std::optional<QList<TCsvColumn>> AskCsvColumns(QWidget* owner, const QList<TCsvColumn>& proposed) {
    // Scripted with a choice queued: each row's target by its place in the list (missing or -1:
    // as proposed); without one, the window is shown, for a test to work it.
    if (DialogScript::Active() && DialogScript::ChoicesQueued())
        if (const std::optional<QList<int>> choices = DialogScript::TakeChoices()) {
            DialogScript::RecordTitle(UserText("Columns of the file"));
            QList<TCsvColumn> columns = proposed;
            // Stops at the shorter of the two lists. With four columns and the choices 1, -1, 7,
            // the first becomes the name, the second stays as proposed, the third becomes a new
            // field and the fourth, without a choice, stays as proposed too.
            for (int row = 0; row < columns.size() && row < choices->size(); ++row) {
                const int target = choices->at(row);
                if (target < 0 || target > FieldTarget) continue;
                columns[row].IsField = target == FieldTarget;
                columns[row].Own = target > 0 && target < FieldTarget
                                       ? QLatin1String(Targets[target].Own)
                                       : QString();
            }
            return columns;
        }
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("CsvColumnsDialog"));
    dialog.setWindowTitle(UserText("Columns of the file"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text =
        new QLabel(UserText("What each column of the file becomes in the new catalogue:"), &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* table = new QTableWidget(int(proposed.size()), 4, &dialog);
    table->setObjectName(QStringLiteral("CsvColumns"));
    table->setHorizontalHeaderLabels(
        {UserText("Column"), UserText("Becomes"), UserText("Field's name"), UserText("Kind")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    text->setBuddy(table);
    // These lists run in step with the rows: the same index in each, and in proposed, is the same
    // column. The OK handler reads them back by that index.
    QList<QComboBox*> targets, kinds;
    QList<QLineEdit*> names;
    for (int row = 0; row < proposed.size(); ++row) {
        const TCsvColumn& c = proposed[row];
        auto* header = new QTableWidgetItem(c.Header);
        header->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, header);
        auto* target = new QComboBox(table);
        target->setObjectName(QStringLiteral("CsvTarget%1").arg(row));
        target->setAccessibleName(UserText("What '%1' becomes").arg(c.Header));
        for (const TTarget& t : Targets) target->addItem(UserText(t.Caption));
        target->setCurrentIndex(TargetOf(c));
        auto* name = new QLineEdit(c.Field.Name, table);
        name->setObjectName(QStringLiteral("CsvFieldName%1").arg(row));
        name->setAccessibleName(UserText("Field's name"));
        name->setMaxLength(CatalogueFields::MaxNameLength);
        auto* kind = new QComboBox(table);
        kind->setObjectName(QStringLiteral("CsvFieldKind%1").arg(row));
        kind->setAccessibleName(UserText("Kind"));
        for (CatalogueFields::TKind k : CatalogueFields::Kinds)
            kind->addItem(TCatalogueFieldsPart::KindName(k), int(k));
        // The kind travels as the entry's data, not as its place, so the order of Kinds can change
        // without changing what is read back.
        kind->setCurrentIndex(kind->findData(int(c.Field.Kind)));
        // The pointers are captured by value, since the handler outlives this turn of the loop. A
        // name and a kind mean something only for a new field.
        const auto follow = [target, name, kind] {
            const bool field = target->currentIndex() == FieldTarget;
            name->setEnabled(field);
            kind->setEnabled(field);
        };
        QObject::connect(target, &QComboBox::currentIndexChanged, &dialog, follow);
        // The index was set before the signal was connected, so the first state has to be applied
        // by hand.
        follow();
        table->setCellWidget(row, 1, target);
        table->setCellWidget(row, 2, name);
        table->setCellWidget(row, 3, kind);
        targets << target;
        names << name;
        kinds << kind;
    }
    layout->addWidget(table, 1);
    auto* answer = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(answer);
    QList<TCsvColumn> chosen;
    QObject::connect(answer, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing the locals by reference holds because exec() below returns before they go. A throw
    // inside skips accept(), so the window stays open with what was picked.
    QObject::connect(answer, &QDialogButtonBox::accepted, &dialog, [&] {
        RunShowingErrors(&dialog, [&] {
            QList<TCsvColumn> columns = proposed;
            QStringList owned;
            for (int row = 0; row < columns.size(); ++row) {
                TCsvColumn& c = columns[row];
                const int target = targets[row]->currentIndex();
                c.IsField = target == FieldTarget;
                c.Own = target > 0 && target < FieldTarget ? QLatin1String(Targets[target].Own)
                                                           : QString();
                c.Field.Name = names[row]->text();
                c.Field.Kind = CatalogueFields::TKind(kinds[row]->currentData().toInt());
                // Left-out and field columns have an empty Own and may repeat. Two rows on "Name"
                // both give "name", and the second one throws.
                if (!c.Own.isEmpty() && owned.contains(c.Own))
                    throw EDatabaseError(UserText("Two columns become '%1'.")
                                             .arg(UserText(Targets[target].Caption)));
                owned << c.Own;
            }
            if (!owned.contains(QStringLiteral("name")))
                throw EDatabaseError(UserText("One of the columns must become the items' names."));
            // Reached only when every row has passed, so chosen is never half filled.
            chosen = columns;
            dialog.accept();
        });
    });
    dialog.resize(dialog.sizeHint().expandedTo(QSize(640, 360)));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosen;
}
