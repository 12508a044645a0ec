// Catalogues of the older Access version: the reader on real files, the carrying over of the
// item table, damaged files, and the conversion offered at start-up.

#include <glib.h>
#include <mdbtools.h>

#include <QBuffer>
#include <QLabel>
#include <QtTest>

#include "app/DM.h"
#include "app/LegacyConversion.h"
#include "app/Startup.h"
#include "catalogue/JetImport.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/ADODataSet.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "text/UserText.h"
#include "tree/ZEVUVUrir.h"

namespace {
// Builds one row in the column order of ProcessingTable. The level becomes five flags, of which
// one at most is true: level 2 gives false, true, false, false, false. Description and picture are
// null unless given.
QVariantList Row(qlonglong pk, qlonglong node, const QString& name, int level, bool hasDependent,
                 const QVariant& description = {}, const QVariant& picture = {}) {
    QVariantList row{pk, node, name};
    for (int l = 1; l <= 5; ++l) row.append(level == l);
    row << hasDependent << description << picture;
    return row;
}
// The column names must stay in the order in which Row appends its values, since a value is
// matched to its column by position alone. Types is not filled in.
TJetTable ProcessingTable(const QList<QVariantList>& rows) {
    TJetTable t;
    t.Name = QStringLiteral("Processing");
    t.Columns =
        QStringList{"PK",       "NODE",     "NOME",         "isPrimeiro", "isSegundo", "isTerceiro",
                    "isQuarto", "isQuinto", "HasDependent", "DESCRICAO",  "IMAGEM"};
    t.Rows = rows;
    return t;
}
// A real bitmap encoded in memory, so the import gets a picture it must accept and the tests can
// compare it byte for byte.
QByteArray SmallBitmap() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}
}  // namespace

// Tests that need a real Access file take it from JetFixture and skip or fail when it is not
// there. The others build their tables by hand, or write a file with only a Jet header, and so run
// anywhere.
class TestJetImport : public TSandboxTest {
    Q_OBJECT
private slots:
    void readsRealAccessFiles() {
        const QString nwind = JetFixture(QStringLiteral("nwind.mdb"));
        if (nwind.isEmpty()) PELIDOR_SKIP_OR_FAIL(PELIDOR_NO_JET_FIXTURES);
        const QStringList tables = TJetReader::ListTables(nwind);
        QVERIFY(tables.contains(QStringLiteral("Categories")) &&
                tables.contains(QStringLiteral("Products")));
        const TJetTable categories = TJetReader::ReadTable(nwind, QStringLiteral("Categories"));
        QCOMPARE(categories.Rows.size(), 8);
        // Columns are found by name, so the checks do not depend on their order in the file.
        const int id = categories.ColumnIndex(QStringLiteral("CategoryID"));
        const int name = categories.ColumnIndex(QStringLiteral("CategoryName"));
        const int description = categories.ColumnIndex(QStringLiteral("Description"));
        const int picture = categories.ColumnIndex(QStringLiteral("Picture"));
        QCOMPARE(categories.Types[id], int(jtInteger));
        QCOMPARE(categories.Types[description], int(jtMemo));
        QCOMPARE(categories.Types[picture], int(jtBinary));
        QCOMPARE(categories.Rows[0][id].toLongLong(), 1LL);
        QCOMPARE(categories.Rows[0][name].toString(), QStringLiteral("Beverages"));
        QCOMPARE(categories.Rows[7][name].toString(), QStringLiteral("Seafood"));
        QCOMPARE(categories.Rows[0][description].toString(),
                 QStringLiteral("Soft drinks, coffees, teas, beers, and ales"));
        const QByteArray wrapped = categories.Rows[0][picture].toByteArray();
        // Access keeps the picture inside an OLE object, so the stored bytes begin with the
        // wrapper's mark and not with the "BM" of a bitmap. UnwrapPicture has to find the bitmap
        // within.
        QVERIFY(wrapped.startsWith("\x15\x1C"));
        QString problem;
        const QByteArray bitmap = UnwrapPicture(wrapped, &problem);
        QVERIFY2(bitmap.startsWith("BM"), qPrintable(problem));
        QCOMPARE(CheckPicture(bitmap, QStringLiteral("the picture")).Format, QByteArray("bmp"));

        const TJetTable products = TJetReader::ReadTable(nwind, QStringLiteral("Products"));
        const int discontinued = products.ColumnIndex(QStringLiteral("Discontinued"));
        QCOMPARE(products.Types[discontinued], int(jtBoolean));
        // Counting the true values shows that the flags are really decoded: a reader that gave one
        // fixed value for every row would end at zero or at the number of products.
        int gone = 0;
        for (const QVariantList& row : products.Rows) gone += row[discontinued].toBool() ? 1 : 0;
        QCOMPARE(gone, 8);
        QCOMPARE(products.Types[products.ColumnIndex(QStringLiteral("ReorderLevel"))],
                 int(jtInteger));

        const QString dates = JetFixture(QStringLiteral("DateTestDatabase.mdb"));
        const TJetTable dateTest = TJetReader::ReadTable(dates, QStringLiteral("DateTest"));
        QVERIFY(!dateTest.Rows.isEmpty());
        // One text that is not empty, in any text or memo column, is enough; the test does not
        // rely on the names of this file's columns.
        bool someText = false;
        for (int c = 0; c < dateTest.Columns.size(); ++c)
            if (dateTest.Types[c] == jtText || dateTest.Types[c] == jtMemo)
                for (const QVariantList& row : dateTest.Rows)
                    someText |= !row[c].toString().isEmpty();
        QVERIFY(someText);
        // A file without the item table says so.
        try {
            TJetReader::ReadTable(nwind, QStringLiteral("Processing"));
            QFAIL("a table that is not there was read");
        } catch (const EJetError& e) {
            QVERIFY(e.Message().contains(QStringLiteral("no table 'Processing'")));
        }
    }

    // Each row pairs a kind of damage with the table to read. The looping pages belong to a
    // picture in Categories, so that table must be the one read there.
    void damagedFilesGiveClearErrors_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("table");
        QTest::newRow("truncated") << "truncated"
                                   << "Categories";
        // Once read for minutes, growing to the memory limit, before it was refused.
        QTest::newRow("cut in half, pages beyond its end") << "half"
                                                           << "Orders";
        QTest::newRow("looping picture pages") << "loop"
                                               << "Categories";
        QTest::newRow("not an access file") << "text"
                                            << "Categories";
    }
    // Writes a damaged copy of a real file, reads it under a time limit, and accepts only an error
    // that names the damage. A timeout would also throw, but its message would not pass.
    void damagedFilesGiveClearErrors() {
        QFETCH(QString, damage);
        QFETCH(QString, table);
        const QString nwind = JetFixture(QStringLiteral("nwind.mdb"));
        if (nwind.isEmpty()) PELIDOR_SKIP_OR_FAIL(PELIDOR_NO_JET_FIXTURES);
        const QString path = Folder->File(QStringLiteral("estragado.mdb"));
        QByteArray bytes = ReadFileBytes(nwind);
        if (damage == QLatin1String("truncated")) {
            bytes = bytes.left(bytes.size() / 3);
        } else if (damage == QLatin1String("half")) {
            bytes = bytes.left(bytes.size() / 2);
        } else if (damage == QLatin1String("text")) {
            bytes = "not an access file at all";
        } else {
            // Make the first picture's chain of pages point back at its own first page.
            WriteFileBytes(path, bytes);
            // mdbtools is used directly to learn where the first picture is stored. It opens by
            // path, hence the whole copy written just before.
            MdbHandle* mdb = mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS);
            QVERIFY(mdb);
            mdb_read_catalog(mdb, MDB_TABLE);
            MdbTableDef* t =
                mdb_read_table_by_name(mdb, const_cast<gchar*>("Categories"), MDB_TABLE);
            mdb_read_columns(t);
            mdb_rewind_table(t);
            std::vector<char> header(MDB_BIND_SIZE);
            int length = 0;
            // The bound column yields the field's header, not the picture itself. Binding must
            // come before the fetch, which fills the buffer.
            mdb_bind_column_by_name(t, const_cast<gchar*>("Picture"), header.data(), &length);
            QVERIFY(mdb_fetch_row(t));
            const auto* h = reinterpret_cast<const unsigned char*>(header.data());
            const quint32 flags = h[3];
            // Lowest byte first, the row in the low byte and the page above it: bytes 02 15 00 00
            // give 0x1502, which is page 21, row 2.
            const quint32 pgRow =
                quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24;
            // Both values are copied out now because mdb_close frees the handle that holds them.
            const int pageSize = int(mdb->fmt->pg_size);
            const int rowCountOffset = int(mdb->fmt->row_count_offset);
            mdb_close(mdb);
            // Either of these two bits means the picture is not spread over a chain of pages, so
            // there is nothing to make loop. The handle is already closed when the macro leaves
            // the test.
            if (flags & 0xC0)
                PELIDOR_SKIP_OR_FAIL("the first picture fits one page: no chain to break");
            // Byte offset of the page in the file: page 21 with pages of 2048 bytes starts at
            // 43008.
            const qsizetype page = qsizetype(pgRow >> 8) * pageSize;
            const int row = int(pgRow & 0xFF);
            // The table of row offsets follows the two-byte row count, two bytes for each row, so
            // row 2 has its entry 6 bytes after the count's own offset.
            const int at = rowCountOffset + 2 + 2 * row;
            // The low 13 bits are the row's start within the page; the bits above are flags and
            // must be masked off. An entry of 0x4F34 gives 0x0F34. The casts to quint8 keep bytes
            // above 0x7F from turning negative.
            const int start =
                (quint8(bytes[page + at]) | quint8(bytes[page + at + 1]) << 8) & 0x1FFF;
            // A chained piece begins with the four-byte address of the next one. Writing the
            // piece's own address there makes it follow itself without end.
            for (int i = 0; i < 4; ++i) bytes[page + start + i] = char((pgRow >> (8 * i)) & 0xFF);
        }
        WriteFileBytes(path, bytes);
        QElapsedTimer timer;
        timer.start();
        try {
            // The limit is in milliseconds. It keeps a reader that misses the damage from hanging
            // the test.
            TJetReader::ReadTable(path, table, 20000);
            QFAIL("a damaged file was read as if whole");
        } catch (const EJetError& e) {
            QVERIFY2(!e.Message().isEmpty(), "no reason given");
            // The reader itself saw the damage: neither the clock nor a crash had to stop it.
            QVERIFY2(e.Message().contains(QStringLiteral("damaged")) ||
                         e.Message().contains(QStringLiteral("cannot be opened")),
                     qPrintable(e.Message()));
        }
        // Five seconds more than the reader's own limit, to allow for starting and stopping it.
        QVERIFY(timer.elapsed() < 25000);
        // Nothing is left behind by a failed import either.
        const QString dest = Folder->File(QStringLiteral("novo.mdb"));
        // Any exception will do, whichever step fails first. The looping copy has sound tables,
        // but nwind.mdb has no Processing table, so that read fails as well.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            ImportProcessing(TJetReader::ReadTable(path, QStringLiteral("Processing"), 20000),
                             dest));
        // The ".part" name is checked too, so that no half-written catalogue stays beside the real
        // name.
        QVERIFY(!QFile::exists(dest) && !QFile::exists(dest + QStringLiteral(".part")));
    }

    // Each row carries a case of its own: a long description, a name over the limit with a plain
    // bitmap, a wrapped bitmap, and a picture that is no bitmap.
    void rowsBecomeACatalogue() {
        const QByteArray bitmap = SmallBitmap();
        // 78 bytes stand before the bitmap and 30 after it. The import must drop both ends, since
        // the stored picture is later compared with the bare bitmap.
        const QByteArray wrapped =
            QByteArray("\x15\x1C", 2) + QByteArray(76, 'h') + bitmap + QByteArray(30, 't');
        const TJetTable table = ProcessingTable({
            Row(3, 0, QStringLiteral("Raiz"), 1, true,
                QStringLiteral("descrição longa ") + QString(5000, QChar(0xE7))),
            Row(10, 3, QString(120, QLatin1Char('n')), 2, false, {}, bitmap),
            Row(11, 3, QStringLiteral("Embrulhada"), 2, false, {}, wrapped),
            Row(12, 3, QStringLiteral("Ícone"), 2, false, {}, QByteArray("GIF89a....")),
        });
        const QString dest = Folder->CataloguePath();
        QList<int> progress;
        const TImportReport report =
            ImportProcessing(table, dest, [&](int done, int) { progress << done; });
        QCOMPARE(report.Items, 4);
        QCOMPARE(progress.last(), 4);
        // The notes follow the order of the rows: key 10 comes before key 12.
        QCOMPARE(report.Notes.size(), 2);  // the long name, the picture that is no bitmap
        QVERIFY(report.Notes[0].contains(QStringLiteral("cut to 100")));
        QVERIFY(report.Notes[1].contains(QStringLiteral("Ícone")));
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("PK"), 3, 0));  // keys kept
        QVERIFY(t.FieldByName(QStringLiteral("HasDependent"))->AsBoolean());
        // 16 characters of "descrição longa " and 5000 more. The size counts characters, not UTF-8
        // bytes, of which the accented letters take two each.
        QCOMPARE(t.FieldByName(QStringLiteral("DESCRICAO"))->AsString().size(), 5016);
        QVERIFY(t.Locate(QStringLiteral("PK"), 10, 0));
        // NODE holds the parent's PK, so the tree survives only because the keys are carried over
        // unchanged.
        QCOMPARE(t.FieldByName(QStringLiteral("NODE"))->AsInteger(), 3LL);
        QVERIFY(t.FieldByName(QStringLiteral("isSegundo"))->AsBoolean());
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString().size(), 100);
        QCOMPARE(t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes(), bitmap);
        QVERIFY(t.Locate(QStringLiteral("PK"), 11, 0));
        QCOMPARE(t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes(), bitmap);  // unwrapped
        QVERIFY(t.Locate(QStringLiteral("PK"), 12, 0));
        // Only the picture is left out; the item itself is still imported.
        QVERIFY(t.FieldByName(QStringLiteral("IMAGEM"))->IsNull());
        // The name was stored with a capital "Í". Folding ASCII letters alone would not match it
        // to "í".
        QVERIFY(t.Locate(QStringLiteral("NOME"), QStringLiteral("ícone"),
                         loCaseInsensitive));  // searchable
    }

    // One table has a NODE of 40000, beyond the 32767 of a signed 16-bit number; the other uses PK
    // 1 twice. Both must be refused whole, with no catalogue made from the rows that were good.
    void keysThatDoNotFitStopTheImport() {
        const QString dest = Folder->CataloguePath();
        for (const TJetTable& table :
             {ProcessingTable({Row(1, 0, "A", 1, true), Row(2, 40000, "B", 2, false)}),
              ProcessingTable({Row(1, 0, "A", 1, false), Row(1, 0, "B", 1, false)})}) {
            QVERIFY_THROWS_EXCEPTION(EJetError, ImportProcessing(table, dest));
            QVERIFY(!QFile::exists(dest));
        }
    }

    void startUpConversion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fails");
        QTest::newRow("yes converts") << int(mrYes) << false;
        QTest::newRow("no leaves the file") << int(mrNo) << false;
        QTest::newRow("a failure leaves the file") << int(mrYes) << true;
    }
    void startUpConversion() {
        QFETCH(int, answer);
        QFETCH(bool, fails);
        // The length is given because the text begins with a zero byte, at which a plain C string
        // would end: 4 bytes, 15 of name and a closing zero make 20. The rest is filler, so the
        // rows must come from LegacyTable.
        const QByteArray original =
            QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(4000, 'j');
        WriteFileBytes(Folder->CataloguePath(), original);
        // The first backup name is already taken, so the conversion has to move on to ".jet.1" and
        // leave this file alone.
        WriteFileBytes(Folder->File(QStringLiteral("informatica.mdb.jet")), "an older backup");
        TStartOptions options = Options();
        // Stands in for the reader, so that both success and failure can be had without a real
        // Access file.
        options.LegacyTable = [fails](const QString&, const TJetReader::TKeepGoing&) {
            if (fails) throw EJetError(QStringLiteral("reading failed"));
            return ProcessingTable({Row(1, 0, QStringLiteral("Antigo"), 1, true),
                                    Row(2, 1, QStringLiteral("Filho"), 2, false)});
        };
        // The answer is queued first because StartProgram asks its question before it returns.
        DialogScript::Answer(answer);
        const bool started = StartProgram(options);
        QVERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY(
            DialogScript::Asked().first().Text.contains(QStringLiteral("informatica.mdb.jet.1")));
        QCOMPARE(started, answer == mrYes && !fails);
        if (started) {
            QCOMPARE(ReadFileBytes(Folder->File(QStringLiteral("informatica.mdb.jet.1"))),
                     original);
            QCOMPARE(ReadFileBytes(Folder->File(QStringLiteral("informatica.mdb.jet"))),
                     QByteArray("an older backup"));
            // One root among two items shows that "Filho" was hung below "Antigo".
            QCOMPARE(MainFormParts(*P->frmMainForm).ZEVUVUrir1->RootNodeCount(), 1);
            QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("2"));
            QVERIFY(DialogScript::Asked().last().Text.contains(QStringLiteral("2 itens")));
        } else {
            // Refused or failed, the file must be the same byte for byte, with no backup made and
            // no program object left.
            QCOMPARE(ReadFileBytes(Folder->CataloguePath()), original);
            QVERIFY(!QFile::exists(Folder->File(QStringLiteral("informatica.mdb.jet.1"))));
            QVERIFY(!P);
        }
    }

    // The question speaks the language the program was left in.
    void conversionAsksInTheLastLanguage() {
        WriteFileBytes(Folder->CataloguePath(),
                       QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(4000, 'j'));
        // Written as UTF-8 before the start, since the question comes up while the program is
        // starting.
        WriteFileBytes(Folder->File(QStringLiteral("settings.ini")),
                       QStringLiteral("[MAINFORM]\nsLanguage=Français\n").toUtf8());
        DialogScript::Answer(mrNo);
        QVERIFY(!StartProgram());
        QVERIFY2(DialogScript::Asked().first().Text.startsWith(
                     QStringLiteral("Le fichier 'informatica.mdb' est un catalogue")),
                 qPrintable(DialogScript::Asked().first().Text));
    }

    // A read the user cancels stops the reader at once and says so.
    void cancelledReadStopsTheReader() {
        const QString nwind = JetFixture(QStringLiteral("nwind.mdb"));
        if (nwind.isEmpty()) PELIDOR_SKIP_OR_FAIL(PELIDOR_NO_JET_FIXTURES);
        QElapsedTimer timer;
        timer.start();
        int asked = 0;
        try {
            TJetReader::ReadTable(nwind, QStringLiteral("Customers"), TJetReader::DefaultTimeoutMs,
                                  [&asked] { return ++asked < 2; });
            QFAIL("the read went on");
        } catch (const EJetError& e) {
            // The exact sentence is compared, so a timeout or a damaged file cannot pass for a
            // cancelled read.
            QCOMPARE(QString::fromUtf8(e.what()), UserText("The reading of '%1' was cancelled.")
                                                      .arg(QDir::toNativeSeparators(nwind)));
        }
        QVERIFY(timer.elapsed() < 10000);
    }

    void accessFileWithoutTheItemTable() {
        const QString nwind = JetFixture(QStringLiteral("nwind.mdb"));
        if (nwind.isEmpty()) PELIDOR_SKIP_OR_FAIL(PELIDOR_NO_JET_FIXTURES);
        // QFile::copy does not overwrite, so this also needs the folder to have no catalogue yet.
        QVERIFY(QFile::copy(nwind, Folder->CataloguePath()));
        const QByteArray before = ReadFileBytes(Folder->CataloguePath());
        DialogScript::Answer(mrYes);
        QVERIFY(!StartProgram());
        // The last box is the one looked at: the question comes first, and the error naming the
        // table follows the user's yes.
        QVERIFY(DialogScript::Asked().last().Text.contains(QStringLiteral("Processing")));
        QCOMPARE(ReadFileBytes(Folder->CataloguePath()), before);
    }
};

// The conversion tests bring up the main window, so a full widget application is needed.
QTEST_MAIN(TestJetImport)
#include "tst_jetimport.moc"
