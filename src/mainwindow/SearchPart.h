#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "search/ItemSearch.h"

class QAction;
class QIcon;
class QLineEdit;
class QMenu;
class TAction;
class TADOTable;
class TWindowServices;

// The search box's work: what it looks at (names that begin with the text, names that contain
// it, names and descriptions word by word), the matches of the last search in the order the
// search gives them, and F3 / Shift+F3 through them.
class TSearchPart : public QObject {
public:
    TSearchPart(TWindowServices& window, TADOTable& products, TAction* search);

    // The entries of the "go to" menu: what the search looks at, next and previous match.
    QList<QAction*> CreateMenu(QMenu* menu);
    // The search box, and the choice of what to look at from the box itself.
    void AddChoice(QLineEdit* box, const QIcon& icon);
    void ApplyTexts();
    QList<QAction*> MenuEntries() const;

    // The search command: the first match of the box's text, and how many there are.
    void Search();
    // The next (1) or previous (-1) match; a new text or choice is a new search.
    void FindAgain(int step);
    // An item deleted: no longer among the matches, and the counter says so.
    void Forget(qint64 key);

private:
    void GoToMatch(int index);
    void ShowMatch(qint64 key, int index);  // the item, and "index + 1 of all" said

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QLineEdit* FBox = nullptr;
    TAction* FSearch;
    TSearchScope FScope = TSearchScope::NameBegins;
    QList<qint64> FMatches;
    qint64 FMatchTotal = 0;  // all that matched: more than FMatches holds when too many
    int FMatchIndex = -1;
    QString FMatchText;
    TSearchScope FMatchScope = TSearchScope::NameBegins;
    QMenu* FMenu = nullptr;
    QList<QAction*> FScopeEntries;  // begins, contains, names and descriptions
    QAction* FFindNext = nullptr;
    QAction* FFindPrevious = nullptr;
};
