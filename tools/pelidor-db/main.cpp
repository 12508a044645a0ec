// pelidor-db: makes and checks catalogue files from the command line.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "catalogue/Backups.h"
#include "catalogue/CatalogueArchive.h"
#include "catalogue/CatalogueCompact.h"
#include "catalogue/CatalogueCopy.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueMend.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CatalogueTree.h"
#include "catalogue/CsvImport.h"
#include "catalogue/ItemHistory.h"
#include "catalogue/JetImport.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"

namespace {

// Gives the exit code along with the text, so a caller can write `return Usage(stderr)`: 0 when
// the help was asked for and goes to standard output, 2 when the command line could not be
// understood. Work that was understood but failed ends in 1 instead, through Failed or a plain
// return, so a script can tell the two apart.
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
        "       pelidor-db repair FILE|ADDRESS\n"
        "                                mend the tree of FILE (a copy is written beside it "
        "first),\n"
        "                                or of the catalogue at ADDRESS (in one transaction)\n"
        "       pelidor-db backup FILE   write today's backup copy of FILE into the backups "
        "folder\n"
        "                                beside it (the last seven are kept)\n"
        "       pelidor-db compact FILE  keep the pictures stored as bitmaps as PNG (losing "
        "nothing)\n"
        "                                and give back the room deleted data left (a copy is\n"
        "                                written beside it first)\n"
        "       pelidor-db export FILE --format csv|json|html|pdf [--branch KEY]... [-o OUT]\n"
        "                                write the catalogue (or the branch under each item KEY,\n"
        "                                in the order given) to OUT, or to standard output\n"
        "       pelidor-db export FILE --format archive [--branch KEY] -o OUT.zip\n"
        "                                the catalogue whole in one .zip: its items (JSON) with\n"
        "                                their keys, and their pictures as stored\n"
        "       pelidor-db import-csv CSV DEST [--create-fields]\n"
        "                                make the catalogue DEST from a CSV file of items (as\n"
        "                                export writes them); DEST is never overwritten. The\n"
        "                                columns are taken by their names; with --create-fields\n"
        "                                each other column becomes a field of the catalogue\n"
        "       pelidor-db import-archive ZIP DEST\n"
        "                                make the catalogue DEST from an archive the export\n"
        "                                wrote, keys and pictures included\n"
        "       pelidor-db import-mdb SOURCE DEST\n"
        "                                carry a catalogue of the older Access version over into "
        "DEST\n"
        "       pelidor-db push FILE ADDRESS\n"
        "                                copy the catalogue FILE into the empty database at\n"
        "                                ADDRESS (postgresql://USER@HOST:PORT/DATABASE)\n"
        "       pelidor-db push FILE ADDRESS --replace\n"
        "                                the same, in place of the items of the catalogue there\n"
        "                                (asked first; its history and rights stay)\n"
        "       pelidor-db pull ADDRESS FILE\n"
        "                                copy the catalogue at ADDRESS into the new file FILE\n"
        "       pelidor-db upgrade ADDRESS\n"
        "                                bring an older catalogue up to date (a server's then\n"
        "                                keeps the tree's rules whoever writes to it)\n"
        "       pelidor-db grant ADDRESS ROLE --editor|--reader\n"
        "                                let the server's role ROLE read and change the catalogue\n"
        "                                (--editor) or only read it (--reader)\n"
        "       pelidor-db revoke ADDRESS ROLE\n"
        "                                take the role's rights to the catalogue back\n"
        "       pelidor-db history FILE|ADDRESS [--item KEY] [--since DATE]\n"
        "                                print who changed what and when, the newest first (of\n"
        "                                one item; since DATE, as 2026-12-31)\n"
        "       pelidor-db prune FILE|ADDRESS [--keep DAYS]\n"
        "                                remove the history older than the days it is kept for\n"
        "                                (365 unless --keep says otherwise; --keep is remembered)\n"
        "       pelidor-db restore FILE|ADDRESS KEY\n"
        "                                put the deleted item KEY back, with the branch deleted\n"
        "                                with it\n"
        "The password of a server comes from the address, ~/.pgpass or PGPASSWORD.\n");
    return out == stdout ? 0 : 2;
}

// The text goes in as an argument of "%s", never as the format itself, so a percent sign in a path
// or a field's value is printed as it stands. qPrintable converts to the local 8-bit encoding, and
// the newline is added here, so callers leave it off.
void Print(FILE* out, const QString& text) { std::fprintf(out, "%s\n", qPrintable(text)); }

// The result is 1 whatever the message, which lets a catch block end its command with `return
// Failed(...)`. A carriage return would send the terminal back over the text already printed, so
// each one becomes a newline; a "\r\n" in a message therefore shows as a line end and an empty
// line.
int Failed(const QString& message) {
    Print(stderr, QStringLiteral("pelidor-db: %1").arg(message).replace(u'\r', u'\n'));
    return 1;
}

// Shared by the Access and the CSV import. The leading "\r" redraws the same line on each call,
// and the newline comes only when done reaches total, so what is printed next starts on a line of
// its own. It writes to stderr to keep the progress out of the report on stdout.
void ShowImportProgress(int done, int total) {
    if (total == 0) return;  // working, nothing counted yet
    std::fprintf(stderr, "\rimporting %d/%d", done, total);
    if (done == total) std::fprintf(stderr, "\n");
}

int ImportMdbFile(const QString& source, const QString& dest) {
    try {
        std::fprintf(stderr, "reading %s...\n", qPrintable(QDir::toNativeSeparators(source)));
        // The table is read whole before ImportProcessing is given the destination, so a source
        // that cannot be read ends in the catch below before the import starts.
        const TJetTable table = TJetReader::ReadTable(source, QStringLiteral("Processing"));
        const TImportReport report = ImportProcessing(table, dest, ShowImportProgress);
        Print(
            stdout,
            QStringLiteral("%1: %2 items carried over").arg(ShownLocation(dest)).arg(report.Items));
        // Notes on items not carried over whole are only listed: the exit code stays 0. The CSV
        // and archive imports differ here, as their refused rows or items lead to 1 through
        // EndImport.
        for (const QString& note : report.Notes)
            Print(stdout, QStringLiteral("  not whole: %1").arg(note));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// Takes the words after "export". They may come in any order: each option swallows the word after
// it, and the one word left over is the catalogue. The archive format then takes a path of its
// own, and the other formats go to a file or to standard output.
int Export(const QStringList& args) {
    QString file, out, formatName;
    std::vector<qint64> branch;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value matches only when a word follows it. In "export a.db
        // --format" the option is last, so its branch is passed over, the leading dash keeps it
        // from being taken as the file, and the usage text is shown.
        const bool valued = i + 1 < args.size();
        if (a == QLatin1String("--format") && valued) {
            formatName = args[++i];
        } else if (a == QLatin1String("--branch") && valued) {
            bool ok = false;
            // Keys are kept in the order given, because the branches are written in that order.
            // toLongLong clears ok for text such as "12x", and zero or a negative number is
            // refused as well, so the list holds only positive keys.
            branch.push_back(args[++i].toLongLong(&ok));
            if (!ok || branch.back() <= 0) return Usage(stderr);
        } else if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && valued) {
            out = args[++i];
        } else if (file.isEmpty() && !a.startsWith(u'-')) {
            // Only the first word without a leading dash becomes the catalogue. A second one finds
            // file already set and falls through to the usage text.
            file = a;
        } else {
            return Usage(stderr);
        }
    }
    // "archive" is tested before ExportFormatByName is asked, since it has a function of its own
    // and needs an output file. A missing catalogue is left to the test further down, which
    // answers with the usage text.
    if (!file.isEmpty() && formatName == QLatin1String("archive")) {
        if (out.isEmpty())
            return Failed(QStringLiteral("an archive is written to a file: give -o"));
        try {
            const int items = ExportCatalogueArchive(file, out, branch);
            Print(stderr, QStringLiteral("%1: %2 items written")
                              .arg(QDir::toNativeSeparators(out))
                              .arg(items));
            return 0;
        } catch (const std::exception& e) {
            return Failed(QString::fromUtf8(e.what()));
        }
    }
    // Left unset until ExportFormatByName fills it. The check below returns when that call fails
    // or is skipped for want of a file, so format is not read before it has a value.
    TExportFormat format;
    if (file.isEmpty() || !ExportFormatByName(formatName, &format)) return Usage(stderr);
    // A PDF is laid out with fonts: a GUI application, without a display if there is none.
    std::unique_ptr<QGuiApplication> gui;
    if (format == TExportFormat::Pdf) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals of this block, which the object outlives.
        static int argc = 1;
        static char name[] = "pelidor-db";
        static char* argv[] = {name, nullptr};
        gui = std::make_unique<QGuiApplication>(argc, argv);
    }
    try {
        // Without -o the export itself is what goes to standard output, so no count of items is
        // printed in this branch: a line of text there would end up in the CSV, JSON, HTML or PDF
        // data.
        if (out.isEmpty()) {
            QFile stdoutFile;
            // A QFile opened on an existing FILE* does not take ownership: stdout stays open when
            // stdoutFile is destroyed.
            if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
                return Failed(QStringLiteral("standard output"));
            ExportCatalogue(file, format, stdoutFile, branch);
            // What the device still held reaches the output only here.
            if (!stdoutFile.flush() || std::fflush(stdout) != 0)
                return Failed(QStringLiteral("standard output: %1").arg(stdoutFile.errorString()));
            return 0;
        }
        const int items = ExportCatalogueToFile(file, format, out, branch);
        Print(stderr,
              QStringLiteral("%1: %2 items written").arg(QDir::toNativeSeparators(out)).arg(items));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// Whether the location holds a usable catalogue with a sound tree, and why not.
int Check(const QString& location, TCheckDepth depth) {
    // The messages of the whole check use this shown form, while the store is opened with the
    // location as it was given.
    const QString shown = ShownLocation(location);
    try {
        // A check must leave the catalogue as it found it, so the store is opened read-only;
        // mending is a command of its own.
        TStoreOptions options;
        options.ReadOnly = true;
        options.ForChecking = true;
        const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location, options);
        QStringList warnings;
        // Warnings and problems are kept apart: warnings are printed to stdout and leave the exit
        // code alone, while a single problem makes the result 1. The depth given by the caller
        // applies to this step only, not to the check of the tree.
        const QStringList problems = CheckCatalogue(*store, &warnings, depth);
        for (const QString& w : warnings)
            Print(stdout, QStringLiteral("%1: warning: %2").arg(shown, w));
        // Returns before the tree is looked at, so the check of the tree runs only on a catalogue
        // that CheckCatalogue had nothing against.
        if (!problems.isEmpty()) {
            for (const QString& p : problems)
                Print(stderr, QStringLiteral("%1: not usable: %2").arg(shown, p));
            return 1;
        }
        const TTreeCheck tree = CheckCatalogueTree(*store);
        if (tree.Sound()) {
            Print(stdout, QStringLiteral("%1: a usable catalogue").arg(shown));
            return 0;
        }
        for (const TTreeProblem& p : tree.Problems)
            Print(stderr, QStringLiteral("%1: tree: %2").arg(shown, p.Text));
        // The repair is offered as what it is where it would be refused: it changes the file
        // (and writes a copy beside it), or the server's catalogue.
        const QString file = LocalFile(location);
        // For a file both the file and its folder must be writable, since the repair writes its
        // copy into that folder. A writable file in a read-only folder therefore still counts as
        // not changeable.
        const bool changeable = file.isEmpty()
                                    ? !store->ReadOnly()
                                    : QFileInfo(file).isWritable() &&
                                          QFileInfo(QFileInfo(file).absolutePath()).isWritable();
        const QString cannot = file.isEmpty() ? store->ReadOnlyReason()
                                              : QStringLiteral(
                                                    "the file or its folder is "
                                                    "read-only");
        // Count may be greater than the number of problems listed. With a Count of 250 and 100
        // listed the line reads "250 problem(s), the first 100 listed"; when the two are equal
        // that part is left empty. The end of the line names the reason only when the catalogue
        // cannot be changed now.
        Print(stderr,
              // In one pass: a location may hold a percent sign and a digit.
              QStringLiteral("%1: the tree is not sound: %2 problem(s)%3; %4")
                  .arg(shown, QString::number(tree.Count),
                       tree.Count > tree.Problems.size()
                           ? QStringLiteral(", the first %1 listed").arg(tree.Problems.size())
                           : QString(),
                       changeable ? QStringLiteral("'pelidor-db repair' mends them")
                                  : QStringLiteral("'pelidor-db repair' mends them once the "
                                                   "catalogue can be changed (%1)")
                                        .arg(cannot)));
        return 1;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// What an import refused, listed; a catalogue without some of it is no success to a script.
int EndImport(const QStringList& refused, const QString& what, const QString& source) {
    // Runs after the import has finished and its count has been printed, so a result of 1 does not
    // mean that DEST is missing: the items that were accepted are in it.
    for (const QString& r : refused) Print(stdout, QStringLiteral("  refused: %1").arg(r));
    if (refused.isEmpty()) return 0;
    // The number fills %1, then the second call fills %2 and %3 together. Three refused rows of
    // list.csv give "3 row(s) of list.csv were refused".
    return Failed(QStringLiteral("%1 %2 of %3 were refused")
                      .arg(refused.size())
                      .arg(what, QDir::toNativeSeparators(source)));
}

int ImportCsvFile(const QString& csv, const QString& dest, bool createFields) {
    try {
        // ProposeCsvColumns is evaluated as an argument, so the columns are settled from the CSV
        // file before ImportCsv begins. createFields only affects that proposal; the import itself
        // is called the same way in both cases.
        const TCsvImportReport report =
            ImportCsv(csv, dest, ShowImportProgress, ProposeCsvColumns(csv, createFields));
        for (const QString& note : report.Notes) Print(stdout, note);
        Print(stdout,
              QStringLiteral("%1: %2 items imported").arg(ShownLocation(dest)).arg(report.Items));
        return EndImport(report.Refused, QStringLiteral("row(s)"), csv);
    } catch (const EDatabaseError& e) {
        return Failed(e.Message());
    }
}

int ImportArchiveFile(const QString& zip, const QString& dest) {
    try {
        // Takes no progress callback, so unlike the other two imports this one is silent until the
        // counts are known.
        const TArchiveImportReport report = ImportCatalogueArchive(zip, dest);
        Print(stdout, QStringLiteral("%1: %2 items imported, with %3 pictures")
                          .arg(ShownLocation(dest))
                          .arg(report.Items)
                          .arg(report.Pictures));
        return EndImport(report.Refused, QStringLiteral("item(s)"), zip);
    } catch (const EDatabaseError& e) {
        return Failed(e.Message());
    }
}

// One line of the history: when, who, which item, what became of which field.
QString HistoryLine(const THistoryEntry& e) {
    // Makes a stored value fit for one line of output. The order of the tests matters: null is
    // caught first, so a missing picture reads "(none)" and not a picture with an empty size.
    const auto shown = [&](const QVariant& v) {
        if (v.isNull()) return QStringLiteral("(none)");
        // For the picture field the entry's value is taken as a number of bytes and put into the
        // text as it is; no picture data is printed.
        if (e.Field == ItemSchema::Name(ItemSchema::IMAGEM))
            return QStringLiteral("(picture of %1 bytes)").arg(v.toString());
        QString text = v.toString();
        // Text of up to 60 characters stays whole. Longer text is cut to 57 and gets three dots,
        // which makes 60 again, so 61 characters lose their last four.
        if (text.size() > 60) text = text.left(57) + QStringLiteral("...");
        // Line breaks inside a value become spaces, so that an entry stays on one line and the
        // output can be searched line by line.
        return QStringLiteral("\"%1\"").arg(text.replace(u'\n', u' '));
    };
    QString what;
    // Which values are shown depends on the action: a change has an old and a new one, a creation
    // only the new one, and whatever else is recorded, such as a deletion, is told by the value
    // that was there before.
    if (e.Action == QLatin1String("changed"))
        what = QStringLiteral("%1: %2 -> %3").arg(e.Field, shown(e.Old), shown(e.New));
    else if (e.Action == QLatin1String("created"))
        what = QStringLiteral("%1 %2").arg(e.Field, shown(e.New));
    else
        what = QStringLiteral("%1 was %2").arg(e.Field, shown(e.Old));
    // The action and the text of the change go in last and in one call. QString::arg does not look
    // for markers in what it has just inserted, so a value containing "%1" is printed unharmed.
    return QStringLiteral("%1  %2  item %3  %4 %5")
        .arg(e.At, e.Who.isEmpty() ? QStringLiteral("(another program)") : e.Who)
        .arg(e.Item)
        .arg(e.Action, what);
}

int History(const QStringList& args) {
    QString location;
    // Zero stands for "of all items". It cannot clash with a key from the command line, as --item
    // accepts only numbers above zero. In the same way since stays an invalid QDateTime when no
    // date is given.
    qint64 item = 0;
    QDateTime since;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = i + 1 < args.size();
        if (a == QLatin1String("--item") && valued) {
            bool ok = false;
            item = args[++i].toLongLong(&ok);
            if (!ok || item <= 0) return Usage(stderr);
        } else if (a == QLatin1String("--since") && valued) {
            // The index is moved on here, so args[i] in the message below is already the date and
            // not the word "--since".
            const QDate day = QDate::fromString(args[++i], Qt::ISODate);
            if (!day.isValid())
                return Failed(
                    QStringLiteral("'%1' is no date: write it as 2026-12-31").arg(args[i]));
            // The day starts at midnight UTC, not local time: 2026-12-31 means from 2026-12-31
            // 00:00 UTC on.
            since = QDateTime(day, QTime(0, 0), Qt::UTC);
        } else if (location.isEmpty() && !a.startsWith(u'-')) {
            location = a;
        } else {
            return Usage(stderr);
        }
    }
    if (location.isEmpty()) return Usage(stderr);
    try {
        TStoreOptions options;
        // Printing the history must not change the catalogue. Opened this way the store is not
        // asked to start a history where there is none, which is why that case gets an answer of
        // its own below.
        options.ReadOnly = true;
        const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location, options);
        store->Verify(ItemSchema::Description());
        // A catalogue without a history is a normal state and not a failure, so the command
        // explains it and returns 0.
        if (!ItemHistory::Kept(*store)) {
            Print(stdout, QStringLiteral("%1: no history of changes is kept yet (it starts when "
                                         "the program or pelidor-db upgrade first writes to it)")
                              .arg(ShownLocation(location)));
            return 0;
        }
        // The largest int as the limit means that in practice no entry is held back. Filtering by
        // item and date is left to Read, and the lines are printed in the order it returns them.
        for (const THistoryEntry& e :
             ItemHistory::Read(*store, item, since, std::numeric_limits<int>::max()))
            Print(stdout, HistoryLine(e));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

int Prune(const QStringList& args) {
    QString location;
    // Zero means that --keep was not given. A value from the command line must be above zero, so
    // the test further down can tell the two apart.
    int keep = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--keep") && i + 1 < args.size()) {
            bool ok = false;
            keep = args[++i].toInt(&ok);
            if (!ok || keep <= 0) return Usage(stderr);
        } else if (location.isEmpty() && !a.startsWith(u'-')) {
            location = a;
        } else {
            return Usage(stderr);
        }
    }
    if (location.isEmpty()) return Usage(stderr);
    try {
        const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location, {});
        store->Verify(ItemSchema::Description());
        // Makes sure there is a history before the number of days is stored and the old entries
        // are removed; a catalogue that has none yet would otherwise give the next steps nothing
        // to work on.
        store->MakeHistory(ItemSchema::Description());
        // Must come before Prune, so that the new span already counts in this run. With --keep 30
        // the 30 is stored, Prune goes by it, and the message reads it back through KeepDays.
        // Without --keep the stored setting stays untouched and is used.
        if (keep > 0) ItemHistory::SetKeepDays(*store, keep);
        const int gone = ItemHistory::Prune(*store);
        Print(stdout, QStringLiteral("%1: %2 history entr(ies) older than %3 days removed")
                          .arg(ShownLocation(location))
                          .arg(gone)
                          .arg(ItemHistory::KeepDays(*store)));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

int Restore(const QString& location, const QString& key) {
    // The key is checked before the store is opened, so a mistyped one ends with the usage text
    // and code 2 without touching the catalogue.
    bool ok = false;
    const qint64 item = key.toLongLong(&ok);
    if (!ok || item <= 0) return Usage(stderr);
    try {
        const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location, {});
        store->Verify(ItemSchema::Description());
        // The result counts the item itself as well as the branch that came back with it, hence
        // the "back - 1" in the message: 4 items put back are reported as 3 dependents.
        const int back = ItemHistory::RestoreDeleted(*store, item);
        Print(stdout, QStringLiteral("%1: item %2 put back, with %3 dependent(s)")
                          .arg(ShownLocation(location))
                          .arg(item)
                          .arg(back - 1));
        return 0;
    } catch (const std::exception& e) {
        return Failed(QString::fromUtf8(e.what()));
    }
}

// Only the whole word counts: "YES" with its newline is trimmed and lowered to "yes", while "y" or
// an empty line means no. At the end of input fgets returns null and the answer is no as well, so
// a script with nothing on standard input cannot agree by accident. At most 15 characters are
// looked at.
bool AnsweredYes() {
    char answer[16] = {};
    return std::fgets(answer, sizeof answer, stdin) &&
           QByteArray(answer).trimmed().toLower() == "yes";
}

// The question before a catalogue's items are replaced, answered on standard input.
bool ReplaceAgreed(const QString& from, const QString& to) {
    try {
        TStoreOptions options;
        options.ReadOnly = true;
        // Opened read-only, because nothing may change until the answer is in. The store lives
        // only inside this try block, so it is closed again before the program waits for the
        // answer and before the copy opens the same catalogue.
        const std::unique_ptr<TCatalogueStore> there = OpenCatalogueStore(to, options);
        there->Verify(ItemSchema::Description());
        auto count = there->Query(
            QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(ItemSchema::TableName)));
        // A query without a row would count as 0 items; the question is asked in that case too.
        const qint64 items = count->Step() ? count->ColumnInt(0) : 0;
        std::fprintf(stderr,
                     "%s holds %lld item(s). Replace them with the catalogue %s? Type yes to go "
                     "on: ",
                     qPrintable(ShownLocation(to)), qlonglong(items),
                     qPrintable(ShownLocation(from)));
        // The question ends without a newline, so it is flushed to be sure it is visible before
        // the program waits for input.
        std::fflush(stderr);
    } catch (const std::exception& e) {
        // Called only to print the message; its result is dropped because this function answers
        // with a bool. main turns the false into exit code 1.
        Failed(QString::fromUtf8(e.what()));
        return false;
    }
    if (!AnsweredYes()) {
        Print(stderr, QStringLiteral("pelidor-db: nothing was replaced"));
        return false;
    }
    return true;
}

}  // namespace

// Finds the command by its first word and the number of words. Commands with options or more than
// one argument are tried first; whatever is left must be a command and one location, and these
// share the try block at the end. A line that fits nowhere gets the usage text, so a new command
// with another number of words has to be tested before the check for exactly two.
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
    // True only for push with exactly four words and --replace as the last. A pull with --replace
    // therefore matches nothing below and ends in the usage text.
    const bool replace = args.size() == 4 && args[0] == QLatin1String("push") &&
                         args[3] == QLatin1String("--replace");
    if ((args.size() == 3 || replace) &&
        (args[0] == QLatin1String("push") || args[0] == QLatin1String("pull"))) {
        // push and pull share this code, as both name the source first and the destination second.
        // The command word plays no further part; only replace makes a difference to the copy.
        const QString& from = args[1];
        const QString& to = args[2];
        // The question comes before any copying. A refusal, or a destination that cannot be opened
        // and counted, ends here with 1, the reason having been printed already.
        if (replace && !ReplaceAgreed(from, to)) return 1;
        try {
            // Redraws one line and never ends it, so both ways out of the copy print a newline
            // first: one before the report, the other before the error message.
            const auto progress = [](qint64 done, qint64 total) {
                std::fprintf(stderr, "\rcopying %lld/%lld", qlonglong(done), qlonglong(total));
            };
            const qint64 items = CopyCatalogue(from, AbsoluteLocation(to), progress, replace);
            std::fprintf(stderr, "\n");
            Print(stdout, QStringLiteral("%1: %2 items copied from %3")
                              .arg(ShownLocation(to))
                              .arg(items)
                              .arg(ShownLocation(from)));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "\n");
            return Failed(QString::fromUtf8(e.what()));
        }
    }
    if ((args.size() == 4 && args[0] == QLatin1String("grant") &&
         (args[3] == QLatin1String("--editor") || args[3] == QLatin1String("--reader"))) ||
        (args.size() == 3 && args[0] == QLatin1String("revoke"))) {
        using TRight = TCatalogueStore::TRight;
        // The test for revoke must stay first: that command has only three words, so args[3] may
        // be read only once it is known to be a grant. The condition above has already made sure
        // that a grant ends in --editor or --reader, so what is not --editor here is --reader.
        const TRight right = args[0] == QLatin1String("revoke")     ? TRight::None
                             : args[3] == QLatin1String("--editor") ? TRight::Editor
                                                                    : TRight::Reader;
        try {
            const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(args[1], {});
            // SetRights returns the text that tells what was done, and it is printed as it is.
            // Taking rights back is the same call with TRight::None.
            Print(stdout, store->SetRights(ItemSchema::Description(), args[2], right));
            return 0;
        } catch (const std::exception& e) {
            return Failed(QString::fromUtf8(e.what()));
        }
    }
    // history, prune and export take a varying number of options, so they are chosen by the first
    // word alone and get the remaining words to parse for themselves.
    if (!args.isEmpty() && args[0] == QLatin1String("history")) return History(args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("prune")) return Prune(args.mid(1));
    if (args.size() == 3 && args[0] == QLatin1String("restore")) return Restore(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("import-mdb"))
        return ImportMdbFile(args[1], args[2]);
    if (!args.isEmpty() && args[0] == QLatin1String("export")) return Export(args.mid(1));
    // --create-fields is accepted only as the last word. As a fourth word can be nothing else
    // here, the number of words is enough to tell ImportCsvFile whether it was given.
    if ((args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--create-fields"))) &&
        args[0] == QLatin1String("import-csv"))
        return ImportCsvFile(args[1], args[2], args.size() == 4);
    if (args.size() == 3 && args[0] == QLatin1String("import-archive"))
        return ImportArchiveFile(args[1], args[2]);
    // --quick must stand before the location. "check FILE --quick" has three words but does not
    // match, so it ends at the next test with the usage text; a plain "check FILE" goes on to the
    // full check below.
    if (args.size() == 3 && args[0] == QLatin1String("check") &&
        args[1] == QLatin1String("--quick"))
        return Check(args[2], TCheckDepth::Quick);
    // From here on there are exactly two words, which is what makes reading args[0] and args[1]
    // without further tests valid.
    if (args.size() != 2) return Usage(stderr);
    const QString& command = args[0];
    const QString& file = args[1];
    const QString shown = ShownLocation(file);
    try {
        if (command == QLatin1String("create")) {
            CreateEmptyCatalogue(file);
            Print(stdout, QStringLiteral("%1: empty catalogue created").arg(shown));
            return 0;
        }
        if (command == QLatin1String("sample")) {
            const int count = WriteSampleCatalogue(file);
            Print(stdout,
                  QStringLiteral("%1: sample catalogue of %2 items created").arg(shown).arg(count));
            return 0;
        }
        if (command == QLatin1String("check")) return Check(file, TCheckDepth::Full);
        if (command == QLatin1String("backup")) {
            // Make returns the path of a copy in both cases: the one just written, or the earlier
            // one that still matches. unchanged tells which, and is read only after the call has
            // set it.
            bool unchanged = false;
            const QString copy =
                QDir::toNativeSeparators(Backups::Make(file, QDate::currentDate(), &unchanged));
            Print(stdout, unchanged
                              ? QStringLiteral("%1: unchanged since the backup copy %2; no "
                                               "copy added")
                                    .arg(shown, copy)
                              : QStringLiteral("%1: backup copy written to %2").arg(shown, copy));
            return 0;
        }
        if (command == QLatin1String("upgrade")) {
            const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(file, {});
            // As with the rights, the store itself supplies the sentence that reports the outcome.
            Print(stdout, store->Upgrade(ItemSchema::Description()));
            return 0;
        }
        if (command == QLatin1String("compact")) {
            const TCompactReport report = CompactCatalogue(file, [](int done, int total) {
                std::fprintf(stderr, "\rconverting pictures %d/%d", done, total);
                if (done == total) std::fprintf(stderr, "\n");
            });
            Print(stdout, QStringLiteral("%1: %2 picture(s) converted to PNG; %3 bytes before, %4 "
                                         "now; the file as it was is in %5")
                              .arg(shown)
                              .arg(report.Converted)
                              .arg(report.BytesBefore)
                              .arg(report.BytesAfter)
                              .arg(QDir::toNativeSeparators(report.Backup)));
            return 0;
        }
        // Works from the bottom up: check, mend damage in a local file and check again, stop at
        // anything still in the way, ask about foreign things, and only then repair the tree. Each
        // step relies on the one before, as the tree can be repaired only in a catalogue that is
        // otherwise usable.
        if (command == QLatin1String("repair")) {
            QStringList foreign;
            QStringList problems = CheckCatalogue(file, &foreign);
            // A counter that says another number of items is set right by the repair below.
            const auto withoutCounter = [](QStringList& found) {
                // Recognised by the beginning of its text, so this must match the wording
                // CheckCatalogue uses. If the two drift apart, the counter's message stays in the
                // list and the command stops as "not usable" instead of repairing.
                found.removeIf([](const QString& p) {
                    return p.startsWith(QLatin1String("the item counter says"));
                });
            };
            withoutCounter(problems);
            // Damage below the tree is mended first: the indexes rebuilt, or what can be read
            // carried into a new file.
            if (!problems.filter(QRegularExpression(QStringLiteral("^damaged: "))).isEmpty() &&
                !IsServerAddress(file)) {
                // Reached only for a local file. Damage reported by a server's catalogue stays in
                // problems and ends the command below.
                const TMendReport mend = MendDamagedCatalogue(file);
                Print(stdout,
                      mend.Reindexed
                          ? QStringLiteral("%1: its indexes were damaged and are rebuilt; all %2 "
                                           "item(s) kept; the file as it was is in %3")
                                .arg(shown)
                                .arg(mend.Saved)
                                .arg(QDir::toNativeSeparators(mend.Backup))
                          : QStringLiteral("%1: damaged; %2 item(s) saved into a new file, %3 "
                                           "lost; the damaged file is in %4")
                                .arg(shown)
                                .arg(mend.Saved)
                                .arg(mend.Lost)
                                .arg(QDir::toNativeSeparators(mend.Backup)));
                // Both lists describe the file before it was mended, so they are made anew; the
                // counter's message may turn up again and is filtered out once more.
                foreign.clear();
                problems = CheckCatalogue(file, &foreign);
                withoutCounter(problems);
            }
            // Whatever the mending could not cure, or did not apply to, stops the command before
            // the tree is touched.
            if (!problems.isEmpty()) {
                for (const QString& p : problems)
                    Print(stderr, QStringLiteral("%1: not usable: %2").arg(shown, p));
                return 1;
            }
            // These are the warnings of the check. Taking things out needs consent, so they are
            // listed first and only a typed "yes" leads on.
            if (!foreign.isEmpty()) {
                for (const QString& f : foreign)
                    Print(stderr, QStringLiteral("%1: warning: %2").arg(shown, f));
                std::fprintf(stderr,
                             "Take them out (a copy of the file as it is is kept beside it)? "
                             "Type yes to go on: ");
                std::fflush(stderr);
                if (!AnsweredYes()) {
                    Print(stderr, QStringLiteral("pelidor-db: nothing was changed"));
                    return 1;
                }
            }
            // The second argument allows foreign things to be taken out. A refusal has already
            // returned above, so a list that is not empty at this point means the user agreed.
            const TTreeRepair repair = RepairCatalogueTree(file, !foreign.isEmpty());
            for (const QString& change : repair.Changes)
                Print(stdout, QStringLiteral("%1: %2").arg(shown, change));
            // An empty Backup means that no copy was written, and the message then speaks of the
            // one transaction instead. Otherwise it names the copy, from which the earlier state
            // can be had back.
            Print(stdout,
                  repair.Backup.isEmpty()
                      ? QStringLiteral("%1: %2 item(s) changed, in one transaction")
                            .arg(shown)
                            .arg(repair.ChangedCount)
                      : QStringLiteral("%1: %2 item(s) changed; the file as it was is in %3")
                            .arg(shown)
                            .arg(repair.ChangedCount)
                            .arg(QDir::toNativeSeparators(repair.Backup)));
            return 0;
        }
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("pelidor-db: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // Two words whose first is no command known here end up here, as does a command that lacks an
    // argument, such as "push FILE".
    return Usage(stderr);
}
