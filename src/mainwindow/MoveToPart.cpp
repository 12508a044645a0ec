/*
 * Adds a menu entry that moves the tree's chosen items into another item, picked in a dialog by
 * part of its name. The entry runs Command, which notes the keys of the chosen items, has
 * ChooseTarget ask for the target's key, turns the keys back into nodes and hands them to the
 * tree's MoveAsked. The tree is asked for through FTree at each use, because it is made after the
 * menus.
 */
#include "mainwindow/MoveToPart.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "search/ItemSearch.h"
#include "text/UserText.h"
#include "tree/DTDBTreeView.h"

namespace {
constexpr int MostShown = 100;  // a longer list is no help: more of the name narrows it
}

TMoveToPart::TMoveToPart(TWindowServices& window, TADOTable& products,
                         std::function<TDTDBTreeView*()> tree)
    : FWindow(window), FProducts(products), FTree(std::move(tree)) {}

QAction* TMoveToPart::CreateMenu(QMenu* edit) {
    FEntry = edit->addAction(QString());
    FEntry->setObjectName(QStringLiteral("MoverPara"));
    FEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    QWidget* owner = FWindow.Owner();
    connect(FEntry, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { Command(); }); });
    // The shortcut can fire without the menu being opened, so this state may be out of date;
    // Command tests the same conditions again.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        FEntry->setEnabled(FProducts.Active() && !FProducts.IsEmpty() && FProducts.CanModify());
    });
    ApplyTexts();
    return FEntry;
}

void TMoveToPart::ApplyTexts() {
    if (FEntry) SetCaption(FEntry, UserText("Move to..."));
}

void TMoveToPart::Command() {
    TDTDBTreeView* tree = FTree ? FTree() : nullptr;
    if (!tree || !FProducts.Active() || FProducts.IsEmpty() || !FProducts.CanModify()) return;
    // Keys are held through the dialog rather than node pointers, so nothing here depends on the
    // nodes staying as they were while it is open.
    QStringList moving;
    for (TVirtualNode* node : tree->ChosenNodes())
        if (const TDTNodeItem* item = tree->GetListNode(node)) moving << item->Key();
    if (moving.isEmpty()) return;
    const QString target = ChooseTarget(int(moving.size()));
    if (target.isEmpty()) return;
    // The target's node, its branches opened to it; the current record stays where it is.
    TVirtualNode* targetNode = tree->DBTreeModel()->EnsureNodePath(target);
    if (!targetNode) return;
    // The nodes are looked up after the target's branches are opened; a key that no longer has a
    // node is left out.
    QList<TVirtualNode*> nodes;
    for (const QString& key : moving)
        if (TVirtualNode* node = tree->FindNode(key)) nodes << node;
    tree->MoveAsked(nodes, targetNode);
}

// The dialog and the lambdas' shared state live on this stack frame, which works because exec
// returns before they go. The list may offer the moved items themselves: it does not filter them
// out, and refusing a target is left to MoveAsked.
QString TMoveToPart::ChooseTarget(int moving) {
    using namespace ItemSchema;
    QDialog dialog(FWindow.Owner());
    dialog.setObjectName(QStringLiteral("MoveToDialog"));
    dialog.setWindowTitle(UserText("Move to"));
    auto* column = new QVBoxLayout(&dialog);
    auto* ask =
        new QLabel(UserText("Move %1 item(s) into the item chosen here.").arg(moving), &dialog);
    ask->setWordWrap(true);
    column->addWidget(ask);
    auto* nameLabel = new QLabel(UserText("Part of the &name:"), &dialog);
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("MoveToName"));
    nameLabel->setBuddy(name);
    column->addWidget(nameLabel);
    column->addWidget(name);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("MoveToList"));
    list->setMinimumSize(420, 260);
    column->addWidget(list);
    auto* note = new QLabel(&dialog);
    column->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    column->addWidget(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    connect(list, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });

    // Each match shown with the names above it, read once each: siblings share them.
    QHash<qint64, QPair<QString, qint64>> known;
    const auto read = [&](qint64 key) {
        if (const auto it = known.constFind(key); it != known.cend()) return *it;
        // When the lookup yields nothing, the name is empty and the parent 0, which ends the walk
        // in shownAs.
        const QVariant values = FProducts.Lookup(Name(PK), key, Name(NOME) + u';' + Name(NODE));
        const QVariantList v = values.toList();
        const QPair<QString, qint64> got{v.value(0).toString(), v.value(1).toLongLong()};
        known.insert(key, got);
        return got;
    };
    const auto shownAs = [&](qint64 key) {
        QStringList names;
        QList<qint64> seen;
        // Climbs from the item to the top, where the parent is 0: key 12 "Screws" under key 5
        // "Hardware" reads "Hardware › Screws". The seen list stops a circle of parents, and at 8
        // names the ones higher up are dropped.
        for (qint64 k = key; k != 0 && !seen.contains(k) && names.size() < 8; k = read(k).second) {
            seen << k;
            names.prepend(read(k).first);
        }
        return names.join(QStringLiteral(" › "));
    };
    const auto fill = [&] {
        list->clear();
        QList<qint64> keys;
        qint64 total = 0;
        const QString text = name->text().trimmed();
        if (text.isEmpty()) {
            // The items at the top, as the tree shows them.
            TDTDBTreeView* tree = FTree();
            for (const auto& child : tree->RootNode()->Children)
                if (const TDTNodeItem* item = tree->GetListNode(child.get()))
                    keys << item->Key().toLongLong();
            total = keys.size();
        } else {
            const TSearchResult found =
                FindItems(*FProducts.Connection(), TSearchScope::NameContains, text);
            keys = found.Keys;
            total = found.Total;
        }
        for (qint64 key : keys.mid(0, MostShown)) {
            auto* entry = new QListWidgetItem(shownAs(key), list);
            entry->setData(Qt::UserRole, QString::number(key));
        }
        // With 240 matches the note says the first 100 of 240; with exactly 100 it stays blank. An
        // empty search box gives no "no item" note, even when the tree is empty.
        note->setText(total > MostShown
                          ? UserText("The first %1 of %2: more of the name narrows the list.")
                                .arg(MostShown)
                                .arg(total)
                      : text.isEmpty() || total > 0 ? QString()
                                                    : UserText("No item's name holds that."));
        if (list->count() > 0) list->setCurrentRow(0);
        // Set here as well as by currentRowChanged, so that an empty result surely leaves OK
        // disabled.
        ok->setEnabled(list->currentRow() >= 0);
    };
    // The list follows the typing once it pauses: each search reads every name.
    QTimer pause;
    pause.setSingleShot(true);
    pause.setInterval(200);
    connect(&pause, &QTimer::timeout, &dialog, [&] { RunShowingErrors(&dialog, fill); });
    // Each change starts the 200 ms afresh, so keys typed 100 ms apart cause one search, after the
    // last of them.
    connect(name, &QLineEdit::textChanged, &pause, qOverload<>(&QTimer::start));
    // Enter takes the match marked, the first one unless the user chose another.
    fill();
    name->setFocus();
    if (dialog.exec() != QDialog::Accepted) return QString();
    // OK came before the pause ran out, so the list still shows matches for the earlier text.
    // Filling it now makes the result the first match of the text as typed.
    if (pause.isActive()) {
        pause.stop();
        fill();
    }
    const QListWidgetItem* chosen = list->currentItem();
    return chosen ? chosen->data(Qt::UserRole).toString() : QString();
}
