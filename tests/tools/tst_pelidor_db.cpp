// The command-line companion, run as a user would.

#include <QtTest>

#include "app/DM.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADODataSet.h"
#include "support/TestCatalogue.h"

class TestPelidorDb : public QObject {
    Q_OBJECT
private:
    TTestFolder Folder;

    int Run(const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(PELIDOR_DB_BINARY), args);
        if (!p.waitForFinished(60000)) return -1;
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    void sampleIsAUsableCatalogueOverFiveLevels() {
        const QString file = Folder.CataloguePath();
        QString out;
        QCOMPARE(Run({QStringLiteral("sample"), file}, &out), 0);
        QCOMPARE(Run({QStringLiteral("check"), file}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("usable")) && !out.contains(QStringLiteral("warning")),
                 qPrintable(out));
        // A second sample never overwrites a catalogue.
        QCOMPARE(Run({QStringLiteral("sample"), file}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("exists already")));

        SetExeFolderOverride(Folder.Path());
        TDataModule1 dm;
        TADOTable& t = dm.ADOtblProducts;
        t.Open();
        QVERIFY(t.RecordCount() >= 40 && t.RecordCount() <= 80);
        int pictures = 0, descriptions = 0;
        QList<int> levels(6, 0);
        for (t.First(); !t.Eof(); t.Next()) {
            const QStringList flags = {"isPrimeiro", "isSegundo", "isTerceiro", "isQuarto",
                                       "isQuinto"};
            int level = 0;
            for (int i = 0; i < 5; ++i)
                if (t.FieldByName(flags[i])->AsBoolean()) level = i + 1;
            ++levels[level];
            const QVariant key = t.FieldByName(QStringLiteral("PK"))->Value();
            const bool hasChildren =
                !t.Lookup(QStringLiteral("NODE"), key, QStringLiteral("PK")).isNull();
            QCOMPARE(t.FieldByName(QStringLiteral("HasDependent"))->AsBoolean(), hasChildren);
            if (!t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes().isEmpty()) {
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

    void createAndCheck() {
        const QString empty = Folder.File(QStringLiteral("vazio.mdb"));
        QCOMPARE(Run({QStringLiteral("create"), empty}), 0);
        QCOMPARE(Run({QStringLiteral("check"), empty}), 0);
        const QString text = Folder.File(QStringLiteral("texto.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
        f.close();
        QString out;
        QCOMPARE(Run({QStringLiteral("check"), text}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("not a catalogue")), qPrintable(out));
        QCOMPARE(Run({QStringLiteral("check"), Folder.File(QStringLiteral("nada.mdb"))}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("does not exist")));
        QCOMPARE(Run({QStringLiteral("frobnicate"), empty}, &out), 2);
        QVERIFY(out.contains(QStringLiteral("usage")));
    }
};

QTEST_GUILESS_MAIN(TestPelidorDb)
#include "tst_pelidor_db.moc"
