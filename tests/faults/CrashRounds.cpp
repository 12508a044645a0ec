/*
 * Runs a saving process over one catalogue file, kills it after a random delay and judges the file
 * by the log the process left, until the rounds are done or one fails. The child's side is
 * DriveSaves, which puts a pending line before a save and a saved line after it; the parent,
 * RunCrashRounds, reads those lines into a TSaveHistory. The file is carried from round to round,
 * so the digest taken at the end of one round is what the next must find on opening.
 */
#include "faults/CrashRounds.h"

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <random>

#include "catalogue/CatalogueSchema.h"
#include "faults/CatalogueDigest.h"
#include "faults/SaveDriver.h"
#include "faults/SavedState.h"

namespace {

// Each line reaches the file before the next step: a kill loses no line already written.
void Log(int fd, const QByteArray& line) {
    // Text and newline go out in a single write with no buffer in this process, since SIGKILL
    // would discard buffered text. A short write raises.
    const QByteArray text = line + '\n';
    if (::write(fd, text.constData(), size_t(text.size())) != text.size())
        throw std::runtime_error("cannot write the driver's log");
}

}  // namespace

int DriveSaves(const QString& path, const QString& logPath, quint32 seed) {
    const int fd = ::open(QFile::encodeName(logPath).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open the driver's log");
    TSaveDriver driver(path, seed);
    Log(fd, "start " + driver.Digest());
    for (qint64 n = 1; n < 1000000; ++n) {
        // The callback runs once the batch is built and before it is saved, so a log that ends in
        // "pending 7 X" without "saved 7" means the file may hold either state.
        driver.SaveBatch([&](const QByteArray& digest) {
            Log(fd, "pending " + QByteArray::number(n) + ' ' + digest);
        });
        Log(fd, "saved " + QByteArray::number(n));
    }
    ::close(fd);
    return 0;
}

int RunCrashRounds(const TCrashOptions& options) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("informatica.mdb"));
    CreateEmptyCatalogue(file);
    QByteArray last = CatalogueDigest(file);
    // The seed repeats the drivers' seeds and the delays, but not the exact step of a save at
    // which a kill lands.
    std::mt19937 random(options.Seed);
    int failures = 0, midSave = 0;
    qint64 reported = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= options.Kills; ++round) {
        const QString logPath = dir.filePath(QStringLiteral("round-%1.log").arg(round));
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(options.Driver,
                     {QStringLiteral("drive"), file, logPath, QString::number(random())});
        if (!driver.waitForStarted()) {
            std::fprintf(stderr, "crash: the driver did not start\n");
            return 1;
        }
        // With MaxDelayMs at 900 the delay is 30 to 929 ms. MaxDelayMs is the divisor, so it must
        // not be 0.
        const int delay = 30 + int(random() % quint32(options.MaxDelayMs));
        if (driver.waitForFinished(delay)) {
            std::fprintf(stderr, "crash: round %d: the driver ended by itself (exit %d)\n", round,
                         driver.exitCode());
            ++failures;
            break;
        }
        driver.kill();  // SIGKILL
        // Waits until the process is gone, so that its log is complete and its file locks are
        // released before the checks.
        driver.waitForFinished();

        TSaveHistory history;
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly))
            while (!log.atEnd()) history.Take(log.readLine());
        reported += history.Saved.size();
        // Killed before it had opened the file: what the last round left must be there.
        if (history.Start.isEmpty()) history.Start = last;
        QStringList faults;
        if (history.Start != last)
            faults << QStringLiteral("opening after the kill changed the items");
        QProcess check;
        check.start(options.Checker, {QStringLiteral("check"), file});
        check.waitForFinished(120000);
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
            faults << QStringLiteral("pelidor-db check: ") +
                          QString::fromLocal8Bit(check.readAllStandardError()).trimmed();
        const QString fault = CheckAfterCut(file, history.Acceptable());
        if (!fault.isEmpty()) faults << fault;
        if (!faults.isEmpty()) {
            ++failures;
            std::fprintf(stderr, "crash: round %d (killed after %d ms, %lld saves reported): %s\n",
                         round, delay, qlonglong(history.Saved.size()),
                         qPrintable(faults.join(QStringLiteral("; "))));
            break;  // the file is no longer a base for the next round
        }
        last = CatalogueDigest(file);
        if (!history.Pending.isEmpty() && last == history.Pending) ++midSave;
        QFile::remove(logPath);
    }
    std::printf(
        "crash: %d kills, %lld saves reported, %d kills inside a save that then stood, "
        "%d failures, %.1f s\n",
        options.Kills, qlonglong(reported), midSave, failures, double(clock.elapsed()) / 1000.0);
    return failures;
}
