#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TCatalogueStore;

// Who changed which field of which item, and when, as the catalogue's history keeps it (see
// TTableSchema): read back, a deleted branch put back, old rows pruned. The same on both engines.
struct THistoryEntry {
    qint64 Id = 0;
    qint64 Item = 0;
    QString Action;     // created, changed or deleted
    QString Field;      // the item's field, by its name in the table
    QString Who;        // the server's role, the system user of a file; empty: another program
    QString At;         // UTC, as 2026-12-16T09:30:00Z
    qint64 Change = 0;  // names the save it came with (0: unknown)
    QVariant Old, New;  // as text; a picture by its size in bytes; null where there is none
    bool OldPicture = false;  // the old picture's own bytes are kept
};

// When an item was made and last changed, and by whom (the history's Who and At); empty where the
// history does not say (kept only so long, or begun after the item was made).
struct TItemDates {
    QString CreatedBy, CreatedAt;
    QString ChangedBy, ChangedAt;
    bool Created = false, Changed = false;
};

// An item deleted with its branch, as one save deleted it.
struct TDeletedItem {
    qint64 Item = 0;
    QString Name;
    QString Who, At;
    int Dependents = 0;  // deleted with it
};

namespace ItemHistory {

bool Kept(TCatalogueStore& store);
// The newest first: of one item (0: of all), since a moment (invalid: from the start), at most
// limit entries.
QList<THistoryEntry> Read(TCatalogueStore& store, qint64 item, const QDateTime& since = {},
                          int limit = 10000);
QByteArray OldPicture(TCatalogueStore& store, qint64 entry);
// Its first creation and its last change, in one request.
TItemDates Dates(TCatalogueStore& store, qint64 item);
// The items deleted and not put back, the branches' tops, the newest first.
QList<TDeletedItem> Deleted(TCatalogueStore& store, int limit = 1000);
// Puts a deleted item back, with the dependents deleted with it, under its parent, with their
// keys, fields and pictures as they were; saved at once. Raises with a sentence when it cannot
// (its parent is gone too, or it is there already). Gives how many items came back.
int RestoreDeleted(TCatalogueStore& store, qint64 item);
// How many days the history is kept, and keeping it that long from now on.
int KeepDays(TCatalogueStore& store);
void SetKeepDays(TCatalogueStore& store, int days);
// Removes what is older than the days kept; gives how many entries went.
int Prune(TCatalogueStore& store, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The moment as the history writes it.
QString Stamp(const QDateTime& moment);

}  // namespace ItemHistory
