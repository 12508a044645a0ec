/*
 * Reads an item and its descendants with one recursive query that carries the depth d along, then
 * drops repeats. An item that is not there gives an empty list.
 */
#include "catalogue/ItemBranch.h"

#include <QSet>

#include "platform/db/ADOConnection.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"

namespace ItemBranch {

QList<QVariantList> Read(TADOConnection& connection, qint64 top, const QStringList& columns) {
    using namespace ItemSchema;
    const QString items = connection.Store().Source(QLatin1String(TableName));
    QStringList quoted;
    for (const QString& c : columns) quoted << QStringLiteral("i.") + Quoted(c);
    TQuery q(
        connection,
        QStringLiteral("WITH RECURSIVE branch(k, d) AS (SELECT %1, 0 FROM (SELECT %1 FROM %3) t "
                       "WHERE %1=? UNION ALL SELECT c.%1, b.d + 1 FROM (SELECT %1, %2 FROM %3) "
                       "c JOIN branch b ON c.%2=b.k WHERE b.d < %4) SELECT %5 FROM (SELECT * "
                       "FROM %3) i JOIN branch b ON i.%1=b.k ORDER BY b.d, i.%1")
            .arg(Name(PK), Name(NODE), items)
            .arg(LevelCount)
            .arg(quoted.join(QLatin1Char(','))));
    q.Bind(1, top);
    QList<QVariantList> rows;
    QSet<qint64> seen;  // an item met again through a circle of parents is read once
    while (q.Step()) {
        // Rows come by depth, so the place nearest the top is kept: where A and B are each other's
        // parent, reading A meets it at d = 0 and again at 2, and keeps 0. Column 0 must be the
        // key for this to work.
        if (seen.contains(q.ColumnInt(0))) continue;
        seen.insert(q.ColumnInt(0));
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) row << q.Column(i);
        rows << row;
    }
    return rows;
}

}  // namespace ItemBranch
