#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "text/FormatResource.h"

// The tree component's own texts, kept exactly as the component has always shown them.
namespace DTResources {
inline const QString SQuestion = QStringLiteral("Question");
inline const QString SInformation = QStringLiteral("Information");
inline const QString SDuplicateListKey = QStringLiteral("Duplicate list Key %s");
inline const QString SParentNotFound =
    QStringLiteral("Íå ìîãó íàéòè ðîäèòåëÿ (%s=%s). Íàðóøåíà ñòðóêòóðà òàáëèöû.");
inline const QString SMoveNodeQuestion = QStringLiteral("Ïåðåìåñòèòü ýëåìåíò %s â ýëåìåíò %s?");
inline const QString SNotADODataSet = QStringLiteral("DataSource Dataset is not TCustomADODataSet");
inline const QString SMoveIntoOwnBranch = QStringLiteral(
    "\"%s\" cannot be moved into \"%s\": an item cannot become a dependent of its own dependents.");
inline const QString SMoveTooDeep = QStringLiteral(
    "\"%s\" cannot be moved into \"%s\": it or its dependents would lie deeper than level %s.");
inline const QString SMoveNodesQuestion = QStringLiteral("Move %s items into item \"%s\"?");
inline const QString SMoveNodesRefused = QStringLiteral("These stay where they are:");
}  // namespace DTResources

// The texts the tree shows its user. They start as the component's own; an owner that speaks
// the user's language puts its own in their place.
struct TDTTreeTexts {
    QString Question = DTResources::SQuestion;
    QString Information = DTResources::SInformation;
    QString ParentNotFound = DTResources::SParentNotFound;
    QString MoveNodeQuestion = DTResources::SMoveNodeQuestion;
    QString MoveIntoOwnBranch = DTResources::SMoveIntoOwnBranch;
    QString MoveTooDeep = DTResources::SMoveTooDeep;
    QString MoveNodesQuestion = DTResources::SMoveNodesQuestion;  // how many, and where
    QString MoveNodesRefused = DTResources::SMoveNodesRefused;    // before the refusals listed
};

// Reads one token from position pos (counted from 1) up to the next separator or the end;
// pos moves past the separator, or just past the end.
void NextToken(const QString& text, QChar separator, int& pos, QString& token);
// "a;b" gives a and b; "a;" gives a; ";a" gives "" and a; "" gives nothing.
QStringList SplitText(const QString& text, QChar separator);
// Same number of parts, and no position where both parts are non-empty and differ.
bool SameKeyText(const QString& a, const QString& b);
// Variant equality, arrays element by element; a failed comparison gives what was settled.
bool SameKeyValue(const QVariant& a, const QVariant& b);

bool ConfirmQuestion(const QString& question, const QString& caption = DTResources::SQuestion);
void ShowInformation(const QString& text, const QString& caption = DTResources::SInformation);
