// Catalogue files that are not what they should be, and writes that fail: each gives a clear
// message naming the file, and nothing posted is lost.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtTest>

#include "app/DM.h"
#include "catalogue/Backups.h"
#include "catalogue/CatalogueExport.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/DatabaseFile.h"
#include "support/TestCatalogue.h"

namespace {
// Mounts over a folder for one test, as root can; the test is skipped where it cannot.
class TMount {
public:
    // The mount point must be the last argument, since it is kept for the umount. A mount program
    // that cannot be started gives a nonzero result too, so Ok() is false then as well.
    explicit TMount(const QStringList& args, bool unmount = true)
        : FTarget(args.last()), FUnmount(unmount) {
        FOk = QProcess::execute(QStringLiteral("mount"), args) == 0;
    }
    // A mount that failed is not undone, as the umount could otherwise hit something mounted there
    // before.
    ~TMount() {
        if (FOk && FUnmount) QProcess::execute(QStringLiteral("umount"), {FTarget});
    }
    bool Ok() const { return FOk; }

private:
    QString FTarget;
    // False for a call that only changes the options of an existing mount, whose own TMount takes
    // it down.
    bool FUnmount;
    bool FOk;
};

}  // namespace

// Each test gets a fresh folder that stands in for the program's own, writes a catalogue there,
// spoils it or its disk from outside, and then opens it through TDataModule1 as the program would.
// Texts are compared by fragments, so a message may be reworded around them.
class TestCatalogueFaults : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TTestFolder> Folder;

    // Opens the catalogue through a new data module and returns the error's message, or an empty
    // text when it opened.
    QString OpenError() {
        TDataModule1 dm;
        try {
            dm.ADOtblProducts.Open();
        } catch (const EDatabaseError& e) {
            // A table still active after a failed open is a fault in itself. The text returned
            // matches none of the expected fragments, so the test fails on it.
            if (dm.ADOtblProducts.Active()) return QStringLiteral("open after an error");
            return e.Message();
        }
        return QString();
    }

private slots:
    // Qt Test calls this before each test function, and before each row of a test with data, so no
    // case sees another's files.
    void init() {
        Folder = std::make_unique<TTestFolder>();
        SetExeFolderOverride(Folder->Path());
    }
    // Runs after a failed or skipped test too, so the folder override does not leak into the next
    // one.
    void cleanup() {
        Folder.reset();
        SetExeFolderOverride(QString());
    }

    void unusableFiles_data() {
        // The kind selects how the file is made in unusableFiles, and says is a fragment the
        // message must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("text file") << "text"
                                   << "not a catalogue database";
        QTest::newRow("empty file") << "empty"
                                    << "empty file";
        QTest::newRow("truncated") << "truncated"
                                   << "damaged";
        QTest::newRow("access file") << "jet"
                                     << "Microsoft Access (Jet)";
        QTest::newRow("sqlite without the table") << "notable"
                                                  << "no table 'Processing'";
        QTest::newRow("table without a field") << "nofield"
                                               << "no field 'NOME'";
        QTest::newRow("another program's database") << "foreign"
                                                    << "another program";
        QTest::newRow("a folder") << "folder"
                                  << "folder";
    }
    void unusableFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString path = Folder->CataloguePath();
        if (kind == QLatin1String("text")) {
            WriteFileBytes(path, "these are not the items you are looking for\n");
        } else if (kind == QLatin1String("empty")) {
            WriteFileBytes(path, QByteArray());
        } else if (kind == QLatin1String("truncated")) {
            QList<TItemRow> rows;
            for (int i = 1; i <= 2000; ++i) rows << Item(i, 0, QStringLiteral("item %1").arg(i));
            const QString full = Folder->WriteCatalogue(rows, QStringLiteral("full.mdb"));
            // With pages of 4096 bytes the cut at 6000 falls 1904 bytes into the second page. The
            // header is whole, so the file still looks like SQLite but lacks nearly all its pages.
            WriteFileBytes(path, ReadFileBytes(full).left(6000));
        } else if (kind == QLatin1String("jet")) {
            const QString fixture = JetFixture(QStringLiteral("nwind.mdb"));
            // Without the fixture a bare header has to do. Its length, 4 + 15 + 4 = 23, is given
            // because the literal begins with a zero byte and would otherwise be taken as empty.
            WriteFileBytes(path, fixture.isEmpty()
                                     ? QByteArray("\0\1\0\0Standard Jet DB\0\0\0\0", 23)
                                     : ReadFileBytes(fixture));
        } else if (kind == QLatin1String("notable") || kind == QLatin1String("nofield") ||
                   kind == QLatin1String("foreign")) {
            // The connection lives only in this branch, so the file is closed before OpenError
            // looks at it.
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (kind == QLatin1String("notable"))
                db.exec("CREATE TABLE Items(PK INTEGER PRIMARY KEY)");
            if (kind == QLatin1String("nofield"))
                db.exec("CREATE TABLE Processing(PK INTEGER PRIMARY KEY, NODE INTEGER)");
            if (kind == QLatin1String("foreign"))
                db.exec("PRAGMA application_id = 12345; CREATE TABLE t(x)");
        } else if (kind == QLatin1String("folder")) {
            // A directory takes the place of the catalogue file, under the same name.
            QDir().mkpath(path);
        }
        const QString error = OpenError();
        QVERIFY2(error.contains(says), qPrintable(error));
        // The folder and the foreign database are checked for their reason only; the other
        // messages must also name the path, written with the platform's separators.
        if (kind != QLatin1String("folder") && kind != QLatin1String("foreign"))
            QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }

    // A damaged file is refused without a byte of it changed, and the message says what to do.
    void openingADamagedFileWritesNothing() {
        QList<TItemRow> rows;
        for (int i = 1; i <= 500; ++i) rows << Item(i, 0, QStringLiteral("item %1").arg(i));
        const QString path = Folder->WriteCatalogue(rows);
        int indexPage = 0;
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            // Out of WAL mode the file has no log beside it, so a log found at the end can only
            // come from the opening.
            db.exec("PRAGMA journal_mode=DELETE");  // as another tool may leave it
            // Damaging the root page of the NODE index leaves the header, the schema and the
            // items' own pages intact, so a look at the start of the file would not find the
            // fault.
            indexPage = db.execAndGet(
                              "SELECT rootpage FROM sqlite_schema WHERE name="
                              "'Processing_NODE'")
                            .getInt();
        }
        QByteArray bytes = ReadFileBytes(path);
        // SQLite numbers its pages from 1, so page 5 starts at byte 4 * 4096 = 16384. The first
        // byte of an index page gives its type. The sum holds only for pages of 4096 bytes.
        bytes[(indexPage - 1) * 4096] = 0x07;  // no page type has this number
        WriteFileBytes(path, bytes);
        const QString error = OpenError();
        QVERIFY2(error.contains(QStringLiteral("damaged")) &&
                     error.contains(QDir::toNativeSeparators(path)) &&
                     error.contains(QStringLiteral("pelidor-db check")),
                 qPrintable(error));
        // The comparison is with the damaged bytes, not the original ones: a silent mend would
        // fail here too.
        QCOMPARE(ReadFileBytes(path), bytes);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // A catalogue received from someone may carry SQL of theirs: it is named, nothing of the
    // file is written, and the items cannot be changed until a repair takes it out.
    void foreignObjectsMakeTheCatalogueReadOnly_data() {
        // The sql is run on a good catalogue, and named is what the warning must mention.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::newRow("a trigger on the items")
            << "CREATE TRIGGER halve AFTER INSERT ON Processing BEGIN DELETE FROM Processing "
               "WHERE PK % 2 = 0; END"
            << "halve";
        // The name is one the program uses and only the body differs, so a check that compared
        // names alone would miss it.
        QTest::newRow("one of the program's triggers, changed")
            << "DROP TRIGGER Processing_Count_Insert; CREATE TRIGGER Processing_Count_Insert "
               "AFTER INSERT ON Processing BEGIN UPDATE Processing_RowCount SET n = n + 100; END"
            << "Processing_Count_Insert";
        // The trigger needs its table, so both are made here.
        QTest::newRow("a trigger of the fields' values, named as the program's")
            << "CREATE TABLE Processing_Values(ITEM INTEGER PRIMARY KEY, F1 TEXT); CREATE TRIGGER "
               "Processing_Values_History_Update AFTER UPDATE ON Processing_Values BEGIN DELETE "
               "FROM Processing; END"
            << "Processing_Values_History_Update";
        QTest::newRow("a view") << "CREATE VIEW peek AS SELECT NOME FROM Processing"
                                << "peek";
        // A generated column has no entry of its own in the schema, so the table that carries it
        // is the one named.
        QTest::newRow("a column worked out from others")
            << "ALTER TABLE Processing ADD COLUMN shout TEXT AS (upper(NOME))"
            << "'Processing'";
        QTest::newRow("an index on an expression")
            << "CREATE INDEX shout ON Processing(upper(NOME))"
            << "shout";
        QTest::newRow("a table") << "CREATE TABLE loot(x)"
                                 << "loot";
    }
    void foreignObjectsMakeTheCatalogueReadOnly() {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        const QString path = Folder->WriteCatalogue(SmallTree());
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(sql.toStdString());
            db.exec("PRAGMA journal_mode=DELETE");  // so that any write would show in the file
        }
        const QByteArray before = ReadFileBytes(path);
        {
            TDataModule1 dm;
            TADOTable& t = dm.ADOtblProducts;
            t.Open();
            // All five items are still read: only changing them is refused.
            QCOMPARE(t.RecordCount(), 5);
            QVERIFY(t.Connection()->RefusesChanges());
            const QString warning = t.Connection()->Store().ReadOnlyWarning();
            QVERIFY2(
                warning.contains(named) && warning.contains(QStringLiteral("pelidor-db repair")),
                qPrintable(warning));
            QVERIFY(!t.CanModify());
        }
        // Compared after the data module is gone, so a write made while closing would show as
        // well.
        QCOMPARE(ReadFileBytes(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // Another program holds the file for writing: posts never need it (pending work is the
    // program's own), and a save meanwhile says the file is busy and keeps everything.
    void busyCatalogueKeepsTheBatch() {
        Folder->WriteCatalogue(SmallTree());
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        SQLite::Database other(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
        // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until the COMMIT below.
        // Item 4 is changed, a different one from the item edited here, so that both changes can
        // be checked at the end.
        other.exec("BEGIN IMMEDIATE; UPDATE Processing SET NOME='outro' WHERE PK=4");
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("meu"));
        t.Post();
        try {
            t.UpdateBatch(arAll);
            // QFAIL returns from the test rather than throwing, so the catch below does not
            // swallow it.
            QFAIL("the save went through a held lock");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("busy")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QDir::toNativeSeparators(Folder->CataloguePath())));
        }
        QVERIFY(t.Connection()->BatchPending());
        // The edited value must still be shown after the failed save, not the one in the file.
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("meu"));
        other.exec("COMMIT");
        // The same batch is saved without editing again, now that the lock is free.
        t.UpdateBatch(arAll);
        QCOMPARE(other.execAndGet("SELECT NOME FROM Processing WHERE PK=1").getString(),
                 std::string("meu"));
        QCOMPARE(other.execAndGet("SELECT NOME FROM Processing WHERE PK=4").getString(),
                 std::string("outro"));
    }

    // Another program reading the catalogue while it is open here (sqlite3, a second copy) never
    // takes away the log of the saves made here: this program's own looks at the file (its kind,
    // the day's backup) keep the locks SQLite holds on it.
    void anotherProgramReadingLosesNoSave() {
        const QString path = Folder->WriteCatalogue(SmallTree());
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        // The reader has to be another process. POSIX file locks belong to the whole process, and
        // closing any descriptor of a file drops all the locks that process holds on it, so a
        // second connection in here would not show the loss.
        const auto otherReads = [&path] {
            QProcess sqlite;
            sqlite.start(QStringLiteral("sqlite3"),
                         {path, QStringLiteral("SELECT NOME FROM Processing WHERE PK = 1")});
            // When sqlite3 is missing or hangs, the text returned is neither A1 nor A2, so the
            // comparison after the save fails.
            if (!sqlite.waitForFinished(60000)) return QStringLiteral("(no answer)");
            return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
        };
        for (const QString& name : {QStringLiteral("A1"), QStringLiteral("A2")}) {
            // The day's first save copies the catalogue, opening it a moment.
            (void)Backups::Make(path, QDate::currentDate());
            // This look opens the catalogue once more, outside the table's connection, and closing
            // it must not release that connection's locks.
            QCOMPARE(InspectDatabaseFile(path), TDatabaseFileKind::SQLite);
            QVERIFY(!otherReads().isEmpty());  // its last connection closed
            // The last connection to close deletes the log. Had the locks been lost, sqlite3 would
            // have taken itself for the last one and removed it under the open table.
            QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
            t.Edit();
            t.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
            t.Post();
            t.UpdateBatch(arAll);
            // The other process must see the save just made. The second round repeats this with a
            // log already written by the first.
            QCOMPARE(otherReads(), name);
        }
    }

    // An export onto a full disk fails, says why, and leaves nothing behind: the whole CSV fits
    // the file's buffer, so the only write that fails is the one at the end.
    void anExportOntoAFullDiskSaysSo() {
        const QString mountPoint = Folder->File(QStringLiteral("full disk"));
        QDir().mkpath(mountPoint);
        TMount mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=256k"), QStringLiteral("tmpfs"), mountPoint});
        if (!mount.Ok()) PELIDOR_SKIP_OR_FAIL("a small tmpfs cannot be mounted here (needs root)");
        // The catalogue stays outside the small disk, so reading it is not affected and only the
        // export's output meets the limit.
        const QString catalogue = Folder->WriteCatalogue(SmallTree());
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // Each block is flushed because a buffered write succeeds even on a full disk. The loop
        // ends at the first one that does not get through, after 64 blocks at most: 256 KB / 4 KB.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        const QString out = mountPoint + QStringLiteral("/itens.csv");
        try {
            ExportCatalogueToFile(catalogue, TExportFormat::Csv, out);
            QFAIL("an export that reached no disk was reported written");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("could not be written")),
                     qPrintable(e.Message()));
        }
        // Only the filler may be there: neither a partial CSV nor a temporary file is left.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files), QStringList{QStringLiteral("filler")});
    }

    // A save that runs out of disk keeps each change pending, and the same batch goes through once
    // there is room.
    void fullDiskKeepsTheBatchUntilThereIsRoom() {
        const QString mountPoint = Folder->File(QStringLiteral("small disk"));
        QDir().mkpath(mountPoint);
        // Declared before the data module, so it is destroyed after it: the catalogue is closed by
        // the time the disk is unmounted.
        TMount mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=1m"), QStringLiteral("tmpfs"), mountPoint});
        if (!mount.Ok()) PELIDOR_SKIP_OR_FAIL("a small tmpfs cannot be mounted here (needs root)");
        SetExeFolderOverride(mountPoint);
        // Written before the filler, which then takes up whatever the catalogue left free.
        Folder->WriteCatalogue(SmallTree(), QStringLiteral("small disk/informatica.mdb"));
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Shortening the filler frees 409,600 bytes. The description set below needs 600 * 1024 =
        // 614,400, so the short name alone would fit but the two changes together cannot.
        QFile::resize(filler.fileName(), filler.size() - 400 * 1024);  // 400 KB left

        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("pequeno"));
        t.Post();
        t.Next();
        t.Edit();
        t.FieldByName(QStringLiteral("DESCRICAO"))
            ->SetAsString(QString(600 * 1024, QLatin1Char('d')));
        // Either the post or the save may run out of room, so a flag records the failure instead
        // of a QFAIL after one particular call.
        bool failed = false;
        try {
            t.Post();
            t.UpdateBatch(arAll);
        } catch (const EDatabaseError& e) {
            failed = true;
            QVERIFY2(e.Message().contains(QStringLiteral("disk is full")), qPrintable(e.Message()));
        }
        QVERIFY(failed);
        // Nothing is lost: every change is still pending, and still shown.
        if (t.State() == dsEdit) t.Post();
        // Moving to each record and back checks that the values are kept by the batch and not just
        // by the record being edited.
        QVERIFY(t.Locate(QStringLiteral("PK"), 1, 0));
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("pequeno"));
        QVERIFY(t.Locate(QStringLiteral("PK"), 2, 0));
        QCOMPARE(t.FieldByName(QStringLiteral("DESCRICAO"))->AsString().size(), 600 * 1024);
        // Room again: the same batch is written.
        QVERIFY(QFile::remove(filler.fileName()));
        // No field is set again before this save, so what it writes is what was kept through the
        // failure.
        t.UpdateBatch(arAll);
        // Closing and opening again makes the values come from the file rather than from pending
        // work.
        t.Close();
        t.Open();
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("pequeno"));
        QVERIFY(t.Locate(QStringLiteral("PK"), 2, 0));
        QCOMPARE(t.FieldByName(QStringLiteral("DESCRICAO"))->AsString().size(), 600 * 1024);
    }

    void readOnlyFolderRefusesWritesUntilWritable() {
        Folder->WriteCatalogue(SmallTree());
        // The folder is mounted onto a directory inside itself, so the same files are reachable by
        // two paths and only one of them becomes read-only.
        const QString ro = Folder->File(QStringLiteral("ro view"));
        QDir().mkpath(ro);
        // This one undoes the mount. It is declared before the data module and so destroyed after
        // it, since a mount with files still open would refuse to be taken down.
        TMount bind({QStringLiteral("--bind"), Folder->Path(), ro});
        if (!bind.Ok()) PELIDOR_SKIP_OR_FAIL("a bind mount cannot be made here (needs root)");
        // Changes the options of the bind mount made above and adds no mount of its own, hence the
        // false: a second umount would have nothing to undo.
        TMount readOnly({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), ro}, false);
        if (!readOnly.Ok())
            PELIDOR_SKIP_OR_FAIL("a read-only remount cannot be made here (needs root)");
        SetExeFolderOverride(ro);
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();  // browsing a read-only catalogue works
        QVERIFY(t.Connection()->ReadOnly());
        QCOMPARE(t.RecordCount(), 5);
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("mudado"));
        t.Post();  // pending work is the program's own: the file is not needed yet
        try {
            t.UpdateBatch(arAll);
            QFAIL("a read-only catalogue took a write");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("read-only")), qPrintable(e.Message()));
        }
        // The refused save must leave the batch waiting.
        QVERIFY(t.Connection()->BatchPending());
        // The view turns writable while the table is still open, so the save below has to succeed
        // without opening the catalogue again.
        QVERIFY(QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("remount,bind,rw"), ro}) ==
                0);
        t.UpdateBatch(arAll);
        // Read through the folder's own path, which was never read-only, to show that the change
        // reached the file itself.
        SQLite::Database check(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(check.execAndGet("SELECT NOME FROM Processing WHERE PK=1").getString(),
                 std::string("mudado"));
    }
};

// A core application is enough, as no window is shown. The moc file has to be included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCatalogueFaults)
#include "tst_catalogue_faults.moc"
