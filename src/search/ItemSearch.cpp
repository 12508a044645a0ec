#include "search/ItemSearch.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "schema/ItemSchema.h"

namespace {

using namespace ItemSchema;

QString Table() { return QLatin1String(TableName); }
QString IndexTable() { return Table() + QStringLiteral("_Text"); }

// LIKE's own characters taken literally.
QString LikeLiteral(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

// The words of the text as prefix terms of the word index, each quoted, so nothing the user
// types is read as the index's query syntax.
QString WordQuery(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    QStringList terms;
    for (auto it = word.globalMatch(text); it.hasNext();)
        terms << QLatin1Char('"') + it.next().captured() + QStringLiteral("\"*");
    return terms.join(QLatin1Char(' '));
}

// The items as this connection sees them (on a server, with its pending changes).
QString Items(TADOConnection& c) { return c.Source(Table()); }

QList<qint64> Keys(TADOConnection& c, const QString& sql, const QVariantList& values) {
    TQuery q(c, sql);
    q.BindAll(values);
    QList<qint64> keys;
    while (q.Step()) keys << q.ColumnInt(0);
    return keys;
}

// Parents before dependents, siblings by key: the order the tree shows them in.
void SortInTreeOrder(TADOConnection& c, QList<qint64>& keys) {
    QHash<qint64, qint64> parentOf;
    if (c.OnServer() && !keys.isEmpty()) {
        // Every ancestor of every match in one request: on a server each request is a round trip.
        QStringList list;
        for (qint64 k : keys) list << QString::number(k);
        TQuery up(c,
                  QStringLiteral("WITH RECURSIVE up(k, p, d) AS (SELECT %1, %2, 0 FROM %3 "
                                 "WHERE %1 = ANY(?::bigint[]) UNION ALL SELECT i.%1, i.%2, "
                                 "up.d + 1 FROM (SELECT %1, %2 FROM %3) i JOIN up ON i.%1 = up.p "
                                 "WHERE up.d < 64) "
                                 "SELECT DISTINCT k, p FROM up")
                      .arg(Name(PK), Name(NODE), Items(c)));
        up.Bind(1, u'{' + list.join(u',') + u'}');
        while (up.Step())
            parentOf.insert(up.ColumnInt(0), up.ColumnIsNull(1) ? 0 : up.ColumnInt(1));
    }
    const QString parentSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(Name(NODE), Items(c), Name(PK));
    const auto path = [&](qint64 key) {
        QList<qint64> up{key};
        // Bounded, so a loop in damaged data cannot hold the search.
        for (int depth = 0; depth < 64; ++depth) {
            auto it = parentOf.constFind(key);
            if (it == parentOf.constEnd()) {
                TQuery parent(c, parentSql);
                parent.Bind(1, key);
                const qint64 p = parent.Step() && !parent.ColumnIsNull(0) ? parent.ColumnInt(0) : 0;
                it = parentOf.insert(key, p);
            }
            if (*it == 0) break;
            key = *it;
            up.prepend(key);
        }
        return up;
    };
    QHash<qint64, QList<qint64>> paths;
    for (qint64 k : keys) paths.insert(k, path(k));
    std::sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) { return paths[a] < paths[b]; });
}

std::string TriggerSql() {
    const QString t = Table(), x = IndexTable(), n = Name(NOME), d = Name(DESCRICAO), k = Name(PK);
    return QStringLiteral(
               "CREATE TRIGGER %2_Insert AFTER INSERT ON %1 BEGIN\n"
               "  INSERT INTO %2(rowid, %3, %4) VALUES (new.%5, new.%3, new.%4); END;\n"
               "CREATE TRIGGER %2_Delete AFTER DELETE ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3, %4) VALUES ('delete', old.%5, old.%3, old.%4);"
               " END;\n"
               "CREATE TRIGGER %2_Update AFTER UPDATE OF %5, %3, %4 ON %1 BEGIN\n"
               "  INSERT INTO %2(%2, rowid, %3, %4) VALUES ('delete', old.%5, old.%3, old.%4);\n"
               "  INSERT INTO %2(rowid, %3, %4) VALUES (new.%5, new.%3, new.%4); END;\n")
        .arg(t, x, n, d, k)
        .toStdString();
}

}  // namespace

std::string TextIndexSql() {
    return QStringLiteral(
               "CREATE VIRTUAL TABLE %2 USING fts5(%3, %4, content='%1', content_rowid='%5',"
               " tokenize='unicode61 remove_diacritics 2');\n")
               .arg(Table(), IndexTable(), Name(NOME), Name(DESCRICAO), Name(PK))
               .toStdString() +
           TriggerSql();
}

// Merged into one segment after the rebuild: a word is then one look-up at any catalogue size,
// where the rebuild's many segments made it several times dearer on a million items.
std::string FillTextIndexSql() {
    return QStringLiteral(
               "INSERT INTO %1(%1) VALUES('rebuild');\n"
               "INSERT INTO %1(%1) VALUES('optimize');\n")
        .arg(IndexTable())
        .toStdString();
}

// A server's catalogue has no word index: its descriptions are read through.
bool HasTextIndex(TADOConnection& connection) {
    return !connection.OnServer() && connection.TableExists(IndexTable());
}

bool MakeTextIndex(TADOConnection& connection) {
    if (HasTextIndex(connection)) return true;
    // Made in a transaction of its own: never mixed into the user's unsaved changes.
    if (connection.OnServer() || connection.ReadOnly() || connection.BatchPending()) return false;
    try {
        SQLite::Database& db = connection.Database();
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec(TextIndexSql());
        db.exec(FillTextIndexSql());
        transaction.commit();
        return true;
    } catch (const SQLite::Exception& e) {
        qCWarning(lcDb) << "the word index could not be made:" << e.what();
        return false;
    }
}

TSearchResult FindItems(TADOConnection& connection, TSearchScope scope, const QString& text) {
    const QString folded = TCustomADODataSet::Folded(text);
    const QString anywhere = u'%' + LikeLiteral(folded) + u'%';
    const QString limit = QStringLiteral(" ORDER BY 1 LIMIT %1").arg(MaxMatches + 1);
    const QString byName = QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '\\'")
                               .arg(Name(PK), Items(connection), QLatin1String(FoldedColumn));
    TSearchResult result;
    switch (scope) {
        case TSearchScope::NameBegins: {
            // A range of the folded names' index: every name that begins with the text sorts
            // between it and the text with its last character raised.
            QString above = folded;
            if (!above.isEmpty()) above.back() = QChar(char16_t(above.back().unicode() + 1));
            result.Keys =
                Keys(connection,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 < ?")
                             .arg(Name(PK), Items(connection), QLatin1String(FoldedColumn)) +
                         limit,
                     {folded, above});
            break;
        }
        case TSearchScope::NameContains:
            result.Keys = Keys(connection, byName + limit, {anywhere});
            break;
        case TSearchScope::NameOrDescription: {
            const QString words = WordQuery(text);
            if (words.isEmpty()) {
                // No word to look for (only signs): the names that hold them.
                result.Keys = Keys(connection, byName + limit, {anywhere});
            } else if (HasTextIndex(connection) || MakeTextIndex(connection)) {
                result.Keys =
                    Keys(connection,
                         QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(IndexTable()) +
                             limit,
                         {words});
            } else {
                // Without the index (it cannot be made now): a slower reading of every item.
                // (the file engine's LIKE ignores case; the server's is told to)
                result.Keys = Keys(connection,
                                   byName +
                                       QStringLiteral(" OR lower(%1) LIKE lower(?) ESCAPE '\\'")
                                           .arg(Name(DESCRICAO)) +
                                       limit,
                                   {anywhere, u'%' + LikeLiteral(text) + u'%'});
            }
            break;
        }
    }
    if (result.Keys.size() > MaxMatches) {
        result.Cut = true;
        result.Keys.resize(MaxMatches);
    }
    SortInTreeOrder(connection, result.Keys);
    return result;
}
