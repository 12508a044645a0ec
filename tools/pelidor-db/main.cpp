// pelidor-db: makes and checks catalogue files from the command line.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "SampleCatalogue.h"
#include "app/Backups.h"
#include "app/CatalogueExport.h"
#include "app/CatalogueSchema.h"
#include "app/CatalogueTree.h"
#include "app/CsvImport.h"
#include "app/JetImport.h"
#include "app/ServerCatalogue.h"
#include "platform/db/DBTypes.h"
#include "platform/pg/PgConnection.h"

namespace {

int Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: pelidor-db create FILE   make an empty catalogue (FILE may be a server's address,\n"
        "                                postgresql://USER@HOST:PORT/DATABASE)\n"
        "       pelidor-db sample FILE   make a sample catalogue of computing products\n"
        "       pelidor-db check [--quick] FILE|ADDRESS\n"
        "                                say whether FILE is a usable catalogue with a sound "
        "tree,\n"
        "                                and why not (--quick: SQLite's quick check of the pages\n"
        "                                instead of the full integrity check)\n"
        "       pelidor-db repair FILE   mend the tree of FILE (a copy is written beside it "
        "first)\n"
        "       pelidor-db backup FILE   write today's backup copy of FILE into the backups "
        "folder\n"
        "                                beside it (the last seven are kept)\n"
        "       pelidor-db export FILE --format csv|json|html|pdf [--branch KEY] [-o OUT]\n"
        "                                write the catalogue (or the branch under the item KEY)\n"
        "                                to OUT, or to standard output\n"
        "       pelidor-db import-csv CSV DEST\n"
        "                                make the catalogue DEST from a CSV file of items (as\n"
        "                                export writes them); DEST is never overwritten\n"
        "       pelidor-db import-mdb SOURCE DEST\n"
        "                                carry a catalogue of the older Access version over into "
        "DEST\n"
        "       pelidor-db push FILE ADDRESS\n"
        "                                copy the catalogue FILE into the empty database at\n"
        "                                ADDRESS (postgresql://USER@HOST:PORT/DATABASE)\n"
        "       pelidor-db pull ADDRESS FILE\n"
        "                                copy the catalogue at ADDRESS into the new file FILE\n"
        "The password of a server comes from the address, ~/.pgpass or PGPASSWORD.\n");
    return out == stdout ? 0 : 2;
}

void Print(FILE* out, const QString& text) { std::fprintf(out, "%s\n", qPrintable(text)); }

int Failed(const QString& message) {
    Print(stderr, QStringLiteral("pelidor-db: %1").arg(message).replace(u'\r', u'\n'));
    return 1;
}

void ShowImportProgress(int done, int total) {
    std::fprintf(stderr, "\rimporting %d/%d", done, total);
    if (done == total) std::fprintf(stderr, "\n");
}

int ImportMdbFile(const QString& source, const QString& dest) {
    try {
        std::fprintf(stderr, "reading %s...\n", qPrintable(QDir::toNativeSeparators(source)));
        const TJetTable table = TJetReader::ReadTable(source, QStringLiteral("Processing"));
        const TImportReport report = ImportProcessing(table, dest, ShowImportProgress);
        Print(stdout, QStringLiteral("%1: %2 items carried over")
                          .arg(QDir::toNativeSeparators(dest))
                          .arg(report.Items));
        for (const QString& note : report.Notes)
            Print(stdout, QStringLiteral("  not whole: %1").arg(note));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// A catalogue made for a server is made as a file first, then copied to it in one transaction.
int MadeForServer(const QString& address, const std::function<int(const QString& file)>& make) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("informatica.mdb"));
    if (const int made = make(file); made != 0) return made;
    try {
        const qint64 items = PushCatalogue(file, address);
        Print(stdout, QStringLiteral("%1: %2 items copied to the server")
                          .arg(ShownAddress(address))
                          .arg(items));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// A server's catalogue read by a command made for files: a copy of one snapshot, in a folder
// that goes with the object.
struct TServerCopy {
    QTemporaryDir Dir;
    QString File;
    explicit TServerCopy(const QString& address)
        : File(Dir.filePath(QStringLiteral("informatica.mdb"))) {
        PullCatalogue(address, File);
    }
};

int Export(const QStringList& args) {
    QString file, out, formatName;
    qint64 branch = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = i + 1 < args.size();
        if (a == QLatin1String("--format") && valued) {
            formatName = args[++i];
        } else if (a == QLatin1String("--branch") && valued) {
            bool ok = false;
            branch = args[++i].toLongLong(&ok);
            if (!ok || branch <= 0) return Usage(stderr);
        } else if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && valued) {
            out = args[++i];
        } else if (file.isEmpty() && !a.startsWith(u'-')) {
            file = a;
        } else {
            return Usage(stderr);
        }
    }
    TExportFormat format;
    if (file.isEmpty() || !ExportFormatByName(formatName, &format)) return Usage(stderr);
    std::unique_ptr<TServerCopy> copy;
    if (IsServerAddress(file)) {
        try {
            copy = std::make_unique<TServerCopy>(file);
        } catch (const std::exception& e) {
            return Failed(QString::fromUtf8(e.what()));
        }
        file = copy->File;
    }
    if (!QFileInfo(file).isFile())
        return Failed(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(file)));
    // A PDF is laid out with fonts: a GUI application, without a display if there is none.
    std::unique_ptr<QGuiApplication> gui;
    if (format == TExportFormat::Pdf) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pelidor-db";
        static char* argv[] = {name, nullptr};
        gui = std::make_unique<QGuiApplication>(argc, argv);
    }
    try {
        if (out.isEmpty()) {
            QFile stdoutFile;
            if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
                return Failed(QStringLiteral("standard output"));
            ExportCatalogue(file, format, stdoutFile, branch);
            return 0;
        }
        const int items = ExportCatalogueToFile(file, format, out, branch);
        Print(stderr,
              QStringLiteral("%1: %2 items written").arg(QDir::toNativeSeparators(out)).arg(items));
        return 0;
    } catch (const EDatabaseError& e) {
        return Failed(e.Message());
    }
}

// A server's catalogue: its marker, its item counter and its tree.
int CheckServer(const QString& address) {
    const QString shown = ShownAddress(address);
    try {
        TTreeCheck tree;
        const QStringList problems = CheckServerCatalogue(address, tree);
        for (const QString& p : problems)
            Print(stderr, QStringLiteral("%1: not usable: %2").arg(shown, p));
        for (const TTreeProblem& p : tree.Problems)
            Print(stderr, QStringLiteral("%1: tree: %2").arg(shown, p.Text));
        if (problems.isEmpty() && tree.Sound()) {
            Print(stdout, QStringLiteral("%1: a usable catalogue").arg(shown));
            return 0;
        }
        if (!tree.Sound())
            Print(stderr, QStringLiteral("%1: the tree is not sound: %2 problem(s)")
                              .arg(shown)
                              .arg(tree.Count));
        return 1;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

int Check(const QString& file, TFileCheck depth) {
    if (IsServerAddress(file)) return CheckServer(file);
    const QString shown = QDir::toNativeSeparators(file);
    try {
        QStringList warnings;
        const QStringList problems = CheckCatalogueFile(file, &warnings, depth);
        for (const QString& w : warnings)
            Print(stdout, QStringLiteral("%1: warning: %2").arg(shown, w));
        if (!problems.isEmpty()) {
            for (const QString& p : problems)
                Print(stderr, QStringLiteral("%1: not usable: %2").arg(shown, p));
            return 1;
        }
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        const TTreeCheck tree = CheckCatalogueTree(db);
        if (tree.Sound()) {
            Print(stdout, QStringLiteral("%1: a usable catalogue").arg(shown));
            return 0;
        }
        for (const TTreeProblem& p : tree.Problems)
            Print(stderr, QStringLiteral("%1: tree: %2").arg(shown, p.Text));
        Print(stderr,
              QStringLiteral("%1: the tree is not sound: %2 problem(s)%3; "
                             "'pelidor-db repair' mends them")
                  .arg(shown)
                  .arg(tree.Count)
                  .arg(tree.Count > tree.Problems.size()
                           ? QStringLiteral(", the first %1 listed").arg(tree.Problems.size())
                           : QString()));
        return 1;
    } catch (const EDatabaseError& e) {
        return Failed(e.Message());
    } catch (const SQLite::Exception& e) {
        return Failed(QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(e.what())));
    }
}

int ImportCsvFile(const QString& csv, const QString& dest) {
    try {
        const TCsvImportReport report = ImportCsv(csv, dest, ShowImportProgress);
        Print(stdout, QStringLiteral("%1: %2 items imported")
                          .arg(QDir::toNativeSeparators(dest))
                          .arg(report.Items));
        for (const QString& r : report.Refused)
            Print(stdout, QStringLiteral("  refused: %1").arg(r));
        return 0;
    } catch (const EDatabaseError& e) {
        return Failed(e.Message());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")))
        return Usage(stdout);
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--version") || args[0] == QLatin1String("-v"))) {
        std::printf("pelidor-db %s\n", PELIDOR_VERSION);
        return 0;
    }
    if (args.size() == 3 &&
        (args[0] == QLatin1String("push") || args[0] == QLatin1String("pull"))) {
        const bool push = args[0] == QLatin1String("push");
        const QString& address = push ? args[2] : args[1];
        const QString& file = push ? args[1] : args[2];
        if (!IsServerAddress(address)) return Usage(stderr);
        try {
            const auto progress = [](qint64 done, qint64 total) {
                std::fprintf(stderr, "\rcopying %lld/%lld", qlonglong(done), qlonglong(total));
            };
            const qint64 items = push ? PushCatalogue(file, address, progress)
                                      : PullCatalogue(address, file, progress);
            std::fprintf(stderr, "\n");
            Print(stdout, QStringLiteral("%1: %2 items copied from %3")
                              .arg(push ? ShownAddress(address) : QDir::toNativeSeparators(file))
                              .arg(items)
                              .arg(push ? QDir::toNativeSeparators(file) : ShownAddress(address)));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "\n");
            return Failed(QString::fromUtf8(e.what()));
        }
    }
    if (args.size() == 3 && args[0] == QLatin1String("import-mdb"))
        return IsServerAddress(args[2])
                   ? MadeForServer(
                         args[2], [&](const QString& file) { return ImportMdbFile(args[1], file); })
                   : ImportMdbFile(args[1], args[2]);
    if (!args.isEmpty() && args[0] == QLatin1String("export")) return Export(args.mid(1));
    if (args.size() == 3 && args[0] == QLatin1String("import-csv"))
        return IsServerAddress(args[2])
                   ? MadeForServer(
                         args[2], [&](const QString& file) { return ImportCsvFile(args[1], file); })
                   : ImportCsvFile(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("check") &&
        args[1] == QLatin1String("--quick"))
        return Check(args[2], TFileCheck::Quick);
    if (args.size() != 2) return Usage(stderr);
    const QString& command = args[0];
    const QString& file = args[1];
    const QString shown = QDir::toNativeSeparators(file);
    try {
        if (command == QLatin1String("create") && IsServerAddress(file)) {
            CreateServerCatalogue(file);
            Print(stdout, QStringLiteral("%1: empty catalogue created").arg(ShownAddress(file)));
            return 0;
        }
        if (command == QLatin1String("create")) {
            CreateEmptyCatalogue(file);
            Print(stdout, QStringLiteral("%1: empty catalogue created").arg(shown));
            return 0;
        }
        if (command == QLatin1String("sample") && IsServerAddress(file))
            return MadeForServer(file, [](const QString& made) {
                WriteSampleCatalogue(made);
                return 0;
            });
        if ((command == QLatin1String("backup") || command == QLatin1String("repair")) &&
            IsServerAddress(file))
            return Failed(QStringLiteral("%1: %2 works on catalogue files; a server's catalogue is "
                                         "kept by the server's own tools (pg_dump), or pulled "
                                         "into a file, mended there and pushed to a new database")
                              .arg(ShownAddress(file), command));
        if (command == QLatin1String("sample")) {
            const int count = WriteSampleCatalogue(file);
            Print(stdout,
                  QStringLiteral("%1: sample catalogue of %2 items created").arg(shown).arg(count));
            return 0;
        }
        if (command == QLatin1String("check")) return Check(file, TFileCheck::Full);
        if (command == QLatin1String("backup")) {
            if (!QFileInfo(file).isFile())
                throw EDatabaseError(QStringLiteral("%1: no such file").arg(shown));
            Print(stdout, QStringLiteral("%1: backup copy written to %2")
                              .arg(shown, QDir::toNativeSeparators(Backups::Make(file))));
            return 0;
        }
        if (command == QLatin1String("repair")) {
            const QStringList problems = CheckCatalogueFile(file);
            if (!problems.isEmpty()) {
                for (const QString& p : problems)
                    Print(stderr, QStringLiteral("%1: not usable: %2").arg(shown, p));
                return 1;
            }
            const TTreeRepair repair = RepairCatalogueTree(file);
            for (const QString& change : repair.Changes)
                Print(stdout, QStringLiteral("%1: %2").arg(shown, change));
            Print(stdout, QStringLiteral("%1: %2 item(s) changed; the file as it was is in %3")
                              .arg(shown)
                              .arg(repair.ChangedCount)
                              .arg(QDir::toNativeSeparators(repair.Backup)));
            return 0;
        }
    } catch (const EDatabaseError& e) {
        Print(stderr, QStringLiteral("pelidor-db: %1").arg(e.Message()));
        return 1;
    } catch (const SQLite::Exception& e) {
        Print(stderr, QStringLiteral("pelidor-db: %1: %2").arg(shown, QString::fromUtf8(e.what())));
        return 1;
    }
    return Usage(stderr);
}
