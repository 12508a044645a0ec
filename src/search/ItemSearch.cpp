#include "search/ItemSearch.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/SearchFolding.h"

namespace {

using namespace ItemSchema;

// LIKE's own characters taken literally.
QString LikeLiteral(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

// The words of the text: letters and digits, whatever stands between them.
QStringList Words(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) words << it.next().captured();
    return words;
}

// The items as this connection sees them (with its pending changes).
QString Items(TADOConnection& c) { return c.Store().Source(QLatin1String(TableName)); }

// The first `keep` keys, and how many there are: one reading, where a count after would read
// every match again.
QList<qint64> Keys(TADOConnection& c, const QString& sql, const QVariantList& values, int keep,
                   qint64* total) {
    TQuery q(c, sql);
    q.BindAll(values);
    QList<qint64> keys;
    qint64 n = 0;
    for (; q.Step(); ++n)
        if (n < keep) keys << q.ColumnInt(0);
    *total = n;
    return keys;
}

// Parents before dependents, siblings by key: the order the tree shows them in. Every ancestor
// of every match comes in one request.
void SortInTreeOrder(TADOConnection& c, QList<qint64>& keys) {
    if (keys.size() < 2) return;
    TCatalogueStore& store = c.Store();
    QHash<qint64, qint64> parentOf;
    {
        // Bounded, so a loop in damaged data cannot hold the search.
        TQuery up(c, QStringLiteral("WITH RECURSIVE up(k, p, d) AS (SELECT %1, %2, 0 FROM %3 "
                                    "WHERE %4 UNION ALL SELECT i.%1, i.%2, up.d + 1 FROM "
                                    "(SELECT %1, %2 FROM %3) i JOIN up ON i.%1 = up.p "
                                    "WHERE up.d < 64) SELECT DISTINCT k, p FROM up")
                         .arg(Name(PK), Name(NODE), Items(c), store.KeyIn(Name(PK))));
        up.Bind(1, store.KeyList(keys));
        while (up.Step())
            parentOf.insert(up.ColumnInt(0), up.ColumnIsNull(1) ? 0 : up.ColumnInt(1));
    }
    const auto path = [&](qint64 key) {
        QList<qint64> way{key};
        for (int depth = 0; depth < 64; ++depth) {
            const qint64 p = parentOf.value(key, 0);
            if (p == 0 || way.contains(p)) break;
            key = p;
            way.prepend(key);
        }
        return way;
    };
    QHash<qint64, QList<qint64>> paths;
    for (qint64 k : keys) paths.insert(k, path(k));
    std::sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) { return paths[a] < paths[b]; });
}

// The way from the top down to the first item in tree order that is wanted (given its key and
// folded name), where the tree walked from the top reaches one within `steps` items: the matches
// of a common word lie near the top, and ordering them all first (their ancestors read for each)
// cost a thousand times more. Empty when none was reached.
using TWanted = std::function<bool(qint64 key, const QString& folded)>;
std::vector<qint64> WayToFirst(TADOConnection& c, const TWanted& wanted, int steps) {
    const QString sql =
        QStringLiteral("SELECT %1, %4 FROM %2 WHERE %3 = ? AND %1 > ? ORDER BY %1 LIMIT 1")
            .arg(Name(PK), Items(c), Name(NODE), QLatin1String(FoldedColumn));
    QString name;
    const auto after = [&](qint64 parent, qint64 key) -> qint64 {
        TQuery next(c, sql);
        next.Bind(1, parent);
        next.Bind(2, key);
        if (!next.Step()) return 0;
        name = next.ColumnText(1);
        return next.ColumnInt(0);
    };
    const qint64 top = QString::fromLatin1(RootParent).toLongLong();
    std::vector<qint64> path;  // from the top down to the item the walk is at
    for (int step = 0; step < steps; ++step) {
        qint64 found = path.size() < size_t(LevelCount) + 1 && !path.empty() ? after(path.back(), 0)
                       : path.empty()                                        ? after(top, 0)
                                                                             : 0;
        while (!found && !path.empty()) {
            const qint64 left = path.back();
            path.pop_back();
            found = after(path.empty() ? top : path.back(), left);
        }
        if (!found) return {};  // the whole tree walked
        path.push_back(found);
        if (wanted(found, name)) return path;
    }
    return {};
}

qint64 FirstReached(TADOConnection& c, const QList<qint64>& keys, int steps) {
    const QSet<qint64> wanted(keys.begin(), keys.end());
    const std::vector<qint64> way = WayToFirst(
        c, [&](qint64 key, const QString&) { return wanted.contains(key); }, steps);
    return way.empty() ? 0 : way.back();
}

// The keys of the matches of a search, and its parameters.
struct TContains {
    QString Sql;
    QVariantList Values;
};

// The names that contain the folded text: through the index of their parts where the store keeps
// one, a reading of every name otherwise.
TContains Containing(TADOConnection& c, const QString& folded) {
    TContains q;
    q.Sql = c.Store().NamePartSearchSql(Description(), folded, &q.Values);
    if (!q.Sql.isEmpty()) return q;
    q.Sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '\\'")
                .arg(Name(PK), Items(c), QLatin1String(FoldedColumn));
    q.Values = {u'%' + LikeLiteral(folded) + u'%'};
    return q;
}

// The items with a value of the catalogue's fields that holds the text, every field's column read
// through; a number typed with a decimal comma finds it as kept, with a point. With one: whether
// one item (its key bound last) has such a value. Empty without fields or text.
TContains FieldsHolding(TADOConnection& c, const QString& text, TContains* one = nullptr) {
    const QString values = QLatin1String(ValuesTable);
    const QString typed = text.trimmed();
    TCatalogueStore& store = c.Store();
    if (typed.isEmpty() || !store.TableExists(values)) return {};
    QStringList texts{typed};
    if (typed.contains(u',')) texts << QString(typed).replace(u',', u'.');
    QStringList patterns;
    for (const QString& t : texts) patterns << u'%' + LikeLiteral(t) + u'%';
    QStringList any;
    QVariantList params;
    for (const TColumnInfo& column : store.TableInfo(values)) {
        if (column.PrimaryKey) continue;
        for (const QString& pattern : patterns) {
            any << store.CaselessLike(Quoted(column.Name));
            params << pattern;
        }
    }
    if (any.isEmpty()) return {};
    const QString holding = any.join(QStringLiteral(" OR "));
    if (one)
        *one = {QStringLiteral("SELECT 1 FROM %1 WHERE (%2) AND ITEM = ?")
                    .arg(store.Source(values), holding),
                params};
    // Read in the values' order, so that a few are found without reading them all; where the
    // store keeps an index of the values' parts, only those it names are read.
    QVariantList narrowing;
    const QString parts = store.ValuePartSearchSql(Description(), texts, &narrowing);
    return {QStringLiteral("SELECT ITEM FROM %1 WHERE %5(%2) AND EXISTS (SELECT 1 FROM %3 WHERE "
                           "%4 = ITEM)")
                .arg(store.Source(values), holding, Items(c), Name(PK),
                     parts.isEmpty() ? QString() : QStringLiteral("ITEM IN (%1) AND ").arg(parts)),
            narrowing + params};
}

// A few matches are ordered at once, the first of them shown; the order of many waits until it is
// asked for.
void OrderIfFew(TADOConnection& c, TSearchResult& result) {
    if (result.Keys.size() > 200) {
        result.Ordered = false;
        return;
    }
    SortInTreeOrder(c, result.Keys);
    result.First = result.Keys.first();
}

// Of more than a few matches, the first in tree order where a short walk from the top reaches
// one: found before all are read, which for a common text are tens of thousands. Else all of them
// (ordered now where they are few).
void FindFirstOfMany(TADOConnection& c, const TContains& q, const TWanted& wanted,
                     TSearchResult& result) {
    constexpr int Few = 20;
    const QString inKeyOrder = QStringLiteral(" ORDER BY 1");
    result.Keys = Keys(c, q.Sql + inKeyOrder + QStringLiteral(" LIMIT %1").arg(Few + 1), q.Values,
                       Few, &result.Total);
    if (result.Total > Few) {
        const std::vector<qint64> way = WayToFirst(c, wanted, 2000);
        if (!way.empty()) {
            result.Keys.clear();
            result.Total = 0;
            result.First = way.back();
            result.Ordered = result.Read = false;
            return;
        }
        result.Keys = Keys(c, q.Sql + inKeyOrder, q.Values, MaxMatches, &result.Total);
        result.Cut = result.Total > MaxMatches;
    }
    if (!result.Keys.isEmpty()) OrderIfFew(c, result);
}

}  // namespace

bool HasTextIndex(TADOConnection& connection) {
    return connection.Store().HasWordIndex(Description());
}

bool MakeTextIndex(TADOConnection& connection) {
    return connection.Store().MakeWordIndex(Description());
}

bool RefoldNames(TADOConnection& connection) {
    return connection.Store().RefoldNames(Description());
}

TTaggedItems FindTagged(TADOConnection& connection, const QStringList& tags, bool first) {
    TTaggedItems found;
    const QString table = QLatin1String(TagsTable);
    QStringList folded;
    for (const QString& t : tags)
        if (const QString f = FoldedForSearch(t.simplified()); !f.isEmpty() && !folded.contains(f))
            folded << f;
    if (folded.isEmpty() || !connection.Store().TableExists(table)) return found;
    // The items with the first tag and each of the others, then up from each to the top in
    // one request; a circle of parents ends where it comes round.
    const QString items = Items(connection), pk = Name(PK), node = Name(NODE);
    QString tagged = QStringLiteral("SELECT t0.ITEM FROM %1 t0").arg(table);
    for (int i = 1; i < folded.size(); ++i)
        tagged += QStringLiteral(" JOIN %1 t%2 ON t%2.ITEM = t0.ITEM AND t%2.TAG_CI = ?")
                      .arg(table)
                      .arg(i);
    tagged += QStringLiteral(" WHERE t0.TAG_CI = ?");
    QVariantList values;
    for (int i = 1; i < folded.size(); ++i) values << folded[i];
    values << folded.first();
    if (first) {
        // Of many with the first tag, a short walk from the top to the first item with all.
        {
            TQuery count(connection,
                         QStringLiteral("SELECT count(*) FROM %1 WHERE TAG_CI = ?").arg(table));
            count.Bind(1, folded.first());
            found.Matched = count.Step() ? count.ColumnInt(0) : 0;
        }
        if (found.Matched == 0) return found;
        QStringList marks;
        for (int i = 0; i < folded.size(); ++i) marks << QStringLiteral("?");
        const QString carries = QStringLiteral(
                                    "SELECT count(*) FROM %1 WHERE ITEM = ? AND TAG_CI "
                                    "IN (%2)")
                                    .arg(table, marks.join(u','));
        const auto wanted = [&](qint64 key, const QString&) {
            TQuery q(connection, carries);
            q.Bind(1, key);
            for (int i = 0; i < folded.size(); ++i) q.Bind(i + 2, folded[i]);
            return q.Step() && q.ColumnInt(0) == folded.size();
        };
        const std::vector<qint64> way =
            found.Matched > 1000 ? WayToFirst(connection, wanted, 2000) : std::vector<qint64>();
        if (!way.empty()) {
            found.Shown = QList<qint64>(way.begin(), way.end());
            found.Parents = found.Shown.mid(0, found.Shown.size() - 1);
            found.Whole = false;
            return found;  // how many carry them all is known with all of them
        }
        found.Matched = 0;
    }
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE up(k, p) AS (SELECT %1, 0 FROM %2 WHERE %1 IN (%3) UNION "
            "SELECT i.%4, 1 FROM %2 i JOIN up ON i.%1 = up.k WHERE i.%4 <> 0) "
            "SELECT k, max(p), min(p) FROM up GROUP BY k")
            .arg(pk, items, tagged, node);
    TQuery q(connection, sql);
    q.BindAll(values);
    while (q.Step()) {
        const qint64 key = q.ColumnInt(0);
        found.Shown << key;
        if (q.ColumnInt(1) == 1) found.Parents << key;
        if (q.ColumnInt(2) == 0) ++found.Matched;
    }
    return found;
}

TSearchResult FindItems(TADOConnection& connection, TSearchScope scope, const QString& text) {
    TSearchResult result = FindFirstItems(connection, scope, text);
    OrderFoundItems(connection, result);
    return result;
}

void OrderFoundItems(TADOConnection& connection, TSearchResult& result) {
    if (result.Ordered) return;
    if (!result.Read) {
        const TContains q = result.Scope == TSearchScope::FieldContains
                                ? FieldsHolding(connection, result.Text)
                                : Containing(connection, result.Text);
        result.Keys = Keys(connection, q.Sql + QStringLiteral(" ORDER BY 1"), q.Values, MaxMatches,
                           &result.Total);
        result.Cut = result.Total > MaxMatches;
        result.Read = true;
    }
    SortInTreeOrder(connection, result.Keys);
    result.Ordered = true;
}

TSearchResult FindFirstItems(TADOConnection& connection, TSearchScope scope, const QString& text) {
    const QString folded = TCustomADODataSet::Folded(text);
    const QString inKeyOrder = QStringLiteral(" ORDER BY 1");
    TSearchResult result;
    // The matches in key order, as many as are kept, and all of them counted.
    const auto run = [&](const QString& sql, const QVariantList& values) {
        return Keys(connection, sql + inKeyOrder, values, MaxMatches, &result.Total);
    };
    switch (scope) {
        case TSearchScope::NameBegins: {
            // A range of the folded names' index: every name that begins with the text sorts
            // between it and the text with its last character raised.
            QString above = folded;
            if (!above.isEmpty()) above.back() = QChar(char16_t(above.back().unicode() + 1));
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 < ?")
                                    .arg(Name(PK), Items(connection), QLatin1String(FoldedColumn));
            result.Keys = Keys(
                connection,
                sql + QStringLiteral(" ORDER BY %1, %2").arg(QLatin1String(FoldedColumn), Name(PK)),
                {folded, above}, MaxMatches, &result.Total);
            break;
        }
        case TSearchScope::NameContains:
            FindFirstOfMany(
                connection, Containing(connection, folded),
                [&](qint64, const QString& name) { return name.contains(folded); }, result);
            result.Scope = scope;
            result.Text = folded;
            return result;
        case TSearchScope::TagBegins: {
            // The folded tags' index, as the names' for NameBegins; items deleted since the last
            // save are not among the items.
            const QString tags = QLatin1String(TagsTable);
            const QString tag = FoldedForSearch(text.simplified());
            if (tag.isEmpty() || !connection.Store().TableExists(tags)) break;
            QString above = tag;
            above.back() = QChar(char16_t(above.back().unicode() + 1));
            result.Keys = run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (SELECT ITEM FROM %3 "
                                             "WHERE TAG_CI >= ? AND TAG_CI < ?)")
                                  .arg(Name(PK), Items(connection), tags),
                              {tag, above});
            break;
        }
        case TSearchScope::FieldContains: {
            TContains one;
            const TContains q = FieldsHolding(connection, text, &one);
            if (q.Sql.isEmpty()) break;
            FindFirstOfMany(
                connection, q,
                [&](qint64 key, const QString&) {
                    TQuery holds(connection, one.Sql);
                    holds.BindAll(one.Values + QVariantList{key});
                    return holds.Step();
                },
                result);
            result.Scope = scope;
            result.Text = text;
            return result;
        }
        case TSearchScope::NameOrDescription: {
            const QStringList words = Words(text);
            QVariantList params;
            const QString indexed =
                words.isEmpty() ? QString()
                                : connection.Store().WordSearchSql(Description(), words, &params);
            if (words.isEmpty()) {
                // No word to look for (only signs): the names that hold them.
                const TContains q = Containing(connection, folded);
                result.Keys = run(q.Sql, q.Values);
            } else if (!indexed.isEmpty()) {
                result.Keys = run(indexed, params);
            } else {
                // Without a word index: a reading of the names and descriptions themselves.
                result.Keys =
                    run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '\\' OR "
                                       "lower(%4) LIKE lower(?) ESCAPE '\\'")
                            .arg(Name(PK), Items(connection), QLatin1String(FoldedColumn),
                                 Name(DESCRICAO)),
                        {u'%' + LikeLiteral(folded) + u'%', u'%' + LikeLiteral(text) + u'%'});
            }
            break;
        }
    }
    result.Cut = result.Total > MaxMatches;
    if (scope == TSearchScope::NameBegins || result.Keys.isEmpty()) return result;
    // Of more than a few matches, the first is looked for near the top: a short walk there costs
    // less than their ancestors. A few that it does not reach are ordered at once; of many, the
    // first is looked for further down.
    if (result.Keys.size() > 20) {
        result.First = FirstReached(connection, result.Keys, result.Keys.size() <= 200 ? 64 : 2000);
        if (result.First) {
            result.Ordered = false;
            return result;
        }
    }
    OrderIfFew(connection, result);
    return result;
}
