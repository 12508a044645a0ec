// The item table over a real catalogue file, or over a server's database when run with
// PELIDOR_TEST_ENGINE=server: cursor, batch, clone, locate and bookmarks, the same on both.

#include <QtTest>

#include "platform/db/ADOConnection.h"
#include "platform/db/FaultVfs.h"
#include "platform/db/ItemTableFixture.h"
#include "platform/db/store/FileStore.h"

// Qt Test calls init() before and cleanup() after each test, and for each data row too. A test may
// therefore leave the table in edit state or with a pending batch: the next one starts on a new
// file.
class TestADOTable : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TFaultVfs> Vfs;  // only for tests that fail on purpose; outlives the file
    std::unique_ptr<TItemTableFixture> Items;
    // Points into Items and owns nothing; it dangles once Items is reset, until Make() sets it
    // again.
    TADOTable* T = nullptr;

    // Replaces the fixture and opens its table sorted by key. The tests count on that order for
    // which record is first, which one follows a delete and which of several matches is found.
    void Make(const QList<TTestItem>& items) {
        Items = std::make_unique<TItemTableFixture>(items);
        T = &Items->Table;
        T->Open();
        T->SetSort(QStringLiteral("PK"));
    }

    QString Name() const { return T->FieldByName(QStringLiteral("NOME"))->AsString(); }
    qlonglong Key() const { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    void Reopen() {
        T->Close();
        T->Open();
    }
    // Moves the cursor of the data set it is given and leaves it at the end, so a caller that
    // needs the earlier position has to locate it again.
    QStringList Walk(TDataSet& ds) {
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName(QStringLiteral("NOME"))->AsString();
        return names;
    }

private slots:
    void initTestCase() {
        // The file engine needs no preparation. A server that is not running fails the run when CI
        // is "true", so that it cannot pass there untested, and only skips it elsewhere.
        if (!OnServerEngine() || TestServer().Running()) return;
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable(TestServer().Why()));
        QSKIP(qPrintable(TestServer().Why()));
    }
    // A and D at the top, B and C under A, E under B, then five more at the top.
    void init() {
        // Keys 6 and 7 are in the opposite order to their names, so a search that answers in key
        // order can be told from one in name order. The last two names differ only in their final
        // letter, after a quote and the characters that SQL and file patterns use as wildcards.
        Make({{1, 0, QStringLiteral("A")},
              {2, 1, QStringLiteral("B")},
              {3, 1, QStringLiteral("C")},
              {4, 0, QStringLiteral("D")},
              {5, 2, QStringLiteral("E")},
              {6, 0, QStringLiteral("Abd")},
              {7, 0, QStringLiteral("Abc")},
              {8, 0, QStringLiteral("Água mineral")},
              {9, 0, QStringLiteral("x'*?%_y")},
              {10, 0, QStringLiteral("x'*?%_z")}});
    }
    void cleanup() {
        // The table and its connection go first, while the file system they may be using still
        // exists.
        Items.reset();
        Vfs.reset();
    }
    // The items again, in a file opened through a file system that fails on command.
    TFaultVfs& MakeFailable() {
        // The fixture from init() was opened without the failing file system, so it is dropped and
        // built again once that one exists. T then points to a new table: call this before making
        // any change the test needs.
        Items.reset();
        Vfs = std::make_unique<TFaultVfs>();
        init();
        return *Vfs;
    }

    void walksInKeyOrder() {
        QCOMPARE(T->RecordCount(), 10);
        T->First();
        QCOMPARE(Key(), 1LL);
        QVERIFY(T->Bof());
        // Only the first five names are compared, but Walk() runs to the end, which the checks
        // below depend on.
        QCOMPARE(Walk(*T).mid(0, 5), (QStringList{"A", "B", "C", "D", "E"}));
        // Past the end the cursor stays on the last record.
        QVERIFY(T->Eof());
        QCOMPARE(Key(), 10LL);
        QVERIFY(!T->IsEmpty());
    }

    // A new record has no key while it is being typed. Post gives it 11, the next after the ten
    // items, and saving the batch must not number it again, since other records may already refer
    // to it as their parent.
    void keyIsGivenAtPostAndKeptByUpdateBatch() {
        T->Append();
        QCOMPARE(T->State(), dsInsert);
        QVERIFY(T->FieldByName(QStringLiteral("PK"))->IsNull());
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(4);
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("  F com espaços  "));
        T->FieldByName(QStringLiteral("isSegundo"))->SetAsBoolean(true);
        T->Post();
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Key(), 11LL);
        QCOMPARE(T->RecordCount(), 11);
        T->UpdateBatch(arAll);
        QCOMPARE(Key(), 11LL);
        QCOMPARE(Name(), QStringLiteral("  F com espaços  "));
        // Closing drops whatever was still pending, so the values read from here on are those that
        // were saved.
        Reopen();
        QVERIFY(T->Locate(QStringLiteral("PK"), 11, 0));
        QCOMPARE(Name(), QStringLiteral("  F com espaços  "));
        QVERIFY(T->FieldByName(QStringLiteral("isSegundo"))->AsBoolean());
        // Neither field was assigned before the post: an untouched flag reads as false, and an
        // untouched memo stays null.
        QVERIFY(!T->FieldByName(QStringLiteral("isPrimeiro"))->AsBoolean());
        QVERIFY(T->FieldByName(QStringLiteral("DESCRICAO"))->IsNull());
    }

    // Puts a change, a delete and an insert into one batch and discards them together.
    void cancelBatchRestoresWhatWasWritten() {
        // a posted change
        QVERIFY(T->Locate(QStringLiteral("PK"), 2, 0));
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B mudado"));
        T->Post();
        // a batched delete
        QVERIFY(T->Locate(QStringLiteral("PK"), 3, 0));
        T->Delete();
        QCOMPARE(Key(), 4LL);  // the next record became current
        QCOMPARE(T->RecordCount(), 9);
        // a posted insert, current at the discard
        T->Append();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
        T->Post();
        T->CancelBatch(arAll);
        // The count alone proves little, as it was 10 before the discard too: ten items, less one
        // deleted, plus one inserted. The searches below tell whether each of the three changes
        // was undone.
        QCOMPARE(T->RecordCount(), 10);
        QVERIFY(!T->Locate(QStringLiteral("NOME"), QStringLiteral("novo"), 0));
        QVERIFY(T->Locate(QStringLiteral("PK"), 2, 0));
        QCOMPARE(Name(), QStringLiteral("B"));
        QVERIFY(T->Locate(QStringLiteral("PK"), 3, 0));
    }

    void cancelBatchOnTheCurrentInsertMovesToANeighbour() {
        T->Append();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
        T->Post();
        QCOMPARE(Key(), 11LL);
        T->CancelBatch(arAll);
        QCOMPARE(T->State(), dsBrowse);
        // Record 11 no longer exists and nothing follows it, so the cursor falls back to the last
        // of the original items.
        QCOMPARE(Key(), 10LL);
    }

    void closingWithoutWritingLosesTheBatch() {
        QVERIFY(T->Locate(QStringLiteral("PK"), 1, 0));
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("perdido"));
        T->Post();
        // The delete falls on the record just changed, so two pending changes to the same item
        // have to disappear. Reopening puts the cursor on the first record, which must be A again
        // under its old name.
        T->Delete();
        Reopen();
        QCOMPARE(T->RecordCount(), 10);
        QCOMPARE(Name(), QStringLiteral("A"));
    }

    // A write that fails part-way makes the engine throw the open batch away; the earlier changes
    // are put back, and when even that fails (the write lock is taken meanwhile) they wait for the
    // next save instead of being dropped by it.
    void aFailedWriteKeepsEveryPendingChange_data() {
        QTest::addColumn<bool>("lockTaken");
        QTest::newRow("batch put back at once") << false;
        QTest::newRow("write lock taken meanwhile") << true;
    }
    void aFailedWriteKeepsEveryPendingChange() {
        if (OnServerEngine())
            QSKIP("a file system's faults: the server's are in tst_shared_catalogue");
        QFETCH(bool, lockTaken);
        TFaultVfs& vfs = MakeFailable();
        QVERIFY(T->Locate(QStringLiteral("PK"), 1, 0));
        T->Edit();
        // This is the earlier change at stake: it is posted without trouble, and must survive the
        // failure of the next post.
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("primeiro"));
        T->Post();
        // Larger than the pending rows' page cache (made small here: it holds a photo or two),
        // so the write reaches the disk before the save.
        dynamic_cast<TFileStore&>(T->Connection()->Store())
            .Database()
            .exec("PRAGMA temp.cache_size=16");
        QVERIFY(T->Locate(QStringLiteral("PK"), 2, 0));
        T->Edit();
        T->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString(3'000'000, u'd'));
        // Set after the edit and before the post, so that the large text is the write that fails.
        // With lockTaken, putting the earlier change back fails as well, and it has to wait for
        // the save.
        vfs.FailWrites = true;
        vfs.FailWriteLock = lockTaken;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->Post());
        QVERIFY(T->Connection()->BatchPending());
        vfs.FailWrites = false;
        vfs.FailWriteLock = false;
        // Post needs edit state, so this second call also shows that the failed one left the
        // record in edit with its long text, and nothing has to be typed again.
        T->Post();
        T->UpdateBatch(arAll);
        QVERIFY(!T->Connection()->BatchPending());

        // A separate connection sees only what was committed, so the pending rows of the table
        // under test cannot make these checks pass.
        SQLite::Database check(Items->Path().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(check.execAndGet("SELECT NOME FROM Items WHERE PK=1").getString(),
                 std::string("primeiro"));
        QCOMPARE(check.execAndGet("SELECT length(DESCRICAO) FROM Items WHERE PK=2").getInt(),
                 3'000'000);
    }

    // A save that fails keeps the batch; the same save goes through once the cause is gone.
    void aFailedSaveKeepsTheBatch() {
        if (OnServerEngine())
            QSKIP("a file system's faults: the server's are in tst_shared_catalogue");
        TFaultVfs& vfs = MakeFailable();
        QVERIFY(T->Locate(QStringLiteral("PK"), 4, 0));
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("guardado"));
        T->Post();
        // The change is already posted by now, so the fault can only hit the save itself.
        vfs.FailWrites = true;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->UpdateBatch(arAll));
        QVERIFY(T->Connection()->BatchPending());
        vfs.FailWrites = false;
        // Called with nothing edited or posted again: what it writes can only come from the batch
        // kept after the failure.
        T->UpdateBatch(arAll);
        SQLite::Database check(Items->Path().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(check.execAndGet("SELECT NOME FROM Items WHERE PK=4").getString(),
                 std::string("guardado"));
    }

    void movingEndsAnEdit() {
        T->First();
        T->Edit();
        // Also moves to record 2, which is the one edited next.
        T->Next();  // unchanged: abandoned
        QCOMPARE(T->State(), dsBrowse);
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B2"));
        T->First();  // changed: posted into the batch
        QVERIFY(T->Locate(QStringLiteral("PK"), 2, 0));
        QCOMPARE(Name(), QStringLiteral("B2"));
        // Writing needs edit state, and the key field cannot be written at all.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 T->FieldByName(QStringLiteral("NOME"))->SetAsString("x"));
        // Edit state is entered first, so the refusals below come from the field or the value and
        // not from the state: a read-only key, an unknown name, 101 characters in a field of 100,
        // and 32768 where a smallint ends at 32767.
        T->Edit();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 T->FieldByName(QStringLiteral("PK"))->SetAsInteger(99));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->FieldByName(QStringLiteral("NOPE")));
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError, T->FieldByName(QStringLiteral("NOME"))->SetAsString(QString(101, 'n')));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(32768));
        QCOMPARE(Name(), QStringLiteral("B2"));  // a refused value changes nothing
        T->Cancel();
        // Cancel returned the table to browse state, where there is nothing to post.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->Post());
    }

    void locate() {
        T->First();
        // B and C both have parent 1; B is found because key 2 comes before key 3.
        QVERIFY(T->Locate(QStringLiteral("NODE"), 1, 0));
        QCOMPARE(Name(), QStringLiteral("B"));
        QVERIFY(T->Locate(QStringLiteral("NODE"), QStringLiteral("2"), 0));  // a key text
        QCOMPARE(Name(), QStringLiteral("E"));
        // Not found: false, and the cursor stays.
        QVERIFY(!T->Locate(QStringLiteral("NODE"), 5, 0));
        // Text that cannot become a number is a plain "not found" here, although assigning such
        // text to the field would throw.
        QVERIFY(!T->Locate(QStringLiteral("NODE"), QStringLiteral("não"), 0));
        QCOMPARE(Name(), QStringLiteral("E"));
        // Several columns are separated by semicolons and take a list of values in the same order.
        // Both must match: B has the same parent but another name.
        QVERIFY(T->Locate(QStringLiteral("NODE;NOME"), QVariantList{1, QStringLiteral("C")}, 0));
        QCOMPARE(Key(), 3LL);
        QVERIFY(
            !T->Locate(QStringLiteral("NOME"), QStringLiteral("a"), 0));  // exact is case-sensitive
        QVERIFY(T->Locate(QStringLiteral("NOME"), QStringLiteral("a"), loCaseInsensitive));
    }

    void partialKeyLocate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("found");  // empty: nothing, and the cursor stays
        const int partial = loPartialKey, caseless = loPartialKey | loCaseInsensitive;
        // Both Abd (key 6) and Abc (key 7) begin with the text; the answer follows the names, so
        // key 7 wins.
        QTest::newRow("first in name order") << "Ab" << partial << "Abc";
        QTest::newRow("literal quote and wildcards") << "x'*?%_z" << partial << "x'*?%_z";
        // Two names begin with x, so a percent sign taken as a wildcard would find one of them.
        QTest::newRow("wildcards match nothing else") << "x%" << partial << "";
        QTest::newRow("star is no wildcard") << "*" << partial << "";
        QTest::newRow("case matters by default") << "água" << partial << "";
        QTest::newRow("accented case ignored") << "água" << caseless << "Água mineral";
        QTest::newRow("caseless first in order") << "ab" << caseless << "Abc";
        // The blanks are part of the text searched for; trimmed, it would be "A" and would match.
        QTest::newRow("leading blanks count") << "  A" << caseless << "";
        QTest::newRow("no match") << "Zz" << caseless << "";
    }
    void partialKeyLocate() {
        QFETCH(QString, text);
        QFETCH(int, options);
        QFETCH(QString, found);
        // Starts on D, which no row expects as its result, so a cursor that stayed can be told
        // from one that moved.
        QVERIFY(T->Locate(QStringLiteral("PK"), 4, 0));
        QCOMPARE(T->Locate(QStringLiteral("NOME"), text, options), !found.isEmpty());
        QCOMPARE(Name(), found.isEmpty() ? QStringLiteral("D") : found);
    }

    // The search that ignores case relies on the folded copy of the name, so a post has to renew
    // that copy along with NOME. The batch is not saved here: the pending name must be found
    // already.
    void caselessSearchFollowsRenames() {
        QVERIFY(T->Locate(QStringLiteral("PK"), 4, 0));
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Ótimo"));
        T->Post();
        T->First();
        QVERIFY(T->Locate(QStringLiteral("NOME"), QStringLiteral("óti"),
                          loPartialKey | loCaseInsensitive));
        QCOMPARE(Key(), 4LL);
    }

    void lookupAndBookmarks() {
        QCOMPARE(T->Lookup(QStringLiteral("PK"), 5, QStringLiteral("NOME")),
                 QVariant(QStringLiteral("E")));
        // One result column gives a plain value, several give a list in the order asked for. Of
        // the two children of A, the first in key order answers.
        QCOMPARE(T->Lookup(QStringLiteral("NODE"), 1, QStringLiteral("PK;NOME")),
                 QVariant(QVariantList{2LL, QStringLiteral("B")}));
        QVERIFY(T->Lookup(QStringLiteral("NODE"), 9, QStringLiteral("NOME")).isNull());
        QVERIFY(T->Locate(QStringLiteral("PK"), 3, 0));
        const TBookmark mark = T->GetBookmark();
        T->First();
        T->GotoBookmark(mark);
        QCOMPARE(Key(), 3LL);
        // The delete is only batched, yet the bookmark must stop being valid at once.
        T->Delete();
        QVERIFY(!T->BookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->GotoBookmark(mark));
    }

    void editOnAnEmptyTableInserts() {
        // Closes the table from init() before the fixture that holds it is replaced by one without
        // items.
        T->Close();
        Make({});
        QVERIFY(T->IsEmpty());
        QVERIFY(T->Eof() && T->Bof());
        QCOMPARE(T->RecordCount(), 0);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T->Delete());
        T->Edit();
        QCOMPARE(T->State(), dsInsert);
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("primeiro"));
        // Called while still in insert state: the record being typed has to be posted first and
        // then saved, or the table would stay empty.
        T->UpdateBatch(arAll);
        QCOMPARE(T->RecordCount(), 1);
        QCOMPARE(Key(), 1LL);
    }

    void cloneSeesPendingChangesWithItsOwnCursor() {
        QVERIFY(T->Locate(QStringLiteral("PK"), 4, 0));
        // Record 11 stays unsaved while the clone is read, so finding F there shows that both data
        // sets look at the same pending batch.
        T->Append();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(1);
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("F"));
        T->Post();
        std::unique_ptr<TCustomADODataSet> clone = T->CreateSameKind();
        clone->Clone(T, ltReadOnly);
        clone->Open();
        clone->SetFilter(QStringLiteral("(NODE=1)"));
        clone->SetFiltered(true);
        QCOMPARE(Walk(*clone), (QStringList{"B", "C", "F"}));
        QCOMPARE(clone->RecordCount(), 3);
        // Record 4 exists, but its parent is 0: Locate has to respect the filter as walking does.
        QVERIFY(!clone->Locate(QStringLiteral("PK"), 4, 0));  // filtered out
        // The table did not move and is not filtered.
        QCOMPARE(Key(), 11LL);
        QVERIFY(!T->Filtered());
        QCOMPARE(T->RecordCount(), 11);
        // Read-only, and a filter it cannot use is refused without changing the one in force.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, clone->Edit());
        // The first condition is valid by itself, but the text after it makes the whole filter
        // unusable.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 clone->SetFilter(QStringLiteral("(NODE=1) OR 1=1")));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, clone->SetFilter(QStringLiteral("(NOPE=1)")));
        QCOMPARE(clone->Filter(), QStringLiteral("(NODE=1)"));
        // The filter is switched off and on while a bookmark is kept, as the tree does.
        QVERIFY(clone->Locate(QStringLiteral("NOME"), QStringLiteral("C"), 0));
        const TBookmark mark = clone->GetBookmark();
        clone->SetFiltered(false);
        // E has parent 2 and is outside the filter, so the clone's cursor is now on a record that
        // vanishes when the filter returns. The bookmark then has to lead back to C.
        QVERIFY(clone->Locate(QStringLiteral("NODE"), 2, 0));
        clone->SetFiltered(true);
        clone->GotoBookmark(mark);
        QCOMPARE(clone->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("C"));
        // A discarded batch is gone for the clone as well.
        T->CancelBatch(arAll);
        // F was never saved, so the filter finds only the two original children again.
        QCOMPARE(Walk(*clone), (QStringList{"B", "C"}));
        // Closing the clone keeps the table's batch.
        T->First();
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
        T->Post();
        // Closed between the post and the save: if the clone took the shared batch with it, A2
        // would be lost.
        clone->Close();
        T->UpdateBatch(arAll);
        Reopen();
        QCOMPARE(Name(), QStringLiteral("A2"));
    }

    void largeValuesAreReadWhenAsked() {
        QVERIFY(T->Locate(QStringLiteral("PK"), 5, 0));
        T->Edit();
        // The length is given because the bytes include a zero, where a plain C string would end
        // after four.
        const QByteArray picture("BM\x01\x02\x00\x03", 6);
        T->FieldByName(QStringLiteral("IMAGEM"))->SetAsBytes(picture);
        // Each of these letters takes two bytes in UTF-8, so the text is 10,000 bytes long, and
        // the size checked below must still be 5000 characters.
        T->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString(5000, QChar(0x00E7)));
        T->UpdateBatch(arAll);
        Reopen();
        QVERIFY(T->Locate(QStringLiteral("PK"), 5, 0));
        QCOMPARE(T->FieldByName(QStringLiteral("IMAGEM"))->AsBytes(), picture);
        QCOMPARE(T->FieldByName(QStringLiteral("DESCRICAO"))->AsString().size(), 5000);
        T->Edit();
        // A cleared picture reads as empty bytes right after the post, before any save or
        // reopening.
        T->FieldByName(QStringLiteral("IMAGEM"))->Clear();
        T->Post();
        QVERIFY(T->FieldByName(QStringLiteral("IMAGEM"))->AsBytes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestADOTable)
#include "tst_adotable.moc"
