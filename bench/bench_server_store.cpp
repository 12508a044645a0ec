// The item store on a PostgreSQL server at 1 thousand, 100 thousand and 1 million items (the
// generated catalogues pushed to a throw-away server): what each user action costs in time and in
// round trips to the server, and the ratio of the largest size to the smallest.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <map>

#include "BenchTiming.h"
#include "catalogue/CatalogueCopy.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "search/ItemSearch.h"
#include "support/CatalogueGenerator.h"
#include "support/OpenItemTable.h"
#include "support/ThrowAwayServer.h"

namespace {

quint64 RoundTrips(const TOpenItemTable& t) { return t.Connection.Store().RoundTrips(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("bench-data");
    const QList<int> sizes = BenchSizes(args, 2);
    TThrowAwayServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_server_store: %s\n", qPrintable(server.Why()));
        return 1;
    }

    TBenchTable table(sizes);
    std::map<QString, std::map<int, double>> trips;  // round trips per action, by size
    QStringList order;
    // Times an action (median of n) and counts its round trips once its statements are prepared
    // (a statement's first run goes unprepared, its second also prepares it).
    auto measure = [&](const QString& action, int size, TOpenItemTable& t, int n, auto&& run) {
        run();
        run();
        const quint64 before = RoundTrips(t);
        run();
        trips[action][size] = double(RoundTrips(t) - before);
        if (!order.contains(action)) order << action;
        table.Record(action, size, MedianMicros(n, run));
    };

    for (int size : sizes) {
        std::fprintf(stderr, "preparing the catalogue of %d items...\n", size);
        const TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        const QString address = server.NewDatabase();
        CopyCatalogue(cat.Path, address);
        QRandomGenerator random(size);

        {
            // Opening: a new connection each time, so prepared statements do not carry over.
            const QString action = QStringLiteral("open + first record");
            if (!order.contains(action)) order << action;
            TOpenItemTable once(address);
            once.Table.First();
            (void)once.Table.FieldByName(QStringLiteral("NOME"))->AsString();
            trips[action][size] = double(RoundTrips(once));
            table.Record(action, size, MedianMicros(20, [&] {
                             TOpenItemTable t(address);
                             t.Table.First();
                             (void)t.Table.FieldByName(QStringLiteral("NOME"))->AsString();
                         }));
        }
        TOpenItemTable t(address);
        measure(QStringLiteral("RecordCount"), size, t, 200, [&] { (void)t.Table.RecordCount(); });
        measure(QStringLiteral("Locate PK"), size, t, 300, [&] {
            (void)t.Table.Locate(QStringLiteral("PK"), qint64(random.bounded(cat.Items)) + 1, 0);
        });
        measure(QStringLiteral("focus a fifth-level item"), size, t, 300, [&] {
            (void)t.Table.Locate(QStringLiteral("PK"), cat.DeepItem, 0);
            (void)t.Table.FieldByName(QStringLiteral("NOME"))->AsString();
        });
        measure(QStringLiteral("Next"), size, t, 300, [&] {
            t.Table.Next();
            if (t.Table.Eof()) t.Table.First();
        });
        std::unique_ptr<TCustomADODataSet> clone = t.Table.CreateSameKind();
        clone->Clone(&t.Table, ltReadOnly);
        clone->Open();
        const auto expand = [&](qint64 parent, int expected) {
            clone->SetFiltered(false);
            clone->SetFilter(QStringLiteral("(NODE=%1)").arg(parent));
            clone->SetFiltered(true);
            int n = 0;
            for (clone->First(); !clone->Eof(); clone->Next()) ++n;
            if (n != expected) std::abort();
        };
        measure(QStringLiteral("expand 10 children"), size, t, 200,
                [&] { expand(cat.TenChildrenParent, 10); });
        measure(QStringLiteral("expand 1000 children"), size, t, 20,
                [&] { expand(cat.ThousandChildrenParent, 1000); });
        const QStringList prefixes = NamePrefixes();
        int p = 0;
        measure(QStringLiteral("Locate NOME partial, caseless"), size, t, 300, [&] {
            (void)t.Table.Locate(QStringLiteral("NOME"), prefixes[p++ % prefixes.size()],
                                 loPartialKey | loCaseInsensitive);
        });
        // A name only one item has: the index's own cost, apart from how many items match.
        t.Table.Locate(QStringLiteral("PK"), cat.LastItem, 0);
        const QString lastName = t.Table.FieldByName(QStringLiteral("NOME"))->AsString();
        measure(QStringLiteral("search: names beginning, one match"), size, t, 100,
                [&] { (void)FindItems(t.Connection, TSearchScope::NameBegins, lastName); });
        // "rato 5": more items match the larger the catalogue (4,238 at a million), each put in
        // tree order.
        measure(QStringLiteral("search: names beginning"), size, t, 100, [&] {
            (void)FindItems(t.Connection, TSearchScope::NameBegins, QStringLiteral("rato 5"));
        });
        measure(QStringLiteral("search: a word no item has, names + descriptions"), size, t, 50,
                [&] {
                    (void)FindItems(t.Connection, TSearchScope::NameOrDescription,
                                    QStringLiteral("zzqx"));
                });
        int n = 0;
        measure(QStringLiteral("save one change"), size, t, 50, [&] {
            t.Table.Locate(QStringLiteral("PK"), cat.LastItem, 0);
            t.Table.Edit();
            t.Table.FieldByName(QStringLiteral("NOME"))
                ->SetAsString(QStringLiteral("Nome %1").arg(++n));
            t.Table.Post();
            t.Table.UpdateBatch(arAll);
        });
    }

    table.Print("Item store on a PostgreSQL server");
    std::printf("\nround trips per action (after its statements were prepared in the session)\n");
    for (const QString& action : order) {
        std::printf("%-44s", qPrintable(action));
        for (int size : sizes) std::printf("%10.0f", trips[action][size]);
        std::printf("\n");
    }
    return 0;
}
