#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

class TCatalogueStore;

// An item's tags: free words the user gives it, each once (letter case and accents set aside),
// saved at once in its own transaction as further pictures are, for a saved item only. The table
// is made with the first tag, so a catalogue that never had one stays as it was.
namespace ItemTags {

// The longest tag kept; a longer one is refused.
inline constexpr int MaxLength = 60;

bool Exists(TCatalogueStore& store);
// A tag as kept: blanks at the ends gone, runs of blanks made one; empty when nothing is left.
QString Cleaned(const QString& typed);
// Tags in one text, as a CSV cell holds them: "a; b", with a ';' or a backslash in a tag written
// after a backslash.
QString Joined(const QStringList& tags);
QStringList Split(const QString& joined);  // cleaned, the empty ones left out
// An item's tags, in folded order.
QStringList Of(TCatalogueStore& store, qint64 item);
// Every tag of the catalogue once, as first typed, in folded order, and how many items carry it.
QList<QPair<QString, qint64>> All(TCatalogueStore& store);
// The tags of the items, by item; those without are left out.
QHash<qint64, QStringList> OfAll(TCatalogueStore& store);
// Each raises EDatabaseError, having changed nothing, on a failure. A tag the item has already
// is not added again; a tag of an item not saved yet is not added.
void Add(TCatalogueStore& store, qint64 item, const QString& tag);
void Remove(TCatalogueStore& store, qint64 item, const QString& tag);
// Each copy of an item gets the tags of the item it copies; copies not in the catalogue none.
void CopyAll(TCatalogueStore& store, const QList<QPair<qint64, qint64>>& fromTo);

}  // namespace ItemTags
