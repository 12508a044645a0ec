/*
 * Finds the items that match the box's text and steps through them by moving the products table to
 * each one. Search records the text and scope it used, fills FMatches with keys and sets
 * FMatchIndex; FindAgain steps within that list as long as text and scope are unchanged, and
 * otherwise executes the search action. GoToMatch and ShowMatch move the table and state the
 * position, and Forget keeps list, total and position in step when an item is deleted. CreateMenu
 * and AddChoice must both have run before a search or ApplyTexts can use the menu and the box.
 */
#include "mainwindow/SearchPart.h"

#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "text/UserText.h"

TSearchPart::TSearchPart(TWindowServices& window, TADOTable& products, TAction* search)
    : FWindow(window), FProducts(products), FSearch(search) {}

void TSearchPart::Search() {
    const QString text = FBox->text();
    FMatchText = text;
    FMatchScope = FScope;
    // -1 means "no position". If the search throws before a position is set, the next FindAgain
    // starts a new search instead of stepping through old matches.
    FMatchIndex = -1;
    {
        // An older catalogue gets its word index at the first such search: seconds at a million.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the block is left, also by an exception.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // An older catalogue's names are folded again, once, so that accents do not count.
        if (!FWindow.HasUnsavedChanges()) RefoldNames(*FProducts.Connection());
        TSearchResult found = FindFirstItems(*FProducts.Connection(), FScope, text);
        FMatchTotal = found.Total;
        if (!found.Ordered) {
            // The first match is shown at once; the others are put in tree order after it, for
            // the counter and F3.
            if (found.First) {
                // Where the matches are still to be counted, the counter follows with them.
                if (found.Read)
                    ShowMatch(found.First, 0);
                else
                    FProducts.Locate(ItemSchema::Name(ItemSchema::PK), found.First, 0);
                // The window is drawn at once, since an ordinary update would wait until this
                // method returns, after the ordering below.
                FWindow.Owner()->repaint();
            }
            OrderFoundItems(*FProducts.Connection(), found);
            // Ordering works on the same result, so the total is taken again, and the first match
            // gets its place in the ordered list, which need not be 0.
            FMatchTotal = found.Total;
            if (found.First) FMatchIndex = int(found.Keys.indexOf(found.First));
        }
        FMatches = found.Keys;
    }
    // The index can be -1 here, for instance when there are more matches than FMatches holds and
    // the located item is not among them. The position then falls back to 0, the first match held.
    if (FScope == TSearchScope::NameBegins) {
        // The first name, in the order of the names, that begins with the text exactly as
        // typed; letter case and accents do not matter. The matches are in the same order, so the
        // counter and F3 go on from it.
        if (FProducts.Locate(ItemSchema::Name(ItemSchema::NOME), text,
                             loPartialKey | loCaseInsensitive))
            FMatchIndex = int(FMatches.indexOf(FProducts.Fields(ItemSchema::PK)->AsInteger()));
    }
    if (FMatches.isEmpty())
        FWindow.ShowHint(FormatResource(FWindow.WindowText(TWinText::NothingFound), {text}));
    else
        GoToMatch(std::max(0, FMatchIndex));
}

// The index must lie within FMatches. Search calls this only with a non-empty list, and FindAgain
// wraps the index first.
void TSearchPart::GoToMatch(int index) {
    FMatchIndex = index;
    ShowMatch(FMatches[index], index);
}

// The key is passed beside the index because Search shows its first match before FMatches is
// filled. FMatchIndex is left alone; the index serves only for the counter, where 0 is shown as 1.
void TSearchPart::ShowMatch(qint64 key, int index) {
    FProducts.Locate(ItemSchema::Name(ItemSchema::PK), key, 0);
    FWindow.ShowHint(FormatResource(FWindow.WindowText(TWinText::MatchOf),
                                    {QString::number(index + 1), QString::number(FMatchTotal)}));
}

// A key that is not among the matches changes nothing. With matches A, B, C and B current (index
// 1), deleting B leaves A, C with index 0: the counter says 1 of 2, and the next step forward
// gives index 1, which is C. Deleting the first match while it is current leaves -1, so FindAgain
// searches afresh.
void TSearchPart::Forget(qint64 key) {
    const int at = int(FMatches.indexOf(key));
    if (at < 0) return;
    FMatches.removeAt(at);
    --FMatchTotal;
    // F3 goes on to the match after the one that went.
    if (at <= FMatchIndex) --FMatchIndex;
    if (FMatches.isEmpty()) {
        FWindow.ShowHint(FormatResource(FWindow.WindowText(TWinText::NothingFound), {FMatchText}));
        return;
    }
    FWindow.ShowHint(FormatResource(
        FWindow.WindowText(TWinText::MatchOf),
        {QString::number(std::max(FMatchIndex, 0) + 1), QString::number(FMatchTotal)}));
}

void TSearchPart::FindAgain(int step) {
    // The step is not used in this case: a new search chooses its own first match, whichever
    // direction was asked for.
    if (FMatchText != FBox->text() || FMatchScope != FScope || FMatchIndex < 0) {
        FWindow.UpdateActions();
        FSearch->Execute();
        return;
    }
    // The remainder below needs a list that is not empty.
    if (FMatches.isEmpty()) return;
    const int n = int(FMatches.size());
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // n: with 5 matches, index 0 and step -1 give (-1 + 5) % 5 = 4, while index 4 and step 1 give
    // 0.
    GoToMatch(((FMatchIndex + step) % n + n) % n);
}

QList<QAction*> TSearchPart::CreateMenu(QMenu* menu) {
    FMenu = menu->addMenu(QString());
    FMenu->setObjectName(QStringLiteral("SearchIn"));
    auto* group = new QActionGroup(FMenu);
    // Scopes and names go together by position, and ApplyTexts sets the captions by the same
    // positions. A new scope needs an entry in both arrays, a higher loop bound and a caption
    // there.
    const TSearchScope scopes[] = {TSearchScope::NameBegins, TSearchScope::NameContains,
                                   TSearchScope::NameOrDescription, TSearchScope::TagBegins,
                                   TSearchScope::FieldContains};
    const char* names[] = {"ScopeBegins", "ScopeContains", "ScopeWords", "ScopeTags",
                           "ScopeFields"};
    for (int i = 0; i < 5; ++i) {
        QAction* entry = FMenu->addAction(QString());
        entry->setObjectName(QLatin1String(names[i]));
        entry->setCheckable(true);
        // The first entry is checked to agree with the initial value of FScope. The action group
        // then keeps one entry checked at a time.
        entry->setChecked(i == 0);
        group->addAction(entry);
        const TSearchScope scope = scopes[i];
        // Choosing a scope starts no search; the next FindAgain sees that it differs from
        // FMatchScope and searches anew.
        connect(entry, &QAction::triggered, this, [this, scope] { FScope = scope; });
        FScopeEntries << entry;
    }
    QWidget* owner = FWindow.Owner();
    FFindNext = menu->addAction(QString());
    FFindNext->setObjectName(QStringLiteral("FindNext"));
    FFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(FFindNext, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { FindAgain(1); }); });
    FFindPrevious = menu->addAction(QString());
    FFindPrevious->setObjectName(QStringLiteral("FindPrevious"));
    FFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(FFindPrevious, &QAction::triggered, this,
            [this, owner] { RunShowingErrors(owner, [this] { FindAgain(-1); }); });
    return MenuEntries();
}

// Valid only after CreateMenu, since the submenu is dereferenced.
QList<QAction*> TSearchPart::MenuEntries() const {
    return FScopeEntries + QList<QAction*>{FMenu->menuAction(), FFindNext, FFindPrevious};
}

void TSearchPart::AddChoice(QLineEdit* box, const QIcon& icon) {
    FBox = box;
    QAction* choice = FBox->addAction(icon, QLineEdit::LeadingPosition);
    choice->setObjectName(QStringLiteral("SearchChoice"));
    // The menu is looked up at the click, so it has to exist by then, not yet when the box is
    // handed over. It opens at the box's lower left corner.
    connect(choice, &QAction::triggered, this,
            [this] { FMenu->popup(FBox->mapToGlobal(FBox->rect().bottomLeft())); });
}

void TSearchPart::ApplyTexts() {
    if (!FMenu) return;
    SetCaption(FMenu->menuAction(), FWindow.WindowText(TWinText::SearchIn));
    SetCaption(FScopeEntries[0], FWindow.WindowText(TWinText::ScopeBegins));
    SetCaption(FScopeEntries[1], FWindow.WindowText(TWinText::ScopeContains));
    SetCaption(FScopeEntries[2], FWindow.WindowText(TWinText::ScopeWords));
    SetCaption(FScopeEntries[3], UserText("Tags that begin with the text"));
    SetCaption(FScopeEntries[4], UserText("Fields that contain the text"));
    SetCaption(FFindNext, FWindow.WindowText(TWinText::FindNext));
    SetCaption(FFindPrevious, FWindow.WindowText(TWinText::FindPrevious));
    // The action is not kept as a member but found by the object name that AddChoice gave it; the
    // two names must stay the same.
    if (QAction* choice = FBox->findChild<QAction*>(QStringLiteral("SearchChoice"))) {
        choice->setText(FWindow.WindowText(TWinText::SearchIn));  // its name, when read out
        choice->setToolTip(FWindow.WindowText(TWinText::SearchIn));
    }
}
