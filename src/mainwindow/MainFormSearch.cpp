// The search box: what it looks at, the first match, and F3 / Shift+F3 through the rest.

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "tree/DTCommon.h"
#include "tree/ZEVUVUrir.h"

void TfrmMainForm::ActSearchExecute() {
    const QString text = Edit1->text();
    FMatchText = text;
    FMatchScope = FSearchScope;
    {
        // An older catalogue gets its word index at the first such search: seconds at a million.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        FMatches = FindItems(*ADOtblProducts.Connection(), FSearchScope, text).Keys;
    }
    FMatchIndex = -1;
    if (FSearchScope == TSearchScope::NameBegins) {
        // The first name, in the table's order, that begins with the text exactly as typed;
        // letter case and accents do not matter.
        if (ADOtblProducts.Locate(ItemSchema::Name(ItemSchema::NOME), text,
                                  loPartialKey | loCaseInsensitive))
            FMatchIndex = int(FMatches.indexOf(ADOtblProducts.Fields(ItemSchema::PK)->AsInteger()));
    } else if (!FMatches.isEmpty()) {
        GoToMatch(0);
    }
    if (FMatches.isEmpty())
        ApplicationEvents1Hint(FormatResource(WindowText(TWinText::NothingFound), {text}));
    else
        GoToMatch(std::max(0, FMatchIndex));
}

void TfrmMainForm::GoToMatch(int index) {
    FMatchIndex = index;
    ADOtblProducts.Locate(ItemSchema::Name(ItemSchema::PK), FMatches[index], 0);
    ApplicationEvents1Hint(
        FormatResource(WindowText(TWinText::MatchOf),
                       {QString::number(index + 1), QString::number(FMatches.size())}));
}

void TfrmMainForm::FindAgain(int step) {
    // A new text or another choice of what to look at is a new search.
    if (FMatchText != Edit1->text() || FMatchScope != FSearchScope || FMatchIndex < 0) {
        UpdateActions();
        ActSearch->Execute();
        return;
    }
    if (FMatches.isEmpty()) return;
    const int n = int(FMatches.size());
    GoToMatch(((FMatchIndex + step) % n + n) % n);
}

void TfrmMainForm::CreateSearchMenu(QMenu* menu) {
    FSearchMenu = menu->addMenu(QString());
    FSearchMenu->setObjectName(QStringLiteral("SearchIn"));
    auto* group = new QActionGroup(FSearchMenu);
    const TSearchScope scopes[] = {TSearchScope::NameBegins, TSearchScope::NameContains,
                                   TSearchScope::NameOrDescription};
    const char* names[] = {"ScopeBegins", "ScopeContains", "ScopeWords"};
    for (int i = 0; i < 3; ++i) {
        QAction* entry = FSearchMenu->addAction(QString());
        entry->setObjectName(QLatin1String(names[i]));
        entry->setCheckable(true);
        entry->setChecked(i == 0);
        group->addAction(entry);
        const TSearchScope scope = scopes[i];
        connect(entry, &QAction::triggered, this, [this, scope] { FSearchScope = scope; });
        FScopeEntries << entry;
        FMenuItems << entry;
    }
    FFindNext = menu->addAction(QString());
    FFindNext->setObjectName(QStringLiteral("FindNext"));
    FFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(FFindNext, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { FindAgain(1); }); });
    FFindPrevious = menu->addAction(QString());
    FFindPrevious->setObjectName(QStringLiteral("FindPrevious"));
    FFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(FFindPrevious, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { FindAgain(-1); }); });
    FMenuItems << FSearchMenu->menuAction() << FFindNext << FFindPrevious;
}

void TfrmMainForm::AddSearchChoice() {
    // The choice of what to look at, from the search box itself.
    QAction* choice = Edit1->addAction(ActSearch->icon(), QLineEdit::LeadingPosition);
    choice->setObjectName(QStringLiteral("SearchChoice"));
    connect(choice, &QAction::triggered, this,
            [this] { FSearchMenu->popup(Edit1->mapToGlobal(Edit1->rect().bottomLeft())); });
}

void TfrmMainForm::ApplyWindowTexts() {
    if (!FSearchMenu) return;
    SetCaption(FSearchMenu->menuAction(), WindowText(TWinText::SearchIn));
    SetCaption(FScopeEntries[0], WindowText(TWinText::ScopeBegins));
    SetCaption(FScopeEntries[1], WindowText(TWinText::ScopeContains));
    SetCaption(FScopeEntries[2], WindowText(TWinText::ScopeWords));
    SetCaption(FFindNext, WindowText(TWinText::FindNext));
    SetCaption(FFindPrevious, WindowText(TWinText::FindPrevious));
    ApplyCatalogueTexts();
    AssignAccessKeys();
    if (QAction* choice = Edit1->findChild<QAction*>(QStringLiteral("SearchChoice")))
        choice->setToolTip(WindowText(TWinText::SearchIn));
    // What assistive technology says of the fields: their labels' words, in this language.
    const auto spoken = [](const QLabel* label) {
        QString text = CaptionOf(label).trimmed();
        if (text.endsWith(u':')) text.chop(1);
        return text.trimmed();
    };
    ZEVUVUrir1->setAccessibleName(WindowText(TWinText::TreeName));
    ZEVUVUrir1->TreeModel()->SetHeaderText(WindowText(TWinText::TreeName));
    DBEdit1->setAccessibleName(spoken(lblItemName));
    DBMemo1->setAccessibleName(spoken(lblNotes));
    DBImage1->setAccessibleName(spoken(lblImage));
    Edit1->setAccessibleName(ActSearch->text());
    Edit1->setAccessibleDescription(WindowText(TWinText::SearchIn));
}
