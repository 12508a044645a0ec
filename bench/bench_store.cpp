// The item store at 1 thousand, 100 thousand and 1 million items: each operation should cost
// about the same at every size. Prints a table of medians and the ratio of the largest size
// to the smallest; run with a folder for the generated catalogues (made once, then reused).

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "BenchTiming.h"
#include "app/DM.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "support/CatalogueGenerator.h"
#include "support/OpenItemTable.h"

namespace {

// Finds the VmRSS line of the process's status file, cuts off the six characters of its label and
// takes the first word of the rest: "VmRSS:   51200 kB" gives 51200. Returns -1 when the file
// cannot be opened, as on a system without /proc, or has no such line.
long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Child mode: open the catalogue as the program does and report the memory in use.
int ReportMemory(const QString& path) {
    // The table stays open until the function returns, so the figure printed below includes the
    // connection and the record just read. An empty name makes the exit code 1.
    TOpenItemTable t(path);
    t.Table.First();
    const QString name = t.Table.FieldByName(QStringLiteral("NOME"))->AsString();
    std::printf("%ld\n", ResidentKilobytes());
    return name.isEmpty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the folder is taken from args[1], or "--memory" would be used as a folder
    // name.
    if (args.size() == 3 && args[1] == QLatin1String("--memory")) return ReportMemory(args[2]);
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("bench-data");
    const QList<int> sizes = BenchSizes(args, 2);

    TBenchTable table(sizes);
    std::map<int, long> memory;
    std::map<int, int> counts;
    auto record = [&](const QString& op, int size, double micros) {
        table.Record(op, size, micros);
    };

    for (int size : sizes) {
        std::fprintf(stderr, "preparing the catalogue of %d items...\n", size);
        // The saves below go into a copy: the other benchmarks read the catalogues as generated.
        TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        // Declared before every table and connection on the copy, so it is destroyed after them in
        // each pass, and the folder is removed only once they are closed.
        const QTemporaryDir copies(folder + QStringLiteral("/store-XXXXXX"));
        const QString copy = copies.filePath(QStringLiteral("store.mdb"));
        if (!copies.isValid() || !QFile::copy(cat.Path, copy)) {
            std::fprintf(stderr, "the catalogue could not be copied into %s\n", qPrintable(folder));
            return 1;
        }
        // From here on everything opens the copy through cat.Path, the child process at the end
        // included.
        cat.Path = copy;
        counts[size] = cat.Items;
        // Seeded with the size, so the sequence of random numbers is the same in each run of the
        // benchmark.
        QRandomGenerator random(size);

        // The table is local to the timed body: each run opens a new one and closes it again.
        record(QStringLiteral("open + first record"), size, MedianMicros(30, [&] {
                   TOpenItemTable t(cat.Path);
                   t.Table.First();
                   (void)t.Table.FieldByName(QStringLiteral("NOME"))->AsString();
               }));

        TOpenItemTable t(cat.Path);
        // Verified as the program's own opening does, before anything is saved: the file's
        // indexes of words and of names' parts are kept by triggers the engine trusts only then.
        t.Connection.Store().Verify(ItemSchema::Description());
        record(QStringLiteral("RecordCount"), size,
               MedianMicros(300, [&] { (void)t.Table.RecordCount(); }));
        // bounded() gives 0 to Items - 1, and adding 1 makes keys 1 to Items: 1 to 1000 for a
        // catalogue of 1000.
        record(QStringLiteral("Locate PK"), size, MedianMicros(500, [&] {
                   (void)t.Table.Locate(QStringLiteral("PK"), qint64(random.bounded(cat.Items)) + 1,
                                        0);
               }));
        // Parents are drawn from 1 to the smaller of the item count and 30000: up to 1000 in a
        // catalogue of 1000, up to 30000 in one of a million. The result is ignored, so a parent
        // without children is timed as well.
        record(QStringLiteral("Locate NODE"), size, MedianMicros(500, [&] {
                   (void)t.Table.Locate(QStringLiteral("NODE"),
                                        int(random.bounded(std::min(cat.Items, 30000))) + 1, 0);
               }));
        // The same lookups straight through SQLite, for what the engine itself costs at this size.
        {
            SQLite::Database raw(cat.Path.toStdString(), SQLite::OPEN_READONLY);
            // Both statements are prepared once, outside the timed bodies, so the figures hold
            // only binding, one step and the reset.
            SQLite::Statement byKey(
                raw, "SELECT rowid FROM Processing WHERE PK=? ORDER BY rowid LIMIT 1");
            SQLite::Statement byParent(
                raw, "SELECT rowid FROM Processing WHERE NODE=? ORDER BY rowid LIMIT 1");
            record(QStringLiteral("  bare SQLite: key lookup"), size, MedianMicros(500, [&] {
                       byKey.bind(1, static_cast<int64_t>(random.bounded(cat.Items)) + 1);
                       (void)byKey.executeStep();
                       // SQLite refuses a new binding on a statement that has been stepped and not
                       // reset, so the next run depends on this.
                       byKey.reset();
                   }));
            record(QStringLiteral("  bare SQLite: parent lookup"), size, MedianMicros(500, [&] {
                       byParent.bind(
                           1, static_cast<int>(random.bounded(std::min(cat.Items, 30000))) + 1);
                       (void)byParent.executeStep();
                       byParent.reset();
                   }));
        }
        std::unique_ptr<TCustomADODataSet> clone = t.Table.CreateSameKind();
        clone->Clone(&t.Table, ltReadOnly);
        clone->Open();
        record(QStringLiteral("clone: filter + walk 10 siblings"), size, MedianMicros(300, [&] {
                   // The filter is turned off, rewritten and turned on in each run, so applying it
                   // is timed along with the walk.
                   clone->SetFiltered(false);
                   clone->SetFilter(QStringLiteral("(NODE=%1)").arg(cat.TenChildrenParent));
                   clone->SetFiltered(true);
                   int n = 0;
                   for (clone->First(); !clone->Eof(); clone->Next()) ++n;
                   // A walk that does not find exactly ten children ends the benchmark, so no
                   // figure is recorded for a wrong result.
                   if (n != 10) std::abort();
               }));
        const QStringList prefixes = NamePrefixes();
        // Kept outside the timed body so that successive runs take successive prefixes, starting
        // over after the last; the list must not be empty.
        int p = 0;
        record(QStringLiteral("Locate NOME partial, caseless"), size, MedianMicros(500, [&] {
                   (void)t.Table.Locate(QStringLiteral("NOME"), prefixes[p++ % prefixes.size()],
                                        loPartialKey | loCaseInsensitive);
               }));

        // Saving one changed record, against a bare commit of one UPDATE with the same settings.
        SQLite::Database bare(cat.Path.toStdString(), SQLite::OPEN_READWRITE, 5000);
        // In WAL mode with synchronous=FULL, SQLite syncs the log at each commit, so the bare
        // figure includes waiting for the disk.
        bare.exec("PRAGMA journal_mode=WAL");
        bare.exec("PRAGMA synchronous=FULL");
        SQLite::Statement update(bare, "UPDATE Processing SET NOME=? WHERE PK=?");
        // Shared by all the saves and posts below and raised before each, so every one writes a
        // name not used before in this pass.
        int n = 0;
        std::vector<double> store, raw;
        // The two kinds of save take turns, 20 runs each per round, so a slow spell of the disk
        // does not fall on one of them alone.
        for (int round = 0; round < 5; ++round) {
            store.push_back(MedianMicros(20, [&] {
                t.Table.Locate(QStringLiteral("PK"), cat.LastItem, 0);
                t.Table.Edit();
                t.Table.FieldByName(QStringLiteral("NOME"))
                    ->SetAsString(QStringLiteral("Nome %1").arg(++n));
                t.Table.Post();
                t.Table.UpdateBatch(arAll);
            }));
            raw.push_back(MedianMicros(20, [&] {
                bare.exec("BEGIN");
                update.bind(1, "Nome " + std::to_string(++n));
                update.bind(2, static_cast<int64_t>(cat.LastItem));
                update.exec();
                update.reset();
                bare.exec("COMMIT");
            }));
        }
        // Sorted so that index 2 is the middle of the five rounds: 395, 398, 402, 410 and 900 give
        // 402, and the one slow round does not count.
        std::sort(store.begin(), store.end());
        std::sort(raw.begin(), raw.end());
        record(QStringLiteral("Post + UpdateBatch"), size, store[2]);
        record(QStringLiteral("bare SQLite commit of one UPDATE"), size, raw[2]);

        // One post, without the journal of unsaved work and with it (appended and synced).
        const auto posts = [&](TOpenItemTable& table) {
            // Stops at Post, without UpdateBatch: the changes stay pending in the table, and the
            // caller has to cancel them.
            return MedianMicros(50, [&] {
                table.Table.Locate(QStringLiteral("PK"), cat.LastItem, 0);
                table.Table.Edit();
                table.Table.FieldByName(QStringLiteral("NOME"))
                    ->SetAsString(QStringLiteral("Nome %1").arg(++n));
                table.Table.Post();
            });
        };
        record(QStringLiteral("Post, no journal"), size, posts(t));
        // Drops the pending changes of the posts just timed, before a second table opens the same
        // file.
        t.Table.CancelBatch(arAll);
        {
            QTemporaryDir journals;
            TOpenItemTable kept(cat.Path);
            // The table comes already open, so it and its connection are closed first; the
            // journal's path is set in between, and the table is then opened with it.
            kept.Table.Close();
            kept.Connection.Close();
            kept.Connection.JournalPath = journals.filePath(QStringLiteral("unsaved.journal"));
            kept.Table.Open();
            // The check made on the first table's store does not cover this one, which has its own
            // connection.
            kept.Connection.Store().Verify(ItemSchema::Description());
            record(QStringLiteral("Post, journal kept"), size, posts(kept));
            kept.Table.CancelBatch(arAll);
        }

        // Measured in a new process, because this one also holds the clone, the extra connections
        // and whatever earlier sizes left in memory.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), cat.Path});
        child.waitForFinished(120000);
        // Only the printed number is used, not the exit code; output that is not a number is
        // stored as 0.
        memory[size] = child.readAllStandardOutput().trimmed().toLong();
    }

    std::printf("\ncatalogues of");
    for (int size : sizes) std::printf(" %d", counts[size]);
    std::printf(" items");
    table.Print("Item store");
    table.PrintRatio("saving one record / bare commit", QStringLiteral("Post + UpdateBatch"),
                     QStringLiteral("bare SQLite commit of one UPDATE"));
    std::printf("resident memory after opening (KB):");
    for (int size : sizes) std::printf("  %d: %ld", size, memory[size]);
    // The figures are in KB, so 61440 against 51200 is a difference of 10240 and prints as 10.0
    // MB.
    std::printf("  (1M - 1k: %.1f MB)\n",
                double(memory[sizes.last()] - memory[sizes.first()]) / 1024.0);
    return 0;
}
