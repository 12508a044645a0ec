/*
 * Records one run of saves, then walks through the recording and, at chosen points, writes out the
 * possible disk states and checks them against the saves known by then. The run goes through
 * TRecordingVfs, whose list holds the file operations and the driver's marks in one order. The
 * second half needs no driver: a single pass feeds the operations to TDiskImages and the marks to
 * TSaveHistory, so at a cut both describe the same moment.
 */
#include "faults/PowerCuts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "catalogue/CatalogueSchema.h"
#include "faults/DiskImages.h"
#include "faults/RecordingVfs.h"
#include "faults/SaveDriver.h"
#include "faults/SavedState.h"

namespace {
using TOp = TRecordingVfs::TOperation;

// Reads the files at rest as the base of the replay. The -shm index is skipped because the
// recording leaves it out as well.
TDiskImages::TFolder ReadFolder(const QString& path) {
    TDiskImages::TFolder folder;
    for (const QString& name : QDir(path).entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String("-shm"))) continue;
        QFile f(QDir(path).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the files");
        folder.insert(name, {true, f.readAll()});
    }
    return folder;
}
}  // namespace

int RunPowerCuts(const TPowerOptions& options) {
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("live"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/informatica.mdb");
    CreateEmptyCatalogue(file);
    std::mt19937 random(options.Seed);
    QList<TOp> operations;
    TDiskImages::TFolder initial;
    {
        // Declared before the drivers: it must be the default VFS when they open the file, and it
        // must outlive them because their open files point into it.
        TRecordingVfs vfs(folder);
        {
            // Some items first, so the recorded saves change a tree that has something in it.
            TSaveDriver warmUp(file, options.Seed, 64 * 1024);
            for (int i = 0; i < 20; ++i) warmUp.SaveBatch([](const QByteArray&) {});
        }
        // The snapshot comes right before recording starts, with the warm-up driver already gone;
        // a change between the two would be missing from the images.
        initial = ReadFolder(folder);
        vfs.SetRecording(true);
        TSaveDriver driver(file, options.Seed + 1, 64 * 1024);
        // The marks have the wording of the crash driver's log lines, so TSaveHistory can read
        // both.
        vfs.Mark("start " + driver.Digest(), 0);
        for (int n = 1; n <= options.Batches; ++n) {
            driver.SaveBatch([&](const QByteArray& digest) {
                vfs.Mark("pending " + QByteArray::number(n) + ' ' + digest, n);
            });
            vfs.Mark("saved " + QByteArray::number(n), n);
        }
        operations = vfs.Operations();
    }  // the driver closes the file (a checkpoint) while still recorded

    // The cut points: after any operation that reaches the disk, drawn at random.
    QList<qsizetype> cuts;
    // A cut is the number of operations applied: for a mark, a write and a sync the cuts are 2 and
    // 3. A "saved" mark that follows the sync is therefore not yet known at cut 3.
    for (qsizetype i = 0; i < operations.size(); ++i)
        if (operations[i].Kind != TOp::Mark) cuts.append(i + 1);
    std::shuffle(cuts.begin(), cuts.end(), random);
    cuts.resize(std::min<qsizetype>(cuts.size(), options.Cuts));
    // Ascending order is needed because the replay moves forward and cannot take an operation
    // back.
    std::sort(cuts.begin(), cuts.end());

    TDiskImages images(initial);
    TSaveHistory history;
    qsizetype next = 0;
    int failures = 0, checked = 0;
    for (qsizetype cut : cuts) {
        for (; next < cut; ++next) {
            images.Apply(operations[next]);
            if (operations[next].Kind == TOp::Mark) history.Take(operations[next].Bytes);
        }
        for (int w = 0; w < TDiskImages::WayCount; ++w) {
            const auto way = TDiskImages::TWay(w);
            const QString path = dir.filePath(QStringLiteral("cut-%1-%2").arg(cut).arg(w));
            TDiskImages::Write(images.Image(way, random), path);
            const QString fault =
                CheckAfterCut(path + QStringLiteral("/informatica.mdb"), history.Acceptable());
            ++checked;
            if (!fault.isEmpty()) {
                ++failures;
                std::fprintf(stderr,
                             "power: cut after operation %lld of %lld (%s, %lld saves "
                             "reported): %s\n",
                             qlonglong(cut), qlonglong(operations.size()),
                             TDiskImages::WayName(way), qlonglong(history.Saved.size()),
                             qPrintable(fault));
                continue;  // kept for whoever looks
            }
            QDir(path).removeRecursively();
        }
    }
    if (failures) dir.setAutoRemove(false);
    std::printf(
        "power: %lld operations recorded over %d saves, %lld cut points, %d images "
        "checked, %d failures%s, %.1f s\n",
        qlonglong(operations.size()), options.Batches, qlonglong(cuts.size()), checked, failures,
        failures ? qPrintable(QStringLiteral(" (images kept in ") + dir.path() + u')') : "",
        double(clock.elapsed()) / 1000.0);
    return failures;
}
