// The item tree's model on its own, with no window: loading on demand, both directions of
// synchronisation, moves as row moves, the has-children mark, and damaged hierarchies.
// Qt's model tester watches every change.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "app/DM.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "tree/ZEVUVUrir.h"

class TestTreeModel : public TSandboxTest {
    Q_OBJECT
private:
    std::unique_ptr<TDataModule1> DM;
    std::unique_ptr<TZEVUVUrirModel> Model;
    std::unique_ptr<QAbstractItemModelTester> Tester;
    TADOTable* T = nullptr;

    // Writes the rows, then runs the SQL on the file (to damage it), then binds a model.
    void Open(const QList<TItemRow>& rows, const QString& sql = QString(), bool watched = true) {
        Folder->WriteCatalogue(rows);
        if (!sql.isEmpty()) {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            db.exec(sql.toStdString());
        }
        DM = std::make_unique<TDataModule1>();
        UseTestEngine(*DM);
        T = &DM->ADOtblProducts;
        Model = std::make_unique<TZEVUVUrirModel>();
        if (watched) Watch();
        SetItemTreeFields(Model->DBTreeFields());
        Model->SetDataSource(&DM->dsADOtblProducts);
        T->Open();
        T->SetSort(QStringLiteral("PK"));
        T->First();
    }
    // The tester fetches every level it can, so lazy loading is looked at before it watches.
    void Watch() {
        Tester = std::make_unique<QAbstractItemModelTester>(
            Model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    TVirtualNode* Node(int key) const { return Model->FindNode(key); }
    qlonglong Key() const { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }
    int Level(int key) const { return Model->GetNodeLevel(Node(key)); }

protected:
    void TearDown() override {
        Tester.reset();
        Model.reset();
        DM.reset();
    }

private slots:
    void childrenAreFetchedWhenAsked() {
        Open(SmallTree(), QString(), false);
        QCOMPARE(Model->rowCount(), 2);
        QVERIFY(!Node(2));
        const QModelIndex a = Model->IndexOf(Node(1));
        QVERIFY(Model->hasChildren(a));
        QVERIFY(Model->canFetchMore(a));
        QSignalSpy inserted(Model.get(), &QAbstractItemModel::rowsInserted);
        Model->fetchMore(a);
        QCOMPARE(inserted.size(), 1);  // one announcement for the whole level
        QCOMPARE(Model->rowCount(a), 2);
        QCOMPARE(Model->data(Model->index(1, 0, a)).toString(), QStringLiteral("C"));
        QVERIFY(!Model->canFetchMore(a));
        QVERIFY(!Model->canFetchMore(Model->IndexOf(Node(4))));  // D has no dependents
        Watch();
    }

    void focusAndRecordFollowEachOther() {
        Open(SmallTree());
        QSignalSpy focus(Model.get(), &TVirtualTreeModel::FocusedNodeChanged);
        QSignalSpy expanded(Model.get(), &TVirtualTreeModel::ExpandedChanged);
        Locate(5);  // E, two closed levels down
        QCOMPARE(Model->FocusedNode(), Node(5));
        QCOMPARE(focus.last().first().value<TVirtualNode*>(), Node(5));
        QVERIFY(Model->Expanded(Node(1)) && Model->Expanded(Node(2)));
        QVERIFY(expanded.size() >= 2);
        // A view reporting its user's choice moves the record.
        Model->FocusChangedByView(Node(4));
        QCOMPARE(Key(), 4LL);
        QVERIFY(DialogScript::Asked().isEmpty());
    }

    void aReparentIsOneRowMoveThatKeepsTheBranch() {
        Open(SmallTree() << Item(6, 4, QStringLiteral("F"), 2));
        Model->SetExpanded(Node(1), true);
        Model->SetExpanded(Node(2), true);
        Model->SetExpanded(Node(4), true);
        TVirtualNode* b = Node(2);
        TVirtualNode* e = Node(5);
        QSignalSpy moved(Model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(Model.get(), &QAbstractItemModel::rowsRemoved);
        Locate(2);
        T->Edit();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(4);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(Node(2), b);  // the same node, its loaded child and open state with it
        QCOMPARE(Node(5), e);
        QCOMPARE(e->Parent, b);
        QVERIFY(Model->Expanded(b));
        QCOMPARE(b->Parent, Node(4));
        QCOMPARE(Node(4)->ChildCount(), 2);  // F, loaded first, then B
        QCOMPARE(Model->FocusedNode(), b);
        QCOMPARE(Level(5), 2);
        // Back where it was when the edit is abandoned.
        T->Cancel();
        QCOMPARE(b->Parent, Node(1));
        QVERIFY(Model->Expanded(b));
    }

    void theLastDependentTakesTheMarkWithIt() {
        Open(SmallTree());
        Locate(5);  // E, B's only dependent
        QVERIFY(Model->HasChildren(Node(2)));
        T->Delete();
        QVERIFY(!Node(5));
        QCOMPARE(Model->FocusedNode(), Node(2));
        QVERIFY(!Model->HasChildren(Node(2)));
        QVERIFY(!Model->hasChildren(Model->IndexOf(Node(2))));
        // A parent that keeps a dependent keeps its mark.
        Locate(3);
        T->Delete();
        QCOMPARE(Model->FocusedNode(), Node(2));
        QVERIFY(Model->HasChildren(Node(1)));
    }

    // Start, focus every record, walk from the first: each ends, and the walk visits every
    // item that can be reached from the top once.
    void damagedHierarchiesNeitherCrashNorHang_data() {
        QTest::addColumn<QList<TItemRow>>("rows");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<int>>("reachable");
        const TItemRow a = Item(1, 0, QStringLiteral("A"));
        QTest::newRow("its own parent")
            << QList<TItemRow>{a, Item(2, 2, QStringLiteral("self"), 2, true)} << QString()
            << QList<int>{1};
        QTest::newRow("its own parent at the lowest key")
            << QList<TItemRow>{Item(1, 1, QStringLiteral("self"), 1, true),
                               Item(2, 0, QStringLiteral("A"))}
            << QString() << QList<int>{2};
        QTest::newRow("two in a circle")
            << QList<TItemRow>{a, Item(2, 3, QStringLiteral("x"), 2, true),
                               Item(3, 2, QStringLiteral("y"), 2, true)}
            << QString() << QList<int>{1};
        QTest::newRow("three in a circle")
            << QList<TItemRow>{a, Item(2, 4, QStringLiteral("x"), 2, true),
                               Item(3, 2, QStringLiteral("y"), 2, true),
                               Item(4, 3, QStringLiteral("z"), 2, true)}
            << QString() << QList<int>{1};
        QTest::newRow("a circle below a root")
            << QList<TItemRow>{Item(1, 0, QStringLiteral("A"), 1, true),
                               Item(2, 3, QStringLiteral("x"), 2, true),
                               Item(3, 2, QStringLiteral("y"), 2, true)}
            << QString() << QList<int>{1};
        QTest::newRow("missing parent")
            << QList<TItemRow>{a, Item(2, 77, QStringLiteral("órfão"), 2)} << QString()
            << QList<int>{1};
        QTest::newRow("missing parent at the lowest key")
            << QList<TItemRow>{Item(1, 77, QStringLiteral("órfão"), 2),
                               Item(2, 0, QStringLiteral("A"), 1, true),
                               Item(3, 2, QStringLiteral("B"), 2)}
            << QString() << QList<int>{2, 3};
        QTest::newRow("null flags")
            << SmallTree()
            << QStringLiteral(
                   "UPDATE Processing SET HasDependent=NULL, isPrimeiro=NULL, "
                   "isSegundo=NULL, isTerceiro=NULL")
            << QList<int>{1, 2, 5, 3, 4};
    }
    void damagedHierarchiesNeitherCrashNorHang() {
        QFETCH(QList<TItemRow>, rows);
        QFETCH(QString, sql);
        QFETCH(QList<int>, reachable);
        Open(rows, sql);
        for (const TItemRow& row : rows) {
            Locate(int(row.PK));
            if (Model->FocusedNode())
                QCOMPARE(Model->GetListNode(Model->FocusedNode())->Key(), QString::number(row.PK));
        }
        // One box for each record whose place cannot be found, however often it is focused.
        QStringList texts;
        for (const TAskedDialog& box : DialogScript::Asked()) texts << box.Text;
        QCOMPARE(int(QSet<QString>(texts.begin(), texts.end()).size()), int(texts.size()));
        for (const TItemRow& row : rows) Locate(int(row.PK));
        QCOMPARE(DialogScript::Asked().size(), texts.size());

        T->First();
        QList<int> visited{int(Key())};
        for (int steps = 0; !Model->EndOfTree(); ++steps) {
            QVERIFY2(steps < 3 * rows.size(), "the walk does not end");
            Model->Next();
            if (!Model->EndOfTree()) visited << int(Key());
        }
        QList<int> walked = visited;
        if (!reachable.contains(walked.first())) walked.removeFirst();  // started outside the tree
        QCOMPARE(walked, reachable);
    }
};

QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
