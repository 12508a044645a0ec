#include "mainwindow/TagFilterPart.h"

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStringListModel>

#include "catalogue/ItemTags.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "search/ItemSearch.h"
#include "text/UserText.h"
#include "tree/DTDBTreeView.h"

namespace {

// Completes the tag after the last ';', keeping those before it.
class TLastTagCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QStringList splitPath(const QString& path) const override {
        return {path.section(u';', -1).trimmed()};
    }
    QString pathFromIndex(const QModelIndex& index) const override {
        const QString typed = qobject_cast<QLineEdit*>(widget())->text();
        const qsizetype cut = typed.lastIndexOf(u';');
        const QString before = cut < 0 ? QString() : typed.left(cut + 1) + u' ';
        return before + QCompleter::pathFromIndex(index);
    }
};

}  // namespace

TDTDBTreeModel::TShownRecords ShownOf(const TTaggedItems& found) {
    TDTDBTreeModel::TShownRecords shown;
    shown.Keys.reserve(found.Shown.size());
    for (qint64 key : found.Shown) shown.Keys.insert(QString::number(key));
    for (qint64 key : found.Parents) shown.Parents.insert(QString::number(key));
    return shown;
}

TTagFilterPart::TTagFilterPart(TWindowServices& window, TADOTable& products,
                               std::function<QStringList()> catalogueTags)
    : FWindow(window), FProducts(products), FCatalogueTags(std::move(catalogueTags)) {}

QWidget* TTagFilterPart::CreateControls(QWidget* parent, TDTDBTreeView* tree) {
    FTree = tree;
    FBox = new QLineEdit(parent);
    FBox->setObjectName(QStringLiteral("TagFilter"));
    auto* offered = new QStringListModel(this);
    auto* completer = new TLastTagCompleter(offered, FBox);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    FBox->setCompleter(completer);
    QWidget* owner = FWindow.Owner();
    connect(FBox, &QLineEdit::textEdited, this, [this, offered, owner](const QString& text) {
        // Its clear button once there is something to clear: the style's picture for it is
        // read then, not while the window is first drawn.
        if (!text.isEmpty()) FBox->setClearButtonEnabled(true);
        if (offered->rowCount() == 0 || text.size() <= 1)
            RunShowingErrors(owner, [&] { offered->setStringList(FCatalogueTags()); });
        // The clear button, or the text taken away: the whole tree again.
        if (text.trimmed().isEmpty()) RunShowingErrors(owner, [this] { Apply(); });
    });
    connect(FBox, &QLineEdit::returnPressed, this,
            [this, owner] { RunShowingErrors(owner, [this] { Apply(); }); });
    // The tree tells when the current item left the part shown, and shows all of it.
    connect(tree->DBTreeModel(), &TDTDBTreeModel::ShownRecordsDropped, this, [this] {
        FBox->clear();
        FWindow.ShowHint(
            UserText("The tag filter is off: the current item does not carry the "
                     "tags."));
    });
    ApplyTexts();
    return FBox;
}

void TTagFilterPart::ApplyTexts() {
    if (!FBox) return;
    FBox->setPlaceholderText(UserText("Filter by tags (Enter)"));
    FBox->setAccessibleName(UserText("Filter by tags"));
    FBox->setToolTip(
        UserText("Only the items that carry every tag typed, with the items above "
                 "them; separate tags with ';'. Empty: every item."));
}

void TTagFilterPart::Clear() {
    if (FBox) FBox->clear();
    if (FTree) FTree->DBTreeModel()->SetShownRecords(std::nullopt);
}

void TTagFilterPart::Apply() {
    if (!FTree || !FProducts.Active()) return;
    const QStringList tags = ItemTags::Split(FBox->text());
    if (tags.isEmpty()) {
        FTree->DBTreeModel()->SetShownRecords(std::nullopt);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FProducts.CheckBrowseMode();  // the item in hand is posted, as a move to another posts it
    // Of many, the first is shown at once, then all of them.
    TTaggedItems found = FindTagged(*FProducts.Connection(), tags, true);
    if (found.Matched == 0) {
        FWindow.ShowHint(UserText("No item carries every one of these tags: %1")
                             .arg(tags.join(QStringLiteral("; "))));
        return;
    }
    FTree->DBTreeModel()->SetShownRecords(ShownOf(found));
    if (!found.Whole) {
        FWindow.Owner()->repaint();
        found = FindTagged(*FProducts.Connection(), tags);
        FTree->DBTreeModel()->SetShownRecords(ShownOf(found));
    }
    FWindow.ShowHint(UserText("%1 item(s) carry the tags.").arg(found.Matched));
}
