/*
 * Decides whether a catalogue file must be checked again, by comparing its running change count
 * and page count with the pair stored beside the counter. A caller takes CurrentStamp before its
 * check and hands that same stamp to KeepStamp afterwards; StampHolds makes the comparison at the
 * next start.
 */
#include "catalogue/CheckStamp.h"

#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"

namespace {

QString Counter() { return QLatin1String(ItemSchema::ChangeCounterTable); }

// No row and a NULL both give -1, which Valid() takes as no count.
qint64 One(TCatalogueStore& store, const QString& sql) {
    const auto q = store.Query(sql);
    return q->Step() && !q->ColumnIsNull(0) ? q->ColumnInt(0) : -1;
}

}  // namespace

TCheckStamp CurrentStamp(TCatalogueStore& store) {
    TCheckStamp stamp;
    if (store.KeepsOwnBackups() || !store.TableExists(Counter())) return stamp;
    // A count whose triggers were taken away counts nothing.
    const qint64 triggers = One(store, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE "
                                                      "type = 'trigger' AND tbl_name = '%1' AND "
                                                      "name IN ('%2_INSERT', '%2_UPDATE', "
                                                      "'%2_DELETE')")
                                           .arg(QLatin1String(ItemSchema::TableName), Counter()));
    // With one trigger gone, some kind of change would go uncounted and an old stamp would seem to
    // hold.
    if (triggers != 3) return stamp;
    stamp.Changes = One(store, QStringLiteral("SELECT CHANGES FROM %1").arg(Counter()));
    stamp.Pages = One(store, QStringLiteral("PRAGMA page_count"));
    return stamp;
}

bool StampHolds(TCatalogueStore& store) {
    const TCheckStamp now = CurrentStamp(store);
    if (!now.Valid()) return false;
    const auto q = store.Query(
        QStringLiteral("SELECT CHECKED, PAGES FROM %1 WHERE CHECKED IS NOT NULL").arg(Counter()));
    return q->Step() && q->ColumnInt(0) == now.Changes && q->ColumnInt(1) == now.Pages;
}

void KeepStamp(TCatalogueStore& store, const TCheckStamp& checked) {
    if (!checked.Valid() || store.ReadOnly()) return;
    const TCheckStamp now = CurrentStamp(store);
    if (!now.Valid() || now.Changes != checked.Changes) return;
    // The WHERE tests the count again within the write: if a change is counted after the reading
    // above, no row matches and the earlier stamp stays.
    store.Save(
        {{QStringLiteral("UPDATE %1 SET CHECKED = ?, PAGES = ? WHERE CHANGES = ?").arg(Counter()),
          {now.Changes, now.Pages, checked.Changes}}},
        {});
}
