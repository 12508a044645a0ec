// Copying a million items to a PostgreSQL server (pelidor-db push) against the server's own
// COPY of the same rows, prepared beforehand, into the same table. A throw-away server of its
// own; each run into a new database; the figures are medians in seconds of three runs.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <cstdio>

#include "BenchTiming.h"
#include "catalogue/CatalogueCopy.h"
#include "catalogue/CatalogueSchema.h"
#include "platform/pg/PgConnection.h"
#include "schema/ItemSchema.h"
#include "support/CatalogueGenerator.h"
#include "support/ThrowAwayServer.h"

// Times both ways with the same helper and prints them side by side; ends with 1, before any
// timing, if the server did not start.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data");
    const TGeneratedCatalogue cat = CachedCatalogue(folder, 1000000);
    TThrowAwayServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(server.Why()));
        return 1;
    }
    // The new database is made inside the timed call, as it is for the plain COPY below, so both
    // figures carry that cost.
    const double push = MedianMicros(3, [&] { CopyCatalogue(cat.Path, server.NewDatabase()); });

    // The same rows as COPY's text, made before the clock starts.
    QList<QByteArray> chunks;
    {
        SQLite::Database db(cat.Path.toStdString(), SQLite::OPEN_READONLY);
        // The column order is relied on twice: by the flag positions 3 to 8 below and by the
        // column list of the COPY statement. Change all three together.
        SQLite::Statement q(db,
                            "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, "
                            "isQuarto, isQuinto, HasDependent, DESCRICAO, IMAGEM, NOME_CI "
                            "FROM Processing ORDER BY PK");
        QByteArray chunk;
        while (q.executeStep()) {
            for (int i = 0; i < q.getColumnCount(); ++i) {
                // COPY's text format: tabs between fields, a newline after each row.
                if (i) chunk += '\t';
                const SQLite::Column c = q.getColumn(i);
                // The order of the tests matters. Null comes first, so an empty flag stays null;
                // the flags come before the integer test, which would otherwise pass a stored 1 on
                // as a number instead of true.
                TPgConnection::AppendCopyField(
                    chunk, c.isNull()           ? QVariant()
                           : (i >= 3 && i <= 8) ? QVariant(c.getInt() != 0)
                           : c.isBlob() ? QVariant(QByteArray(static_cast<const char*>(c.getBlob()),
                                                              c.getBytes()))
                           : c.isInteger() ? QVariant(qlonglong(c.getInt64()))
                                           : QVariant(QString::fromUtf8(c.getText())));
            }
            chunk += '\n';
            // Cut only after a whole row, once past 1 MiB, so a chunk never ends inside one; the
            // exchange leaves an empty buffer for the next.
            if (chunk.size() > 1024 * 1024) chunks << std::exchange(chunk, {});
        }
        // The rows left over since the last cut.
        chunks << chunk;
    }
    const double copy = MedianMicros(3, [&] {
        const QString address = server.NewDatabase();
        // The table has to exist before COPY can name it, so making it is part of the measured
        // time.
        CreateEmptyCatalogue(address);
        TPgConnection pg(address);
        pg.Exec(QStringLiteral("BEGIN"));
        pg.CopyBegin(
            QStringLiteral("COPY Processing(PK, NODE, NOME, isPrimeiro, isSegundo, "
                           "isTerceiro, isQuarto, isQuinto, HasDependent, DESCRICAO, "
                           "IMAGEM, NOME_CI) FROM STDIN"));
        for (const QByteArray& c : chunks) pg.CopyData(c);
        // The COPY must be ended before the connection can take the COMMIT.
        pg.CopyEnd();
        pg.Exec(QStringLiteral("COMMIT"));
    });
    std::printf("\nCopy of %d items to a PostgreSQL server, median seconds of three runs\n",
                cat.Items);
    // The helper gives microseconds, hence the division; the ratio needs none, and above 1 means
    // the push took longer than the plain COPY.
    std::printf("%-44s%10.2f\n%-44s%10.2f   ratio %.2f\n", "pelidor-db push", push / 1e6,
                "COPY of the same rows, prepared", copy / 1e6, push / copy);
    return 0;
}
