/*
 * Puts an entry in a menu that opens a dialog for changing the catalogue's own field definitions.
 * The dialog edits a list read from the store: picking a row copies its definition into the
 * controls, and each edit in the controls is copied back into that row's definition. Nothing is
 * written until OK hands the whole list to SaveAll, so Cancel simply drops it. After a successful
 * save the owner's callback runs.
 */
#include "mainwindow/CatalogueFieldsPart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

using CatalogueFields::TDefinition;
using CatalogueFields::TKind;

// Window and products are kept as references, so both must outlive this object. The callback may
// be empty; it is tested before use.
TCatalogueFieldsPart::TCatalogueFieldsPart(TWindowServices& window, TADOTable& products,
                                           std::function<void()> changed)
    : FWindow(window), FProducts(products), FChanged(std::move(changed)) {}

QAction* TCatalogueFieldsPart::CreateMenu(QMenu* menu) {
    FEntry = menu->addAction(QString());
    FEntry->setObjectName(QStringLiteral("CamposDoCatalogo"));
    QWidget* owner = FWindow.Owner();
    // Command can throw, and an exception must not leave a Qt slot, so it runs inside
    // RunShowingErrors.
    connect(FEntry, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { Command(); }); });
    // The enabled state is refreshed only when the menu opens; Command therefore tests the same
    // conditions again for itself.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { FEntry->setEnabled(FProducts.Active() && FProducts.CanModify()); });
    ApplyTexts();
    return FEntry;
}

// Asks for the caption afresh at each call and keeps no copy, so calling it again replaces the
// text.
void TCatalogueFieldsPart::ApplyTexts() {
    if (FEntry) SetCaption(FEntry, UserText("Catalogue fields..."));
}

QString TCatalogueFieldsPart::KindName(TKind kind) {
    switch (kind) {
        case TKind::Text:
            return UserText("Text");
        case TKind::Whole:
            return UserText("Whole number");
        case TKind::Decimal:
            return UserText("Decimal number");
        case TKind::Money:
            return UserText("Money");
        case TKind::Date:
            return UserText("Date");
        case TKind::YesNo:
            return UserText("Yes or no");
        case TKind::Link:
            return UserText("Web link");
    }
    // Reached only by a value without a case above. A kind added to TKind needs its case, or its
    // entry in the dialog's box is blank.
    return QString();
}

// Runs the dialog modally. The lambdas below capture this method's locals by reference, which
// holds because exec() returns before those locals go.
void TCatalogueFieldsPart::Command() {
    if (!FProducts.Active() || !FProducts.CanModify()) return;
    if (FWindow.HasUnsavedChanges())
        throw EDatabaseError(
            UserText("Save or cancel your changes first: the catalogue's "
                     "fields are changed on their own."));
    TCatalogueStore& store = FProducts.Connection()->Store();
    QList<TDefinition> fields = CatalogueFields::All(store);

    QDialog dialog(FWindow.Owner());
    dialog.setObjectName(QStringLiteral("CatalogueFieldsDialog"));
    dialog.setWindowTitle(UserText("Catalogue fields"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* listLabel = new QLabel(UserText("&Fields:"), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("FieldList"));
    listLabel->setBuddy(list);
    left->addWidget(listLabel);
    left->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    left->addLayout(buttons);
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, &dialog);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button("AddField", UserText("&New field"));
    QPushButton* remove = button("RemoveField", UserText("&Remove"));
    QPushButton* up = button("FieldUp", UserText("&Up"));
    QPushButton* down = button("FieldDown", UserText("Do&wn"));

    auto* form = new QFormLayout;
    columns->addLayout(form, 1);
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("FieldName"));
    name->setMaxLength(CatalogueFields::MaxNameLength);
    auto* kind = new QComboBox(&dialog);
    kind->setObjectName(QStringLiteral("FieldKind"));
    // The kind travels as item data, so the order of the box's entries need not match the values
    // of TKind.
    for (TKind k : CatalogueFields::Kinds) kind->addItem(KindName(k), int(k));
    auto* currency = new QLineEdit(&dialog);
    currency->setObjectName(QStringLiteral("FieldCurrency"));
    currency->setMaxLength(3);
    auto* unit = new QLineEdit(&dialog);
    unit->setObjectName(QStringLiteral("FieldUnit"));
    unit->setMaxLength(12);
    auto* levelsBox = new QWidget(&dialog);
    auto* levelsRow = new QHBoxLayout(levelsBox);
    levelsRow->setContentsMargins(0, 0, 0, 0);
    QList<QCheckBox*> levels;
    for (int i = 1; i <= ItemSchema::LevelCount; ++i) {
        auto* check = new QCheckBox(QString::number(i), levelsBox);
        check->setObjectName(QStringLiteral("FieldLevel%1").arg(i));
        levelsRow->addWidget(check);
        levels << check;
    }
    const auto row = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, &dialog);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(UserText("N&ame:"), name);
    row(UserText("&Kind:"), kind);
    row(UserText("&Currency:"), currency);
    row(UserText("Un&it:"), unit);
    auto* levelsLabel = new QLabel(UserText("&Levels that show it:"), &dialog);
    // first() needs at least one box, so LevelCount must not be below 1.
    levelsLabel->setBuddy(levels.first());
    form->addRow(levelsLabel, levelsBox);
    auto* inTree = new QCheckBox(UserText("Shown in the &tree, beside the names"), &dialog);
    inTree->setObjectName(QStringLiteral("FieldInTree"));
    form->addRow(QString(), inTree);

    auto* answer = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(answer);

    // True while the program itself fills the controls. Setting the box or a check mark emits the
    // same signals as the user's click, and takeEdits would then overwrite the definition with
    // half-filled controls.
    bool filling = false;
    // The pointer leads into the list itself and is good only until fields are added, removed or
    // moved; null when no row is chosen.
    const auto current = [&]() -> TDefinition* {
        const int at = list->currentRow();
        return at >= 0 && at < fields.size() ? &fields[at] : nullptr;
    };
    const auto fillList = [&](int chosen) {
        filling = true;
        list->clear();
        for (const TDefinition& f : fields) list->addItem(f.Name);
        // Keeps the row within the list: after removing row 2 of three, min(2, 1) chooses row 1.
        // An empty list gives -1, no row. Callers follow with showChosen, since the row's signal
        // is ignored during filling.
        list->setCurrentRow(std::min(chosen, int(fields.size()) - 1));
        filling = false;
    };
    const auto showChosen = [&] {
        const TDefinition* f = current();
        filling = true;
        for (QWidget* w : std::initializer_list<QWidget*>{name, kind, currency, unit, levelsBox,
                                                          inTree, remove, up, down})
            w->setEnabled(f != nullptr);
        name->setText(f ? f->Name : QString());
        kind->setCurrentIndex(f ? kind->findData(int(f->Kind)) : 0);
        currency->setText(f ? f->Currency : QString());
        unit->setText(f ? f->Unit : QString());
        for (int i = 0; i < levels.size(); ++i) levels[i]->setChecked(f && f->ShownAt(i + 1));
        inTree->setChecked(f && f->InTree);
        // Must come after the loop above, which enables everything for a chosen field; currency
        // and unit are then narrowed by its kind.
        currency->setEnabled(f && f->Kind == TKind::Money);
        currency->setPlaceholderText(currency->isEnabled() ? QStringLiteral("EUR") : QString());
        unit->setEnabled(f && f->Numeric() && f->Kind != TKind::Money);
        filling = false;
    };
    const auto takeEdits = [&] {
        TDefinition* f = current();
        if (filling || !f) return;
        f->Name = name->text();
        f->Kind = TKind(kind->currentData().toInt());
        // Only the stored code is tidied, not the text being typed: "eur" is kept as "EUR" while
        // the control still shows "eur".
        f->Currency = currency->text().trimmed().toUpper();
        f->Unit = unit->text();
        // Bit i stands for level i + 1: with levels 1 and 3 ticked, the mask is 1 | 4 = 5.
        f->Levels = 0;
        for (int i = 0; i < levels.size(); ++i)
            if (levels[i]->isChecked()) f->Levels |= 1 << i;
        f->InTree = inTree->isChecked();
        // Renames the row in place; refilling the list at each keystroke would needlessly rebuild
        // it and its selection.
        if (QListWidgetItem* item = list->currentItem()) item->setText(f->Name);
        currency->setEnabled(f->Kind == TKind::Money);
        currency->setPlaceholderText(currency->isEnabled() ? QStringLiteral("EUR") : QString());
        unit->setEnabled(f->Numeric() && f->Kind != TKind::Money);
    };
    connect(list, &QListWidget::currentRowChanged, &dialog, [&] {
        if (!filling) showChosen();
    });
    connect(name, &QLineEdit::textEdited, &dialog, takeEdits);
    connect(currency, &QLineEdit::textEdited, &dialog, takeEdits);
    connect(unit, &QLineEdit::textEdited, &dialog, takeEdits);
    // Unlike textEdited, this signal and toggled also come from changes made by the program, hence
    // the test of filling in takeEdits.
    connect(kind, &QComboBox::currentIndexChanged, &dialog, takeEdits);
    for (QCheckBox* check : levels) connect(check, &QCheckBox::toggled, &dialog, takeEdits);
    connect(inTree, &QCheckBox::toggled, &dialog, takeEdits);
    connect(add, &QPushButton::clicked, &dialog, [&] {
        TDefinition f;
        f.Name = UserText("New field");
        fields << f;
        fillList(int(fields.size()) - 1);
        showChosen();
        name->setFocus();
        name->selectAll();
    });
    connect(remove, &QPushButton::clicked, &dialog, [&] {
        const int at = list->currentRow();
        if (at < 0 || at >= fields.size()) return;
        // A definition with Id 0 goes without a question. For others, any answer but Yes keeps the
        // field, and No is the default button.
        if (fields[at].Id != 0 &&
            ShowMessageBox(&dialog,
                           UserText("Take out the field '%1' with every item's value of it?")
                               .arg(fields[at].Name),
                           FWindow.Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                           mbNo) != mrYes)
            return;
        // Leaves the working list only; the store is untouched until OK.
        fields.removeAt(at);
        fillList(at);
        showChosen();
    });
    const auto move = [&](int by) {
        const int at = list->currentRow();
        // The row and its target must both exist: up from row 0 gives -1 and does nothing.
        if (at < 0 || at + by < 0 || at + by >= fields.size()) return;
        fields.swapItemsAt(at, at + by);
        fillList(at + by);
        showChosen();
    };
    connect(up, &QPushButton::clicked, &dialog, [&] { move(-1); });
    connect(down, &QPushButton::clicked, &dialog, [&] { move(1); });
    connect(answer, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(answer, &QDialogButtonBox::accepted, &dialog, [&] {
        // A refusal leaves the window open, with what the user made in it.
        RunShowingErrors(&dialog, [&] {
            // accept() stands after the save so that an exception skips it.
            CatalogueFields::SaveAll(store, fields);
            dialog.accept();
        });
    });
    // With no fields yet, no row is chosen and the controls start disabled, but a new field can
    // still be added.
    fillList(0);
    showChosen();
    dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 320)));
    if (dialog.exec() != QDialog::Accepted) return;
    if (FChanged) FChanged();
}
