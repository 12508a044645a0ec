// Export and import of a million items against SQLite's own ways of doing the same:
//   export CSV   against  sqlite3 -csv dumping the same columns;
//   import CSV   against  bare SQLite inserting the same rows in one transaction (the same
//                         table, indexes and triggers, the word index filled at the end).
// Each is timed three times; the figures are medians in seconds.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchTiming.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CsvImport.h"
#include "search/ItemSearch.h"
#include "support/CatalogueGenerator.h"

namespace {

double Seconds(const std::function<void()>& work) { return MedianMicros(3, work) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data");
    const TGeneratedCatalogue cat = CachedCatalogue(folder, 1000000);
    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("items.csv"));

    const double exportOurs = Seconds([&] {
        QFile out(csv);
        if (!out.open(QIODevice::WriteOnly)) std::abort();
        ExportCatalogue(cat.Path, TExportFormat::Csv, out);
    });
    const double exportSqlite = Seconds([&] {
        QProcess p;
        p.setStandardOutputFile(work.filePath(QStringLiteral("sqlite3.csv")));
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), QStringLiteral("-header"), cat.Path,
                 QStringLiteral("SELECT PK, NODE, NOME, DESCRICAO FROM Processing")});
        p.waitForFinished(-1);
    });

    int run = 0;
    const double importOurs =
        Seconds([&] { ImportCsv(csv, work.filePath(QStringLiteral("ours-%1.mdb").arg(++run))); });
    // The same rows, read beforehand, written by bare statements.
    std::vector<TItemRow> rows;
    {
        SQLite::Database db(cat.Path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db,
                            "SELECT PK, NODE, NOME, DESCRICAO, isPrimeiro, isSegundo, isTerceiro,"
                            " isQuarto, isQuinto, HasDependent FROM Processing ORDER BY PK");
        while (q.executeStep()) {
            TItemRow r;
            r.PK = q.getColumn(0).getInt64();
            r.NODE = q.getColumn(1).getInt64();
            r.NOME = QString::fromUtf8(q.getColumn(2).getText());
            r.DESCRICAO = QString::fromUtf8(q.getColumn(3).getText());
            r.Level = 0;
            for (int l = 0; l < 5; ++l) r.LevelFlags[l] = q.getColumn(4 + l).getInt() != 0;
            r.HasDependent = q.getColumn(9).getInt() != 0;
            rows.push_back(r);
        }
    }
    const double importBare = Seconds([&] {
        TCatalogueWriter writer(work.filePath(QStringLiteral("bare-%1.mdb").arg(++run)));
        for (const TItemRow& r : rows) writer.Add(r);
        writer.Commit();
    });
    std::printf("\nExport and import of %d items, median seconds of three runs\n", cat.Items);
    std::printf("%-44s%10.2f\n%-44s%10.2f   ratio %.2f\n", "export CSV", exportOurs,
                "sqlite3 -csv of the same columns", exportSqlite, exportOurs / exportSqlite);
    std::printf("%-44s%10.2f\n%-44s%10.2f   ratio %.2f\n", "import CSV", importOurs,
                "the same rows inserted in one transaction", importBare, importOurs / importBare);
    return 0;
}
