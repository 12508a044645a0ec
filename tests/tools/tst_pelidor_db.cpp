// The command-line companion, run as a user would.

#include <SQLiteCpp/SQLiteCpp.h>
#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

#include "app/DM.h"
#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "platform/controls/ExeFolder.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/StoreFactory.h"
#include "support/CatalogueGenerator.h"
#include "support/TestCatalogue.h"

namespace {
// Encodes an eight by eight square of one colour as PNG, in memory. Two colours give two different
// byte strings, which is how the tests tell one small picture from another after it has been
// through an export. The buffer writes straight into bytes, which is declared first so that it
// outlives the buffer.
QByteArray PngOf(QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A zip of the entries given, in their order, as another program might write it.
void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    // The calls keep to libarchive's order: the format before the file is opened, then for each
    // entry its header and after that its data, and last the close. The entries keep the order of
    // the list, and nothing checks their names, so a caller can leave out a picture that the index
    // mentions.
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_open_filename(zip, QFile::encodeName(path).constData());
    for (const auto& [name, bytes] : entries) {
        archive_entry* entry = archive_entry_new();
        // The name is given as UTF-8, so an accented name does not depend on the locale the tests
        // run under.
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size must be known before the header is written, since libarchive takes no more data
        // for an entry than its header announced.
        archive_entry_set_size(entry, bytes.size());
        archive_write_header(zip, entry);
        archive_write_data(zip, bytes.constData(), size_t(bytes.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, which readers use to find the entries. Freeing
    // the handle follows it.
    archive_write_close(zip);
    archive_write_free(zip);
}
}  // namespace

// Qt Test calls the private slots one by one on a single object, and runs a slot once for each row
// of the slot that has its name and ends in _data. Most of the work happens in the program under
// test, started as a process of its own; the tests prepare its input and then look at its exit
// code, its output and the files it wrote, often by opening the catalogue directly with SQLite.
// Connections and stores opened for that are mostly kept in small blocks, so that they are closed
// before the program runs on the same file.
class TestPelidorDb : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run, so a file made by one test is still there for the next.
    // Tests therefore use names of their own or remove what they are about to make. The name
    // nada.mdb stands for a catalogue that does not exist, in two tests: none may create it.
    TTestFolder Folder;

    // Gives the program its arguments and its whole standard input, waits for its end and returns
    // its exit code: 0 for done, 1 for a failure or a partial result, 2 for wrong usage. A program
    // that cannot be started, or that has not ended after a minute, gives -1 and leaves output as
    // it was.
    int Run(const QStringList& args, QString* output = nullptr, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(PELIDOR_DB_BINARY), args);
        p.write(input);
        // The end of the input has to reach the program: one that waits for an answer would
        // otherwise hang until the time limit. With the default empty input a question meets the
        // end of the file at once.
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) return -1;
        // Standard output comes first and standard error after it, whatever the order they were
        // written in. That suits searching for a message; tests that parse the output start their
        // own process and read standard output alone.
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    }
    // The lines of the CSV that export writes of a file, its header first; none where it fails.
    QStringList CsvExportOf(const QString& file) {
        QProcess p;
        p.start(
            QStringLiteral(PELIDOR_DB_BINARY),
            {QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("csv")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
        // Only standard output is split, so messages cannot get in among the rows. The export ends
        // with a line break, so the last entry of the list is empty: a header and two items give
        // four entries. The split knows nothing of quotes, so callers use names and descriptions
        // without line breaks.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    }

private slots:
    // What a field keeps of what is typed, by its kind: one plain form whatever the locale's
    // way of writing it, or a refusal.
    void typedValuesAreKeptInOnePlainForm_data() {
        // The kind travels as an int, which Qt Test can hold without the enumeration being
        // registered as a metatype; the test turns it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");  // "!": refused
        using K = CatalogueFields::TKind;
        // Wraps the table's plain literals: typed and kept are read as UTF-8, so rows can hold
        // accented text.
        const auto row = [](const char* name, K kind, const char* typed, const char* kept) {
            QTest::newRow(name) << int(kind) << QString::fromUtf8(typed) << QString::fromUtf8(kept);
        };
        // Blank is a value that was accepted and is empty, not a refusal: the parser must return
        // an optional that holds an empty string. An optional without a value is what the mark "!"
        // stands for.
        row("blank is none", K::Whole, "  ", "");
        row("whole", K::Whole, " 0042 ", "42");
        row("whole, negative", K::Whole, "-7", "-7");
        row("whole, with decimals", K::Whole, "12,5", "!");
        // Twenty digits lie beyond the largest signed 64-bit number, 9223372036854775807, so the
        // value is refused rather than cut to what fits.
        row("whole, too large", K::Whole, "99999999999999999999", "!");
        // A comma and a point are both read as the decimal sign and kept as a point, and zeros at
        // the end go: 12,50 becomes 12.5, and -0.050 becomes -0.05.
        row("decimal, comma", K::Decimal, "12,50", "12.5");
        row("decimal, point", K::Decimal, "-0.050", "-0.05");
        // Zero has one form. Without this, -0,0 and 0 would be equal numbers kept as different
        // texts.
        row("decimal, minus zero", K::Decimal, "-0,0", "0");
        row("decimal, letters", K::Decimal, "12,5x", "!");
        // With a point and a comma in one number it is refused, not read as 1234.5, though the
        // Portuguese locale used here writes thousands with a separator.
        row("decimal, thousands", K::Decimal, "1.234,5", "!");
        // Money is kept with two decimals, so 12,5 gains a zero and 3 becomes 3.00. A third
        // decimal is refused instead of rounded, which keeps the stored amount equal to the typed
        // one. The currency's code may be typed after the amount, and is not kept with it.
        row("money", K::Money, "12,5", "12.50");
        row("money, with its currency", K::Money, "3 EUR", "3.00");
        row("money, three decimals", K::Money, "1,005", "!");
        row("date, ISO", K::Date, "2027-01-31", "2027-01-31");
        // The day comes first, as the Portuguese locale has it; what is kept is the ISO form,
        // whose texts sort in the order of the dates.
        row("date, as the locale writes it", K::Date, "31/1/2027", "2027-01-31");
        // February has no thirtieth, and the date is refused rather than carried over into March.
        row("date, none such", K::Date, "2027-02-30", "!");
        // The answer is taken in the locale's language as well as in English: Sim gives 1 here and
        // no gives 0 in the next row.
        row("yes", K::YesNo, "Sim", "1");
        row("no", K::YesNo, "no", "0");
        row("neither", K::YesNo, "talvez", "!");
        row("link, bare", K::Link, "example.com/a", "http://example.com/a");
        row("link, mail", K::Link, "mailto:a@example.com", "mailto:a@example.com");
        row("link, a script", K::Link, "javascript:alert(1)", "!");
        row("link, a local file", K::Link, "file:///etc/passwd", "!");
    }
    void typedValuesAreKeptInOnePlainForm() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        CatalogueFields::TDefinition field;
        field.Name = QStringLiteral("Campo");
        field.Kind = CatalogueFields::TKind(kind);
        // The currency is set whatever the kind is; it matters to the money rows, where "3 EUR"
        // must be recognised as the field's own currency.
        field.Currency = QStringLiteral("EUR");
        QString why;
        // The locale is passed in and fixed, so the rows give the same result on a machine set to
        // another language.
        const std::optional<QString> value = CatalogueFields::Parse(
            field, typed, QLocale(QLocale::Portuguese, QLocale::Portugal), &why);
        // A refusal must carry its reason, and the reason must name the field, since a form can
        // hold several. When a value comes back where none should, the failure message shows it.
        if (kept == u"!") {
            QVERIFY2(!value, qPrintable(value.value_or(QString())));
            QVERIFY(why.contains(QStringLiteral("Campo")));
        } else {
            QVERIFY2(value, qPrintable(why));
            QCOMPARE(*value, kept);
        }
    }

    // A catalogue that was taken away after a crash can leave its log of changes beside its name,
    // which the engine would read into any file of that name: a new catalogue there is itself.
    void aNewCatalogueTakesNoLogLeftBesideItsName() {
        const QString file = Folder.Path() + QStringLiteral("/nova.mdb");
        const QString gone = Folder.Path() + QStringLiteral("/gone.mdb");
        // Qt Test's checks leave the function with a return when they fail, so the clean-up is
        // tied to the scope: both catalogues go on every way out.
        const auto tidy = qScopeGuard([&] {
            RemoveCatalogueFiles(file);
            RemoveCatalogueFiles(gone);
        });
        QCOMPARE(Run({QStringLiteral("create"), gone}), 0);
        {
            // The log has to be copied while this connection is open. When the last connection
            // closes, SQLite moves the log into the database and deletes it, and there would be
            // nothing left to copy.
            SQLite::Database db(gone.toStdString(), SQLite::OPEN_READWRITE);
            // Without this SQLite may move the log's pages into the database by itself. Kept off,
            // the log still holds the dropped tables when it is copied.
            db.exec("PRAGMA wal_autocheckpoint = 0");
            db.exec("DROP TABLE Processing_Parts; DROP TABLE Processing_Text");
            QVERIFY(QFile::copy(gone + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
        }
        // The sample is made at a name that already has a foreign log beside it. Were that log
        // read into the new file, the dropped tables would be missing, which is why
        // Processing_Parts is looked for at the end.
        QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        QString out;
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("warning")), qPrintable(out));
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        QVERIFY(db.execAndGet("SELECT count(*) FROM Processing").getInt() >= 40);
        QVERIFY(db.tableExists("Processing_Parts"));
    }

    void sampleIsAUsableCatalogueOverFiveLevels() {
        const QString file = Folder.CataloguePath();
        QString out;
        QCOMPARE(Run({QStringLiteral("sample"), file}, &out), 0);
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        // A catalogue may be usable and still draw warnings, so the word usable alone would not
        // show that the sample is in order.
        QVERIFY2(out.contains(QStringLiteral("usable")) && !out.contains(QStringLiteral("warning")),
                 qPrintable(out));
        // A second sample never overwrites a catalogue.
        QCOMPARE(Run({QStringLiteral("sample"), file}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("exists already")));

        // The data module is made in this process, not by the program, and finds its catalogue
        // through the folder set here. The override must stand before the module is made, and is
        // taken back after the loop so that later tests do not look there.
        SetExeFolderOverride(Folder.Path());
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        QVERIFY(t.RecordCount() >= 40 && t.RecordCount() <= 80);
        int pictures = 0, descriptions = 0;
        // Six counters, so that a level can be used as its own index. Place 0 collects items with
        // no level flag set, and must end at zero.
        QList<int> levels(6, 0);
        for (t.First(); !t.Eof(); t.Next()) {
            const QStringList flags = {"isPrimeiro", "isSegundo", "isTerceiro", "isQuarto",
                                       "isQuinto"};
            int level = 0;
            // The loop goes on to the last flag, so an item with two flags set would count at the
            // deeper one. With only isSegundo set, i is 1 and the level 2.
            for (int i = 0; i < 5; ++i)
                if (t.FieldByName(flags[i])->AsBoolean()) level = i + 1;
            ++levels[level];
            const QVariant key = t.FieldByName(QStringLiteral("PK"))->Value();
            // An item has dependents when some row names its key as parent. Lookup returns null
            // where no row does, and that is compared with the mark stored in HasDependent, which
            // has to agree. The loop counts on Lookup leaving the current record where it is.
            const bool hasChildren =
                !t.Lookup(QStringLiteral("NODE"), key, QStringLiteral("PK")).isNull();
            QCOMPARE(t.FieldByName(QStringLiteral("HasDependent"))->AsBoolean(), hasChildren);
            if (!t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes().isEmpty()) {
                // BM is how a Windows bitmap begins: the sample keeps its pictures in that format.
                QVERIFY(t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes().startsWith("BM"));
                ++pictures;
            }
            if (!t.FieldByName(QStringLiteral("DESCRICAO"))->IsNull()) ++descriptions;
        }
        SetExeFolderOverride(QString());
        QCOMPARE(levels[0], 0);
        for (int level = 1; level <= 5; ++level) QVERIFY(levels[level] > 0);
        QVERIFY(pictures >= 3);
        QVERIFY(descriptions >= 5);
    }

    // Each fault of the tree is reported by check and mended by repair, which keeps a copy.
    void checkAndRepairTheTree_data() {
        QTest::addColumn<QString>("damage");    // SQL run on the small tree
        QTest::addColumn<QString>("reported");  // in check's output
        QTest::addColumn<QString>("probe");     // SQL whose answer shows the mend
        QTest::addColumn<QString>("mended");
        // An item whose parent is gone goes to the top, and its level flags follow it: parent 0
        // and isPrimeiro 1 give the answer "0,1". A parent of NULL, in the next row, is mended to
        // the same place.
        QTest::newRow("missing parent")
            << "UPDATE Processing SET NODE=99 WHERE PK=5"
            << "item 5 \"E\": its parent 99 does not exist"
            << "SELECT NODE || ',' || isPrimeiro FROM Processing WHERE PK=5"
            << "0,1";
        QTest::newRow("no parent value")
            << "UPDATE Processing SET NODE=NULL WHERE PK=4"
            << "it has no parent value"
            << "SELECT NODE || ',' || isPrimeiro FROM Processing WHERE PK=4"
            << "0,1";
        // Item 1 is hung below item 5, one of its own descendants, which closes a ring of 1, 5 and
        // 2. The members of the ring all go to the top, where 4 was already, so the items with
        // parent 0 are 1, 2, 4 and 5.
        QTest::newRow("loop") << "UPDATE Processing SET NODE=5 WHERE PK=1"
                              << "item 1 \"A\": its parents lead back to itself"
                              << "SELECT group_concat(PK) FROM Processing WHERE NODE=0"
                              << "1,2,4,5";
        // Item 5 lies at level 3, so the four rows make levels 4 to 7. The mend keeps 10 where it
        // is and hangs 11, 12 and 13 all directly below it, which puts each at the fifth level:
        // three times parent 10 with isQuinto 1.
        QTest::newRow("below the fifth level")
            << "INSERT INTO Processing(PK,NODE,NOME,isQuinto) VALUES"
               "(10,5,'L4',1),(11,10,'L5',1),(12,11,'L6',1),(13,12,'L7',1)"
            << "item 13 \"L7\": it lies at level 7, below the fifth"
            << "SELECT group_concat(NODE || ':' || isQuinto) FROM Processing WHERE PK>=11"
            << "10:1,10:1,10:1";
        // Only the flags are wrong here, not the parent, so the place in the tree decides: repair
        // sets isSegundo back and clears isTerceiro, giving "10".
        QTest::newRow("level flags") << "UPDATE Processing SET isSegundo=0, isTerceiro=1 WHERE PK=2"
                                     << "its level flags do not say level 2"
                                     << "SELECT isSegundo || isTerceiro FROM Processing WHERE PK=2"
                                     << "10";
        QTest::newRow("dependents mark") << "UPDATE Processing SET HasDependent=0 WHERE PK=2"
                                         << "it has 1 dependents but is not marked so"
                                         << "SELECT HasDependent FROM Processing WHERE PK=2"
                                         << "1";
        // The new key is one above the largest in the small tree, whose keys end at 5.
        QTest::newRow("key out of range") << "UPDATE Processing SET PK=-7 WHERE PK=4"
                                          << "its key is out of range"
                                          << "SELECT PK FROM Processing WHERE NOME='D'"
                                          << "6";
        // Keys 100 to 159 are sixty items with one missing parent. The summary tells the full
        // number while the list stops at fifty, but repair mends them all: none still has 9999 as
        // its parent.
        QTest::newRow("more problems than are listed")
            << "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i<159) "
               "INSERT INTO Processing(PK,NODE,NOME,isPrimeiro) SELECT i, 9999, 'x', 1 FROM n"
            << "60 problem(s), the first 50 listed"
            << "SELECT count(*) FROM Processing WHERE NODE=9999"
            << "0";
    }
    void checkAndRepairTheTree() {
        QFETCH(QString, damage);
        QFETCH(QString, reported);
        QFETCH(QString, probe);
        QFETCH(QString, mended);
        // Static, so that it counts on over the rows of the table: each row damages a file of its
        // own, arvore1.mdb, arvore2.mdb and so on, and does not meet the copy that an earlier
        // repair left.
        static int made = 0;
        const QString file =
            Folder.WriteCatalogue(SmallTree(), QStringLiteral("arvore%1.mdb").arg(++made));
        // Opens the file for one question and closes it again on return. A connection kept open
        // here would make the next repair refuse the file as being in use.
        const auto ask = [&file](const QString& sql) {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            return QString::fromStdString(db.execAndGet(sql.toStdString()).getString());
        };
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(damage.toStdString());
        }
        QString out;
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 1);
        QVERIFY2(out.contains(reported), qPrintable(out));
        // At most fifty problems and one line for the summary, which gives the limit of 51 line
        // breaks.
        QVERIFY2(out.count(QLatin1Char('\n')) <= 51, qPrintable(out));

        // Not while another program has the file open.
        {
            SQLite::Database other(file.toStdString(), SQLite::OPEN_READONLY);
            // SQLite touches the file only at the first statement, so the query is what really
            // makes this connection a user of it. The block's end closes it, and the same repair
            // then goes through.
            other.execAndGet("SELECT count(*) FROM Processing");
            QCOMPARE(Run({QStringLiteral("repair"), file}, &out), 1);
            QVERIFY2(out.contains(QStringLiteral("open in another program")), qPrintable(out));
        }
        QCOMPARE(Run({QStringLiteral("repair"), file}, &out), 0);
        QVERIFY2(out.contains(QFileInfo(file).fileName() + QStringLiteral(".before-repair")),
                 qPrintable(out));
        // The probe shows that this one fault was mended in the expected way; the check after it
        // shows that the mending left no other fault behind.
        QCOMPARE(ask(probe), mended);
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("usable")), qPrintable(out));
        // The copy is the file as it was.
        QCOMPARE(Run({QStringLiteral("check"), file + QStringLiteral(".before-repair")}, &out), 1);
    }

    // A copy before mending takes its name only once whole: the log of a copy that never got
    // its name is not taken for this one's, and the next copy keeps the plain name.
    void aRepairCopyIsNamedOnlyWhole() {
        const QString file = Folder.WriteCatalogue(SmallTree(), QStringLiteral("indice.mdb"));
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            // Allows the table of definitions to be changed by hand. The index is then described
            // as one over NOME while its stored entries still hold NODE values, so it no longer
            // matches its table, and no row of the catalogue itself has been touched.
            db.exec("PRAGMA writable_schema=ON");
            db.exec(
                "UPDATE sqlite_schema SET sql=replace(sql, '(NODE', '(NOME') WHERE "
                "type='index' AND name='Processing_NODE'");
        }
        const QString copy = file + QStringLiteral(".before-repair");
        // Stands for a copy that was broken off: a log at the copy's name, filled with bytes that
        // are no log. If it stayed, SQLite would look at it when the copy is opened, so the repair
        // has to end with the copy there and this file gone.
        WriteFileBytes(copy + QStringLiteral("-wal"), QByteArray(4096, 'w'));  // left half done
        QString out;
        QCOMPARE(Run({QStringLiteral("repair"), file}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("indexes were damaged")), qPrintable(out));
        QVERIFY(QFile::exists(copy));
        QVERIFY(!QFile::exists(copy + QStringLiteral("-wal")));
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
    }

    // A log of changes copied beside a catalogue from another one is applied by the engine
    // (nothing in it names its database); where the file then reads as damaged, check names it.
    // (Where it reads as sound, nothing can tell.)
    void aLogFromAnotherCatalogueIsNamed() {
        const QString file =
            Folder.WriteCatalogue(SmallTreeAndMany(1500, 4, 100), QStringLiteral("alheio.mdb"));
        const QString other = Folder.File(QStringLiteral("outro.mdb"));
        QFile::remove(other);
        QCOMPARE(Run({QStringLiteral("create"), other}), 0);
        {
            SQLite::Database db(other.toStdString(), SQLite::OPEN_READWRITE);
            // The log is wanted with all its pages in it: the journal mode makes SQLite write one,
            // and switching off the automatic checkpoint keeps the fifty new items from being
            // moved into the database before the copy is taken.
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA wal_autocheckpoint=0");
            db.exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                "INSERT INTO Processing(PK, NODE, NOME, isPrimeiro, NOME_CI) SELECT i, 0, "
                "'w' || i, 1, 'w' || i FROM n");
            // The copy is made inside the block, while the connection still holds the log. A log's
            // pages are known by their numbers only, so applied to the other catalogue they
            // replace pages that have nothing to do with them.
            QVERIFY(QFile::copy(other + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
        }
        QString out;
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("alheio.mdb-wal', lies beside it")), qPrintable(out));
    }

    void createAndCheck() {
        const QString empty = Folder.File(QStringLiteral("vazio.mdb"));
        QCOMPARE(Run({QStringLiteral("create"), empty}), 0);
        QCOMPARE(Run({QStringLiteral("check"), empty}), 0);
        const QString text = Folder.File(QStringLiteral("texto.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
        // Closed before the program runs, so that the text has really been written to the file by
        // then.
        f.close();
        QString out;
        QCOMPARE(Run({QStringLiteral("check"), text}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("not a catalogue")), qPrintable(out));
        // A missing file and a file that is no catalogue both end with 1, and the message tells
        // them apart. An unknown command ends with 2, together with the usage.
        QCOMPARE(Run({QStringLiteral("check"), Folder.File(QStringLiteral("nada.mdb"))}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("does not exist")));
        QCOMPARE(Run({QStringLiteral("frobnicate"), empty}, &out), 2);
        QVERIFY(out.contains(QStringLiteral("usage")));
        QCOMPARE(Run({QStringLiteral("--version")}, &out), 0);
        QVERIFY(out.startsWith(QStringLiteral("pelidor-db ")));
        // A backup copy on demand: into the backups folder beside the file, itself a catalogue.
        QCOMPARE(Run({QStringLiteral("backup"), empty}, &out), 0);
        // The copy is named after the catalogue and the day in ISO form, for example
        // vazio-2027-01-31.mdb. The program reports it with the platform's own separators, so the
        // expected path is converted before it is searched for.
        const QString copy = Folder.File(
            QStringLiteral("backups/vazio-%1.mdb").arg(QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY2(out.contains(QDir::toNativeSeparators(copy)), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), copy}), 0);
        QCOMPARE(Run({QStringLiteral("backup"), Folder.File(QStringLiteral("nada.mdb"))}, &out), 1);
    }

    // The catalogue's fields go out with every export (CSV columns, JSON members, lines of the
    // page and the PDF) and come back from a CSV as fields of the kinds their values suggest.
    void catalogueFieldsGoOutAndComeBack() {
        const QString file = Folder.File(QStringLiteral("campos.mdb"));
        const QString csv = Folder.File(QStringLiteral("campos.csv"));
        const QString back = Folder.File(QStringLiteral("campos-de-volta.mdb"));
        const QString plain = Folder.File(QStringLiteral("sem-campos.mdb"));
        // A second run in the same folder, or an earlier test, may have left these files, and
        // neither sample nor the imports write over a catalogue.
        for (const QString& f : {file, csv, back, plain}) QFile::remove(f);
        QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        using CatalogueFields::TKind;
        {
            // The store is closed at the end of the block, before the program opens the file to
            // export it.
            const auto store = OpenCatalogueStore(file, {});
            CatalogueFields::TDefinition price, code, stock, site;
            price.Name = QStringLiteral("Preço");
            price.Kind = TKind::Money;
            price.Currency = QStringLiteral("EUR");
            // No kind is set for this field. The round trip further down expects it to be a text
            // field, so text is the kind a definition starts with.
            code.Name = QStringLiteral("Código");
            stock.Name = QStringLiteral("Em stock");
            stock.Kind = TKind::YesNo;
            site.Name = QStringLiteral("Página");
            site.Kind = TKind::Link;
            // The order of the list decides the columns: price is F1, code F2, stock F3 and site
            // F4. The INSERT that follows relies on it.
            CatalogueFields::SaveAll(*store, {price, code, stock, site});
            // Item 1 has a value in each field and item 2 only in two, so that missing values are
            // carried too. The code =A1 is there because a spreadsheet would take it for a
            // formula.
            store->Save(
                {{QStringLiteral("INSERT INTO Processing_Values(ITEM, F1, F2, F3, F4) "
                                 "VALUES(1, '1299.90', '=A1', '1', 'https://example.com/a'), "
                                 "(2, NULL, 'X-2', '0', NULL)"),
                  {}}},
                {});
        }
        QString out;
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), csv},
                     &out),
                 0);
        // Row 0 is the header and row 1 the first item. The catalogue's own fields stand after the
        // Tags column, in their order.
        const QStringList rows =
            QString::fromUtf8(ReadFileBytes(csv)).split(QStringLiteral("\r\n"));
        QVERIFY2(rows[0].endsWith(QStringLiteral(",Tags,Preço,Código,Em stock,Página")),
                 qPrintable(rows[0]));
        // A text a spreadsheet would run is marked as text; a number is a number.
        QVERIFY2(rows[1].endsWith(QStringLiteral(",1299.90,'=A1,1,https://example.com/a")),
                 qPrintable(rows[1]));
        // The JSON is read from standard output alone; Run would append standard error to it and
        // could spoil it for the parser.
        QProcess p;
        p.start(
            QStringLiteral(PELIDOR_DB_BINARY),
            {QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
        QVERIFY(p.waitForFinished(60000));
        const QJsonArray top = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        const QJsonObject first = top.first().toObject().value(QStringLiteral("fields")).toObject();
        // Values go out by kind: the amount as a number, yes or no as a boolean, and the text =A1
        // without the apostrophe that only the CSV needs.
        QCOMPARE(first.value(QStringLiteral("Preço")).toDouble(), 1299.9);
        QCOMPARE(first.value(QStringLiteral("Em stock")).toBool(), true);
        QCOMPARE(first.value(QStringLiteral("Código")).toString(), QStringLiteral("=A1"));
        const QString html = Folder.File(QStringLiteral("campos.html"));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("html"), QStringLiteral("-o"), html}),
                 0);
        // The search stops at 1299, so the test does not settle how the page writes the decimals
        // and the currency.
        QVERIFY(QString::fromUtf8(ReadFileBytes(html))
                    .contains(QStringLiteral("<div class=\"fields\">Preço: 1299")));
        const QString pdf = Folder.File(QStringLiteral("campos.pdf"));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("pdf"), QStringLiteral("-o"), pdf}),
                 0);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A missing tool fails the test instead of skipping it, so a machine that is not set up
        // fully cannot pass by leaving checks out.
        if (pdftotext.isEmpty()) QFAIL("poppler-utils is missing (scripts/install-deps)");
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                    .contains(QStringLiteral("Código: X-2")));
        // Without being asked, the import leaves the other columns out, and says so.
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, plain}, &out), 0);
        // An import that leaves columns out still succeeds, so the message is the only sign of it
        // and has to name them. The store opened next shows that no field was made on the quiet.
        QVERIFY2(out.contains(QStringLiteral("Preço, Código, Em stock, Página")), qPrintable(out));
        {
            const auto store = OpenCatalogueStore(plain, {});
            QVERIFY(CatalogueFields::All(*store).isEmpty());
        }
        QCOMPARE(
            Run({QStringLiteral("import-csv"), csv, back, QStringLiteral("--create-fields")}, &out),
            0);
        QCOMPARE(Run({QStringLiteral("check"), back}, &out), 0);
        const auto store = OpenCatalogueStore(back, {});
        QStringList kinds;
        // The kinds are judged from the column's values: 1299.90 makes money, 1 and 0 make yes or
        // no, the address makes a link, and =A1 with X-2 leaves text. One string of names and
        // kinds checks the order as well.
        for (const CatalogueFields::TDefinition& f : CatalogueFields::All(*store))
            kinds << f.Name + u'=' + CatalogueFields::KindCode(f.Kind);
        QCOMPARE(kinds.join(u' '),
                 QStringLiteral("Preço=money Código=text Em stock=yesno Página=link"));
        CatalogueFields::TValueReader values(*store, CatalogueFields::All(*store));
        // The values come in the order of the fields, with an empty place for a missing one. Item
        // 2 has neither price nor link, so it reads as "|X-2|0|". The code is =A1 again, without
        // the apostrophe that the CSV had.
        QCOMPARE(values.Of(1).join(u'|'), QStringLiteral("1299.90|=A1|1|https://example.com/a"));
        QCOMPARE(values.Of(2).join(u'|'), QStringLiteral("|X-2|0|"));
        // The archive carries them whole: each field's kind and currency, each value as kept.
        const QString zip = Folder.File(QStringLiteral("campos.zip"));
        const QString unpacked = Folder.File(QStringLiteral("campos-desarquivado.mdb"));
        for (const QString& f : {zip, unpacked}) QFile::remove(f);
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("archive"), QStringLiteral("-o"), zip}),
                 0);
        QCOMPARE(Run({QStringLiteral("import-archive"), zip, unpacked}, &out), 0);
        SQLite::Database db(unpacked.toStdString(), SQLite::OPEN_READWRITE);
        // With the original attached as o, one connection sees both catalogues, and SQLite itself
        // can compare their tables. The placeholder in the queries is filled with main for the
        // unpacked file and with o for the original.
        db.exec("ATTACH DATABASE '" + file.toStdString() + "' AS o");
        for (const std::string& q : {std::string("SELECT * FROM %s.Processing_Fields"),
                                     std::string("SELECT * FROM %s.Processing_Values")}) {
            const auto in = [&](const char* schema) {
                return QString::fromStdString(q).replace(QStringLiteral("%s"),
                                                         QLatin1String(schema));
            };
            // EXCEPT leaves the rows of the first table that the second does not have. Counted in
            // both directions, and zero both times, the two tables hold the same rows; one
            // direction alone would miss rows that only the other table has. EXCEPT takes two
            // NULLs as equal, so missing values compare too.
            QCOMPARE(db.execAndGet(QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2)")
                                       .arg(in("main"), in("o"))
                                       .toStdString())
                         .getInt(),
                     0);
            QCOMPARE(db.execAndGet(QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2)")
                                       .arg(in("o"), in("main"))
                                       .toStdString())
                         .getInt(),
                     0);
        }
        // A number's column that another program filled with a formula goes out as a text.
        {
            const auto source = OpenCatalogueStore(file, {});
            // Written past the parser, straight into the table: this is how a money field can come
            // to hold something that is no amount.
            source->Save(
                {{QStringLiteral("UPDATE Processing_Values SET F1='=1+2' WHERE ITEM=2"), {}}}, {});
        }
        const QString formula = Folder.File(QStringLiteral("formula.csv"));
        QFile::remove(formula);
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), formula}),
                 0);
        // The price column gets the same apostrophe as a text would, although its kind is money.
        // The X-2 after it shows that this is the row of item 2.
        QVERIFY(QString::fromUtf8(ReadFileBytes(formula)).contains(QStringLiteral(",'=1+2,X-2,")));
        // The process object is free again, since its first run has ended. An unquoted =1+2 in the
        // place of a number would not be JSON, so it is enough to ask whether the whole output
        // parses.
        p.start(
            QStringLiteral(PELIDOR_DB_BINARY),
            {QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
        QVERIFY(p.waitForFinished(60000));
        QJsonParseError error;
        QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // Exported to CSV and imported into a new catalogue, a catalogue comes back the same: names,
    // descriptions, order and levels (the keys are new). The other formats hold every item.
    // An archive made by hand: what it holds is taken where it can be, each item refused with
    // its reason, and an index that is no JSON of this program's makes nothing.
    void importArchiveTakesWhatItCan_data() {
        QTest::addColumn<QByteArray>("items");  // the index's items, or the whole index with '{'
        QTest::addColumn<bool>("pictures");     // 7's own picture and 1's further one
        QTest::addColumn<QString>("taken");     // key:dependents:picture, or empty when none made
        QTest::addColumn<QStringList>("said");
        // Builds one entry of the index. What a row wants beyond the four usual members comes in
        // through more, which is taken by value and completed, so the caller's object stays as it
        // was.
        const auto item = [](qint64 key, qint64 parent, int level, const QString& name,
                             QJsonObject more = {}) {
            more.insert(QStringLiteral("key"), key);
            more.insert(QStringLiteral("parent"), parent);
            more.insert(QStringLiteral("level"), level);
            more.insert(QStringLiteral("name"), name);
            return more;
        };
        const auto pictured = [](const char* name) {
            return QJsonObject{{QStringLiteral("picture"), QLatin1String(name)}};
        };
        // Item 1 and its dependent 2 are taken. The second 2 repeats a key, 5 stands before its
        // parent 9, 3 claims level 3 directly below a level 1 item, and 4 has a name of blanks:
        // these are refused. Item 6 loses only its picture and is still taken, 7 is taken with its
        // own, and 9 is taken although the item that wanted it as parent was not.
        const QJsonArray refusals{
            item(1, 0, 1, QStringLiteral("Top"),
                 {{QStringLiteral("further_pictures"),
                   QJsonArray{QStringLiteral("pictures/1-1.png")}},
                  {QStringLiteral("tags"), QJsonArray{QStringLiteral("Rara")}}}),
            item(2, 1, 2, QStringLiteral("Child \"two\" \\ ç")),
            item(2, 0, 1, QStringLiteral("Again")),
            item(5, 9, 2, QStringLiteral("Before its parent")),
            item(9, 0, 1, QStringLiteral("Nine")),
            item(3, 1, 3, QStringLiteral("Too deep")),
            item(4, 0, 1, QStringLiteral("   ")),
            item(6, 0, 1, QStringLiteral("No picture"), pictured("pictures/6.png")),
            item(7, 2, 3, QStringLiteral("Pictured"), pictured("pictures/7.png"))};
        // Each group is key, dependents mark and whether there is a picture of its own. Item 1 has
        // a further picture but none of its own, hence 1:1:0; item 7 has one, hence 7:0:1. The two
        // pictures in the last message are that one and the further one of item 1.
        QTest::newRow("refusals")
            << QJsonDocument(refusals).toJson() << true << "1:1:0 2:1:0 6:0:0 7:0:1 9:0:0"
            << QStringList{QStringLiteral("item 2: its key is another item's"),
                           QStringLiteral("item 5: its parent was refused or comes after it"),
                           QStringLiteral("item 3: its level is not its place in the tree"),
                           QStringLiteral("item 4: it has no name"),
                           QStringLiteral("item 6: its picture is not in the archive"),
                           QStringLiteral("with 2 pictures")};
        // Items over many of the reader's pieces, escapes in each name.
        QByteArray many = "[";
        // Three thousand entries of over a hundred bytes make more than 300 KB of index, so an
        // escape or a name is likely to fall across two pieces of the reading. In each name stand
        // an escaped quote, an escaped backslash and a character written by its number.
        for (int k = 1; k <= 3000; ++k)
            many += (k > 1 ? ",\n" : "") + QByteArray("{\"key\": ") + QByteArray::number(k) +
                    ", \"parent\": 0, \"level\": 1, \"name\": \"N\\\"\\\\\\u00e7 " +
                    QByteArray::number(k) + "\", \"description\": \"" + QByteArray(40, 'x') + "\"}";
        many += "]";
        QTest::newRow("thousands of items") << many << false << "3000" << QStringList();
        // The beginning of a proper index with its list left open. The rows after it finish it
        // wrongly in different ways: not at all, with a string that runs to the end, or with a
        // second object after a complete first one.
        const QByteArray format =
            "{\"format\": \"pelidor-catalogue-archive\", \"version\": 1, \"items\": [";
        const QByteArray one = "{\"key\": 1, \"parent\": 0, \"level\": 1, \"name\": \"A\"}";
        const QStringList notOurs{QStringLiteral("is not one this program wrote")};
        QTest::newRow("cut short") << format + one << false << "" << notOurs;
        QTest::newRow("a string never closed")
            << format + "{\"key\": 1, \"name\": \"A}]}" << false << "" << notOurs;
        QTest::newRow("more after the object") << format + one + "]} {}" << false << "" << notOurs;
        QTest::newRow("another program's")
            << "{\"format\": \"other\", \"items\": [" + one + "]}" << false << "" << notOurs;
    }
    void importArchiveTakesWhatItCan() {
        QFETCH(QByteArray, items);
        QFETCH(bool, pictures);
        QFETCH(QString, taken);
        QFETCH(QStringList, said);
        // A row that starts with a brace is the whole index and goes in untouched, which is what
        // the broken ones need. A row that is only a list is put into an index with the right
        // format and version.
        const QByteArray index =
            items.startsWith('{')
                ? items
                : R"({"format": "pelidor-catalogue-archive", "version": 1, "items": )" + items +
                      "}";
        QList<QPair<QString, QByteArray>> entries{{QStringLiteral("catalogue.json"), index}};
        // The archive holds pictures for items 7 and 1 but no pictures/6.png, which item 6 asks
        // for.
        if (pictures)
            entries << qMakePair(QStringLiteral("pictures/7.png"), PngOf(Qt::red))
                    << qMakePair(QStringLiteral("pictures/1-1.png"), PngOf(Qt::blue));
        const QString zip = Folder.File(QStringLiteral("feito-a-mao.zip"));
        const QString made = Folder.File(QStringLiteral("feito-a-mao.mdb"));
        for (const QString& f : {zip, made}) QFile::remove(f);
        WriteZip(zip, entries);
        QString out;
        const int code = Run({QStringLiteral("import-archive"), zip, made}, &out);
        for (const QString& s : said) QVERIFY2(out.contains(s), qPrintable(out));
        // An index that is not accepted leaves nothing: no catalogue, not even an empty one, and
        // exit code 1.
        if (taken.isEmpty()) {
            QCOMPARE(code, 1);
            QVERIFY(!QFile::exists(made));
            return;
        }
        // The row with several messages is the one with refusals, which is reported as 1 although
        // a catalogue was made. The row of thousands has no messages and ends with 0. The rows
        // with a single message have already returned above.
        QCOMPARE(code, said.size() > 1 ? 1 : 0);  // refusals are told as a failure
        SQLite::Database db(made.toStdString());
        if (taken == QLatin1String("3000")) {
            QCOMPARE(db.execAndGet("SELECT count(*) FROM Processing").getInt(), 3000);
            // The name near the end of the list has all three escapes decoded: quote, backslash
            // and the cedilla.
            QCOMPARE(QString::fromStdString(
                         db.execAndGet("SELECT NOME FROM Processing WHERE PK = 2999").getString()),
                     QStringLiteral("N\"\\ç 2999"));
            return;
        }
        QStringList rows;
        SQLite::Statement q(db,
                            "SELECT PK, HasDependent, IMAGEM IS NOT NULL FROM Processing "
                            "ORDER BY PK");
        while (q.executeStep())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(q.getColumn(0).getInt64())
                        .arg(q.getColumn(1).getInt())
                        .arg(q.getColumn(2).getInt());
        QCOMPARE(rows.join(u' '), taken);
        QCOMPARE(QString::fromStdString(
                     db.execAndGet("SELECT NOME FROM Processing WHERE PK = 2").getString()),
                 QStringLiteral("Child \"two\" \\ ç"));
        QCOMPARE(db.execAndGet("SELECT count(*) FROM Processing_Pictures WHERE ITEM = 1").getInt(),
                 1);
        QCOMPARE(QString::fromStdString(
                     db.execAndGet("SELECT TAG FROM Processing_Tags WHERE ITEM = 1").getString()),
                 QStringLiteral("Rara"));
        // What is left after the refusals must be a sound catalogue by itself, with levels and
        // dependents marks that fit the items really taken.
        QCOMPARE(Run({QStringLiteral("check"), made}), 0);
    }

    // An HTML page given up half way (as its Cancel does, at a report of its progress) leaves no
    // page and none of its pictures; the pictures of an earlier page beside it stay as they were.
    void anHtmlExportGivenUpLeavesNoPictures() {
        QList<TItemRow> rows;
        for (qint64 k = 1; k <= 2500; ++k) {
            TItemRow r;
            r.PK = k;
            r.NOME = QStringLiteral("Item %1").arg(k);
            // A picture for each item, in up to 256 shades of red, so the export has 2500 picture
            // files to write.
            r.IMAGEM = PngOf(QColor::fromRgb(int(k % 256), 0, 0));
            rows << r;
        }
        const QString file = Folder.WriteCatalogue(rows, QStringLiteral("desistida.mdb"));
        const QString page = Folder.File(QStringLiteral("desistida.html"));
        const QString folder = Folder.File(QStringLiteral("desistida_pictures"));
        const QString earlier = folder + QStringLiteral("/1.png");
        // The earlier page's folder already holds 1.png, the very name that the new page uses for
        // item 1. A picture written straight to its final place would show at once as a change to
        // this file.
        QVERIFY(QDir().mkpath(folder));
        WriteFileBytes(earlier, "an earlier page's picture");
        // A type of its own with no base class: nothing that catches the program's errors or the
        // standard ones by type takes it, and it has to come out through the export.
        struct EGivenUp {};
        QVERIFY_THROWS_EXCEPTION(
            EGivenUp, ExportCatalogueToFile(file, TExportFormat::Html, page, {}, [](int done, int) {
                if (done >= 2000) throw EGivenUp();
            }));
        QVERIFY(!QFile::exists(page));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("1.png")});
        QCOMPARE(ReadFileBytes(earlier), QByteArray("an earlier page's picture"));
        // Hidden entries are listed as well, so that a working folder for the new pictures, named
        // after the final one with a hyphen, cannot be left behind unnoticed.
        const QStringList beside =
            QDir(Folder.File(QString())).entryList(QDir::AllEntries | QDir::Hidden);
        QVERIFY2(beside.filter(QStringLiteral("desistida_pictures-")).isEmpty(),
                 qPrintable(beside.join(u' ')));
        // Written whole, the page has every picture beside it.
        QCOMPARE(ExportCatalogueToFile(file, TExportFormat::Html, page), 2500);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2500);
        QCOMPARE(ReadFileBytes(earlier), rows.first().IMAGEM);
    }

    void exportAndImportRoundTrip_data() {
        QTest::addColumn<int>("generated");  // 0: the sample catalogue
        QTest::newRow("sample") << 0;
        // The large catalogue takes the same way through CSV as the sample, for the size alone;
        // the test ends early for it.
        QTest::newRow("generated 100k") << 100000;
    }
    void exportAndImportRoundTrip() {
        QFETCH(int, generated);
        const QString file = Folder.File(QStringLiteral("origem.mdb"));
        QFile::remove(file);
        if (generated)
            GenerateCatalogue(file, generated);
        else
            QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        const QString csv = Folder.File(QStringLiteral("origem.csv"));
        const QString copy = Folder.File(QStringLiteral("copia.mdb"));
        const QString again = Folder.File(QStringLiteral("copia.csv"));
        for (const QString& f : {csv, copy, again}) QFile::remove(f);
        QString out;
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), csv},
                     &out),
                 0);
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, copy}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("refused")), qPrintable(out.left(2000)));
        QCOMPARE(Run({QStringLiteral("check"), copy}, &out), 0);
        QCOMPARE(Run({QStringLiteral("export"), copy, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), again},
                     &out),
                 0);
        // Level, path, name and description of every row, in order.
        const auto placed = [](const QString& path) {
            QStringList rows = QString::fromUtf8(ReadFileBytes(path)).split(QStringLiteral("\r\n"));
            // Drops the first two columns, key and parent, which may differ after an import, and
            // keeps level, path, name and the rest. A line "7,3,2,A,B,,," is compared as
            // "2,A,B,,,".
            for (QString& r : rows) r = r.section(u',', 2);
            return rows;
        };
        const QStringList before = placed(csv), after = placed(again);
        QCOMPARE(after.size(), before.size());
        // Two empty exports would be equal as well; this makes sure that there was something to
        // compare.
        QVERIFY(before.size() > 60);
        QCOMPARE(after, before);
        // What follows names items, keys and picture counts of the sample catalogue, which a
        // generated one does not have.
        if (generated) return;
        // Two further pictures of the first item with a picture of its own.
        qint64 gallery = 0;
        const QByteArray further[] = {PngOf(Qt::red), PngOf(Qt::blue)};
        {
            const auto store = OpenCatalogueStore(file, {});
            // The item with the smallest key among those with a picture. Its further pictures then
            // show that both kinds are exported side by side and in order.
            auto q = store->Query(
                QStringLiteral("SELECT min(PK) FROM Processing WHERE IMAGEM IS NOT NULL"));
            QVERIFY(q->Step());
            gallery = q->ColumnInt(0);
            // The query is given up before the same store is written through.
            q.reset();
            for (const QByteArray& bytes : further) ItemPictures::Add(*store, gallery, bytes);
            // And tags, one with the CSV's separator in it.
            ItemTags::Add(*store, gallery, QStringLiteral("Promoção"));
            ItemTags::Add(*store, gallery, QStringLiteral("Novidade; outlet"));
            // The same word as the other item's tag but with a small letter. The CSV round trip
            // below expects each item to get back its own spelling.
            ItemTags::Add(*store, 1, QStringLiteral("promoção"));
        }
        // JSON: every item once, nested; HTML: every name, the pictures inline; PDF: a PDF.
        QProcess p;
        p.start(
            QStringLiteral(PELIDOR_DB_BINARY),
            {QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
        QVERIFY(p.waitForFinished(60000));
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        int count = 0, pictured = 0;
        // The function calls itself for the children, so it needs a name that its body can use,
        // which std::function gives. A failed check inside it returns only from this one call; Qt
        // Test still marks the test as failed.
        std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& items, int level) {
            for (const QJsonValue& v : items) {
                ++count;
                QVERIFY(!v[QStringLiteral("name")].toString().isEmpty());
                QCOMPARE(v[QStringLiteral("level")].toInt(), level);
                QVERIFY(v[QStringLiteral("picture")].isBool());
                if (v[QStringLiteral("picture")].toBool()) ++pictured;
                if (v[QStringLiteral("key")].toInteger() == gallery)
                    QVERIFY(v[QStringLiteral("picture")].toBool());
                // In JSON the further pictures are a number: 2 for the chosen item and 0 for the
                // rest.
                QCOMPARE(v[QStringLiteral("further_pictures")].toInt(),
                         v[QStringLiteral("key")].toInteger() == gallery ? 2 : 0);
                // The tags come out sorted, not in the order they were added: Promoção was added
                // first.
                if (v[QStringLiteral("key")].toInteger() == gallery)
                    QCOMPARE(v[QStringLiteral("tags")].toArray(),
                             (QJsonArray{QStringLiteral("Novidade; outlet"),
                                         QStringLiteral("Promoção")}));
                walk(v[QStringLiteral("children")].toArray(), level + 1);
            }
        };
        walk(json.array(), 1);
        QVERIFY(pictured > 0 && pictured < count);
        // The sample has 66 items, so the CSV splits into 68 entries, and the nested JSON must
        // hold the same 66, each counted once.
        QCOMPARE(count, before.size() - 2);  // the header and the final line break
        const QString html = Folder.File(QStringLiteral("origem.html"));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("html"), QStringLiteral("-o"), html}),
                 0);
        const QString page = QString::fromUtf8(ReadFileBytes(html));
        QVERIFY(page.contains(QStringLiteral("Portátil Lumina 14")));
        // It says its language and is named after the catalogue.
        QVERIFY(QRegularExpression(QStringLiteral("<html lang=\"(en|fr|pt-PT|es)\">"))
                    .match(page)
                    .hasMatch());
        QVERIFY(page.contains(QStringLiteral("<title>origem</title>")));
        // The page puts a middle dot between tags, so the semicolon inside "Novidade; outlet"
        // cannot be taken for a separator.
        QVERIFY(
            page.contains(QStringLiteral("<div class=\"tags\">Novidade; outlet · Promoção</div>")));
        // Each picture a file beside the page, as stored, named by the page, the item's name
        // its alternative text.
        QVERIFY(!page.contains(QStringLiteral("data:")));
        // Captures the picture's address and its alternative text, both of which must have at
        // least one character.
        static const QRegularExpression image(
            QStringLiteral("<img src=\"([^\"]+)\" alt=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& m : image.globalMatch(page)) {
            ++pictures;
            QVERIFY2(m.captured(1).startsWith(QStringLiteral("origem_pictures/")),
                     qPrintable(m.captured(1)));
            // Opens each file that the page names, through the same relative path a browser would
            // use, and has its format told from its first bytes. A missing file or one that is no
            // picture gives an empty format.
            QVERIFY(!PictureFormatOf(ReadFileBytes(Folder.File(m.captured(1)))).isEmpty());
            // An item's own picture first after its name (further ones are KEY-N).
            if (!m.captured(1).contains(u'-'))
                QVERIFY(
                    page.contains(QStringLiteral("<div class=\"name\">%1</div><div><img src=\"%2\"")
                                      .arg(m.captured(2), m.captured(1))));
        }
        QVERIFY(pictures > 0);
        // Further pictures follow the item's own, as stored.
        for (int n : {1, 2}) {
            const QString name = QStringLiteral("origem_pictures/%1-%2.png").arg(gallery).arg(n);
            QVERIFY2(page.contains(QStringLiteral("<img src=\"%1\"").arg(name)), qPrintable(name));
            // The bytes are compared, not the look: pictures are copied as they are stored, red as
            // number 1 and blue as number 2.
            QCOMPARE(ReadFileBytes(Folder.File(name)), further[n - 1]);
        }
        // Written to the standard output, the page holds them.
        p.start(
            QStringLiteral(PELIDOR_DB_BINARY),
            {QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("html")});
        QVERIFY(p.waitForFinished(60000));
        // With standard output there is no place beside the page for picture files, so they are
        // written into it as data addresses.
        QVERIFY(p.readAllStandardOutput().contains("<img src=\"data:image/"));
        const QString pdf = Folder.File(QStringLiteral("origem.pdf"));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("pdf"), QStringLiteral("-o"), pdf}),
                 0);
        QVERIFY(ReadFileBytes(pdf).startsWith("%PDF"));
        // It shows the tags under the name.
        if (const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
            !pdftotext.isEmpty()) {
            QProcess text;
            text.start(pdftotext, {pdf, QStringLiteral("-")});
            QVERIFY(text.waitForFinished(60000));
            QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                        .contains(QStringLiteral("Novidade; outlet · Promoção")));
        } else {
            QFAIL("poppler-utils is missing (scripts/install-deps)");
        }
        // The archive carries the catalogue whole: every field of every item, keys and
        // pictures as stored, further pictures in their order.
        const QString zip = Folder.File(QStringLiteral("origem.zip"));
        const QString unpacked = Folder.File(QStringLiteral("desarquivado.mdb"));
        QFile::remove(unpacked);
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("archive"), QStringLiteral("-o"), zip}),
                 0);
        QCOMPARE(Run({QStringLiteral("import-archive"), zip, unpacked}, &out), 0);
        // Own and further pictures are counted together: the two added above and seven that the
        // sample's items have themselves.
        QVERIFY2(out.contains(QStringLiteral("with 9 pictures")), qPrintable(out));
        {
            SQLite::Database db(unpacked.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("ATTACH DATABASE '" + file.toStdString() + "' AS o");
            // The columns are listed by name so that both sides give them in the same order. Keys
            // are among them: unlike the CSV, the archive must bring items back under their old
            // keys.
            const std::string items =
                "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, "
                "isQuarto, isQuinto, HasDependent, DESCRICAO, IMAGEM FROM ";
            const std::string pictures = "SELECT ITEM, POS, IMAGEM FROM ";
            const std::string tags = "SELECT ITEM, TAG, TAG_CI FROM ";
            for (const std::string& q : {items, pictures, tags}) {
                // Picks the table that belongs to each column list. The comparison then runs both
                // ways, as for a field's values in the test above.
                const std::string table = q == items      ? "Processing"
                                          : q == pictures ? "Processing_Pictures"
                                                          : "Processing_Tags";
                QCOMPARE(db.execAndGet("SELECT count(*) FROM (" + q + "main." + table + " EXCEPT " +
                                       q + "o." + table + ")")
                             .getInt(),
                         0);
                QCOMPARE(db.execAndGet("SELECT count(*) FROM (" + q + "o." + table + " EXCEPT " +
                                       q + "main." + table + ")")
                             .getInt(),
                         0);
            }
        }
        QCOMPARE(Run({QStringLiteral("check"), unpacked}), 0);
        // Through a CSV and back, the tags in a column of their own.
        const QString tagged = Folder.File(QStringLiteral("etiquetado.mdb"));
        QFile::remove(tagged);
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), csv}),
                 0);
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, tagged}, &out), 0);
        {
            const auto store = OpenCatalogueStore(tagged, {});
            // The tag with the separator in it returns as one tag, so the CSV must have marked
            // that semicolon as part of the text.
            QCOMPARE(ItemTags::Of(*store, gallery),
                     (QStringList{QStringLiteral("Novidade; outlet"), QStringLiteral("Promoção")}));
            QCOMPARE(ItemTags::Of(*store, 1), QStringList{QStringLiteral("promoção")});
        }
        // Never over a catalogue; nothing from what is no archive of the program's.
        QCOMPARE(Run({QStringLiteral("import-archive"), zip, unpacked}, &out), 1);
        const QString notZip = Folder.File(QStringLiteral("nao-e.zip"));
        const QString none = Folder.File(QStringLiteral("nada-de-zip.mdb"));
        // Two kinds of wrong file: one that begins like a zip and then is none, and a CSV. Neither
        // may leave a catalogue at the destination.
        for (const QByteArray& bytes : {QByteArray("PK\x03\x04 not really"), ReadFileBytes(csv)}) {
            WriteFileBytes(notZip, bytes);
            QCOMPARE(Run({QStringLiteral("import-archive"), notZip, none}, &out), 1);
            QVERIFY2(out.contains(QStringLiteral("cannot be read")), qPrintable(out));
            QVERIFY(!QFile::exists(none));
        }
        // One branch: the item and what is below it, the item at level 1.
        QCOMPARE(
            Run({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("csv"),
                 QStringLiteral("--branch"), QStringLiteral("4"), QStringLiteral("-o"), again}),
            0);
        const QStringList branch = placed(again);
        QCOMPARE(branch.size(), 5);  // the header, the item, its two dependents, the end
        // With key and parent dropped, the line starts with the level and the path: the branch's
        // top is written as level 1 with an empty path, whatever lies above it in the whole tree.
        QVERIFY(branch[1].startsWith(QStringLiteral("1,,Portátil Lumina 14")));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("--branch"), QStringLiteral("999")},
                     &out),
                 1);
    }

    // Pictures kept as bitmaps become PNG showing the same pixels (one that would not shrink,
    // and pictures in other formats, stay as they are), deleted items' room is given back, the
    // file as it was is kept beside it, and the catalogue stays sound.
    void compactKeepsEveryPixel() {
        // A smooth gradient, which PNG packs far smaller than a bitmap does.
        QImage photo(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y, 128));
        const auto encoded = [](const QImage& image, const char* format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        QImage noise(40, 40, QImage::Format_RGB32);
        // Random pixels have no pattern that PNG could use, so converting this bitmap would save
        // nothing and it has to stay as it is.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
        QList<TItemRow> rows = SmallTree();
        rows[0].IMAGEM = encoded(photo, "BMP");
        rows[1].IMAGEM = encoded(noise, "BMP");  // no smaller as PNG
        rows[2].IMAGEM = encoded(photo, "JPG");
        // Forty more copies of the large bitmap. Even at three bytes a pixel one takes 180,000
        // bytes, so together with the first they make over 7 MB. They are deleted again before
        // compacting, to leave room in the file.
        for (int k = 0; k < 40; ++k) {
            TItemRow r = rows[0];
            r.PK = 1000 + k;
            r.NODE = 0;
            r.NOME = QStringLiteral("apagado %1").arg(k);
            r.Level = 1;
            rows << r;
        }
        const QString file = Folder.WriteCatalogue(rows, QStringLiteral("fotos.mdb"));
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM Processing WHERE PK >= 1000");
        }
        const QByteArray before = ReadFileBytes(file);
        QString out;
        QCOMPARE(Run({QStringLiteral("compact"), file}, &out), 0);
        // The deleted items' bitmaps stay in the history (they can be put back), as PNG too.
        QVERIFY2(out.contains(QStringLiteral("41 picture(s) converted")), qPrintable(out));
        // The file has to shrink to less than a quarter of its size before, which it could not do
        // if the deleted items' bitmaps were kept as they were.
        QVERIFY2(QFileInfo(file).size() * 4 < before.size(), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        const auto storedIn = [](const QString& path, qint64 key) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(db, "SELECT IMAGEM FROM Processing WHERE PK=?");
            q.bind(1, static_cast<int64_t>(key));
            q.executeStep();
            return QByteArray(static_cast<const char*>(q.getColumn(0).getBlob()),
                              q.getColumn(0).getBytes());
        };
        const auto stored = [&](qint64 key) { return storedIn(file, key); };
        // The file kept beside the catalogue still has the bitmap, byte for byte.
        QCOMPARE(storedIn(file + QStringLiteral(".before-compact"), rows[0].PK), rows[0].IMAGEM);
        QCOMPARE(PictureFormatOf(stored(rows[0].PK)), QByteArray("png"));
        // A decoded PNG may come in another pixel format, and QImage takes images of different
        // formats as unequal. Converted to the format of the original, the comparison is of the
        // pixels only.
        QCOMPARE(QImage::fromData(stored(rows[0].PK)).convertToFormat(QImage::Format_RGB32), photo);
        QCOMPARE(stored(rows[1].PK), rows[1].IMAGEM);
        QCOMPARE(stored(rows[2].PK), rows[2].IMAGEM);
    }

    // A damaged tree still exports every item once: an item whose parent is missing or is
    // itself, and a loop of parents (shown from its smallest key), at the top as the tree shows
    // them, whether or not the tree also has a loop.
    void exportOfADamagedTree_data() {
        QTest::addColumn<QString>("rows");  // key/parent/name, space-separated
        QTest::addColumn<QStringList>("lines");
        // The lines that the three rows have in common. The columns are key, parent, level, path
        // and name, with three more that are empty here.
        const QStringList sound{QStringLiteral("1,,1,,Top,,,"),
                                QStringLiteral("5,1,2,Top,Child,,,")};
        // Items 2 and 3 are each other's parent. The loop is opened at 2, its smallest key, which
        // is written at level 1 with no parent although 3 is stored there; 3 follows below it.
        // Item 4, whose parent 99 is missing, comes last at the top.
        QTest::newRow("a loop and a missing parent")
            << "1/0/Top 2/3/LoopA 3/2/LoopB 4/99/Orphan 5/1/Child"
            << sound + QStringList{QStringLiteral("2,,1,,LoopA,,,"),
                                   QStringLiteral("3,2,2,LoopA,LoopB,,,"),
                                   QStringLiteral("4,,1,,Orphan,,,")};
        QTest::newRow("a missing parent, no loop")
            << "1/0/Top 4/99/Orphan 5/1/Child 6/4/Below"
            << sound + QStringList{QStringLiteral("4,,1,,Orphan,,,"),
                                   QStringLiteral("6,4,2,Orphan,Below,,,")};
        QTest::newRow("its own parent, no loop")
            << "1/0/Top 3/3/Itself 5/1/Child"
            << sound + QStringList{QStringLiteral("3,,1,,Itself,,,")};
    }
    void exportOfADamagedTree() {
        QFETCH(QString, rows);
        QFETCH(QStringList, lines);
        QList<TItemRow> items;
        for (const QString& given : rows.split(u' ')) {
            TItemRow r;
            // The text "4/99/Orphan" gives key 4, parent 99 and the name. Names must have no
            // blank, since blanks separate the items.
            r.PK = given.section(u'/', 0, 0).toLongLong();
            r.NODE = given.section(u'/', 1, 1).toLongLong();
            r.NOME = given.section(u'/', 2, 2);
            items << r;
        }
        // The file is named after the row of the table, so the rows do not share a catalogue.
        const QString file = Folder.WriteCatalogue(
            items, QStringLiteral("damaged %1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        QCOMPARE(CsvExportOf(file).mid(1, lines.size()), lines);
    }

    // Siblings are read a page at a time: more of them than a page, one with dependents in the
    // middle of a page and one at its end, come out each once, in the tree's order.
    void exportOfManySiblings() {
        const auto row = [](qint64 key, qint64 parent) {
            TItemRow r;
            r.PK = key;
            r.NODE = parent;
            r.NOME = QStringLiteral("I%1").arg(key);
            return r;
        };
        // Item 1 has 699 dependents, 2 to 700. Item 100 has a chain of two below it, 1000 and
        // 1001, and item 257, which is the 256th of the dependents, has one. Item 1003 at the top
        // must still come after them all.
        QList<TItemRow> rows{row(1, 0)};
        for (qint64 k = 2; k <= 700; ++k) rows << row(k, 1);
        rows << row(1000, 100) << row(1001, 1000) << row(1002, 257) << row(1003, 0);
        const QString file = Folder.WriteCatalogue(rows, QStringLiteral("irmaos.mdb"));
        // Key, parent and level of each.
        QStringList placed;
        for (const QString& line : CsvExportOf(file).mid(1))
            if (!line.isEmpty()) placed << line.section(u',', 0, 2);
        // Built by the tree's rule: an item, then everything below it, then its next sibling.
        // After 100 come 1000 at level 3 and 1001 at level 4, and only then 101. A place lost when
        // the reading goes down and comes back would show as a gap or a repetition.
        QStringList expected{QStringLiteral("1,,1")};
        for (qint64 k = 2; k <= 700; ++k) {
            expected << QStringLiteral("%1,1,2").arg(k);
            if (k == 100) expected << QStringLiteral("1000,100,3") << QStringLiteral("1001,1000,4");
            if (k == 257) expected << QStringLiteral("1002,257,3");
        }
        expected << QStringLiteral("1003,,1");
        QCOMPARE(placed, expected);
    }

    // The PDF shows the items in the order the CSV lists them, damaged trees and branches too,
    // and its bookmarks are the tree's first three levels, nested, each opening the page where
    // its item's name is.
    void thePdfFollowsTheTreeAndBookmarksItsUpperLevels_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound, whole") << QString() << false;
        QTest::newRow("sound, a branch") << QStringLiteral("2") << false;
        // The branches are asked for against the order of their keys, to show that the request's
        // order is kept.
        QTest::newRow("sound, two branches") << QStringLiteral("4 2") << false;
        QTest::newRow("damaged, whole") << QString() << true;
        QTest::newRow("damaged, a branch in a loop") << QStringLiteral("3") << true;
    }
    void thePdfFollowsTheTreeAndBookmarksItsUpperLevels() {
        QFETCH(QString, branch);
        QFETCH(bool, damaged);
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (qpdf.isEmpty() || pdftotext.isEmpty())
            QFAIL("qpdf or poppler-utils is missing (scripts/install-deps)");
        const auto row = [](qint64 key, qint64 parent, const QString& name) {
            TItemRow r;
            r.PK = key;
            r.NODE = parent;
            r.NOME = name;
            // The description repeats the name at the end of its line. That does no harm to the
            // search below, which after finding a name looks for the next one, and names differ.
            r.DESCRICAO = QStringLiteral("Descrição de %1").arg(name);
            return r;
        };
        QList<TItemRow> rows;
        if (damaged) {
            // A loop with an item below it, an item that is its own parent, one whose parent is
            // gone, and a chain deeper than five levels.
            rows = {
                row(1, 0, QStringLiteral("Topo")),        row(2, 3, QStringLiteral("Anel a")),
                row(3, 2, QStringLiteral("Anel b")),      row(4, 3, QStringLiteral("Sob o anel")),
                row(5, 5, QStringLiteral("Próprio pai")), row(6, 99, QStringLiteral("Órfão")),
                row(7, 1, QStringLiteral("Filho"))};
            // A chain of eight, item 8 below item 1 and each next one below the last: it runs from
            // level 2 down to level 9.
            for (qint64 k = 8; k < 16; ++k)
                rows << row(k, k == 8 ? 1 : k - 1, QStringLiteral("Fundo %1").arg(k));
        } else {
            rows = SmallTree();
            // The parent is 1 + k % 4, so the 300 items are spread evenly over items 1 to 4, 75
            // each: 100 goes to 1, 101 to 2, 102 to 3 and 103 to 4.
            for (qint64 k = 100; k < 400; ++k)  // pages enough for bookmarks on several
                rows << row(k, 1 + k % 4, QStringLiteral("Artigo %1").arg(k));
        }
        static int made = 0;
        const QString file =
            Folder.WriteCatalogue(rows, QStringLiteral("marcas%1.mdb").arg(++made));
        const QString pdf = file + QStringLiteral(".pdf");
        // Returns standard output even when the program fails, after a warning with its arguments
        // and its errors. The checks that follow then fail on the empty or short output, with the
        // reason already in the log.
        const auto output = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            if (!p.waitForFinished(120000) || p.exitCode() != 0)
                qWarning() << program << args << p.readAllStandardError();
            return p.readAllStandardOutput();
        };
        // Both exports are asked with the same branches, one option for each key, so the CSV can
        // serve as the measure for the PDF.
        const auto exportArgs = [&](const char* format) {
            QStringList args{QStringLiteral("export"), file, QStringLiteral("--format"),
                             QLatin1String(format)};
            for (const QString& key : branch.split(u' ', Qt::SkipEmptyParts))
                args << QStringLiteral("--branch") << key;
            return args;
        };
        output(QStringLiteral(PELIDOR_DB_BINARY), exportArgs("pdf") << QStringLiteral("-o") << pdf);
        const QStringList csv =
            QString::fromUtf8(output(QStringLiteral(PELIDOR_DB_BINARY), exportArgs("csv")))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                .mid(1);
        QVERIFY(!csv.isEmpty());
        if (!branch.isEmpty())  // the branches in the order given
            QCOMPARE(csv.first().section(u',', 0, 0), branch.section(u' ', 0, 0));
        QCOMPARE(output(qpdf, {QStringLiteral("--check"), pdf}).contains("No syntax or stream"),
                 true);
        // The tool ends each page with a form feed, so entry 0 is page 1, and a last entry without
        // text follows the final page.
        const QStringList pages =
            QString::fromUtf8(output(pdftotext, {pdf, QStringLiteral("-")})).split(u'\f');
        const QString text = pages.join(u'\n');
        // Each name after the one before it, as the CSV lists them; the bookmarks expected from
        // the same rows: name and level.
        QList<QPair<QString, int>> expected;
        qsizetype at = 0;
        for (const QString& line : csv) {
            const QString name = line.section(u',', 4, 4);
            const int level = line.section(u',', 2, 2).toInt();
            // The line break is part of what is searched for: a name such as A would otherwise be
            // found inside Artigo. Searching on from the last find makes the order count, so a
            // name that is there but too early is not found.
            at = text.indexOf(name + u'\n', at);
            QVERIFY2(at >= 0, qPrintable(name));
            at += name.size();
            // The same rows say what the bookmarks must be: those at levels 1 to 3, in this order.
            // An item below them appears in the text only.
            if (level <= 3) expected << qMakePair(name, level);
        }
        const QJsonObject json =
            QJsonDocument::fromJson(output(qpdf, {QStringLiteral("--json"),
                                                  QStringLiteral("--json-key=outlines"), pdf}))
                .object();
        QList<QPair<QString, int>> found;
        std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& marks, int level) {
            for (const QJsonValue& m : marks) {
                const QString title = m[QStringLiteral("title")].toString();
                const int page = m[QStringLiteral("destpageposfrom1")].toInt();
                // The page number must exist before it is used as an index, hence the order of the
                // conditions. A title has to stand on the page its bookmark opens, at the end of a
                // line.
                QVERIFY2(
                    page >= 1 && page <= pages.size() && pages[page - 1].contains(title + u'\n'),
                    qPrintable(QStringLiteral("%1 on page %2").arg(title).arg(page)));
                found << qMakePair(title, level);
                walk(m[QStringLiteral("kids")].toArray(), level + 1);
            }
        };
        walk(json[QStringLiteral("outlines")].toArray(), 1);
        // The names and the depth at which each was met must agree, so bookmarks in the right
        // order but wrongly nested fail.
        QCOMPARE(found, expected);
        // With fewer pages, bookmarks that all opened the first ones would hardly show.
        if (!damaged && branch.isEmpty()) QVERIFY(pages.size() > 3);
    }

    // An index that no longer matches its table passes SQLite's quick check but not the full
    // one, which check runs unless told --quick.
    void checkReadsEveryIndex() {
        const QString file = Folder.File(QStringLiteral("indice.mdb"));
        QFile::remove(file);
        QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA writable_schema=ON");
            db.exec(
                "UPDATE sqlite_schema SET sql=replace(sql, '(NODE', '(NOME')"
                " WHERE type='index' AND name='Processing_NODE'");
        }
        QString out;
        // Every item is still there, and only the index disagrees with them. The full check
        // compares the two; the quick one does not, and ends with 0 on the same file.
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("missing from index")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), QStringLiteral("--quick"), file}, &out), 0);
        // Only an index is damaged: repair rebuilds the indexes instead of refusing the file.
        QCOMPARE(Run({QStringLiteral("repair"), file}, &out), 0);
        // The number of items is told because the repair must not lose one: the sample has 66.
        QVERIFY2(out.contains(QStringLiteral("rebuilt; all 66 item(s) kept")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
    }

    // What a received file brought along is named by check, and repair takes it out only when
    // told yes: a copy keeps the file as it was, the program's own triggers are put back as they
    // were, and a new item then counts once and deletes nothing.
    void repairTakesOutWhatTheProgramDidNotMake() {
        const QString file = Folder.File(QStringLiteral("recebido.mdb"));
        const QString clean = Folder.File(QStringLiteral("limpo.mdb"));
        QFile::remove(file);
        QFile::remove(clean);
        QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        QCOMPARE(Run({QStringLiteral("sample"), clean}), 0);
        // A table and two triggers that the program does not make, and one trigger that replaces
        // its own under the same name. That last one can be noticed only by comparing its text,
        // and it would count a new item as a hundred. The trigger halve would delete the items
        // with even keys at each insertion.
        const char* const hostile =
            "CREATE TABLE loot(x);"
            "CREATE TRIGGER halve AFTER INSERT ON Processing BEGIN DELETE FROM Processing "
            "WHERE PK % 2 = 0; END;"
            "CREATE TRIGGER steal AFTER UPDATE ON Processing BEGIN INSERT INTO loot "
            "VALUES(new.NOME); END;"
            "DROP TRIGGER Processing_Count_Insert;"
            "CREATE TRIGGER Processing_Count_Insert AFTER INSERT ON Processing BEGIN UPDATE "
            "Processing_RowCount SET n = n + 100; END;";
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(hostile);
            // Leaving the log mode puts everything into the one file, so its bytes can be compared
            // before and after the refused repair.
            db.exec("PRAGMA journal_mode=DELETE");
        }
        QString out;
        // Foreign objects are told as a warning: the items can be read, so the exit code stays 0.
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        for (const char* name : {"loot", "halve", "steal", "Processing_Count_Insert"})
            QVERIFY2(out.contains(QStringLiteral("'%1' was not made").arg(QLatin1String(name))),
                     qPrintable(out));
        const QByteArray before = ReadFileBytes(file);
        // The answer no ends with 1 and must leave the file unchanged to the last byte.
        QCOMPARE(Run({QStringLiteral("repair"), file}, &out, "no\n"), 1);
        QCOMPARE(ReadFileBytes(file), before);
        QCOMPARE(Run({QStringLiteral("repair"), file}, &out, "yes\n"), 0);
        QCOMPARE(ReadFileBytes(file + QStringLiteral(".before-repair")).size() > 0, true);
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("not made")), qPrintable(out));
        // Lists the kind, name and definition of everything in the database. Equal lists for this
        // file and a fresh sample mean that the strangers are gone and that the replaced trigger
        // has its own text again.
        const auto objects = [](const QString& path) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
            QStringList all;
            while (q.executeStep())
                all << QString::fromStdString(q.getColumn(0).getString() + " " +
                                              q.getColumn(1).getString() + " " +
                                              q.getColumn(2).getString());
            return all;
        };
        QCOMPARE(objects(file), objects(clean));
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        const qint64 items = db.execAndGet("SELECT count(*) FROM Processing").getInt64();
        // One insertion tries the triggers out. The real counter adds 1, where the false one added
        // 100, and the number of rows grows by exactly one, so nothing was deleted along with it.
        db.exec("INSERT INTO Processing(NOME, NODE) VALUES('novo', 0)");
        QCOMPARE(db.execAndGet("SELECT count(*) FROM Processing").getInt64(), items + 1);
        QCOMPARE(db.execAndGet("SELECT n FROM Processing_RowCount").getInt64(), items + 1);
        // The copy is the file as it was, its strangers and all.
        QCOMPARE(
            objects(file + QStringLiteral(".before-repair")).filter(QStringLiteral("halve")).size(),
            1);
    }

    // Rows that cannot be taken are refused with their dependents and listed; a file that cannot
    // be read writes nothing; an existing catalogue is never overwritten.
    // Reading a catalogue (exports, the check, the history) leaves nothing beside it; while
    // another program has it open, the files it shares stay.
    void readingLeavesNothingBehind() {
        const QString file = Folder.File(QStringLiteral("lido.mdb"));
        QFile::remove(file);
        QCOMPARE(Run({QStringLiteral("sample"), file}), 0);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            // This mode is recorded in the file and outlives the connection. The block's end then
            // removes the log and its index file, which is checked before the exports start.
            db.exec("PRAGMA journal_mode=WAL");  // as the window leaves it
        }
        const auto sideFiles = [&] {
            return QFile::exists(file + QStringLiteral("-wal")) ||
                   QFile::exists(file + QStringLiteral("-shm"));
        };
        QVERIFY(!sideFiles());
        const QStringList formats{QStringLiteral("csv"), QStringLiteral("json"),
                                  QStringLiteral("html")};
        for (const QString& format : formats) {
            QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"), format,
                          QStringLiteral("-o"), Folder.File(QStringLiteral("lido.") + format)}),
                     0);
            QVERIFY2(!sideFiles(), qPrintable(format));
        }
        QCOMPARE(Run({QStringLiteral("check"), file}), 0);
        QCOMPARE(Run({QStringLiteral("history"), file}), 0);
        QVERIFY(!sideFiles());
        // This connection stays open until the end of the test and, through the UPDATE, holds a
        // log. The check run meanwhile must leave both files alone, since this connection still
        // works with them.
        SQLite::Database open(file.toStdString(), SQLite::OPEN_READWRITE);
        open.exec("UPDATE Processing SET NOME = 'aberto' WHERE PK = 1");
        QVERIFY(sideFiles());
        QCOMPARE(Run({QStringLiteral("check"), file}), 0);
        QVERIFY(sideFiles());
        QCOMPARE(open.execAndGet("SELECT NOME FROM Processing WHERE PK = 1").getString(),
                 std::string("aberto"));
    }

    // A catalogue of thousands of pages comes out whole in its PDF (it once came out as one
    // blank page past about 2,400, reported written): every name, in tree order, the text as
    // typed.
    void aPdfOfThousandsOfPagesHoldsEveryItem() {
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdfinfo.isEmpty() || pdftotext.isEmpty())
            QFAIL("poppler-utils is missing (scripts/install-deps)");
        const QString file = Folder.File(QStringLiteral("grande.mdb"));
        GenerateCatalogue(file, 80000);
        const QString pdf = Folder.File(QStringLiteral("grande.pdf"));
        const QString csv = Folder.File(QStringLiteral("grande.csv"));
        // A failure is returned as a text that begins with "failed", so the callers can test for
        // it and no output is mistaken for a result. The limit is a quarter of an hour, for the
        // size of the catalogue.
        const auto run = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            if (!p.waitForFinished(900000) || p.exitCode() != 0)
                return QByteArray("failed: ") + p.readAllStandardError();
            return p.readAllStandardOutput();
        };
        QVERIFY(!run(QStringLiteral(PELIDOR_DB_BINARY),
                     {QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("pdf"), QStringLiteral("-o"), pdf})
                     .startsWith("failed"));
        QVERIFY(!run(QStringLiteral(PELIDOR_DB_BINARY),
                     {QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), csv})
                     .startsWith("failed"));
        const QString info = QString::fromUtf8(run(pdfinfo, {pdf}));
        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        // Fewer pages would not reach the size this test is about.
        QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() > 2400, qPrintable(info));
        const QString text = QString::fromUtf8(run(pdftotext, {pdf, QStringLiteral("-")}));
        QVERIFY(!text.contains(QChar(0xFB01)));  // no ligature stands for "fi"
        QStringList rows = QString::fromUtf8(ReadFileBytes(csv)).split(QStringLiteral("\r\n"));
        rows.removeFirst();
        qsizetype at = 0;
        int found = 0;
        for (const QString& row : rows) {
            if (row.isEmpty()) continue;
            // Taken by counting commas, which works as long as the names and paths of the
            // generated catalogue have none.
            const QString name = row.section(u',', 4, 4);
            // Each search starts where the last name ended. That checks the order, and it also
            // keeps the cost down, since the text is gone through once and not from its start for
            // each of 80,000 names.
            at = text.indexOf(name, at);
            QVERIFY2(at >= 0,
                     qPrintable(QStringLiteral("%1 missing after %2 names").arg(name).arg(found)));
            at += name.size();
            ++found;
        }
        QVERIFY(found >= 80000);
    }

    // A text a spreadsheet would run as a formula reaches it as text (after an apostrophe),
    // and the import gives every text back as it was typed, apostrophes of its own included.
    void formulasReachASpreadsheetAsText() {
        // Four names begin with a sign that starts a formula. One begins with an apostrophe and
        // then such a sign, one with an apostrophe before an ordinary letter, and the last is
        // plain: the import must tell apart the apostrophes that the export adds and those that
        // were typed.
        const QStringList names{QStringLiteral("=HYPERLINK(\"http://x\";\"ver\")"),
                                QStringLiteral("+351 912"),
                                QStringLiteral("-20% desconto"),
                                QStringLiteral("@soma"),
                                QStringLiteral("'=já guardado"),
                                QStringLiteral("'aspas de quem escreveu"),
                                QStringLiteral("Portátil")};
        QList<TItemRow> rows;
        for (int i = 0; i < names.size(); ++i) {
            // The last name goes below item 1 at level 2, so the first one, a formula, also stands
            // in the Path column of its row. Its description begins with a tab, which is marked
            // like the signs.
            rows << Item(i + 1, i == 6 ? 1 : 0, names[i], i == 6 ? 2 : 1, i == 0);
            rows.last().DESCRICAO = i == 6 ? QStringLiteral("\tcom tab") : QString();
        }
        const QString file = Folder.WriteCatalogue(rows, QStringLiteral("formulas.mdb"));
        const QString csv = Folder.File(QStringLiteral("formulas.csv"));
        const QString back = Folder.File(QStringLiteral("formulas-de-volta.mdb"));
        QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("-o"), csv}),
                 0);
        const QString text = QString::fromUtf8(ReadFileBytes(csv));
        // No cell of a name, path or description begins with what a spreadsheet would run.
        for (const QString& cell : text.split(QRegularExpression(QStringLiteral("[,\r\n]+"))))
            QVERIFY2(!QRegularExpression(QStringLiteral("^\"?[=+@\t-]")).match(cell).hasMatch(),
                     qPrintable(cell));
        // This name has quotes of its own, so the cell is quoted, and the apostrophe stands inside
        // the opening quote.
        QVERIFY2(text.contains(QStringLiteral("\"'=HYPERLINK(")), qPrintable(text));
        // A name that already begins with '= gets one more apostrophe, and the import takes one
        // away again. In the next line an apostrophe before an ordinary letter gets none, so it
        // must not lose its own.
        QVERIFY2(text.contains(QStringLiteral(",''=já guardado,")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(",'aspas de quem escreveu,")), qPrintable(text));
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, back}), 0);
        SQLite::Database db(back.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT NOME, coalesce(DESCRICAO, '') FROM Processing ORDER BY PK");
        QStringList imported, descriptions;
        while (q.executeStep()) {
            imported << QString::fromStdString(q.getColumn(0).getString());
            descriptions << QString::fromStdString(q.getColumn(1).getString());
        }
        // Sorted on both sides, since only the texts are in question here, not the order in which
        // the items were given their places.
        QStringList sorted = names, got = imported;
        sorted.sort();
        got.sort();
        QCOMPARE(got, sorted);
        QVERIFY(descriptions.contains(QStringLiteral("\tcom tab")));
    }

    // What spreadsheets and hands write: the separator and the encoding found, keys kept, the
    // items a path names made, and what cannot be taken named, never reported as a success.
    void importReadsWhatSpreadsheetsWrite_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stored");  // PK/NODE/NOME by key; empty: no catalogue
        QTest::addColumn<QString>("said");
        // The description has a semicolon inside quotes, which must not be counted as a separator.
        // Without a Key column the item gets key 1.
        QTest::newRow("semicolons")
            << QByteArray("Name;Description\r\nA;\"um; dois\"\r\n") << 0 << "1/0/A"
            << "separated by semicolons";
        QTest::newRow("tabs") << QByteArray("Key\tParent\tName\r\n1\t\tA\r\n2\t1\tB\r\n") << 0
                              << "1/0/A 2/1/B"
                              << "separated by tabs";
        // The byte 0x80 is the euro sign in Windows-1252 but no printable character in Latin-1, so
        // the row tells the two encodings apart.
        QTest::newRow("Windows-1252")
            << QByteArray("Name,Path\r\nPort\xe1teis,\r\nEcr\xe3 \x80,Port\xe1teis\r\n") << 0
            << QStringLiteral("1/0/Portáteis 2/1/Ecrã €") << "read as Windows-1252";
        // The key x is no number, so that row gets the next free one above the largest kept: 21
        // after 20.
        QTest::newRow("keys kept")
            << QByteArray("Key,Parent,Name\r\n10,,A\r\n20,10,B\r\nx,10,C\r\n") << 0
            << "10/0/A 20/10/B 21/10/C"
            << "3 items imported";
        // Keys are told apart by their text, and kept by the number the text reads as.
        QTest::newRow("keys written otherwise")
            << QByteArray("Key,Parent,Name\r\n012,,A\r\n5,012,B\r\n12,,C\r\n") << 0
            << "5/12/B 12/0/A 13/0/C"
            << "3 items imported";
        {
            // The file is read a megabyte at a time: a character across two of them is whole.
            QByteArray csv = "Name,Description\r\nA,";
            // The text so far is 20 bytes long, and the filling brings it to five bytes short of a
            // megabyte. The line break and "Pe" take four, so 0xC3 is the last byte of the first
            // megabyte and 0xA7 the first of the next. The literal is split after it because the
            // letter a would be read as part of the number.
            csv += QByteArray((1 << 20) - csv.size() - 5, 'a') +
                   "\r\nPe\xc3\xa7"
                   "a,x\r\n";
            QTest::newRow("a character across the reading's megabytes")
                << csv << 0 << QStringLiteral("1/0/A 2/0/Peça") << "2 items imported";
        }
        // Both rows name A, and one names B below it, yet each is made once. Keys are given level
        // by level: A is 1, then D and B at the second level are 2 and 3, and C is 4.
        QTest::newRow("parents a path names")
            << QByteArray("Name,Path\r\nC,A/B\r\nD,A\r\n") << 0 << "1/0/A 2/1/D 3/1/B 4/3/C"
            << "2 item(s) named in paths but missing were made";
        // Rows are counted with the header as row 1, so the second use of the key is in row 3. It
        // is refused, and the dependent C goes to the first item with that key. Two items are
        // imported, but the refusal makes the exit code 1.
        QTest::newRow("a key twice")
            << QByteArray("Key,Parent,Name\r\n1,,A\r\n1,,B\r\n2,1,C\r\n") << 1 << "1/0/A 2/1/C"
            << "row 3: its key 1 is that of row 2";
        // Each later row of a key is named with the first one, which alone stands for it.
        QTest::newRow("a key three times")
            << QByteArray("Key,Parent,Name\r\n1,,A\r\n1,,B\r\n1,,C\r\n2,1,D\r\n") << 1
            << "1/0/A 2/1/D"
            << "row 4: its key 1 is that of row 2";
        // A number asked for three ways is kept by the first row; the others get new keys.
        QTest::newRow("a key number written three ways")
            << QByteArray("Key,Parent,Name\r\n012,,A\r\n12,,B\r\n0012,12,C\r\n") << 0
            << "12/0/A 13/0/B 14/13/C"
            << "3 items imported";
        // A and B are each other's parent, so neither has a place in the tree, and D depends on A.
        // Only C is stored, under its own key 3.
        QTest::newRow("parents in a cycle")
            << QByteArray("Key,Parent,Name\r\n1,2,A\r\n2,1,B\r\n3,,C\r\n4,1,D\r\n") << 1 << "3/0/C"
            << "its parents go round in a cycle (rows 2, 3)";
        // The open quote takes in the rest of the file, so the end of row B cannot be known.
        // Nothing is imported, not even the good row before it.
        QTest::newRow("a quote never closed")
            << QByteArray("Name,Description\r\nA,x\r\nB,\"never closed\r\nC,y\r\n") << 1 << ""
            << "the quote opened on line 3 is never closed";
        QTest::newRow("nothing taken") << QByteArray("Key,Parent,Name\r\n1,9,A\r\n") << 1 << ""
                                       << "no catalogue was made";
        // The message names the separator that was found, so that someone whose columns are named
        // otherwise can see how the file was read.
        QTest::newRow("no Name column") << QByteArray("Nome;Descricao\r\nA;b\r\n") << 1 << ""
                                        << "separated by semicolons). The first row names";
    }
    void importReadsWhatSpreadsheetsWrite() {
        QFETCH(QByteArray, csv);
        QFETCH(int, exitCode);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        const QString source = Folder.File(QStringLiteral("folha.csv"));
        const QString dest = Folder.File(QStringLiteral("folha.mdb"));
        QFile::remove(dest);
        WriteFileBytes(source, csv);
        QString out;
        QCOMPARE(Run({QStringLiteral("import-csv"), source, dest}, &out), exitCode);
        QVERIFY2(out.contains(said), qPrintable(out));
        // A row with nothing stored expects no file either: a failed import may not leave an empty
        // catalogue.
        QCOMPARE(QFile::exists(dest), !stored.isEmpty());
        if (stored.isEmpty()) return;
        SQLite::Database db(dest.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT PK, NODE, NOME FROM Processing ORDER BY PK");
        QStringList rows;
        while (q.executeStep())
            rows << QStringLiteral("%1/%2/%3")
                        .arg(q.getColumn(0).getInt64())
                        .arg(q.getColumn(1).getInt64())
                        .arg(QString::fromStdString(q.getColumn(2).getString()));
        QCOMPARE(rows.join(u' '), stored);
        QCOMPARE(Run({QStringLiteral("check"), dest}), 0);
    }

    // A damaged chain thousands deep is written in a size that grows with its length (below the
    // last level, no path and no further indentation), and a path thousands of names deep is
    // read in as many steps.
    void deepChainsCostTheirLength() {
        constexpr int Depth = 3000;
        const QString file = Folder.File(QStringLiteral("fundo.mdb"));
        QFile::remove(file);
        QCOMPARE(Run({QStringLiteral("create"), file}), 0);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            // Item i hangs below item i - 1, so 3000 items make 3000 levels. From the fifth on
            // they all carry isQuinto, and each but the last is marked as having dependents.
            db.exec("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                    std::to_string(Depth) +
                    ") INSERT INTO Processing(PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, "
                    "isQuarto, isQuinto, HasDependent, NOME_CI) SELECT i, i - 1, 'n' || i, i = 1, "
                    "i = 2, i = 3, i = 4, i >= 5, i < " +
                    std::to_string(Depth) + ", 'n' || i FROM s");
        }
        for (const char* format : {"csv", "json"}) {
            const QString out = Folder.File(QStringLiteral("fundo.") + QLatin1String(format));
            QCOMPARE(Run({QStringLiteral("export"), file, QStringLiteral("--format"),
                          QLatin1String(format), QStringLiteral("-o"), out}),
                     0);
            // The limit is 450,000 bytes for the chain. With the full path in each row the size
            // would grow with the square of the depth, to some twenty megabytes.
            QVERIFY2(QFileInfo(out).size() < 150 * Depth, format);
        }
        const QByteArray csv = ReadFileBytes(Folder.File(QStringLiteral("fundo.csv")));
        // Item 5 at the fifth level still has its path of four names; item 6 at level 6 has none
        // and is placed by its key and parent alone.
        QVERIFY(csv.contains("\r\n5,4,5,n1/n2/n3/n4,n5,,,\r\n6,5,6,,n6,,,\r\n"));

        QByteArray path;
        for (int i = 1; i <= Depth; ++i) path += (i > 1 ? "/n" : "n") + QByteArray::number(i);
        const QString deep = Folder.File(QStringLiteral("caminho.csv"));
        WriteFileBytes(deep, "Name,Path\r\nfolha," + path + "\r\n");
        const QString dest = Folder.File(QStringLiteral("caminho.mdb"));
        QFile::remove(dest);
        QString out;
        // The 3000 names of the path are made, but only n1 to n5 fit into five levels. The rest
        // and folha itself are refused, so five items are imported and the exit code is 1.
        QCOMPARE(Run({QStringLiteral("import-csv"), deep, dest}, &out), 1);  // too deep refused
        QVERIFY2(
            out.contains(
                QStringLiteral("%1 item(s) named in paths but missing were made").arg(Depth)) &&
                out.contains(QStringLiteral("5 items imported")),
            qPrintable(out.left(1000)));
    }

    // Rows by paths, more of them than the import reads at once: each finds its parent, the
    // items its path names made once, and the rows in between and after keep theirs.
    void importByPathsOfManyRows() {
        constexpr int Rows = 9000;
        QByteArray csv = "Name,Path\r\n";
        // Rows 999, 1999 and so on up to 8999 lie directly below A, nine in all, and the other
        // 8991 below A/B.
        for (int i = 0; i < Rows; ++i)
            csv += "n" + QByteArray::number(i) + (i % 1000 == 999 ? ",A\r\n" : ",A/B\r\n");
        const QString source = Folder.File(QStringLiteral("caminhos.csv"));
        const QString dest = Folder.File(QStringLiteral("caminhos.mdb"));
        QFile::remove(dest);
        WriteFileBytes(source, csv);
        QString out;
        QCOMPARE(Run({QStringLiteral("import-csv"), source, dest}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("2 item(s) named in paths but missing were made")),
                 qPrintable(out));
        SQLite::Database db(dest.toStdString(), SQLite::OPEN_READONLY);
        // A left join, so that A, whose parent 0 is no row, is kept: its parent's name is NULL and
        // reads as empty. The expected answer is ":1 A:10 B:8991", the ten being B and the nine
        // rows.
        SQLite::Statement q(db,
                            "SELECT p.NOME, count(*) FROM Processing c LEFT JOIN Processing p ON "
                            "p.PK = c.NODE GROUP BY p.NOME ORDER BY p.NOME");
        QStringList parents;
        while (q.executeStep())
            parents << QStringLiteral("%1:%2")
                           .arg(QString::fromStdString(q.getColumn(0).getString()))
                           .arg(q.getColumn(1).getInt());
        // at the top: A; under A: B and every thousandth row; under B: the rest
        QCOMPARE(parents.join(u' '),
                 QStringLiteral(":1 A:%1 B:%2").arg(1 + Rows / 1000).arg(Rows - Rows / 1000));
        QCOMPARE(Run({QStringLiteral("check"), dest}), 0);
    }

    // Fields longer than any item holds are cut while they are read: their rows are refused and
    // named, the rest imported, and no half-written file stays.
    void importCutsFieldsNoItemHolds() {
        const QString csv = Folder.File(QStringLiteral("enormes.csv"));
        // Twenty megabytes, above the 16 MB at which the import cuts a field.
        const QByteArray huge(20 << 20, 'x');
        // One field is too long as a name, the other as a quoted description with a line break in
        // it. The rows after it are still numbered by record and not by line. Item 4 is refused
        // because its parent 3 was, and A and D remain.
        WriteFileBytes(csv, "Key,Parent,Name,Description\r\n1,0,A,curta\r\n2,1," + huge +
                                ",x\r\n3,1,B,\"" + huge + "\nmais\"\r\n4,3,C,\r\n5,1,D,ok\r\n");
        const QString dest = Folder.File(QStringLiteral("enormes.mdb"));
        QFile::remove(dest);
        QString out;
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, dest}, &out), 1);  // rows refused
        QVERIFY2(out.contains(QStringLiteral("2 items imported")), qPrintable(out.left(2000)));
        for (const char* why :
             {"row 3: its name is longer than 100 characters",
              "row 4: one of its fields is longer than 16 MB", "row 5: its parent was refused"})
            QVERIFY2(out.contains(QLatin1String(why)), qPrintable(out.left(2000)));
        // The import writes to this name first, so after it has ended the file must be gone.
        QVERIFY(!QFile::exists(dest + QStringLiteral(".part")));
        SQLite::Database db(dest.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT group_concat(NOME) FROM Processing").getString(),
                 std::string("A,D"));
    }

    void importRefusesWhatItCannotTake() {
        const QString csv = Folder.File(QStringLiteral("itens.csv"));
        // One character more than the longest name allowed.
        const QByteArray longName(101, 'x');
        // Items A to E fill the five levels. F, below E, would be at the sixth, G lies below the
        // refused F, and the long name is too long: three rows refused. Taken are A to E, Bad, H
        // with the missing Nowhere made for it, Sla/sh and I, which makes ten. The line break
        // inside B's quotes does not count as a row.
        WriteFileBytes(csv,
                       "Name,Path,Description\r\n"
                       "A,,top\r\n"
                       "B,A,\"with, comma and \"\"quotes\"\"\nand a line\"\r\n"
                       "C,A/B,\r\nD,A/B/C,\r\nE,A/B/C/D,\r\n"
                       "F,A/B/C/D/E,too deep\r\n"
                       "G,A/B/C/D/E/F,below the refused\r\n"
                       "Bad\xff\xfe,A,\r\n"
                       "H,Nowhere,\r\n" +
                           longName +
                           ",A,\r\n"
                           "Sla/sh,A,\r\n"
                           "I,A/Sla\\/sh,under a name with a separator\r\n");
        const QString dest = Folder.File(QStringLiteral("itens.mdb"));
        QFile::remove(dest);
        QString out;
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, dest}, &out), 1);  // rows refused
        QVERIFY2(out.contains(QStringLiteral("10 items imported")), qPrintable(out));
        for (const char* why :
             {"row 7: it would be deeper than 5 levels", "row 8: its parent was refused",
              "row 11: its name is longer than 100 characters", "read as Windows-1252",
              "1 item(s) named in paths but missing were made", "3 row(s)"})
            QVERIFY2(out.contains(QLatin1String(why)), qPrintable(out));
        SQLite::Database db(dest.toStdString(), SQLite::OPEN_READONLY);
        // The doubled quotes, the comma and the line break inside the quoted field come back as
        // they were meant.
        QCOMPARE(db.execAndGet("SELECT DESCRICAO FROM Processing WHERE NOME='B'").getString(),
                 std::string("with, comma and \"quotes\"\nand a line"));
        QCOMPARE(db.execAndGet("SELECT p.NOME FROM Processing c JOIN Processing p ON c.NODE=p.PK"
                               " WHERE c.NOME='I'")
                     .getString(),
                 std::string("Sla/sh"));
        QCOMPARE(db.execAndGet("SELECT isQuinto FROM Processing WHERE NOME='E'").getInt(), 1);
        // Never over an existing file; nothing from a file that cannot be read.
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, dest}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("exists already")));
        const QString none = Folder.File(QStringLiteral("nada.mdb"));
        QCOMPARE(Run({QStringLiteral("import-csv"), Folder.File(QStringLiteral("nada.csv")), none},
                     &out),
                 1);
        QVERIFY(!QFile::exists(none));
        // The same source is written anew with headers in another language. The message must name
        // the column it looks for, and no file may appear.
        WriteFileBytes(csv, "Nome,Descricao\r\nA,b\r\n");
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, none}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("\"Name\"")));
        QVERIFY(!QFile::exists(none));
    }
};

// Runs the slots under QCoreApplication, so the tests need no display: QImage works without one.
// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestPelidorDb)
#include "tst_pelidor_db.moc"
