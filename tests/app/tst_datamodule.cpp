// The data module: its connection string, its opening and its fields.

#include <QtTest>

#include "app/DM.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADOConnection.h"
#include "support/TestCatalogue.h"

// Checks the data module against one small catalogue, written once into the test folder before the
// first test. The folder stays set as the program's own until the last test is done, so a module
// built in a test finds that catalogue by itself. The connection string is tested as a plain
// function; the other tests each build a module of their own, so no open table passes from one to
// the next.
class TestDataModule : public QObject {
    Q_OBJECT
private:
    TTestFolder Folder;

private slots:
    void initTestCase() {
        Folder.WriteCatalogue(SmallTree());
        SetExeFolderOverride(Folder.Path());
    }
    void cleanupTestCase() { SetExeFolderOverride(QString()); }

    void connectionString() {
        const QString text =
            TDataModule1::BuildConnectionString(QStringLiteral("/opt/p/informatica.mdb"));
        QCOMPARE(
            text,
            QStringLiteral(
                "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=/opt/p/informatica.mdb;"
                "Mode=Share Deny None;Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
                "Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=5;Jet OLEDB:Database "
                "Locking Mode=1;"
                "Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;"
                "Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System Database=False;"
                "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
                "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False;"));
        // A folder whose name holds ";" or a quote still names the right file.
        for (const QString& odd :
             {QStringLiteral("/a;b/informatica.mdb"), QStringLiteral("/a\"b;/informatica.mdb")}) {
            // The path is read back by the connection's own parser, not compared as text. Without
            // quoting, "/a;b/informatica.mdb" would end at "/a".
            const QString s = TDataModule1::BuildConnectionString(odd);
            QCOMPARE(TADOConnection::ConnectionStringValue(s, QStringLiteral("data source")), odd);
        }
    }

    void beforeConnectRunsOnEveryOpen() {
        TDataModule1 dm;
        QVERIFY(!dm.ADOConnection1.Connected());
        QVERIFY(!dm.ADOtblProducts.Active());
        // A path that leads nowhere, so opening succeeds only if the string is replaced on
        // connecting.
        dm.ADOConnection1.ConnectionString = QStringLiteral("Data Source=/nowhere/x.mdb;");
        dm.ADOtblProducts.Open();
        QCOMPARE(dm.ADOConnection1.CatalogueLocation(), Folder.CataloguePath());
        dm.ADOConnection1.Close();
        QVERIFY(!dm.ADOtblProducts.Active());
    }

    void fieldsInOrder() {
        TDataModule1 dm;
        const QStringList expected = {"PK",           "NODE",       "NOME",     "isPrimeiro",
                                      "isSegundo",    "isTerceiro", "isQuarto", "isQuinto",
                                      "HasDependent", "DESCRICAO",  "IMAGEM"};
        // The fields are there before any Open, and their position counts.
        QCOMPARE(dm.ADOtblProducts.FieldCount(), 11);
        for (int i = 0; i < 11; ++i)
            QCOMPARE(dm.ADOtblProducts.Fields(i)->FieldName(), expected[i]);
    }
};

// No window is made here, so a core application is enough.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
