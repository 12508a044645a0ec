/*
 * Checks that saves to a PostgreSQL server survive outages. Each round has TSaveDriver save a
 * batch through a proxy while one of three faults is caused, makes a failed save again, and
 * compares what the server then holds with the digest announced before the save. The faults and
 * the checks use the direct address, so the proxy does not affect them. The rounds share one
 * driver and one database, so each starts from the state the last one left, and the run ends at
 * the first failure.
 */
#include "faults/ServerOutages.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "catalogue/CatalogueSchema.h"
#include "catalogue/CatalogueTree.h"
#include "faults/CatalogueDigest.h"
#include "faults/SaveDriver.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "platform/pg/PgConnection.h"
#include "schema/ItemSchema.h"
#include "support/ReplyDropProxy.h"
#include "support/ThrowAwayServer.h"

namespace {

// The values index OutageNames and the hit counters and come from the round number, so their order
// and number must match in all of these places.
enum class TOutage { Stop, Terminate, DropReply };
const char* const OutageNames[] = {"server stopped", "backend terminated", "reply dropped"};

// What the server holds, read through a connection of its own.
QByteArray ServerDigest(const QString& address, QString* treeFault) {
    // Reads through a separate read-only store, so it sees what the server has committed and
    // nothing the driver still holds as pending.
    TStoreOptions options;
    options.ReadOnly = true;
    const auto store = OpenCatalogueStore(address, options);
    const QString table = QLatin1String(ItemSchema::TableName);
    const TTreeCheck tree = CheckCatalogueTree(*store);
    // treeFault is written only when the tree is unsound; the caller passes it in empty.
    if (!tree.Sound())
        *treeFault = QStringLiteral("the tree is not sound: ") +
                     (tree.Problems.isEmpty() ? QString() : tree.Problems.first().Text);
    return CatalogueDigest(*store, table,
                           store->RowCountSql(table, QLatin1String(ItemSchema::RowCounterTable)));
}

// Runs the save again until the server answers, for at most a minute; gives the last error.
QString SaveAgain(TSaveDriver& driver) {
    QElapsedTimer clock;
    clock.start();
    QString last;
    // The limit is tested between tries, so a try begun just before the minute is up still runs to
    // its end. An empty result means the save went through.
    while (clock.elapsed() < 60000) {
        try {
            driver.Save();
            return QString();
        } catch (const EDatabaseError& e) {
            last = e.Message();
        }
        QThread::msleep(100);
    }
    return QStringLiteral("the save could not be made again: ") + last;
}

}  // namespace

int RunServerOutages(const TOutageOptions& options) {
    // Server, proxy, journal folder and driver are declared in the order they depend on each
    // other; they are destroyed in reverse, so the driver goes while the rest still exists.
    TThrowAwayServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "outage: no throw-away server: %s\n", qPrintable(server.Why()));
        return 1;
    }
    const QString address = server.NewDatabase();
    CreateEmptyCatalogue(address);
    TReplyDropProxy proxy(server.SocketFolder());
    if (!proxy.Running()) {
        std::fprintf(stderr, "outage: the go-between for dropped replies did not start\n");
        return 1;
    }
    // The driver goes through the go-between; the checks and the faults go straight.
    QString viaProxy = address;
    // Swaps just the host value, up to the next "&", for the proxy's folder; the rest of the
    // address stays as it was.
    viaProxy.replace(QRegularExpression(QStringLiteral("host=[^&]*")),
                     QStringLiteral("host=") + proxy.Folder());
    QTemporaryDir journal;
    std::mt19937 random(options.Seed);
    // The location is not a file here, so the journal gets a temporary folder. Large texts run
    // from 512 Ki to 1 Mi characters.
    TSaveDriver driver(viaProxy, random(), 1024 * 1024, journal.path());

    int failures = 0, injected = 0;
    int hit[3] = {0, 0, 0};
    // Sets the range of the next delay, from 0 to five quarters of this: with 20 ms, 0 to 25 ms.
    qint64 saveMs = 20;  // how long the last save that met no fault took
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= options.Rounds && failures == 0; ++round) {
        // Rounds 1, 2 and 3 stop, terminate and drop a reply; round 4 stops again.
        const auto outage = TOutage((round - 1) % 3);
        // The fault comes at any moment of a save as long as the last: before it, inside, just
        // after.
        const int delay = int(random() % quint32(saveMs * 5 / 4 + 1));
        QElapsedTimer saving;
        QByteArray expected;
        std::thread fault;
        QString why, faultWhy;
        bool raised = false;
        try {
            // Called once the batch is posted and just before it is saved, so both the stopwatch
            // and the fault's delay count from the start of the save itself.
            driver.SaveBatch([&](const QByteArray& digest) {
                expected = digest;
                saving.start();
                // Needs no thread or delay: the proxy is armed here and acts on the reply when it
                // comes.
                if (outage == TOutage::DropReply) {
                    proxy.DropNextCommitReply();
                    return;
                }
                // The thread works on this round's locals by reference, so it has to be joined
                // before the round ends.
                fault = std::thread([&, outage, delay] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    if (outage == TOutage::Stop) {
                        if (!server.Restart())
                            faultWhy = QStringLiteral("restart: ") + server.Why();
                        return;
                    }
                    TPgConnection admin(address);
                    // Ends the other sessions on this database, the driver's among them; the
                    // pg_backend_pid() test spares the one running the query.
                    admin.Exec(QStringLiteral(
                        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
                });
            });
        } catch (const EDatabaseError& e) {
            raised = true;
            if (e.Message().contains(QLatin1String(TThrowAwayServer::Password)))
                why = QStringLiteral("the message shows the password");
        } catch (const std::exception& e) {
            // What the program does not know as its own ends it at the window.
            why = QStringLiteral("an error not the program's own escaped the save: ") +
                  QString::fromLocal8Bit(e.what());
        }
        // Taken before the join, so that waiting for a late fault or a restart does not count as
        // saving time.
        const qint64 took = saving.elapsed();
        // The join must come before faultWhy is read, since the thread may still be writing it.
        if (fault.joinable()) fault.join();
        if (why.isEmpty()) why = faultWhy;
        ++injected;
        // A fault that came too late to fail the save is not counted as a hit, and that save's
        // time sets the next range, at least 1 ms.
        if (raised)
            ++hit[int(outage)];
        else
            saveMs = std::max<qint64>(1, took);
        // Tested before saving again: with nothing pending, a second save could succeed without
        // writing the lost batch.
        if (why.isEmpty() && raised && !driver.Pending())
            why = QStringLiteral("the save failed and its batch is no longer pending");
        // If the server had already committed when the reply was lost, this repeats a batch it
        // holds; the comparison below shows whether the result is still exactly the expected one.
        if (why.isEmpty() && raised) why = SaveAgain(driver);
        // A fault that came after the save finds the connection lost at the next request: the
        // digest's reading makes it again.
        if (why.isEmpty()) {
            QString treeFault;
            QByteArray held;
            // A digest is never empty, so an empty held means a failed try. With 100 ms between
            // tries, 600 of them give the server at least a minute.
            for (int attempt = 0; attempt < 600 && held.isEmpty(); ++attempt) {
                try {
                    held = ServerDigest(address, &treeFault);
                    (void)driver.Digest();
                } catch (const EDatabaseError&) {
                    // Also reached when the server answered but the driver could not, so both have
                    // to succeed in the same try.
                    held.clear();
                    QThread::msleep(100);
                }
            }
            // Goes from the broadest fault to the narrowest, so the message names the first cause.
            // The digests are comparable because both were read through a store.
            if (held.isEmpty())
                why = QStringLiteral("the server did not come back");
            else if (!treeFault.isEmpty())
                why = treeFault;
            else if (held != expected)
                why = QStringLiteral("the server holds other items than the save meant");
            else if (driver.Pending())
                why = QStringLiteral("saved, yet still pending");
        }
        if (!why.isEmpty()) {
            ++failures;
            std::fprintf(stderr, "outage: round %d (%s after %d ms%s): %s\n", round,
                         OutageNames[int(outage)], delay, raised ? ", the save failed" : "",
                         qPrintable(why));
        }
    }
    // Batches counts finished saves, so a round whose save was made again adds one, not two.
    const TSaveDriver::TCounts& c = driver.Counts();
    std::printf(
        "outage: %d rounds, %d faults injected; saves failed and made again: %d stopped, "
        "%d terminated, %d replies dropped; %lld batches (%lld new, %lld edits, %lld moves, "
        "%lld deletions), %d failures, %.1f s\n",
        options.Rounds, injected, hit[0], hit[1], hit[2], qlonglong(c.Batches),
        qlonglong(c.Inserts), qlonglong(c.Edits), qlonglong(c.Moves), qlonglong(c.Deletes),
        failures, double(clock.elapsed()) / 1000.0);
    // 0 or 1, as the loop ends with the first failed round.
    return failures;
}
