// Walking the tree in order, moving items by drag and drop, and the keyboard.

#include <QtTest>

#include "ADOConnection.h"
#include "CatalogueGenerator.h"
#include "DM.h"
#include "Dialogs.h"
#include "ExeFolder.h"
#include "TestCatalogue.h"
#include "MainForm.h"
#include "ZEVUVUrir.h"

#ifdef PELIDOR_SANITIZE
constexpr int WalkItems = 10000;  // the sanitizers make every step many times slower
#else
constexpr int WalkItems = 100000;
#endif

class TestTreeNavigation : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TProgramSandbox> Folder;
    std::unique_ptr<TDataModule1> DM;
    std::unique_ptr<TZEVUVUrir> Tree;
    TADOTable* T = nullptr;

    void Open(const QList<TItemRow>& rows) {
        Folder->WriteCatalogue(rows);
        Bind();
    }
    void Bind() {
        DM = std::make_unique<TDataModule1>();
        T = &DM->ADOtblProducts;
        Tree = std::make_unique<TZEVUVUrir>();
        Tree->resize(300, 400);
        SetItemTreeFields(Tree->DBTreeFields());
        Tree->SetDataSource(&DM->dsADOtblProducts);
        T->Open();
        T->SetSort(QStringLiteral("PK"));
        T->First();
    }
    qlonglong Key() const { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }
    QPoint PointOf(int key) {
        const QModelIndex index = Tree->IndexOf(Tree->FindNode(key));
        return Tree->visualRect(index).center();
    }
    // Drags the node of one key onto the node of another, as a drop inside the tree does.
    void Drop(int dragged, int target) {
        Locate(dragged);
        Tree->StartDragHook();
        Tree->DragDropHook(Tree.get(), PointOf(target));
    }

private slots:
    void init() {
        Folder = std::make_unique<TProgramSandbox>();
    }
    void cleanup() {
        Tree.reset();
        DM.reset();
        Folder.reset();
    }

    void singleSteps_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("to");
        // A(1) and D(4) at the top; B(2), C(3) under A; E(5) under B.
        QTest::newRow("top from E") << 5 << "top" << 1;
        QTest::newRow("top from D") << 4 << "top" << 1;
        QTest::newRow("down on A") << 1 << "down" << 2;
        QTest::newRow("down on B") << 2 << "down" << 5;
        QTest::newRow("down on C, no children") << 3 << "down" << 3;
        QTest::newRow("up on B") << 2 << "up" << 1;
        QTest::newRow("up on E") << 5 << "up" << 2;
        QTest::newRow("up on A, top level") << 1 << "up" << 1;
        QTest::newRow("next from C to D") << 3 << "next" << 4;
        QTest::newRow("next from E climbs to C") << 5 << "next" << 3;
        QTest::newRow("next from B to its child") << 2 << "next" << 5;
    }
    void singleSteps() {
        QFETCH(int, from);
        QFETCH(QString, step);
        QFETCH(int, to);
        Open(SmallTree());
        Locate(from);
        if (step == QLatin1String("top")) Tree->GoTop();
        if (step == QLatin1String("down")) Tree->GoDown();
        if (step == QLatin1String("up")) Tree->GoUp();
        if (step == QLatin1String("next")) Tree->Next();
        QCOMPARE(Key(), qlonglong(to));
        QCOMPARE(Tree->FocusedNode(), Tree->FindNode(to));
        QVERIFY(!Tree->EndOfTree());
    }

    void nextWalksInPreorderAndStops() {
        Open(SmallTree());
        QList<qlonglong> visited;
        for (int i = 0; i < 4; ++i) {
            Tree->Next();
            visited << Key();
        }
        QCOMPARE(visited, (QList<qlonglong>{2, 5, 3, 4}));
        QVERIFY(!Tree->EndOfTree());
        Tree->Next();
        QCOMPARE(Key(), 4LL);
        QVERIFY(Tree->EndOfTree());
        Tree->Next();
        QCOMPARE(Key(), 4LL);
        // Any move of the cursor starts the walk again from there.
        Tree->setCurrentIndex(Tree->IndexOf(Tree->FindNode(2)));
        QCOMPARE(Key(), 2LL);
        QVERIFY(!Tree->EndOfTree());
        Tree->Next();
        QCOMPARE(Key(), 5LL);
    }

    void walkOverOddTrees() {
        // One record: the walk ends at once and stays put.
        Open({Item(1, 0, QStringLiteral("só"))});
        Tree->Next();
        QCOMPARE(Key(), 1LL);
        QVERIFY(Tree->EndOfTree());
        // A record flagged with dependents that has none does not stop the walk.
        cleanup();
        init();
        Open({Item(1, 0, QStringLiteral("A"), 1, true), Item(2, 0, QStringLiteral("B"))});
        Tree->Next();
        QCOMPARE(Key(), 2LL);
    }

    void everyItemOfALargeCatalogueIsVisitedOnce() {
        const TGeneratedCatalogue cat = GenerateCatalogue(Folder->CataloguePath(), WalkItems);
        Bind();
        QSet<qlonglong> seen{Key()};
        int steps = 0;
        while (!Tree->EndOfTree() && steps <= cat.Items) {
            Tree->Next();
            ++steps;
            if (!Tree->EndOfTree()) {
                const qlonglong key = Key();
                QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("item %1 visited twice").arg(key)));
                seen.insert(key);
            }
        }
        QCOMPARE(int(seen.size()), cat.Items);
    }

    void dropMovesAfterAYes() {
        QList<TItemRow> rows = SmallTree();
        rows[1].NOME = QStringLiteral("  B  ");
        Open(rows);
        Tree->SetExpanded(Tree->FindNode(1), true);
        DialogScript::Answer(mrYes);
        Drop(2, 4);
        QCOMPARE(DialogScript::Asked().size(), 1);
        const TAskedDialog& question = DialogScript::Asked().first();
        QCOMPARE(question.Caption, QStringLiteral("Question"));
        QCOMPARE(question.Text, QStringLiteral("Ïåðåìåñòèòü ýëåìåíò B â ýëåìåíò D?"));
        QCOMPARE(question.Buttons, int(mbYes | mbNo));
        TVirtualNode* d = Tree->FindNode(4);
        QCOMPARE(Tree->FindNode(2)->Parent, d);
        QCOMPARE(d->Children.back().get(), Tree->FindNode(2));
        QVERIFY(Tree->Expanded(d));
        QCOMPARE(Tree->FocusedNode(), Tree->FindNode(2));
        QCOMPARE(T->State(), dsEdit);
        QCOMPARE(T->FieldByName(QStringLiteral("NODE"))->AsInteger(), 4LL);
        // Cancelled, the item goes back where it was.
        T->CancelBatch(arAll);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(1));
        QCOMPARE(T->FieldByName(QStringLiteral("NODE"))->AsInteger(), 1LL);
    }

    void dropsThatChangeNothing_data() {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");  // 0: empty space
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box");  // what is shown, if anything
        QTest::newRow("answered No") << 2 << 4 << int(mrNo) << "Question";
        QTest::newRow("empty space") << 2 << 0 << int(mrYes) << "";
        QTest::newRow("onto itself") << 2 << 2 << int(mrYes) << "";
        QTest::newRow("onto its own dependent") << 1 << 5 << int(mrYes) << "Information";
        QTest::newRow("onto an item whose key cannot be a parent") << 2 << 40000 << int(mrYes) << "Information";
    }
    void dropsThatChangeNothing() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QList<TItemRow> rows = SmallTree();
        rows << Item(40000, 0, QStringLiteral("Grande"));
        Open(rows);
        Tree->SetExpanded(Tree->FindNode(1), true);
        Tree->SetExpanded(Tree->FindNode(2), true);
        DialogScript::Answer(answer);
        Locate(dragged);
        Tree->StartDragHook();
        const QPoint pt = target ? PointOf(target) : QPoint(10, Tree->viewport()->height() - 2);
        Tree->DragDropHook(Tree.get(), pt);
        QCOMPARE(DialogScript::Asked().size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) QCOMPARE(DialogScript::Asked().first().Caption, box);
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(1));
        QCOMPARE(Tree->FindNode(1)->Parent, Tree->RootNode());
    }

    void onlyDragsFromThisTreeAreAccepted() {
        Open(SmallTree());
        QWidget other;
        QVERIFY(Tree->DragOverHook(Tree.get(), QPoint(5, 5)));
        QVERIFY(!Tree->DragOverHook(&other, QPoint(5, 5)));
        Tree->OnDragOver = [&](TDTDBTreeView*, QObject* source, const QPoint&) { return source == &other; };
        QVERIFY(Tree->DragOverHook(&other, QPoint(5, 5)));
    }

    void arrowKeysMoveWithoutRaisingKeyDown() {
        Open(SmallTree());
        bool raised = false;
        Tree->OnKeyDown = [&](TVirtualStringTree*, QKeyEvent*) { raised = true; };
        Tree->show();
        Tree->setFocus();
        QTest::keyClick(Tree.get(), Qt::Key_Down);
        QVERIFY(!raised);
        QCOMPARE(Key(), 4LL);
        QCOMPARE(Tree->FocusedNode(), Tree->FindNode(4));
    }
};

QTEST_MAIN(TestTreeNavigation)
#include "tst_treenavigation.moc"
