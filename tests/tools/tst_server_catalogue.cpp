// A catalogue on a PostgreSQL server, made, filled and copied back with pelidor-db as an
// administrator would, against a throw-away server of the test's own.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtTest>

#include "app/DM.h"
#include "catalogue/CatalogueCopy.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/ItemBranch.h"
#include "catalogue/ItemHistory.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/ServerStore.h"
#include "platform/db/store/StoreFactory.h"
#include "platform/pg/PgConnection.h"
#include "schema/ItemSchema.h"
#include "search/ItemSearch.h"
#include "support/OpenItemTable.h"
#include "support/TestCatalogue.h"
#include "support/ThrowAwayServer.h"

class TestServerCatalogue : public QObject {
    Q_OBJECT
private:
    TTestFolder Folder;
    std::unique_ptr<TThrowAwayServer> Server;

    int Run(const QStringList& args, QString* output = nullptr,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
            const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELIDOR_DB_BINARY), args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) return -1;
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        if (output) *output = out;
        return p.exitCode();
    }
    // A new server database holding these items, pushed from a file of that name; its address.
    QString Pushed(const QList<TItemRow>& rows, const QString& name) {
        const QString address = Server->NewDatabase();
        Folder.WriteCatalogue(rows, name);
        QString out;
        if (Run({QStringLiteral("push"), Folder.File(name), address}, &out) != 0)
            qWarning("push failed: %s", qPrintable(out));
        return address;
    }
    // Every field of every item, and the row counter, as text: two catalogues with the same
    // items give the same lines.
    static QStringList Items(const QString& file) {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        QStringList lines;
        SQLite::Statement q(db,
                            "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, "
                            "isQuarto, isQuinto, HasDependent, DESCRICAO, hex(IMAGEM), "
                            "NOME_CI, typeof(DESCRICAO) FROM Processing ORDER BY PK");
        while (q.executeStep()) {
            QStringList fields;
            for (int i = 0; i < q.getColumnCount(); ++i)
                fields << (q.getColumn(i).isNull() ? QStringLiteral("<null>")
                                                   : QString::fromUtf8(q.getColumn(i).getText()));
            lines << fields.join(u'|');
        }
        lines << QString::number(db.execAndGet("SELECT n FROM Processing_RowCount").getInt64());
        return lines;
    }

private slots:
    void initTestCase() {
        // The unsaved work a test leaves is kept in its own folder, not beside the program.
        SetExeFolderOverride(Folder.Path());
        Server = std::make_unique<TThrowAwayServer>();
        if (!Server->Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(Server->Why()));
    }
    void cleanupTestCase() {
        Server.reset();
        SetExeFolderOverride(QString());
    }

    // The sample catalogue, with a null description and a null flag added, goes to the server
    // and comes back the same, item for item and field for field; new items then take new keys.
    void pushedAndPulledBackTheSame() {
        const QString file = Folder.File(QStringLiteral("origem.mdb"));
        QString out;
        QCOMPARE(Run({QStringLiteral("sample"), file}, &out), 0);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "UPDATE Processing SET DESCRICAO = NULL, isQuinto = NULL "
                "WHERE PK = (SELECT min(PK) FROM Processing)");
            db.exec(
                "UPDATE Processing SET DESCRICAO = 'tab\there\nline\\back' "
                "WHERE PK = (SELECT max(PK) FROM Processing)");
        }
        {
            // Tags go and come back with their items.
            const auto store = OpenCatalogueStore(file, {});
            ItemTags::Add(*store, 2, QStringLiteral("Promoção"));
            ItemTags::Add(*store, 2, QStringLiteral("a\\b"));
            ItemTags::Add(*store, 3, QStringLiteral("Promoção"));
        }
        const QString address = Server->NewDatabase();
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("items copied")), qPrintable(out));
        const QString back = Folder.File(QStringLiteral("de volta.mdb"));
        QCOMPARE(Run({QStringLiteral("pull"), address, back}, &out), 0);
        QCOMPARE(Items(back), Items(file));
        {
            // The tag filter's request on the server: the items and those above them.
            TOpenItemTable t(address);
            const TTaggedItems found = FindTagged(t.Connection, {QStringLiteral("PROMOCAO")});
            QCOMPARE(found.Matched, 2);
            QList<qint64> shown = found.Shown;
            std::sort(shown.begin(), shown.end());
            QList<qint64> expected{2, 3};
            for (qint64 k : {2, 3}) {
                const QVariant parent =
                    t.Table.Lookup(QStringLiteral("PK"), k, QStringLiteral("NODE"));
                if (parent.toLongLong() != 0 && !expected.contains(parent.toLongLong()))
                    expected << parent.toLongLong();
            }
            std::sort(expected.begin(), expected.end());
            QCOMPARE(shown, expected);
        }
        {
            const auto store = OpenCatalogueStore(back, {});
            QCOMPARE(ItemTags::Of(*store, 2),
                     (QStringList{QStringLiteral("a\\b"), QStringLiteral("Promoção")}));
            QCOMPARE(ItemTags::Of(*store, 3), QStringList{QStringLiteral("Promoção")});
        }
        QCOMPARE(Run({QStringLiteral("check"), back}, &out), 0);
        // New items take keys after the copied ones.
        {
            TPgConnection pg(address);
            const qint64 key = pg.Exec(QStringLiteral("INSERT INTO Processing(NODE, NOME) "
                                                      "VALUES(0, $1) RETURNING PK"),
                                       {QStringLiteral("Novo")})
                                   .Integer(0, 0);
            const QStringList items = Items(file);  // the items by key, then the count
            QVERIFY(key > items.at(items.size() - 2).section(u'|', 0, 0).toLongLong());
            QCOMPARE(pg.Exec(QStringLiteral("SELECT n FROM Processing_RowCount")).Integer(0, 0),
                     items.last().toLongLong() + 1);
            pg.Exec(QStringLiteral("DELETE FROM Processing WHERE PK = $1"), {key});
        }
        // A second push, or a create, finds a catalogue there and changes nothing.
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("already")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("create"), address}, &out), 1);
        // A pull never overwrites a file.
        QCOMPARE(Run({QStringLiteral("pull"), address, back}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("exists already")), qPrintable(out));
    }

    // An item's further pictures on either engine: kept in order, reordered, swapped with the
    // item's own, carried by push and pull, and gone with their item.
    void furtherPicturesOnBothEngines() {
        const auto bytesOf = [](TCatalogueStore& store, qint64 item) {
            QList<QByteArray> list;
            for (const TFurtherPicture& p : ItemPictures::Of(store, item)) list << p.Bytes;
            return list;
        };
        const auto own = [](TCatalogueStore& store, qint64 item) {
            auto q = store.Query(QStringLiteral("SELECT IMAGEM FROM Processing WHERE PK=?"));
            q->Bind(1, item);
            return q->Step() ? q->ColumnBytes(0) : QByteArray("<none>");
        };
        const QByteArray a("a-bytes"), b("b-bytes"), c("c-bytes"), main("main-bytes");
        const QString file = Folder.File(QStringLiteral("galeria.mdb"));
        QList<TItemRow> items = SmallTree();
        items[2].IMAGEM = main;  // C has a picture of its own
        Folder.WriteCatalogue(items, QStringLiteral("galeria.mdb"));
        {
            const auto store = OpenCatalogueStore(file, {});
            QVERIFY(ItemPictures::Of(*store, 3).isEmpty());  // no table yet, nothing made
            QVERIFY(!store->TableExists(QLatin1String(ItemSchema::PicturesTable)));
            for (const QByteArray& bytes : {a, b, c}) ItemPictures::Add(*store, 3, bytes);
            ItemPictures::Add(*store, 4, a);
            QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{a, b, c}));
            ItemPictures::Move(*store, 3, ItemPictures::Of(*store, 3)[2].Key, 0);
            QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{c, a, b}));
        }
        const QString address = Server->NewDatabase();
        QString out;
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        {
            const auto store = OpenCatalogueStore(address, {});
            QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{c, a, b}));
            ItemPictures::MakeMain(*store, 3, ItemPictures::Of(*store, 3)[1].Key);
            QCOMPARE(own(*store, 3), a);
            QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{c, main, b}));
            ItemPictures::Remove(*store, 3, ItemPictures::Of(*store, 3)[0].Key);
            ItemPictures::Add(*store, 3, c);
            QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{main, b, c}));
            // Another program deletes an item: its pictures go with it.
            TPgConnection(address).Exec(QStringLiteral("DELETE FROM Processing WHERE PK = 4"));
            QVERIFY(ItemPictures::Of(*store, 4).isEmpty());
            QCOMPARE(ItemPictures::Counts(*store), (QHash<qint64, int>{{3, 3}}));
        }
        const QString back = Folder.File(QStringLiteral("galeria de volta.mdb"));
        QCOMPARE(Run({QStringLiteral("pull"), address, back}, &out), 0);
        const auto store = OpenCatalogueStore(back, {});
        store->Verify(ItemSchema::Description());  // as every writer of a file does first
        QCOMPARE(own(*store, 3), a);
        QCOMPARE(bytesOf(*store, 3), (QList<QByteArray>{main, b, c}));
        // On a file too, deleting the item takes its pictures.
        store->Save({{QStringLiteral("DELETE FROM Processing WHERE PK = 3"), {}}}, {});
        QVERIFY(ItemPictures::Counts(*store).isEmpty());
        QVERIFY2(Run({QStringLiteral("check"), back}, &out) == 0, qPrintable(out));
    }

    // The history's entries of the fields named so (a LIKE pattern): item, action, field, before
    // and after.
    static QString History(TCatalogueStore& store, const char* fields) {
        QStringList out;
        auto q = store.Query(QStringLiteral(
            "SELECT ITEM, ACTION, FIELD, coalesce(OLD_VALUE, '-'), coalesce(NEW_VALUE, '-') FROM "
            "Processing_History WHERE FIELD LIKE ? ORDER BY ID"));
        q->Bind(1, QString::fromLatin1(fields));
        while (q->Step()) {
            QStringList entry;
            for (int i = 0; i < 5; ++i) entry << q->ColumnText(i);
            out << entry.join(u' ');
        }
        return out.join(QStringLiteral(" | "));
    }

    // Tags given, taken off and gone with their item are in the history on either engine, and
    // come back with the item put back.
    void tagsAreKeptInTheHistory() {
        const QString file = Folder.File(QStringLiteral("marcadores.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("marcadores.mdb"));
        const QString address = Server->NewDatabase();
        QString out;
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        {
            // A file whose tags came before their history: it gets it when opened to write.
            const auto store = OpenCatalogueStore(file, {});
            store->Verify(ItemSchema::Description());
            ItemTags::Add(*store, 1, QStringLiteral("velho"));
        }
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            for (const char* t : {"Insert", "Update", "Delete"})
                db.exec(std::string("DROP TRIGGER Processing_Tags_History_") + t);
            db.exec("DELETE FROM Processing_History");
        }
        for (const QString& where : {file, address}) {
            const auto store = OpenCatalogueStore(where, {});
            // As every writer's connection does first.
            store->Verify(ItemSchema::Description());
            store->MakeHistory(ItemSchema::Description());
            ItemTags::Add(*store, 3, QStringLiteral("Promoção"));
            ItemTags::Add(*store, 3, QStringLiteral("Gaming"));
            ItemTags::Remove(*store, 3, QStringLiteral("gaming"));
            store->Save({{QStringLiteral("DELETE FROM Processing WHERE PK = 3"), {}}}, {});
            QCOMPARE(History(*store, "TAGS"),
                     QStringLiteral("3 changed TAGS - Promoção | 3 changed TAGS - Gaming | 3 "
                                    "changed TAGS Gaming - | 3 deleted TAGS Promoção -"));
            QCOMPARE(ItemHistory::RestoreDeleted(*store, 3), 1);
            QCOMPARE(ItemTags::Of(*store, 3), QStringList{QStringLiteral("Promoção")});
        }
        QVERIFY2(Run({QStringLiteral("check"), file}, &out) == 0, qPrintable(out));
    }

    // The catalogue's fields on either engine: carried by push and pull with their values, one
    // added on the server by its owner, a value gone with its item; each engine keeps the values'
    // changes in the history, whoever writes them, through fields added and taken out.
    void catalogueFieldsOnBothEngines() {
        using CatalogueFields::TKind;
        const QString file = Folder.File(QStringLiteral("campos.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("campos.mdb"));
        const auto shown = [](TCatalogueStore& store) {
            QStringList out;
            const QList<CatalogueFields::TDefinition> fields = CatalogueFields::All(store);
            for (const CatalogueFields::TDefinition& f : fields)
                out << f.Name + u':' + CatalogueFields::KindCode(f.Kind) + u':' + f.Currency;
            CatalogueFields::TValueReader values(store, fields);
            for (qint64 item : {1, 3, 4}) out << values.Of(item).join(u',');
            return out.join(u' ');
        };
        const auto history = [](TCatalogueStore& store) { return History(store, "F%"); };
        {
            const auto store = OpenCatalogueStore(file, {});
            CatalogueFields::TDefinition price, code;
            price.Name = QStringLiteral("Preço");
            price.Kind = TKind::Money;
            price.Currency = QStringLiteral("EUR");
            code.Name = QStringLiteral("Código");
            CatalogueFields::SaveAll(*store, {price, code});
            store->Save({{QStringLiteral("INSERT INTO Processing_Values(ITEM, F1, F2) VALUES(3, "
                                         "'9.90', 'C-3'), (4, NULL, 'D\\4')"),
                          {}}},
                        {});
            QCOMPARE(history(*store), QStringLiteral("3 changed F1 - 9.90 | 3 changed F2 - C-3 | "
                                                     "4 changed F2 - D\\4"));
        }
        const QString address = Server->NewDatabase();
        QString out;
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        {
            const auto store = OpenCatalogueStore(address, {});
            QCOMPARE(shown(*store),
                     QStringLiteral("Preço:money:EUR Código:text: , 9.90,C-3 ,D\\4"));
            QList<CatalogueFields::TDefinition> fields = CatalogueFields::All(*store);
            CatalogueFields::TDefinition weight;
            weight.Name = QStringLiteral("Peso");
            weight.Kind = TKind::Decimal;
            fields.prepend(weight);
            CatalogueFields::SaveAll(*store, fields);
            QCOMPARE(CatalogueFields::All(*store).first().Id, 3);  // after the keys pushed
            store->Save(
                {{QStringLiteral("UPDATE Processing_Values SET F3='1.5' WHERE ITEM=3"), {}}}, {});
        }
        {
            // The search through the values on the server, letter case aside, a decimal comma
            // as typed.
            TOpenItemTable t(address);
            QCOMPARE(
                FindItems(t.Connection, TSearchScope::FieldContains, QStringLiteral("c-3")).Keys,
                QList<qint64>{3});
            QCOMPARE(
                FindItems(t.Connection, TSearchScope::FieldContains, QStringLiteral("9,9")).Keys,
                QList<qint64>{3});
            TPgConnection(address).Exec(QStringLiteral("DELETE FROM Processing WHERE PK = 4"));
            // What the server kept: the pushed values are no change, the owner's and another
            // program's are.
            QCOMPARE(history(t.Connection.Store()),
                     QStringLiteral("3 changed F3 - 1.5 | 4 deleted F2 D\\4 -"));
            // Put back, the item comes with its values.
            QCOMPARE(ItemHistory::RestoreDeleted(t.Connection.Store(), 4), 1);
        }
        const QString back = Folder.File(QStringLiteral("campos de volta.mdb"));
        QCOMPARE(Run({QStringLiteral("pull"), address, back}, &out), 0);
        const auto store = OpenCatalogueStore(back, {});
        store->Verify(ItemSchema::Description());  // as every writer of a file does first
        QCOMPARE(shown(*store),
                 QStringLiteral("Peso:decimal: Preço:money:EUR Código:text: ,, 1.5,9.90,C-3 "
                                ",,D\\4"));
        // In the file pulled, through a field added and one taken out with its column.
        store->Save(
            {{QStringLiteral("UPDATE Processing_Values SET F1 = '8.50' WHERE ITEM = 3"), {}}}, {});
        CatalogueFields::TDefinition note;
        note.Name = QStringLiteral("Nota");
        CatalogueFields::SaveAll(*store, CatalogueFields::All(*store) << note);
        CatalogueFields::SaveAll(*store, CatalogueFields::All(*store).mid(1));  // Peso goes
        store->Save({{QStringLiteral("UPDATE Processing_Values SET F1 = '9.90', F4 = 'nova' WHERE "
                                     "ITEM = 3"),
                      {}}},
                    {});
        QCOMPARE(history(*store),
                 QStringLiteral("3 changed F1 9.90 8.50 | 3 changed F1 8.50 9.90 | "
                                "3 changed F4 - nova"));
        // Deleted and put back, an item comes with its values on a file too.
        store->Save({{QStringLiteral("DELETE FROM Processing WHERE PK = 3"), {}}}, {});
        QCOMPARE(ItemHistory::RestoreDeleted(*store, 3), 1);
        QCOMPARE(shown(*store), QStringLiteral("Preço:money:EUR Código:text: Nota:text: ,, "
                                               "9.90,C-3,nova ,D\\4,"));
        QVERIFY2(Run({QStringLiteral("check"), back}, &out) == 0, qPrintable(out));
    }

    // Another program writing through psql keeps the tree sound: the server folds new names,
    // marks parents, counts levels (a moved branch's too), and refuses an orphan, a cycle, a
    // sixth level and the deletion of an item with dependents. An older catalogue gets these
    // rules at upgrade.
    void theServerKeepsTheTreeSound() {
        const QString address = Server->NewDatabase();
        QString out;
        const QString file = Folder.File(QStringLiteral("regras.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("regras.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        TPgConnection pg(address);
        const auto row = [&](int key) {
            const TPgResult r = pg.Exec(
                QStringLiteral(
                    "SELECT nome_ci, concat(isprimeiro::int, issegundo::int, isterceiro::int, "
                    "isquarto::int, isquinto::int), hasdependent "
                    "FROM processing WHERE pk = $1"),
                {key});
            return r.Rows() ? QStringList{r.Text(0, 0), r.Text(0, 1), r.Text(0, 2)} : QStringList{};
        };
        const auto refused = [&](const QString& sql) {
            try {
                pg.Exec(sql);
            } catch (const EDatabaseError&) {
                return true;
            }
            return false;
        };
        pg.Exec(QStringLiteral("UPDATE processing SET nome = 'Redes Sem Fios' WHERE pk = 4"));
        QCOMPARE(row(4).first(), QStringLiteral("redes sem fios"));
        // D (top) gains a child: marked, and the child is at the second level.
        pg.Exec(QStringLiteral("INSERT INTO processing(pk, node, nome) VALUES (6, 4, 'Novo')"));
        QCOMPARE(row(6), (QStringList{QStringLiteral("novo"), QStringLiteral("01000"), QString()}));
        QCOMPARE(row(4).last(), QStringLiteral("t"));
        // B (with E below it) moves under D: both a level deeper; A keeps C, D is marked.
        pg.Exec(QStringLiteral("UPDATE processing SET node = 6 WHERE pk = 2"));
        QCOMPARE(row(2).at(1), QStringLiteral("00100"));
        QCOMPARE(row(5).at(1), QStringLiteral("00010"));
        QCOMPARE(row(1).last(), QStringLiteral("t"));  // C is still there
        QVERIFY(refused(QStringLiteral("INSERT INTO processing(node, nome) VALUES (99, 'Órfão')")));
        QVERIFY(refused(QStringLiteral("UPDATE processing SET node = 5 WHERE pk = 2")));  // a cycle
        pg.Exec(QStringLiteral("INSERT INTO processing(pk, node, nome) VALUES (7, 5, 'Quinto')"));
        QVERIFY(refused(QStringLiteral("INSERT INTO processing(node, nome) VALUES (7, 'Sexto')")));
        QVERIFY(refused(QStringLiteral("DELETE FROM processing WHERE pk = 6")));
        pg.Exec(QStringLiteral("DELETE FROM processing WHERE pk = 7"));
        QCOMPARE(row(5).last(), QStringLiteral("f"));  // its last dependent went
        QVERIFY2(Run({QStringLiteral("check"), address}, &out) == 0, qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("warning")), qPrintable(out));
        // A stale folded name is named by the check.
        pg.Exec(QStringLiteral("UPDATE processing SET nome_ci = 'outra coisa' WHERE pk = 3"));
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("item 3 \"C\"")), qPrintable(out));
        // An older catalogue: no rules until the upgrade, which says what it did once.
        pg.Exec(QStringLiteral("DROP TRIGGER processing_rules ON processing"));
        pg.Exec(QStringLiteral("DROP TRIGGER processing_tree ON processing"));
        pg.Exec(QStringLiteral("UPDATE pelidor_catalogue SET version = 1"));
        pg.Exec(QStringLiteral("INSERT INTO processing(pk, node, nome) VALUES (8, 99, 'Órfão')"));
        pg.Exec(QStringLiteral("DELETE FROM processing WHERE pk = 8"));
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("upgrade")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("upgrade"), address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("brought up to date")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("upgrade"), address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("is up to date")), qPrintable(out));
        QVERIFY(refused(QStringLiteral("INSERT INTO processing(node, nome) VALUES (99, 'Órfão')")));
    }

    // One save of a batch the server's rules take only in the right order: an item deleted
    // from under another, which then moves to the last level. Deletions that free an item go
    // before the moves (they once went after, and the server refused the save for ever).
    void aBatchIsSavedInAnOrderTheServerTakes() {
        const QString address = Pushed(
            {Item(1, 0, QStringLiteral("A"), 1, true), Item(2, 1, QStringLiteral("B"), 2, true),
             Item(3, 2, QStringLiteral("C"), 3, true), Item(4, 3, QStringLiteral("D"), 4, true),
             Item(5, 4, QStringLiteral("E"), 5), Item(6, 0, QStringLiteral("F"), 1, true),
             Item(7, 6, QStringLiteral("G"), 2, true), Item(8, 7, QStringLiteral("H"), 3, true),
             Item(9, 8, QStringLiteral("I"), 4)},
            QStringLiteral("ordem.mdb"));
        QString out;
        TDataModule1 dm;
        dm.CatalogueLocation = address;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("PK"), 5, 0));
        t.Delete();
        QVERIFY(t.Locate(QStringLiteral("PK"), 4, 0));
        t.Edit();
        t.FieldByName(QStringLiteral("NODE"))->SetAsInteger(9);
        for (int level = 0; level < ItemSchema::LevelCount; ++level)
            t.Fields(ItemSchema::LevelFields[level])->SetAsBoolean(level == 4);
        t.FieldByName(QStringLiteral("HasDependent"))->SetAsBoolean(false);
        t.Post();
        t.UpdateBatch(arAll);
        QVERIFY(!dm.ADOConnection1.BatchPending());
        TPgConnection pg(address);
        QCOMPARE(pg.Exec(QStringLiteral("SELECT node::text, isquinto::text FROM processing "
                                        "WHERE pk = 4"))
                     .Text(0, 0),
                 QStringLiteral("9"));
        QCOMPARE(
            pg.Exec(QStringLiteral("SELECT count(*) FROM processing WHERE pk = 5")).Integer(0, 0),
            0);
        QVERIFY2(Run({QStringLiteral("check"), address}, &out) == 0, qPrintable(out));
    }

    // On a server too, a branch is read with the connection's unsaved changes, parents first,
    // and a copy's further pictures are copied there without passing through the program.
    void aBranchAndItsPicturesAreCopiedOnTheServer() {
        TDataModule1 dm;
        dm.CatalogueLocation = Pushed(SmallTree(), QStringLiteral("ramo.mdb"));
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("PK"), 2, 0));
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Bx"));
        t.Post();
        QStringList rows;
        for (const QVariantList& row : ItemBranch::Read(
                 dm.ADOConnection1, 1,
                 {QStringLiteral("PK"), QStringLiteral("NODE"), QStringLiteral("NOME")}))
            rows << QStringLiteral("%1/%2/%3")
                        .arg(row[0].toLongLong())
                        .arg(row[1].toLongLong())
                        .arg(row[2].toString());
        QCOMPARE(rows.join(u' '), QStringLiteral("1/0/A 2/1/Bx 3/1/C 5/2/E"));
        TCatalogueStore& store = dm.ADOConnection1.Store();
        ItemPictures::Add(store, 2, QByteArrayLiteral("one"));
        ItemPictures::Add(store, 2, QByteArrayLiteral("two"));
        ItemPictures::CopyAll(store, {{2, 3}, {2, 99}});  // 99: no such item, no pictures
        QList<QByteArray> copied;
        for (const TFurtherPicture& p : ItemPictures::Of(store, 3)) copied << p.Bytes;
        QCOMPARE(copied, (QList<QByteArray>{"one", "two"}));
        TPgConnection pg(dm.CatalogueLocation);
        QCOMPARE(pg.Exec(QStringLiteral("SELECT count(*) FROM processing_pictures WHERE item = 99"))
                     .Integer(0, 0),
                 0);
    }

    // grant gives a role exactly what it needs: an editor writes items and further pictures
    // (whose table the grant makes), a reader reads; revoke takes it all back. A role that is
    // not there, or a file, is told so.
    void grantAndRevokeFromTheCommandLine() {
        const QString address = Server->NewDatabase();
        QString out;
        const QString file = Folder.File(QStringLiteral("papeis.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("papeis.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        TPgConnection admin(address);
        admin.Exec(QStringLiteral("CREATE ROLE ed LOGIN PASSWORD 'pw-ed'"));
        admin.Exec(QStringLiteral("CREATE ROLE le LOGIN PASSWORD 'pw-le'"));
        const auto addressOf = [&](const QString& role) {
            QUrl url(address);
            url.setUserName(role);
            url.setPassword(QStringLiteral("pw-") + role);
            return url.toString();
        };
        const auto rights = [&](const QString& role) {
            return admin
                .Exec(QStringLiteral(
                          "SELECT string_agg(table_name || ':' || privilege_type, ' ' ORDER BY "
                          "table_name, privilege_type) FROM information_schema.role_table_grants "
                          "WHERE grantee = $1"),
                      {role})
                .Text(0, 0);
        };
        // The reader first: the pictures' table is made for it too.
        QCOMPARE(Run({QStringLiteral("grant"), address, QStringLiteral("le"),
                      QStringLiteral("--reader")}),
                 0);
        QVERIFY2(Run({QStringLiteral("grant"), address, QStringLiteral("ed"),
                      QStringLiteral("--editor")},
                     &out) == 0,
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("may now read and change")), qPrintable(out));
        QCOMPARE(rights(QStringLiteral("le")),
                 QStringLiteral("pelidor_catalogue:SELECT processing:SELECT "
                                "processing_fields:SELECT processing_history:SELECT "
                                "processing_historystate:SELECT processing_pictures:SELECT "
                                "processing_rowcount:SELECT processing_tags:SELECT "
                                "processing_values:SELECT"));
        QCOMPARE(rights(QStringLiteral("ed")),
                 QStringLiteral("pelidor_catalogue:SELECT processing:DELETE processing:INSERT "
                                "processing:SELECT processing:UPDATE processing_fields:SELECT "
                                "processing_history:SELECT "
                                "processing_historystate:SELECT processing_pictures:DELETE "
                                "processing_pictures:INSERT processing_pictures:SELECT "
                                "processing_pictures:UPDATE processing_rowcount:SELECT "
                                "processing_rowcount:UPDATE processing_tags:DELETE "
                                "processing_tags:INSERT processing_tags:SELECT "
                                "processing_tags:UPDATE processing_values:DELETE "
                                "processing_values:INSERT processing_values:SELECT "
                                "processing_values:UPDATE"));
        {
            TStoreOptions options;
            const std::unique_ptr<TCatalogueStore> editor =
                OpenCatalogueStore(addressOf(QStringLiteral("ed")), options);
            editor->Verify(ItemSchema::Description());
            QVERIFY(!editor->ReadOnly());
            ItemPictures::Add(*editor, 3, QByteArray("mais uma"));
            QCOMPARE(ItemPictures::Of(*editor, 3).size(), 1);
            ItemTags::Add(*editor, 3, QStringLiteral("Promoção"));
            ItemTags::Add(*editor, 3, QStringLiteral("PROMOCAO"));     // the same one
            ItemTags::Add(*editor, 999999, QStringLiteral("nenhum"));  // no such item
            const std::unique_ptr<TCatalogueStore> reader =
                OpenCatalogueStore(addressOf(QStringLiteral("le")), options);
            reader->Verify(ItemSchema::Description());
            QVERIFY(reader->ReadOnly());
            QCOMPARE(ItemPictures::Of(*reader, 3).size(), 1);
            QCOMPARE(ItemTags::Of(*reader, 3), QStringList{QStringLiteral("Promoção")});
            QCOMPARE(ItemTags::All(*reader).size(), 1);
            // Refused by the server: said as what it means, the server's words below.
            try {
                ItemPictures::Add(*reader, 3, QByteArray("não"));
                QFAIL("a reader added a picture");
            } catch (const EDatabaseError& e) {
                QVERIFY2(e.Message().startsWith(QStringLiteral("Your role on the server")) &&
                             e.Message().contains(QStringLiteral("permission denied")),
                         qPrintable(e.Message()));
            }
        }
        // A tree that another program broke: the reader's check offers the repair as what it
        // is, since it would be refused.
        admin.ExecScript(
            QStringLiteral("SET pelidor.loading = 'on'; UPDATE processing SET node = "
                           "99 WHERE pk = 5"));
        QCOMPARE(Run({QStringLiteral("check"), addressOf(QStringLiteral("le"))}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("mends them once the catalogue can be changed")) &&
                     out.contains(QStringLiteral("'le'")),
                 qPrintable(out));
        QCOMPARE(Run({QStringLiteral("repair"), addressOf(QStringLiteral("le"))}, &out), 1);
        QCOMPARE(Run({QStringLiteral("check"), addressOf(QStringLiteral("ed"))}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("'pelidor-db repair' mends them\n")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("repair"), addressOf(QStringLiteral("ed"))}, &out), 0);
        QCOMPARE(Run({QStringLiteral("revoke"), address, QStringLiteral("ed")}, &out), 0);
        QCOMPARE(rights(QStringLiteral("ed")), QString());
        try {
            OpenCatalogueStore(addressOf(QStringLiteral("ed")), {})
                ->Verify(ItemSchema::Description());
            QFAIL("a role without rights opened the catalogue");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("pelidor-db grant")),
                     qPrintable(e.Message()));
        }
        QCOMPARE(Run({QStringLiteral("grant"), address, QStringLiteral("nobody-here"),
                      QStringLiteral("--reader")},
                     &out),
                 1);
        QVERIFY2(out.contains(QStringLiteral("no role 'nobody-here'")), qPrintable(out));
        QCOMPARE(
            Run({QStringLiteral("grant"), file, QStringLiteral("le"), QStringLiteral("--reader")},
                &out),
            1);
        QVERIFY2(out.contains(QStringLiteral("it has no roles")), qPrintable(out));
    }

    // The server records every writer's changes, the program's roles and psql alike, with who
    // made them; an editor cannot write history of its own; a branch deleted by psql is put
    // back whole by restore; prune keeps what is recent.
    void historyOfEveryWriter() {
        const QString address = Server->NewDatabase();
        QString out;
        const QString file = Folder.File(QStringLiteral("historia.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("historia.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        TPgConnection admin(address);
        admin.Exec(QStringLiteral("CREATE ROLE hed LOGIN PASSWORD 'pw-hed'"));
        QCOMPARE(Run({QStringLiteral("grant"), address, QStringLiteral("hed"),
                      QStringLiteral("--editor")}),
                 0);
        QUrl url(address);
        url.setUserName(QStringLiteral("hed"));
        url.setPassword(QStringLiteral("pw-hed"));
        {
            const std::unique_ptr<TCatalogueStore> editor = OpenCatalogueStore(url.toString(), {});
            editor->Verify(ItemSchema::Description());
            const QString table = QLatin1String(ItemSchema::TableName);
            editor->Save({{QStringLiteral("UPDATE Processing SET NOME=%1 WHERE PK=%2")
                               .arg(editor->Parameter(table, QStringLiteral("NOME")),
                                    editor->Parameter(table, QStringLiteral("PK"))),
                           {QStringLiteral("Bê"), 2}},
                          {QStringLiteral("UPDATE Processing SET DESCRICAO=%1 WHERE PK=%2")
                               .arg(editor->Parameter(table, QStringLiteral("DESCRICAO")),
                                    editor->Parameter(table, QStringLiteral("PK"))),
                           {QStringLiteral("longa"), 3}}},
                         {});
            try {
                editor->Save({{QStringLiteral("INSERT INTO Processing_History(ITEM, ACTION, FIELD, "
                                              "CHANGED_BY, CHANGED_AT) VALUES (2, 'changed', "
                                              "'NOME', 'someone else', 'x')"),
                               {}}},
                             {});
                QFAIL("an editor wrote the history itself");
            } catch (const EDatabaseError&) {
            }
            // What the item's panel says of it: changed by the editor, made before the history.
            const TItemDates dates = ItemHistory::Dates(*editor, 2);
            QVERIFY(!dates.Created);
            QVERIFY(dates.Changed);
            QCOMPARE(dates.ChangedBy, QStringLiteral("hed"));
            QVERIFY(QDateTime::fromString(dates.ChangedAt, Qt::ISODate).isValid());
        }
        // Another program, as the owner: the branch under B goes, E first.
        admin.Exec(QStringLiteral("BEGIN"));
        admin.Exec(QStringLiteral("DELETE FROM processing WHERE pk = 5"));
        admin.Exec(QStringLiteral("DELETE FROM processing WHERE pk = 2"));
        admin.Exec(QStringLiteral("COMMIT"));
        QCOMPARE(
            Run({QStringLiteral("history"), address, QStringLiteral("--item"), QStringLiteral("2")},
                &out),
            0);
        QVERIFY2(out.contains(QStringLiteral("hed  item 2  changed NOME: \"B\" -> \"Bê\"")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("item 2  deleted NOME was \"Bê\"")), qPrintable(out));
        // A description's new value is the item's own, not a copy kept in the history.
        QCOMPARE(
            Run({QStringLiteral("history"), address, QStringLiteral("--item"), QStringLiteral("3")},
                &out),
            0);
        QVERIFY2(out.contains(QStringLiteral("changed DESCRICAO: (none) -> \"longa\"")),
                 qPrintable(out));
        QCOMPARE(admin
                     .Exec(QStringLiteral("SELECT count(*) FROM processing_history WHERE "
                                          "new_value = 'longa'"))
                     .Integer(0, 0),
                 0);
        QCOMPARE(Run({QStringLiteral("restore"), address, QStringLiteral("5")}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("Put that one back first")), qPrintable(out));
        QVERIFY2(Run({QStringLiteral("restore"), address, QStringLiteral("2")}, &out) == 0,
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("with 1 dependent(s)")), qPrintable(out));
        QVERIFY2(Run({QStringLiteral("check"), address}, &out) == 0, qPrintable(out));
        QCOMPARE(admin
                     .Exec(QStringLiteral("SELECT string_agg(pk || ':' || node || ':' || nome || "
                                          "':' || hasdependent || ':' || isterceiro, ' ' ORDER BY "
                                          "pk) FROM processing WHERE pk IN (1, 2, 5)"))
                     .Text(0, 0),
                 QStringLiteral("1:0:A:true:false 2:1:Bê:true:false 5:2:E:false:true"));
        // Nothing old yet; then everything but the newest made a year older.
        QCOMPARE(
            Run({QStringLiteral("prune"), address, QStringLiteral("--keep"), QStringLiteral("30")},
                &out),
            0);
        QVERIFY2(out.contains(QStringLiteral(": 0 history")), qPrintable(out));
        admin.Exec(
            QStringLiteral("UPDATE processing_history SET changed_at = '2020-01-01T00:00:00Z' "
                           "WHERE id < (SELECT max(id) FROM processing_history)"));
        QCOMPARE(Run({QStringLiteral("prune"), address}, &out), 0);
        QCOMPARE(
            admin.Exec(QStringLiteral("SELECT count(*) FROM processing_history")).Integer(0, 0), 1);
    }

    void createdEmptyThenFilled() {
        const QString address = Server->NewDatabase();
        QString out;
        QVERIFY2(Run({QStringLiteral("create"), address}, &out) == 0, qPrintable(out));
        const QString file = Folder.File(QStringLiteral("pequeno.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("pequeno.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        const QString back = Folder.File(QStringLiteral("pequeno de volta.mdb"));
        QCOMPARE(Run({QStringLiteral("pull"), address, back}, &out), 0);
        QCOMPARE(Items(back), Items(file));
        // Checked as a file is: sound, then with an item's dependents mark wrong, named.
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("a usable catalogue")), qPrintable(out));
        TPgConnection(address).Exec(
            QStringLiteral("UPDATE Processing SET HasDependent = false WHERE PK = 1"));
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("item 1 \"A\"")) &&
                     out.contains(QStringLiteral("not marked so")),
                 qPrintable(out));
        QVERIFY(!out.contains(QLatin1String(TThrowAwayServer::Password)));
    }

    // The commands made for files take an address too: made as a file and pushed, or read from a
    // pulled copy; backup and repair say what to use instead.
    void fileCommandsTakeAnAddress() {
        const QString address = Server->NewDatabase();
        QString out;
        const auto exportCsv = [&](const QString& from, const QString& name) {
            const QString csv = Folder.File(name);
            return Run({QStringLiteral("export"), from, QStringLiteral("--format"),
                        QStringLiteral("csv"), QStringLiteral("-o"), csv},
                       &out) == 0
                       ? csv
                       : QString();
        };
        QCOMPARE(Run({QStringLiteral("sample"), address}, &out), 0);
        const QString csv = exportCsv(address, QStringLiteral("do servidor.csv"));
        QVERIFY2(!csv.isEmpty(), qPrintable(out));
        // The PDF walks the server's tree item by item, as it walks a file's.
        const QString pdf = Folder.File(QStringLiteral("do servidor.pdf"));
        QVERIFY2(Run({QStringLiteral("export"), address, QStringLiteral("--format"),
                      QStringLiteral("pdf"), QStringLiteral("-o"), pdf},
                     &out) == 0,
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("66 items written")), qPrintable(out));
        QVERIFY(ReadFileBytes(pdf).contains("/Type /Outlines"));
        const QString other = Server->NewDatabase();
        QCOMPARE(Run({QStringLiteral("import-csv"), csv, other}, &out), 0);
        QCOMPARE(Run({QStringLiteral("check"), other}, &out), 0);
        const QString again = exportCsv(other, QStringLiteral("outra vez.csv"));
        QVERIFY2(!again.isEmpty(), qPrintable(out));
        // The same tree, names and descriptions; the import gives keys of its own.
        const auto withoutKeys = [](const QString& file) {
            return QString::fromUtf8(ReadFileBytes(file))
                .replace(QRegularExpression(QStringLiteral("(^|\r\n)\\d+,\\d*,")),
                         QStringLiteral("\\1"));
        };
        QCOMPARE(withoutKeys(again), withoutKeys(csv));
        // backup pulls a dated copy into ./backups, named after the database.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(Folder.Path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        QVERIFY2(Run({QStringLiteral("backup"), address}, &out) == 0, qPrintable(out));
        const QString database = QUrl(address).path().section(u'/', -1);
        const QString copy =
            Folder.File(QStringLiteral("backups/%1-%2.mdb")
                            .arg(database, QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY2(QFileInfo::exists(copy), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), copy}, &out), 0);
        QCOMPARE(Items(copy).size(), 66 + 1);
        // push --replace asks, and takes no for an answer.
        const QString small = Folder.File(QStringLiteral("pequeno para substituir.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("pequeno para substituir.mdb"));
        const QStringList replace{QStringLiteral("push"), small, address,
                                  QStringLiteral("--replace")};
        QCOMPARE(Run(replace, &out, env, "no\n"), 1);
        QVERIFY2(out.contains(QStringLiteral("holds 66 item(s)")), qPrintable(out));
        QVERIFY2(Run(replace, &out, env, "yes\n") == 0, qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 0);
        const int pulled = Run({QStringLiteral("pull"), address,
                                Folder.File(QStringLiteral("substituido de volta.mdb"))},
                               &out);
        QVERIFY2(pulled == 0, qPrintable(QString::number(pulled) + out));
        QCOMPARE(Items(Folder.File(QStringLiteral("substituido de volta.mdb"))), Items(small));
    }

    // repair mends a server's tree in one transaction: items written with the rules set aside
    // (an orphan, a wrong level, a missing mark) are put right, and check then says it is sound.
    void repairMendsAServersTree() {
        const QString address = Server->NewDatabase();
        QString out;
        const QString file = Folder.File(QStringLiteral("reparar.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("reparar.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        TPgConnection admin(address);
        admin.Exec(QStringLiteral("BEGIN"));
        admin.Exec(QStringLiteral("SET LOCAL pelidor.loading = 'on'"));
        admin.Exec(
            QStringLiteral("INSERT INTO processing(pk, node, nome, nome_ci, isprimeiro) "
                           "VALUES (50, 99, 'Órfão', 'órfão', true)"));
        admin.Exec(
            QStringLiteral("UPDATE processing SET isterceiro = false, isprimeiro = true "
                           "WHERE pk = 5"));
        admin.Exec(
            QStringLiteral("INSERT INTO processing(pk, node, nome, nome_ci, issegundo) "
                           "VALUES (51, 4, 'Sem marca', 'sem marca', true)"));
        admin.Exec(QStringLiteral("COMMIT"));
        QCOMPARE(Run({QStringLiteral("check"), address}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("'pelidor-db repair' mends them")), qPrintable(out));
        QVERIFY2(Run({QStringLiteral("repair"), address}, &out) == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("in one transaction")), qPrintable(out));
        QVERIFY2(Run({QStringLiteral("check"), address}, &out) == 0, qPrintable(out));
        QCOMPARE(admin
                     .Exec(QStringLiteral("SELECT string_agg(pk || ':' || node || ':' || "
                                          "isterceiro || ':' || hasdependent, ' ' ORDER BY pk) "
                                          "FROM processing WHERE pk IN (4, 5, 50)"))
                     .Text(0, 0),
                 QStringLiteral("4:0:false:true 5:2:true:false 50:0:false:false"));
    }

    // A change saved by one connection is announced to another that listens, at its commit.
    void savedChangesAreAnnounced() {
        const QString address = Server->NewDatabase();
        QString out;
        const QString file = Folder.File(QStringLiteral("anunciado.mdb"));
        Folder.WriteCatalogue(SmallTree(), QStringLiteral("anunciado.mdb"));
        QCOMPARE(Run({QStringLiteral("push"), file, address}, &out), 0);
        TPgConnection listener(address), writer(address);
        listener.Listen(QLatin1String(ItemSchema::ChangeChannel));
        writer.Exec(QStringLiteral("BEGIN"));
        writer.Exec(QStringLiteral("UPDATE Processing SET NOME = 'Outro' WHERE PK = 2"));
        QCOMPARE(listener.TakeNotices(200), 0);  // nothing before the commit
        writer.Exec(QStringLiteral("COMMIT"));
        QVERIFY(listener.TakeNotices(2000) >= 1);
    }

    // The server stops and starts again: the statement then sent fails saying the connection was
    // lost (a transaction open then is not taken as written), and the next one goes on.
    void serverRestartedMidSession() {
        const QString address = Server->NewDatabase();
        QString out;
        QCOMPARE(Run({QStringLiteral("create"), address}, &out), 0);
        TPgConnection pg(address);
        const auto lostAt = [&](const QString& sql) {
            try {
                pg.Exec(sql);
            } catch (const EDatabaseError& e) {
                return e.Message().contains(QStringLiteral("lost")) &&
                       !e.Message().contains(QLatin1String(TThrowAwayServer::Password));
            }
            return false;
        };
        const auto count = [&] {
            return pg.Exec(QStringLiteral("SELECT count(*) FROM Processing")).Integer(0, 0);
        };
        QCOMPARE(count(), 0);
        QVERIFY2(Server->Restart(), qPrintable(Server->Why()));
        QVERIFY(lostAt(QStringLiteral("SELECT 1")));
        QCOMPARE(count(), 0);
        pg.Exec(QStringLiteral("BEGIN"));
        pg.Exec(QStringLiteral("INSERT INTO Processing(NODE, NOME) VALUES(0, 'Perdido')"));
        QVERIFY2(Server->Restart(), qPrintable(Server->Why()));
        QVERIFY(lostAt(QStringLiteral("COMMIT")));
        QCOMPARE(count(), 0);
    }

    // What is wrong is named; the password never shows, wherever it came from.
    void wrongAddressesAreNamedWithoutThePassword_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("sentence");  // what it means, beside the library's words
        const QString host = Server->SocketFolder();
        const QString user = QLatin1String(TThrowAwayServer::User);
        QTest::newRow("wrong password")
            << QStringLiteral("postgresql://%1:not-the-password@/postgres?host=%2").arg(user, host)
            << "password authentication failed"
            << "did not accept the password of the role 'pelidor'";
        QTest::newRow("no such database")
            << QStringLiteral("postgresql://%1:%2@/nowhere?host=%3")
                   .arg(user, QLatin1String(TThrowAwayServer::Password), host)
            << "nowhere"
            << "has no database 'nowhere'";
        QTest::newRow("no server there")
            << QStringLiteral("postgresql://%1:%2@/postgres?host=/nonexistent")
                   .arg(user, QLatin1String(TThrowAwayServer::Password))
            << "/nonexistent"
            << "cannot be reached";
        // Addresses libpq cannot read, which its message quotes.
        QTest::newRow("a host never closed")
            << QStringLiteral("postgresql://%1:%2@[::1/postgres")
                   .arg(user, QLatin1String(TThrowAwayServer::Password))
            << "IPv6"
            << "cannot be used";
        QTest::newRow("a password that is no percent-encoding")
            << QStringLiteral("postgresql://%1:not-the-password%zz@/postgres?host=%2")
                   .arg(user, host)
            << "percent-encoded"
            << "cannot be used";
        QTest::newRow("the same as a parameter")
            << QStringLiteral("postgresql://%1@/postgres?host=%2&password=not-the-password%zz")
                   .arg(user, host)
            << "percent-encoded"
            << "cannot be used";
    }
    void wrongAddressesAreNamedWithoutThePassword() {
        QFETCH(QString, address);
        QFETCH(QString, named);
        QFETCH(QString, sentence);
        QString out;
        QCOMPARE(Run({QStringLiteral("create"), address}, &out), 1);
        QVERIFY2(out.contains(named), qPrintable(out));
        QVERIFY2(out.contains(sentence), qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String(TThrowAwayServer::Password)) &&
                     !out.contains(QStringLiteral("not-the-password")),
                 qPrintable(out));
    }

    // The password from the environment, as libpq reads it; not in the address at all.
    void passwordFromTheEnvironment() {
        const QString address = Server->NewDatabase(false);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QLatin1String(TThrowAwayServer::Password));
        QString out;
        QCOMPARE(Run({QStringLiteral("create"), address}, &out, env), 0);
    }

    // The program's data module refuses a database that holds no catalogue, naming it without
    // its password, and opens one that does.
    void programOpensOnlyACatalogue() {
        TDataModule1 dm;
        dm.CatalogueLocation = Server->NewDatabase();
        try {
            dm.ADOtblProducts.Open();
            QFAIL("a database without a catalogue was opened");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("holds no catalogue")),
                     qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains(QLatin1String(TThrowAwayServer::Password)),
                     qPrintable(e.Message()));
        }
        QVERIFY(!dm.ADOConnection1.Connected());
        CreateEmptyCatalogue(dm.CatalogueLocation);
        dm.ADOtblProducts.Open();
        QVERIFY(dynamic_cast<TServerStore*>(&dm.ADOConnection1.Store()));
        QCOMPARE(dm.ADOtblProducts.RecordCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerCatalogue)
#include "tst_server_catalogue.moc"
