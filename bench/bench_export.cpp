// Each export of a catalogue (and the CSV's import) at two sizes, 100,000 and 1,000,000 items,
// written by the tool as a user runs it: the whole process timed, and its peak memory. The items
// stream out one by one, so the larger catalogue should cost about ten times the time and no more
// memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "catalogue/CsvReader.h"
#include "support/CatalogueGenerator.h"

namespace {

struct TRun {
    double Seconds = 0;
    double PeakMb = 0;
    qint64 Bytes = 0;
};

// One run of the tool in a process of its own, so that its peak memory is its own; written: the
// file it writes.
TRun Tool(const QStringList& arguments, const QString& written) {
    const QByteArray tool = QByteArray(PELIDOR_DB_BINARY);
    std::vector<QByteArray> args{tool};
    for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(tool.constData(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    TRun run;
    run.Seconds = clock.elapsed() / 1000.0;
    run.PeakMb = usage.ru_maxrss / 1024.0;
    run.Bytes = QFileInfo(written).size();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.join(u' ')));
        std::exit(1);
    }
    return run;
}

TRun Export(const QString& catalogue, const char* format, const QString& out) {
    return Tool({QStringLiteral("export"), catalogue, QStringLiteral("--format"),
                 QString::fromLatin1(format), QStringLiteral("-o"), out},
                out);
}

// The CSV without its Key and Parent columns: items placed by their paths alone.
void WritePathsOnly(const QString& csv, const QString& out) {
    QFile in(csv), paths(out);
    if (!in.open(QIODevice::ReadOnly) || !paths.open(QIODevice::WriteOnly)) std::exit(1);
    TCsvReader reader(in, 0, ',');
    while (!reader.AtEnd()) {
        QByteArray line;
        const QList<QByteArray> fields = reader.Next();
        for (qsizetype i = 2; i < fields.size(); ++i)
            line += (i > 2 ? ",\"" : "\"") + QByteArray(fields[i]).replace('"', "\"\"") + '"';
        paths.write(line + "\r\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data");
    QTemporaryDir work;
    const int sizes[] = {100000, 1000000};
    for (const char* format : {"csv", "json", "html", "pdf", "archive"}) {
        const bool archive = QByteArray(format) == "archive";
        const auto written = [&](int size) {
            return work.filePath(QStringLiteral("%1.%2").arg(size).arg(archive ? "zip" : format));
        };
        TRun runs[2];
        for (int i = 0; i < 2; ++i) {
            const TGeneratedCatalogue cat = CachedCatalogue(folder, sizes[i]);
            runs[i] = Export(cat.Path, format, written(sizes[i]));
            std::printf("%-4s of %7d items: %8.1f s, peak %7.1f MB, %8.1f MB written\n", format,
                        sizes[i], runs[i].Seconds, runs[i].PeakMb, runs[i].Bytes / 1048576.0);
            std::fflush(stdout);
        }
        std::printf(
            "%-4s 1M against 100k: time %.2f (at most 11), peak memory %.2f (at most "
            "1.2)\n",
            format, runs[1].Seconds / runs[0].Seconds, runs[1].PeakMb / runs[0].PeakMb);
        if (QByteArray(format) == "csv") {
            // The CSV read back into a new catalogue, as the export wrote it and with its items
            // placed by their paths alone (whose names the import tells apart): the import's
            // time and peak memory.
            const auto import = [&](const char* what, bool byPaths) {
                TRun back[2];
                for (int i = 0; i < 2; ++i) {
                    QString csv = work.filePath(QStringLiteral("%1.csv").arg(sizes[i]));
                    if (byPaths) {
                        const QString paths =
                            work.filePath(QStringLiteral("%1-paths.csv").arg(sizes[i]));
                        WritePathsOnly(csv, paths);
                        csv = paths;
                    }
                    const QString dest = work.filePath(
                        QStringLiteral("%1-%2.mdb").arg(sizes[i]).arg(byPaths ? "paths" : "back"));
                    back[i] = Tool({QStringLiteral("import-csv"), csv, dest}, dest);
                    std::printf("import %s, %7d items: %5.1f s, peak %7.1f MB\n", what, sizes[i],
                                back[i].Seconds, back[i].PeakMb);
                    std::fflush(stdout);
                }
                std::printf("import %s, 1M against 100k: time %.2f, peak memory %.2f\n", what,
                            back[1].Seconds / back[0].Seconds, back[1].PeakMb / back[0].PeakMb);
            };
            import("of that CSV", false);
            import("by paths", true);
        }
        if (archive) {
            // The archive read back into a new catalogue.
            TRun back[2];
            for (int i = 0; i < 2; ++i) {
                const QString dest = work.filePath(QStringLiteral("%1-unpacked.mdb").arg(sizes[i]));
                back[i] = Tool({QStringLiteral("import-archive"), written(sizes[i]), dest}, dest);
                std::printf("import-archive, %7d items: %5.1f s, peak %7.1f MB\n", sizes[i],
                            back[i].Seconds, back[i].PeakMb);
                std::fflush(stdout);
            }
            std::printf("import-archive, 1M against 100k: time %.2f, peak memory %.2f\n",
                        back[1].Seconds / back[0].Seconds, back[1].PeakMb / back[0].PeakMb);
        }
        QDir(work.path()).removeRecursively();
        QDir().mkpath(work.path());
    }
    return 0;
}
