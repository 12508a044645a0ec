// Two users of one catalogue on a server, each with a connection of their own in this process:
// neither waits for the other, a save that would undo another's is refused and loses nothing, and
// each is told of the other's saves.

#include <QtTest>

#include "platform/db/ADOConnection.h"
#include "platform/db/ItemTableFixture.h"
#include "support/Waits.h"

class TestSharedCatalogue : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TItemTableFixture> Items;
    std::unique_ptr<TADOConnection> OtherConnection;
    std::unique_ptr<TADOTable> OtherTable;
    TADOTable* A = nullptr;
    TADOTable* B = nullptr;

    static void Rename(TADOTable& t, qint64 key, const QString& name) {
        QVERIFY(t.Locate(QStringLiteral("PK"), key, 0));
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
        t.Post();
    }
    static QString NameIn(TADOTable& t, qint64 key) {
        return t.Lookup(QStringLiteral("PK"), key, QStringLiteral("NOME")).toString();
    }
    // What the server holds, read by a connection of its own.
    QString Saved(qint64 key) const {
        TPgConnection pg(Items->Path());
        const TPgResult r = pg.Exec(QStringLiteral("SELECT NOME FROM Items WHERE PK=$1"), {key});
        return r.Rows() ? r.Text(0, 0) : QStringLiteral("<deleted>");
    }
    // Whether the table shows another user's save, as the window's look every
    // second would.
    static bool ShowsOthersSaveSoon(TADOTable& t) {
        return QTest::qWaitFor([&] { return t.ReloadIfChangedElsewhere(); }, WaitMs);
    }
    static QString SaveError(TADOTable& t) {
        try {
            t.UpdateBatch(arAll);
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }

private slots:
    void initTestCase() {
        if (TestServer().Running()) return;
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable(TestServer().Why()));
        QSKIP(qPrintable(TestServer().Why()));
    }
    void init() {
        Items = std::make_unique<TItemTableFixture>(QList<TTestItem>{{1, 0, QStringLiteral("A")},
                                                                     {2, 1, QStringLiteral("B")},
                                                                     {3, 1, QStringLiteral("C")},
                                                                     {4, 0, QStringLiteral("D")},
                                                                     {5, 2, QStringLiteral("E")}});
        OtherConnection = std::make_unique<TADOConnection>();
        Items->Prepare(*OtherConnection);
        OtherTable = std::make_unique<TADOTable>();
        Items->Declare(*OtherTable);
        OtherTable->SetConnection(OtherConnection.get());
        A = &Items->Table;
        B = OtherTable.get();
        A->Open();
        B->Open();
    }
    void cleanup() {
        OtherTable.reset();
        OtherConnection.reset();
        Items.reset();
    }

    // Pending changes are the user's own: the other reads the saved rows, edits other items and
    // saves without waiting.
    void differentItemsNeitherWaits() {
        Rename(*A, 1, QStringLiteral("A de um"));
        A->Append();
        A->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo de um"));
        A->Post();
        const qint64 added = A->FieldByName(QStringLiteral("PK"))->AsInteger();
        QCOMPARE(NameIn(*B, 1), QStringLiteral("A"));
        QVERIFY(!B->Locate(QStringLiteral("PK"), added, 0));
        QCOMPARE(B->RecordCount(), 5);
        QCOMPARE(A->RecordCount(), 6);
        QElapsedTimer clock;
        clock.start();
        Rename(*B, 2, QStringLiteral("B de outro"));
        B->UpdateBatch(arAll);
        QVERIFY2(clock.elapsed() < 2000, "the second user waited for the first");
        A->UpdateBatch(arAll);
        QCOMPARE(Saved(1), QStringLiteral("A de um"));
        QCOMPARE(Saved(2), QStringLiteral("B de outro"));
        QCOMPARE(Saved(added), QStringLiteral("novo de um"));
    }

    // Both change the same item: the second save is refused naming it and keeps its batch (the
    // first's change stays saved); saved again, it is written over. It does not matter whether
    // the second had posted before the first saved or only begun editing.
    void sameItemSecondSaveIsRefused_data() {
        QTest::addColumn<bool>("postedFirst");
        QTest::newRow("posted before the other saved") << true;
        QTest::newRow("editing when the other saved") << false;
    }
    void sameItemSecondSaveIsRefused() {
        QFETCH(bool, postedFirst);
        QVERIFY(B->Locate(QStringLiteral("PK"), 3, 0));
        B->Edit();
        B->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("C de outro"));
        Rename(*B, 4, QStringLiteral("D de outro"));  // posts the first too
        if (!postedFirst) {
            QVERIFY(B->Locate(QStringLiteral("PK"), 5, 0));
            B->Edit();
        }
        Rename(*A, 3, QStringLiteral("C de um"));
        Rename(*A, 5, QStringLiteral("E de um"));
        A->UpdateBatch(arAll);
        if (!postedFirst) {
            B->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("E de outro"));
            B->Post();
        }
        const QString refused = SaveError(*B);
        QVERIFY2(refused.contains(QStringLiteral("'C de outro'")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("Another user")), qPrintable(refused));
        QCOMPARE(refused.contains(QStringLiteral("'E de outro'")), !postedFirst);
        QVERIFY(B->Connection()->BatchPending());
        QCOMPARE(Saved(3), QStringLiteral("C de um"));
        QCOMPARE(Saved(4), QStringLiteral("D"));  // nothing of the refused batch
        QCOMPARE(NameIn(*B, 3), QStringLiteral("C de outro"));
        B->UpdateBatch(arAll);
        QCOMPARE(Saved(3), QStringLiteral("C de outro"));
        QCOMPARE(Saved(4), QStringLiteral("D de outro"));
    }

    // An item another user deleted is not brought back by an edit of it.
    void deletedByAnotherIsNotRecreated() {
        QVERIFY(B->Locate(QStringLiteral("PK"), 5, 0));
        B->Edit();
        B->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("E de outro"));
        Rename(*B, 4, QStringLiteral("D de outro"));
        QVERIFY(B->Locate(QStringLiteral("PK"), 2, 0));
        B->Edit();  // begun, not yet posted, when the other deletes it
        QVERIFY(A->Locate(QStringLiteral("PK"), 5, 0));
        A->Delete();
        QVERIFY(A->Locate(QStringLiteral("PK"), 2, 0));
        A->Delete();
        A->UpdateBatch(arAll);
        B->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B de outro"));
        try {
            B->Post();
            QFAIL("an edit of a deleted item was posted");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("deleted")), qPrintable(e.Message()));
        }
        B->Cancel();
        const QString refused = SaveError(*B);
        QVERIFY2(refused.contains(QStringLiteral("'E de outro'")), qPrintable(refused));
        B->UpdateBatch(arAll);  // told: the rest is saved, the deleted item stays deleted
        QCOMPARE(Saved(5), QStringLiteral("<deleted>"));
        QCOMPARE(Saved(2), QStringLiteral("<deleted>"));
        QCOMPARE(Saved(4), QStringLiteral("D de outro"));
    }

    // A save is announced to the other copy, which shows it and stays on its record.
    void othersSavesAreAnnounced() {
        QVERIFY(B->Locate(QStringLiteral("PK"), 4, 0));
        QVERIFY(!B->ReloadIfChangedElsewhere());
        Rename(*A, 4, QStringLiteral("D novo"));
        QVERIFY(!B->ReloadIfChangedElsewhere());  // not saved yet
        A->UpdateBatch(arAll);
        QVERIFY(ShowsOthersSaveSoon(*B));
        QCOMPARE(B->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("D novo"));
        QVERIFY(!A->ReloadIfChangedElsewhere());  // its own save is not news to it
    }

    // The server stops mid-batch: the next request says the connection was lost; the pending
    // changes are kept and the next save writes all of them.
    void serverRestartMidBatchKeepsThePendingChanges() {
        Rename(*A, 1, QStringLiteral("antes"));
        A->Append();
        A->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo antes"));
        A->Post();
        const qint64 added = A->FieldByName(QStringLiteral("PK"))->AsInteger();
        QVERIFY(TestServer().Restart());
        try {
            Rename(*A, 2, QStringLiteral("depois"));
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("lost")), qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains(QLatin1String(TThrowAwayServer::Password)),
                     qPrintable(e.Message()));
            A->Cancel();
            Rename(*A, 2, QStringLiteral("depois"));
        }
        QVERIFY(A->Connection()->BatchPending());
        QCOMPARE(NameIn(*A, 1), QStringLiteral("antes"));
        A->UpdateBatch(arAll);
        QCOMPARE(Saved(1), QStringLiteral("antes"));
        QCOMPARE(Saved(2), QStringLiteral("depois"));
        QCOMPARE(Saved(added), QStringLiteral("novo antes"));
        // The other copy finds the connection lost at its next request (its look every second
        // does not connect again: that could wait for the network), then is told to look again.
        try {
            (void)NameIn(*B, 2);
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("lost")), qPrintable(e.Message()));
        }
        QVERIFY(ShowsOthersSaveSoon(*B));
        QCOMPARE(NameIn(*B, 2), QStringLiteral("depois"));
    }
};

QTEST_GUILESS_MAIN(TestSharedCatalogue)
#include "tst_shared_catalogue.moc"
