// The search at 1 thousand, 100 thousand and 1 million items: a word in names and descriptions
// should cost about the same at every size, and its first result show well within 50 ms.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchTiming.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "search/ItemSearch.h"
#include "support/CatalogueGenerator.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("bench-data");
    const QList<int> sizes = BenchSizes(args, 2);
    TBenchTable table(sizes);
    for (int size : sizes) {
        std::fprintf(stderr, "preparing the catalogue of %d items...\n", size);
        const TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        TADOConnection connection;
        TADOTable t;
        PrepareItemTable(connection, t, cat.Path);
        t.Open();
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
            word = name.section(QLatin1Char(' '), -1);
            if (FindItems(connection, TSearchScope::NameOrDescription, word).Keys.size() == 1)
                break;
        }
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
        table.Record(QStringLiteral("a common word (\"exemplo\", in descriptions), all ordered"),
                     size, MedianMicros(5, [&] {
                         (void)FindItems(connection, TSearchScope::NameOrDescription,
                                         QStringLiteral("exemplo"));
                     }));
        table.Record(
            QStringLiteral("names that begin with the text (all matches)"), size,
            MedianMicros(20, [&] { (void)FindItems(connection, TSearchScope::NameBegins, name); }));
        table.Record(QStringLiteral("names that contain the text (reads every name)"), size,
                     MedianMicros(5, [&] {
                         (void)FindItems(connection, TSearchScope::NameContains, word);
                     }));
    }
    table.Print("Search");

    // The first search in a catalogue folded the older way writes its folded names again, once:
    // at the largest size, every name written again.
    const TGeneratedCatalogue largest = CachedCatalogue(folder, sizes.last());
    QTemporaryDir work;
    const QString older = work.filePath(QStringLiteral("older.mdb"));
    QFile::copy(largest.Path, older);
    {
        SQLite::Database db(older.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE Processing SET NOME_CI = NOME");
        db.exec("PRAGMA user_version = 1");
    }
    TADOConnection connection;
    TADOTable t;
    PrepareItemTable(connection, t, older);
    t.Open();
    QElapsedTimer refold;
    refold.start();
    const bool done = RefoldNames(connection);
    std::printf("\n%d items folded the older way: folded again at the first search in %lld ms%s\n",
                sizes.last(), static_cast<long long>(refold.elapsed()), done ? "" : " (refused)");
    return 0;
}
