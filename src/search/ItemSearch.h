#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TADOConnection;

// Finding items by what the user types: case and accents never matter.
enum class TSearchScope {
    NameBegins,         // names that begin with the text
    NameContains,       // names that contain the text anywhere
    NameOrDescription,  // names or descriptions with words that begin with the text's words
    TagBegins,          // items with a tag that begins with the text
    FieldContains,      // items with a value of the catalogue's fields that contains the text
};

struct TSearchResult {
    // Names that begin with the text: in the order of the names (then keys), the order in which
    // the table finds the first of them. The others: in tree order (parents before their
    // dependents, siblings by key).
    QList<qint64> Keys;
    bool Cut = false;  // more matched than MaxMatches; the first ones in that order are kept
    qint64 Total = 0;  // how many matched, all of them counted even when cut
    // FindFirstItems: the keys still in key order, and the first in tree order found already
    // (0 when it was not: the order tells).
    bool Ordered = true;
    qint64 First = 0;
    // Of many names that contain the text, only the first in tree order is known at first: the
    // matches are read and counted with their order (Keys and Total are empty until then).
    bool Read = true;
    TSearchScope Scope = TSearchScope::NameContains;
    QString Text;
};

// The items that match, read through the connection, so unsaved changes count.
constexpr int MaxMatches = 10000;
TSearchResult FindItems(TADOConnection& connection, TSearchScope scope, const QString& text);
// The same in two steps, so that the first match is shown before the others are ordered: the
// matches, and the first in tree order where it is near the top (the tree is walked from the
// top for a few thousand items at most); then their order.
TSearchResult FindFirstItems(TADOConnection& connection, TSearchScope scope, const QString& text);
void OrderFoundItems(TADOConnection& connection, TSearchResult& result);

// The items that carry every one of the tags (letter case and accents aside), and the items
// above them, by key, read through the connection; nothing when no item carries them all.
struct TTaggedItems {
    QList<qint64> Shown;    // those carrying them and those above them
    QList<qint64> Parents;  // of those, the ones with any of them below
    qint64 Matched = 0;     // how many carry them (not Whole: how many carry the first tag)
    bool Whole = true;      // false: only the way down to the first of them in tree order
};
// With first: of many, only the way to the first of them where the tree walked from the top
// soon reaches one (all of them is a reading of every one's ancestors), so that it shows at once.
TTaggedItems FindTagged(TADOConnection& connection, const QStringList& tags, bool first = false);

// The word index of names and descriptions, where the store keeps one. New catalogues are made
// with it; an older one gets it the first time it is needed, when it can be written and holds no
// unsaved changes. False when it is not there and cannot be made now.
bool HasTextIndex(TADOConnection& connection);
bool MakeTextIndex(TADOConnection& connection);
// The folded names of a catalogue folded the older way (accents kept) made as the searches fold
// them, once, the same way: false when that cannot be done now (the searches then miss the
// older names that differ only by their accents).
bool RefoldNames(TADOConnection& connection);
