// The search at 1 thousand, 100 thousand and 1 million items: a word in names and descriptions
// should cost about the same at every size, and its first result show well within 50 ms. Each
// search is set beside a floor on SQLite's C API, statements prepared once: the least that finds
// the same first match (the word index's matches, then the tree walked from the top until one of
// them; the first name of a range of the folded names; every folded name read for a part of one).

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "BenchTiming.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "search/ItemSearch.h"
#include "support/CatalogueGenerator.h"

namespace {

// Runs the floor searches over one read-only connection, with statements prepared once and reset
// after use, so the timed calls carry no SQL parsing. Searches give an item's key, or 0 when
// nothing matches. Those that promise tree order get it in one of two ways: climbing from each
// match to its root and comparing the paths, or walking the tree down from the top until a match
// turns up. Climbing costs by the number of matches, walking by how far down the first one lies.
// The indexes the statements name must exist before an object is made.
class TBareSearch {
public:
    explicit TBareSearch(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READONLY, nullptr);
        Prepare(&FWords, "SELECT rowid FROM Processing_Text WHERE Processing_Text MATCH ?");
        // Steps through siblings: the child of a parent with the next higher key. Asking with key
        // 0 gives the first child, and parent 0 stands for the top of the tree.
        Prepare(&FAfter, "SELECT PK FROM Processing WHERE NODE=? AND PK>? ORDER BY PK LIMIT 1");
        Prepare(&FBegins,
                "SELECT PK FROM Processing WHERE NOME_CI>=? AND NOME_CI<? ORDER BY NOME_CI, PK "
                "LIMIT 1");
        Prepare(&FContains, "SELECT PK FROM Processing WHERE NOME_CI LIKE ? ESCAPE '\\'");
        Prepare(&FParts, "SELECT rowid FROM Processing_Parts WHERE NOME_CI GLOB ?");
        Prepare(&FParent, "SELECT NODE FROM Processing WHERE PK=?");
        Prepare(&FAfterNamed,
                "SELECT PK, NOME_CI FROM Processing WHERE NODE=? AND PK>? ORDER BY PK LIMIT 1");
        Prepare(&FRow,
                "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, isQuarto, isQuinto, "
                "HasDependent, DESCRICAO FROM Processing WHERE PK=?");
    }
    ~TBareSearch() {
        // Statements go before the connection, since sqlite3_close refuses to close while any is
        // unfinalized. Finalizing a null one does nothing.
        for (sqlite3_stmt* s :
             {FWords, FAfter, FBegins, FContains, FParts, FParent, FAfterNamed, FRow})
            sqlite3_finalize(s);
        sqlite3_close(FDb);
    }
    // The word index's matches of a word taken as a prefix, then the first of them in tree order:
    // of a few, their paths compared; of many, the tree walked from the top until one.
    qint64 Word(const QByteArray& word) {
        // The quotes make the word a plain string to the index's query syntax, and the star after
        // them asks for a prefix: exemplo becomes "exemplo"*, which also finds exemplos.
        const QByteArray term = '"' + word + "\"*";
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long
        // the local byte array lives.
        sqlite3_bind_text(FWords, 1, term.constData(), int(term.size()), SQLITE_TRANSIENT);
        // A set, because the walk asks of each item it visits whether it is a match.
        std::unordered_set<qint64> matches;
        while (sqlite3_step(FWords) == SQLITE_ROW) matches.insert(sqlite3_column_int64(FWords, 0));
        // Without the reset the next call could not bind its word: SQLite refuses to bind to a
        // statement still in use.
        sqlite3_reset(FWords);
        // Up to 20 matches are compared by their paths, a few parent lookups each. From 21 on the
        // walk is used, as it can stop at the first match it meets. No match at all goes to
        // FirstByPath, which gives 0.
        if (matches.size() > 20) return FirstInTreeOrder(matches);
        return FirstByPath(std::vector<qint64>(matches.begin(), matches.end()));
    }
    // The first name in name order, not tree order, with the lower key first among equal names.
    // The text must not be empty, since its last byte is read and changed.
    qint64 Begins(const QByteArray& folded) {
        QByteArray above = folded;
        // Raising the last byte gives the range's open end: for "mesa 77" it is "mesa 78", so
        // "mesa 77" and "mesa 770" fall inside and "mesa 78" outside. The last byte of UTF-8 text
        // is at most 0xBF, so the step cannot wrap to zero.
        above.back() = char(above.back() + 1);
        sqlite3_bind_text(FBegins, 1, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(FBegins, 2, above.constData(), int(above.size()), SQLITE_TRANSIENT);
        const qint64 k = sqlite3_step(FBegins) == SQLITE_ROW ? sqlite3_column_int64(FBegins, 0) : 0;
        sqlite3_reset(FBegins);
        return k;
    }
    // Every folded name read; of the few that hold the text, the first in tree order (their
    // paths compared).
    qint64 Contains(const QByteArray& folded) {
        return FirstByPath(KeysOf(FContains, '%' + folded + '%'));
    }
    // The first name in tree order that holds the text, the tree walked from the top: the least
    // that finds it where many hold it.
    qint64 FirstHolding(const QByteArray& folded) {
        // The keys from a root down to the item last visited; its size is that item's level.
        std::vector<qint64> path;
        // Gives the next child of parent above key, or 0, and tells through holds whether its name
        // has the text. The name is examined before the reset, because SQLite's pointer to it is
        // no longer valid afterwards.
        const auto after = [&](qint64 parent, qint64 key, bool* holds) {
            sqlite3_bind_int64(FAfterNamed, 1, parent);
            sqlite3_bind_int64(FAfterNamed, 2, key);
            qint64 k = 0;
            if (sqlite3_step(FAfterNamed) == SQLITE_ROW) {
                k = sqlite3_column_int64(FAfterNamed, 0);
                const char* name =
                    reinterpret_cast<const char*>(sqlite3_column_text(FAfterNamed, 1));
                *holds = name && std::strstr(name, folded.constData());
            }
            sqlite3_reset(FAfterNamed);
            return k;
        };
        // Visits a parent before its children. With roots 1 and 2, and 3 and 4 under 1, the order
        // is 1, 3, 4, 2: from 3, which has no children, the walk pops back to 1 and asks for the
        // child after 3.
        for (;;) {
            bool holds = false;
            // Children are looked for only while the path has fewer than six keys, so the walk
            // reaches the sixth level and no deeper.
            qint64 found = path.size() < 6 ? after(path.empty() ? 0 : path.back(), 0, &holds) : 0;
            while (!found && !path.empty()) {
                const qint64 left = path.back();
                path.pop_back();
                found = after(path.empty() ? 0 : path.back(), left, &holds);
            }
            // The path is empty here and no root is left: the whole walk found nothing.
            if (!found) return 0;
            path.push_back(found);
            if (holds) return found;
        }
    }
    // An item's row as the window's table reads it to show the item (every column but the
    // picture); false when there is none.
    bool Row(qint64 key) {
        sqlite3_bind_int64(FRow, 1, key);
        const bool found = sqlite3_step(FRow) == SQLITE_ROW;
        // The column count is the same with or without a row, so found must guard the loop: values
        // may be read only while the statement stands on a row.
        for (int c = 0; found && c < sqlite3_column_count(FRow); ++c) {
            // Each value is fetched by the type it is stored as, so no conversion is added to the
            // time. A null goes the text way and comes back as a null pointer.
            if (sqlite3_column_type(FRow, c) == SQLITE_INTEGER)
                (void)sqlite3_column_int64(FRow, c);
            else
                (void)sqlite3_column_text(FRow, c);
        }
        sqlite3_reset(FRow);
        return found;
    }
    // The same through the index of the names' parts.
    qint64 Parts(const QByteArray& folded) {
        // GLOB's wildcard is the star, where LIKE in Contains takes the percent sign.
        return FirstByPath(KeysOf(FParts, '*' + folded + '*'));
    }

private:
    // The keys a statement of one pattern gives.
    static std::vector<qint64> KeysOf(sqlite3_stmt* s, const QByteArray& pattern) {
        // The caller puts the wildcards into the pattern, so this serves both the LIKE and the
        // GLOB statement.
        sqlite3_bind_text(s, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        std::vector<qint64> keys;
        while (sqlite3_step(s) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
        return keys;
    }
    // Tree order is the order of the paths from the root, compared key by key. Item 40 under root
    // 1 has the path 1, 40 and item 9 under root 2 has 2, 9, so 40 comes first despite its higher
    // key. A parent's path is the start of its children's and sorts before them.
    qint64 FirstByPath(const std::vector<qint64>& keys) {
        if (keys.size() == 1) return keys.front();  // one match is the first: no path to compare
        std::vector<std::vector<qint64>> paths;
        for (qint64 key : keys) paths.push_back({key});
        for (auto& path : paths) {
            // Climbs until the parent is 0 or has no row. The limit of eight keys also ends the
            // climb if an item were its own ancestor.
            for (qint64 k = path.front(); k != 0 && path.size() < 8;) {
                sqlite3_bind_int64(FParent, 1, k);
                k = sqlite3_step(FParent) == SQLITE_ROW ? sqlite3_column_int64(FParent, 0) : 0;
                sqlite3_reset(FParent);
                if (k) path.insert(path.begin(), k);
            }
        }
        // Parents were inserted in front, so the last key of a path is still the match itself. The
        // empty case is tested first because there would be no smallest path to read.
        return paths.empty() ? 0 : std::min_element(paths.begin(), paths.end())->back();
    }
    void Prepare(sqlite3_stmt** s, const char* sql) {
        sqlite3_prepare_v2(FDb, sql, -1, s, nullptr);
    }
    qint64 After(qint64 parent, qint64 key) {
        sqlite3_bind_int64(FAfter, 1, parent);
        sqlite3_bind_int64(FAfter, 2, key);
        const qint64 k = sqlite3_step(FAfter) == SQLITE_ROW ? sqlite3_column_int64(FAfter, 0) : 0;
        sqlite3_reset(FAfter);
        return k;
    }
    // The same walk as in FirstHolding, but an item is tested by its key and the depth has no
    // limit. The set is not changed, so the loop's condition only turns away an empty one.
    qint64 FirstInTreeOrder(const std::unordered_set<qint64>& matches) {
        std::vector<qint64> path;
        while (!matches.empty()) {
            qint64 found = After(path.empty() ? 0 : path.back(), 0);
            while (!found && !path.empty()) {
                // The item just left has nothing more below it; its key is where the search for
                // the next sibling goes on.
                const qint64 left = path.back();
                path.pop_back();
                found = After(path.empty() ? 0 : path.back(), left);
            }
            if (!found) return 0;
            path.push_back(found);
            if (matches.count(found)) return found;
        }
        return 0;
    }
    sqlite3* FDb = nullptr;
    sqlite3_stmt *FWords = nullptr, *FAfter = nullptr, *FBegins = nullptr, *FContains = nullptr,
                 *FParts = nullptr, *FParent = nullptr, *FAfterNamed = nullptr, *FRow = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("bench-data");
    // The second argument may list other sizes, as in 1000,5000. They should rise: the table
    // divides the last size's cost by the first's, and the last one is used as the largest at the
    // end.
    const QList<int> sizes = BenchSizes(args, 2);
    TBenchTable table(sizes);
    for (int size : sizes) {
        std::fprintf(stderr, "preparing the catalogue of %d items...\n", size);
        const TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        // Declared before the table, so destroyed after it.
        TADOConnection connection;
        TADOTable t;
        PrepareItemTable(connection, t, cat.Path);
        t.Open();
        // Done ahead of the measurements, so that making the index is reported by itself and
        // enters no median.
        if (!HasTextIndex(connection)) {
            QElapsedTimer made;
            made.start();
            MakeTextIndex(connection);
            std::printf("%d items: word index made for an older catalogue in %lld ms\n", size,
                        static_cast<long long>(made.elapsed()));
        }
        // The number in the name of the last item whose number no other item has: a word one
        // item has at every size (the numbers are drawn at random, so some repeat).
        QString name, word;
        for (qint64 key = cat.LastItem; key > 0; --key) {
            (void)t.Locate(QStringLiteral("PK"), key, 0);
            name = t.FieldByName(QStringLiteral("NOME"))->AsString();
            // The last word of the name: "Mesa 4821" gives "4821".
            word = name.section(QLatin1Char(' '), -1);
            if (FindItems(connection, TSearchScope::NameOrDescription, word).Keys.size() == 1)
                break;
        }
        {
            // An older cached catalogue gets the index of its names' parts at the first search
            // of a part, once.
            QElapsedTimer made;
            made.start();
            (void)FindItems(connection, TSearchScope::NameContains, word);
            // Over a second is taken to mean that the index was made in this call; a quicker
            // search is not reported.
            if (made.elapsed() > 1000)
                std::printf("%d items: names' parts index made at the first search in %lld ms\n",
                            size, static_cast<long long>(made.elapsed()));
        }
        // Opened only now, since preparing a statement fails when a table it names, such as
        // Processing_Parts, does not exist yet.
        TBareSearch bare(cat.Path);
        // Folded here, outside the timed calls, because the range and GLOB statements compare the
        // text just as they are given it.
        const QByteArray foldedWord = TCustomADODataSet::Folded(word).toUtf8();
        const QByteArray foldedName = TCustomADODataSet::Folded(name).toUtf8();
        // The labels are also the keys PrintRatio looks up below, leading spaces included, so a
        // label must be changed in both places. Each floor aborts on a result of 0, so that a
        // search that found nothing is not timed as a fast one.
        table.Record(QStringLiteral("  C floor: the word's matches, the first in tree order"), size,
                     MedianMicros(50, [&] {
                         if (!bare.Word(foldedWord)) std::abort();
                     }));
        table.Record(QStringLiteral("  C floor: the same, and that item's row read"), size,
                     MedianMicros(50, [&] {
                         if (!bare.Row(bare.Word(foldedWord))) std::abort();
                     }));
        // Five runs instead of 50, as each one reads all the word's matches into the set before
        // the walk begins.
        table.Record(QStringLiteral("  C floor: a common word's matches, the first in tree order"),
                     size, MedianMicros(5, [&] {
                         if (!bare.Word("exemplo")) std::abort();
                     }));
        table.Record(QStringLiteral("  C floor: the first name of the range"), size,
                     MedianMicros(20, [&] {
                         if (!bare.Begins(foldedName)) std::abort();
                     }));
        table.Record(QStringLiteral("  C floor: every name read, the first match in tree order"),
                     size, MedianMicros(5, [&] {
                         if (!bare.Contains(foldedWord)) std::abort();
                     }));
        table.Record(QStringLiteral("  C floor: the names' parts index, the first in tree order"),
                     size, MedianMicros(20, [&] {
                         if (!bare.Parts(foldedWord)) std::abort();
                     }));
        for (const char* common : {"ecla", "77"})
            table.Record(QStringLiteral("  C floor: the tree walked to the first name with \"%1\"")
                             .arg(QLatin1String(common)),
                         size, MedianMicros(20, [&] {
                             if (!bare.FirstHolding(common)) std::abort();
                         }));
        table.Record(
            QStringLiteral("word in names and descriptions, first found"), size,
            MedianMicros(50, [&] {
                if (FindItems(connection, TSearchScope::NameOrDescription, word).Keys.isEmpty())
                    std::abort();
            }));
        // The search of the row above plus moving the table to the match; the difference between
        // the two rows is the cost of showing the item.
        table.Record(QStringLiteral("word in names and descriptions, first shown"), size,
                     MedianMicros(50, [&] {
                         const TSearchResult r =
                             FindItems(connection, TSearchScope::NameOrDescription, word);
                         if (!r.Keys.isEmpty()) (void)t.Locate(QStringLiteral("PK"), r.Keys[0], 0);
                     }));
        table.Record(QStringLiteral("a common word (\"exemplo\"), its first match shown"), size,
                     MedianMicros(5, [&] {
                         const TSearchResult r =
                             FindFirstItems(connection, TSearchScope::NameOrDescription,
                                            QStringLiteral("exemplo"));
                         if (r.First) (void)t.Locate(QStringLiteral("PK"), r.First, 0);
                     }));
        // Set beside the row above, this shows what finding and ordering all the matches costs
        // over finding the first.
        table.Record(QStringLiteral("a common word (\"exemplo\", in descriptions), all ordered"),
                     size, MedianMicros(5, [&] {
                         (void)FindItems(connection, TSearchScope::NameOrDescription,
                                         QStringLiteral("exemplo"));
                     }));
        table.Record(
            QStringLiteral("names that begin with the text (all matches)"), size,
            MedianMicros(20, [&] { (void)FindItems(connection, TSearchScope::NameBegins, name); }));
        for (const char* common : {"ecla", "77"})
            table.Record(QStringLiteral("names with \"%1\", as many have, first shown")
                             .arg(QLatin1String(common)),
                         size, MedianMicros(20, [&] {
                             const TSearchResult r = FindFirstItems(
                                 connection, TSearchScope::NameContains, QLatin1String(common));
                             // First is 0 when the search gave no separate first match; the first
                             // of its keys then serves. value(0) gives 0 for an empty list, which
                             // ends the run.
                             const qint64 first = r.First ? r.First : r.Keys.value(0);
                             if (!first) std::abort();
                             (void)t.Locate(QStringLiteral("PK"), first, 0);
                         }));
        table.Record(QStringLiteral("names that contain the text"), size, MedianMicros(20, [&] {
                         (void)FindItems(connection, TSearchScope::NameContains, word);
                     }));
    }
    // Printed after the last size, because each row needs a figure for every size.
    table.Print("Search");
    table.PrintRatio("a word, first found / C floor",
                     QStringLiteral("word in names and descriptions, first found"),
                     QStringLiteral("  C floor: the word's matches, the first in tree order"));
    table.PrintRatio("a word, first shown / C floor",
                     QStringLiteral("word in names and descriptions, first shown"),
                     QStringLiteral("  C floor: the word's matches, the first in tree order"));
    table.PrintRatio("a word, first shown / C floor with its row read",
                     QStringLiteral("word in names and descriptions, first shown"),
                     QStringLiteral("  C floor: the same, and that item's row read"));
    table.PrintRatio("a common word, first shown / C floor",
                     QStringLiteral("a common word (\"exemplo\"), its first match shown"),
                     QStringLiteral("  C floor: a common word's matches, the first in tree order"));
    // The two sides do different work: all matches against only the first, so the ratio includes
    // the cost of the rest.
    table.PrintRatio("names beginning, all matches / C floor's first",
                     QStringLiteral("names that begin with the text (all matches)"),
                     QStringLiteral("  C floor: the first name of the range"));
    table.PrintRatio("names containing / C floor reading every name",
                     QStringLiteral("names that contain the text"),
                     QStringLiteral("  C floor: every name read, the first match in tree order"));
    for (const char* common : {"ecla", "77"})
        table.PrintRatio(qPrintable(QStringLiteral("names with \"%1\", first shown / C floor")
                                        .arg(QLatin1String(common))),
                         QStringLiteral("names with \"%1\", as many have, first shown")
                             .arg(QLatin1String(common)),
                         QStringLiteral("  C floor: the tree walked to the first name with \"%1\"")
                             .arg(QLatin1String(common)));
    // The same timings as in the ratio against reading every name, now against the floor that has
    // an index to use.
    table.PrintRatio("names containing / C floor on the parts index",
                     QStringLiteral("names that contain the text"),
                     QStringLiteral("  C floor: the names' parts index, the first in tree order"));

    // The first search in a catalogue folded the older way writes its folded names again, once:
    // at the largest size, every name written again.
    const TGeneratedCatalogue largest = CachedCatalogue(folder, sizes.last());
    QTemporaryDir work;
    const QString older = work.filePath(QStringLiteral("older.mdb"));
    // Worked on as a copy, so the cached catalogue keeps its folded names and index for later
    // runs.
    QFile::copy(largest.Path, older);
    {
        // Made before the index of the names' parts, as such a file was.
        SQLite::Database db(older.toStdString(), SQLite::OPEN_READWRITE);
        // The triggers go before the table and before the update below, so none named here is left
        // to fire on the changed names once the table is gone.
        for (const char* t : {"Insert", "Delete", "Update"})
            db.exec(std::string("DROP TRIGGER IF EXISTS Processing_Parts_") + t);
        db.exec("DROP TABLE IF EXISTS Processing_Parts");
        // Puts the unfolded name in the folded column of every row, which leaves the whole
        // catalogue to be folded again.
        db.exec("UPDATE Processing SET NOME_CI = NOME");
        // SQLite keeps this number in the file for the application's own use; here it marks the
        // copy as the older kind.
        db.exec("PRAGMA user_version = 1");
    }
    TADOConnection connection;
    TADOTable t;
    PrepareItemTable(connection, t, older);
    t.Open();
    QElapsedTimer refold;
    refold.start();
    // Timed once and not as a median, since the first call changes the file and a second would not
    // meet the same work. Opening the catalogue is left out of the time.
    const bool done = RefoldNames(connection);
    std::printf("\n%d items folded the older way: folded again at the first search in %lld ms%s\n",
                sizes.last(), static_cast<long long>(refold.elapsed()), done ? "" : " (refused)");
    return 0;
}
