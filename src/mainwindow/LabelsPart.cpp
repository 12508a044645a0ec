/*
 * Prints labels for the chosen branches of the tree on A4 sheets, or writes them to a PDF. Command
 * gathers the labels once, then runs a dialog in which a grid and the catalogue fields to show are
 * chosen. Its lambdas share the label list and the chosen grid: a change in a box updates one of
 * them and draws the preview again, and the PDF and the printer use the same two, so they put out
 * what the preview was drawn from.
 */
#include "mainwindow/LabelsPart.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemBranch.h"
#include "mainwindow/AccessKeys.h"
#include "mainwindow/PrintChoice.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"
#include "tree/DTDBTreeView.h"

// The tree is asked for through a function each time it is needed; both an empty function and a
// null tree are allowed for, and the current record and the order of the rows then stand in.
TLabelsPart::TLabelsPart(TWindowServices& window, TADOTable& products,
                         std::function<const TDTDBTreeView*()> tree)
    : FWindow(window), FProducts(products), FTree(std::move(tree)) {}

QAction* TLabelsPart::CreateMenu(QMenu* file, QAction* before) {
    FEntry = new QAction(file);
    FEntry->setObjectName(QStringLiteral("Etiquetas"));
    QWidget* owner = FWindow.Owner();
    connect(FEntry, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { Command(); }); });
    file->insertAction(before, FEntry);
    file->insertSeparator(before);
    // The state is worked out each time the menu opens. Command makes the same test itself, so it
    // does not depend on the menu having been opened.
    connect(file, &QMenu::aboutToShow, this,
            [this] { FEntry->setEnabled(FProducts.Active() && !FProducts.IsEmpty()); });
    ApplyTexts();
    return FEntry;
}

void TLabelsPart::ApplyTexts() {
    if (FEntry) SetCaption(FEntry, UserText("Labels..."));
}

QList<qint64> TLabelsPart::ChosenTops() const {
    const TDTDBTreeView* tree = FTree ? FTree() : nullptr;
    QList<qint64> tops;
    if (tree)
        for (const QString& key : tree->ChosenBranchKeys()) tops << key.toLongLong();
    // Without a tree, or with nothing picked in it, the current record is the one top. This needs
    // a non-empty table, which Command checks first.
    if (tops.isEmpty()) tops << FProducts.Fields(ItemSchema::PK)->AsInteger();
    return tops;
}

// Gives the labels of one branch, top first, in the order the tree would list them fully expanded.
// The values are left empty here and filled in by the dialog.
QList<TLabel> TLabelsPart::BranchLabels(qint64 top) const {
    using namespace ItemSchema;
    const QList<QVariantList> rows =
        ItemBranch::Read(*FProducts.Connection(), top, {Name(PK), Name(NODE), Name(NOME)});
    // Each item before its dependents, siblings as the tree shows them: the rows come level by
    // level, by key.
    QHash<qint64, QList<int>> children;
    // Groups row indexes by parent key. Row 0 is the top itself, whose parent lies outside the
    // branch, so it is left out here and starts the stack instead.
    for (int i = 1; i < rows.size(); ++i) children[rows[i][1].toLongLong()].append(i);
    const TDTDBTreeView* tree = FTree ? FTree() : nullptr;
    // Rows are already in key order, so sorting is needed only when the tree shows siblings by
    // name. It uses the tree's own comparison, so the labels cannot drift from what is on the
    // screen.
    if (tree && tree->ChildOrder() == TDTDBTreeModel::TChildOrder::ByName)
        for (QList<int>& siblings : children)
            std::stable_sort(siblings.begin(), siblings.end(), [&](int a, int b) {
                return tree->DBModel().ShownBefore(rows[a][2].toString(), rows[a][0].toString(),
                                                   rows[b][2].toString(), rows[b][0].toString());
            });
    QList<TLabel> labels;
    if (rows.isEmpty()) return labels;
    QList<int> stack{0};
    QSet<int> shown;  // a circle of parents in damaged data is walked once
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        if (shown.contains(i)) continue;
        shown.insert(i);
        labels.append({rows[i][0].toLongLong(), rows[i][2].toString(), QString()});
        const QList<int> below = children.value(rows[i][0].toLongLong());
        // Pushed last to first, because takeLast takes the newest: for siblings 4, 7, 9 the stack
        // gets 9, 7, 4, so 4 comes off first and its whole branch is labelled before 7.
        for (auto it = below.crbegin(); it != below.crend(); ++it) stack.append(*it);
    }
    return labels;
}

void TLabelsPart::Command() {
    if (!FProducts.Active() || FProducts.IsEmpty()) return;
    FProducts.CheckBrowseMode();
    // The branches picked, each once (damaged data can join two).
    const QList<qint64> tops = ChosenTops();
    QList<TLabel> labels;
    QSet<qint64> labelled;
    // An item reached from two tops keeps its first place: with a branch and an item inside it
    // both picked, the second adds no label.
    for (qint64 top : tops) {
        for (const TLabel& label : BranchLabels(top))
            if (!labelled.contains(label.Key)) {
                labelled.insert(label.Key);
                labels.append(label);
            }
    }
    if (labels.isEmpty()) return;
    QWidget* owner = FWindow.Owner();
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("LabelsDialog"));
    dialog.setWindowTitle(UserText("Labels"));
    auto* column = new QVBoxLayout(&dialog);
    auto* what = new QLabel(
        tops.size() > 1
            ? UserText("%1 labels, of the %2 items picked and the items below them, on A4 sheets "
                       "of labels.")
                  .arg(labels.size())
                  .arg(tops.size())
            : UserText("Labels of '%1' and the %2 item(s) below it, on A4 sheets of labels.")
                  .arg(labels.first().Name)
                  .arg(labels.size() - 1),
        &dialog);
    what->setWordWrap(true);
    column->addWidget(what);
    auto* form = new QFormLayout;
    auto* grid = new QComboBox(&dialog);
    grid->setObjectName(QStringLiteral("LabelGrid"));
    // Must stay in step with the combo box entries below: the index of an entry is used as the
    // index here, and the one entry beyond the last preset, index 3, means a grid of the user's
    // own.
    const QList<QPair<int, int>> presets{{3, 8}, {3, 7}, {2, 7}};
    grid->addItem(UserText("3 by 8 (70 by 37 mm)"));
    grid->addItem(UserText("3 by 7 (70 by 42 mm)"));
    grid->addItem(UserText("2 by 7 (99 by 38 mm)"));
    grid->addItem(UserText("Another grid"));
    form->addRow(UserText("Sheet:"), grid);
    auto* columns = new QSpinBox(&dialog);
    columns->setObjectName(QStringLiteral("LabelColumns"));
    columns->setRange(1, 8);
    auto* rowsBox = new QSpinBox(&dialog);
    rowsBox->setObjectName(QStringLiteral("LabelRows"));
    rowsBox->setRange(1, 20);
    auto* top = new QDoubleSpinBox(&dialog);
    top->setObjectName(QStringLiteral("LabelTop"));
    auto* side = new QDoubleSpinBox(&dialog);
    side->setObjectName(QStringLiteral("LabelSide"));
    for (QDoubleSpinBox* margin : {top, side}) {
        margin->setRange(0, 60);
        margin->setDecimals(1);
        margin->setSuffix(QStringLiteral(" mm"));
    }
    // The catalogue's fields the labels show under the names: at first those the tree shows.
    const QList<CatalogueFields::TDefinition> fields =
        CatalogueFields::All(FProducts.Connection()->Store());
    auto* fieldList = new QListWidget(&dialog);
    fieldList->setObjectName(QStringLiteral("LabelFields"));
    // Row i of the list stands for fields[i], which withValues relies on. The rows are filled
    // before itemChanged is connected, so setting the first ticks does not read the values each
    // time.
    for (const CatalogueFields::TDefinition& f : fields) {
        auto* item = new QListWidgetItem(f.Name, fieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(f.InTree ? Qt::Checked : Qt::Unchecked);
    }
    fieldList->setMaximumHeight(fieldList->fontMetrics().height() * 5);
    fieldList->setVisible(!fields.isEmpty());
    // Works the text of each label out afresh from the ticked fields. With none ticked the texts
    // are emptied, so values from an earlier choice do not linger.
    const auto withValues = [&] {
        QList<CatalogueFields::TDefinition> chosen;
        for (int i = 0; i < fields.size(); ++i)
            if (fieldList->item(i)->checkState() == Qt::Checked) chosen << fields[i];
        CatalogueFields::TValueReader reader(FProducts.Connection()->Store(), chosen, true);
        for (TLabel& label : labels)
            label.Values = chosen.isEmpty()
                               ? QString()
                               : CatalogueFields::ShownValues(chosen, reader.Of(label.Key));
    };
    withValues();
    if (!fields.isEmpty()) form->addRow(UserText("Fields on the labels:"), fieldList);
    form->addRow(UserText("Columns:"), columns);
    form->addRow(UserText("Rows:"), rowsBox);
    form->addRow(UserText("Top and bottom margins:"), top);
    form->addRow(UserText("Side margins:"), side);
    column->addLayout(form);
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("LabelPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setWordWrap(true);  // why a grid is refused, whole
    column->addWidget(preview, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton* pdf = buttons->addButton(UserText("Save as PDF..."), QDialogButtonBox::ActionRole);
    pdf->setObjectName(QStringLiteral("LabelsPdf"));
    QPushButton* print = buttons->addButton(UserText("Print..."), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("LabelsPrint"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    TLabelGrid chosen = TLabelGrid::Preset(3, 8);
    bool filling = false;  // the boxes set from a preset, not by the user
    // Draws the first sheet with the chosen grid. A grid that cannot be used comes back as an
    // exception, whose message takes the picture's place while both output buttons are disabled;
    // the next grid that can be drawn enables them again.
    const auto show = [&] {
        try {
            // The whole first sheet, never cut by the room the dialog gives it.
            const QPixmap sheet = QPixmap::fromImage(LabelSheet::Preview(chosen, labels, 260));
            preview->setPixmap(sheet);
            preview->setMinimumSize(sheet.size());
            pdf->setEnabled(true);
            print->setEnabled(true);
        } catch (const std::exception& e) {
            preview->setText(QString::fromUtf8(e.what()));
            pdf->setEnabled(false);
            print->setEnabled(false);
        }
    };
    // Applies an entry of the sheet list. A preset replaces the chosen grid and locks the boxes;
    // the last entry unlocks them and keeps the grid as it was, so the user starts from the
    // numbers last shown.
    const auto fromPreset = [&](int index) {
        const bool other = index >= presets.size();
        for (QWidget* box : std::initializer_list<QWidget*>{columns, rowsBox, top, side})
            box->setEnabled(other);
        if (!other) chosen = TLabelGrid::Preset(presets[index].first, presets[index].second);
        // Each setValue that changes a box calls fromBoxes at once, while the later boxes still
        // hold old numbers. Going from 3 by 8 to 2 by 7, the new column count would store the old
        // 8 rows into the chosen grid, and the 7 would be lost before it reached its box.
        filling = true;
        columns->setValue(chosen.Columns);
        rowsBox->setValue(chosen.Rows);
        top->setValue(chosen.TopMm);
        side->setValue(chosen.SideMm);
        filling = false;
        show();
    };
    const auto fromBoxes = [&] {
        if (filling) return;
        chosen.Columns = columns->value();
        chosen.Rows = rowsBox->value();
        chosen.TopMm = top->value();
        chosen.SideMm = side->value();
        // The dialog has no boxes for the gaps, so a grid typed by hand has none; those of an
        // earlier preset must not carry over.
        chosen.GapXMm = chosen.GapYMm = 0;
        show();
    };
    connect(grid, &QComboBox::currentIndexChanged, &dialog, fromPreset);
    // Ticking a field reads the catalogue, which can fail, so it runs inside RunShowingErrors; the
    // preview is drawn only once the new values are in the labels.
    connect(fieldList, &QListWidget::itemChanged, &dialog, [&] {
        RunShowingErrors(&dialog, [&] {
            withValues();
            show();
        });
    });
    for (QSpinBox* box : {columns, rowsBox})
        connect(box, &QSpinBox::valueChanged, &dialog, fromBoxes);
    for (QDoubleSpinBox* box : {top, side})
        connect(box, &QDoubleSpinBox::valueChanged, &dialog, fromBoxes);
    connect(pdf, &QPushButton::clicked, &dialog, [&] {
        RunShowingErrors(&dialog, [&] {
            // Beside the catalogue's file; a server's catalogue has none.
            const QFileInfo catalogue(FProducts.Connection()->CatalogueLocation());
            const QDir folder(catalogue.isFile() ? catalogue.absolutePath() : QDir::homePath());
            const QString path = ShowSaveFileDialog(
                &dialog, UserText("Save as PDF..."), UserText("PDF documents (*.pdf)"),
                folder.filePath(UserText("labels") + QStringLiteral(".pdf")));
            // No file was chosen: the dialog stays open with its settings.
            if (path.isEmpty()) return;
            LabelSheet::WritePdf(path, chosen, labels);
            FWindow.ShowHint(UserText("%1 label(s) written to %2")
                                 .arg(labels.size())
                                 .arg(QDir::toNativeSeparators(path)));
        });
    });
    connect(print, &QPushButton::clicked, &dialog, [&] {
        RunShowingErrors(&dialog, [&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // Full page puts the origin at the paper's edge and not at the printer's printable
            // area, so the margins of the grid are measured from the edge of the sheet.
            printer.setFullPage(true);
            printer.setDocName(UserText("labels"));
            QPrintDialog choose(&printer, &dialog);
            // Declining the printer leaves the labels dialog open, so another grid or the PDF can
            // still be chosen.
            if (!ChoosePrinter(choose, printer)) return;
            LabelSheet::PaintAll(printer, chosen, labels);
        });
    });
    // The list already stood at its first entry before its signal was connected, so the first
    // preset is applied by hand; this also fills the boxes and draws the first preview.
    fromPreset(0);
    // The lambdas above hold this function's locals by reference, so the dialog has to be modal:
    // exec returns only once it is closed, while the locals still exist.
    dialog.exec();
}
