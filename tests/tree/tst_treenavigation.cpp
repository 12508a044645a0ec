// Walking the tree in order, moving items by drag and drop, and the keyboard.

#include <QScrollBar>
#include <QtTest>

#include "app/DM.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADOConnection.h"
#include "support/CatalogueGenerator.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "support/Waits.h"
#include "tree/ZEVUVUrir.h"

#ifdef PELIDOR_SANITIZE
constexpr int WalkItems = 10000;  // the sanitizers make every step many times slower
#else
// The item count sets the size of the catalogue generated for
// everyItemOfALargeCatalogueIsVisitedOnce, and with it the number of steps in that walk.
constexpr int WalkItems = 100000;
#endif

// Each test writes a catalogue, binds a real tree widget to the data module's product table, and
// then checks three things against each other: the table's current record, the tree's focused node
// and, for saved moves, the rows in the file. Questions are answered through DialogScript, whose
// answer is given before the action that opens the box.
class TestTreeNavigation : public TSandboxTest {
    Q_OBJECT
private:
    std::unique_ptr<TDataModule1> DM;
    std::unique_ptr<TZEVUVUrir> Tree;
    // Points into DM and is not owned. Bind sets it afresh, and it must not be used once TearDown
    // has released the data module.
    TADOTable* T = nullptr;

    void Open(const QList<TItemRow>& rows) {
        Folder->WriteCatalogue(rows);
        Bind();
    }
    // Kept apart from Open so that a catalogue written by GenerateCatalogue can be bound without
    // WriteCatalogue replacing it.
    void Bind() {
        DM = std::make_unique<TDataModule1>();
        UseTestEngine(*DM);
        T = &DM->ADOtblProducts;
        Tree = std::make_unique<TZEVUVUrir>();
        // PointOf and the empty-space drop rely on row and viewport geometry, and most tests never
        // show the widget, so it gets a fixed size here.
        Tree->resize(300, 400);
        SetItemTreeFields(Tree->DBTreeFields());
        // The tree gets its field names and data source before the table opens. Sorting on PK and
        // going to the first record then makes the lowest key the start of every test.
        Tree->SetDataSource(&DM->dsADOtblProducts);
        T->Open();
        T->SetSort(QStringLiteral("PK"));
        T->First();
    }
    qlonglong Key() const { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    // QVERIFY returns only from this helper: a key that is not found is recorded as a failure, but
    // the calling test goes on to its next line.
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }
    // The point is in viewport coordinates and is meaningful only for a node that is loaded and
    // whose ancestors are open. Tests with a target deep in the tree therefore locate it, or
    // expand the branches above it, beforehand.
    QPoint PointOf(int key) {
        const QModelIndex index = Tree->IndexOf(Tree->FindNode(key));
        return Tree->visualRect(index).center();
    }
    // Drags the node of one key onto the node of another, as a drop inside the tree does.
    void Drop(int dragged, int target) {
        // StartDragHook is given no key, so the cursor has to be on the dragged item first. The
        // target's point is worked out last, because Locate may open branches and shift the rows.
        Locate(dragged);
        Tree->StartDragHook();
        Tree->DragDropHook(Tree.get(), PointOf(target));
    }

protected:
    void TearDown() override {
        // The tree is bound to a data source inside the data module, so it has to go first.
        Tree.reset();
        DM.reset();
    }

private slots:
    void singleSteps_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("to");
        // A(1) and D(4) at the top; B(2), C(3) under A; E(5) under B.
        QTest::newRow("top from E") << 5 << "top" << 1;
        // The top is the first item of the whole tree, not the top-level ancestor of the current
        // one: from D the step goes to A.
        QTest::newRow("top from D") << 4 << "top" << 1;
        QTest::newRow("down on A") << 1 << "down" << 2;
        QTest::newRow("down on B") << 2 << "down" << 5;
        // With no child to enter, the cursor stays on C instead of falling through to a sibling.
        QTest::newRow("down on C, no children") << 3 << "down" << 3;
        QTest::newRow("up on B") << 2 << "up" << 1;
        QTest::newRow("up on E") << 5 << "up" << 2;
        QTest::newRow("up on A, top level") << 1 << "up" << 1;
        // C is A's last child, so the step climbs to A and takes A's next sibling.
        QTest::newRow("next from C to D") << 3 << "next" << 4;
        // E is B's only child, so the step climbs one level and takes B's next sibling, C.
        QTest::newRow("next from E climbs to C") << 5 << "next" << 3;
        // Children come before siblings: B leads to E, not to C.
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
        // A step that leaves the cursor where it was, such as up on A, does not count as the end
        // of the walk.
        QVERIFY(!Tree->EndOfTree());
    }

    void nextWalksInPreorderAndStops() {
        Open(SmallTree());
        QList<qlonglong> visited;
        // The walk starts on A, so the first Next already lands on 2, and four steps reach the
        // last item.
        for (int i = 0; i < 4; ++i) {
            Tree->Next();
            visited << Key();
        }
        QCOMPARE(visited, (QList<qlonglong>{2, 5, 3, 4}));
        // Standing on the last item is not yet the end. Only the next step, which finds nowhere to
        // go, sets EndOfTree and leaves the record on 4; loops that collect keys therefore test
        // EndOfTree again after Next.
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

    // An item moved and not saved yet is walked where the tree shows it: last among its new
    // siblings, though its key comes before theirs.
    void theWalkFollowsAnUnsavedMove() {
        QList<TItemRow> rows = SmallTree() << Item(6, 4, QStringLiteral("F"), 2);
        // D now has F below it, so its row carries the dependents mark to match.
        rows[3].HasDependent = true;
        Open(rows);
        // D is opened before the drop so that F is already loaded and B is placed behind it.
        Tree->SetExpanded(Tree->FindNode(4), true);
        DialogScript::Answer(mrYes);
        Drop(2, 4);
        QCOMPARE(Tree->FindNode(4)->Children.back().get(), Tree->FindNode(2));
        // Post ends the edit but UpdateBatch is not called, so the move is still waiting to be
        // written while the walk runs.
        T->Post();
        Tree->GoTop();
        QList<qlonglong> visited{Key()};
        // The size limit ends the loop after a seventh key, so a walk that repeats itself fails
        // the comparison below instead of hanging.
        while (!Tree->EndOfTree() && visited.size() <= 6) {
            Tree->Next();
            if (!Tree->EndOfTree()) visited << Key();
        }
        // By key, B (2) would come before F (6) under D. The walk gives 6, 2, 5 because it follows
        // the order of the nodes, and E comes along below B.
        QCOMPARE(visited, (QList<qlonglong>{1, 3, 4, 6, 2, 5}));
        for (qlonglong key : visited) QVERIFY(Tree->FindNode(key));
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
        // A claims dependents but no row names it as parent, so Next has to give up on going down
        // and take B.
        Open({Item(1, 0, QStringLiteral("A"), 1, true), Item(2, 0, QStringLiteral("B"))});
        Tree->Next();
        QCOMPARE(Key(), 2LL);
    }

    void everyItemOfALargeCatalogueIsVisitedOnce() {
        const TGeneratedCatalogue cat = GenerateCatalogue(Folder->CataloguePath(), WalkItems);
        Bind();
        // Next never lands on the starting item, so its key is put in beforehand.
        QSet<qlonglong> seen{Key()};
        int steps = 0;
        // A tree of N items takes N - 1 steps that land on an item and one that reports the end.
        // The limit allows one step more than that, enough to stop an endless walk.
        while (!Tree->EndOfTree() && steps <= cat.Items) {
            Tree->Next();
            ++steps;
            if (!Tree->EndOfTree()) {
                const qlonglong key = Key();
                QVERIFY2(!seen.contains(key),
                         qPrintable(QStringLiteral("item %1 visited twice").arg(key)));
                seen.insert(key);
            }
        }
        // Repeats have already been ruled out in the loop, so an equal count means that no item
        // was missed.
        QCOMPARE(int(seen.size()), cat.Items);
    }

    // A walk opens a branch at most steps: each item it lands on is in sight, and the scroll bar
    // takes in the rows opened. Opened with the keyboard instead, the rows are taken in as well.
    void theWalkKeepsItsItemInSight() {
        GenerateCatalogue(Folder->CataloguePath(), 1000);
        Bind();
        // A low window makes the rows overflow, so that scrolling is really needed to keep an item
        // in sight.
        Tree->resize(300, 200);
        Tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(Tree.get()));
        QScrollBar* bar = Tree->verticalScrollBar();
        Locate(3);  // "Fundo": five levels down, then branches of a few items
        int opened = 0;
        for (int step = 0; step < 400 && !Tree->EndOfTree(); ++step) {
            const int expandedBefore = bar->maximum();
            Tree->Next();
            // The view puts off part of its layout and scrolling to the event loop. Pending events
            // are handled first so that the row and the scroll bar are measured in their settled
            // state.
            QCoreApplication::processEvents();
            const QRect row = Tree->visualRect(Tree->currentIndex());
            QVERIFY2(
                Tree->viewport()->rect().contains(row),
                qPrintable(QStringLiteral("step %1: item %2 out of sight").arg(step).arg(Key())));
            // A larger maximum means that this step added rows to the view, that is, it opened a
            // branch.
            if (bar->maximum() > expandedBefore) ++opened;
        }
        // Guards the test itself: without enough opened branches, the checks in the loop would
        // prove little.
        QVERIFY2(opened > 10, qPrintable(QString::number(opened)));
        QVERIFY(bar->isVisible());
        // The keyboard: the top item closed, then opened again with Right.
        Tree->setFocus();
        T->First();
        // On an open item Left closes it and on a closed one Right opens it, so the two keys give
        // a maximum to compare before and after.
        QTest::keyClick(Tree.get(), Qt::Key_Left);
        QTRY_VERIFY(!Tree->Expanded(Tree->FocusedNode()));
        const int closed = bar->maximum();
        QTest::keyClick(Tree.get(), Qt::Key_Right);
        QVERIFY(Tree->Expanded(Tree->FocusedNode()));
        QVERIFY2(bar->maximum() > closed, qPrintable(QString::number(bar->maximum())));
    }

    void dropMovesAfterAYes() {
        QList<TItemRow> rows = SmallTree();
        // The padding must not reach the question: the text expected below has a plain B.
        rows[1].NOME = QStringLiteral("  B  ");
        Open(rows);
        Tree->SetExpanded(Tree->FindNode(1), true);
        // The box opens and is answered inside the drop, so the answer has to be ready before it.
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
        // D was closed and had no children; the drop opens it so that the moved item can be seen.
        QVERIFY(Tree->Expanded(d));
        QCOMPARE(Tree->FocusedNode(), Tree->FindNode(2));
        // The drop only changes the record in memory and leaves it in edit state; saving or
        // cancelling is up to the caller.
        QCOMPARE(T->State(), dsEdit);
        QCOMPARE(T->FieldByName(QStringLiteral("NODE"))->AsInteger(), 4LL);
        // Cancelled, the item goes back where it was.
        T->CancelBatch(arAll);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(1));
        QCOMPARE(T->FieldByName(QStringLiteral("NODE"))->AsInteger(), 1LL);
    }

    // The keyboard's drag and drop: Ctrl+X on an item, Ctrl+V on another moves it there.
    void cutAndPasteMovesAnItem() {
        Open(SmallTree());
        Tree->show();
        Tree->activateWindow();
        // The shortcuts are sent as real key events, so the window is made active and the tree
        // given the focus first.
        QVERIFY(QTest::qWaitForWindowActive(Tree.get(), WaitMs));
        Tree->setFocus();
        Tree->SetExpanded(Tree->FindNode(1), true);
        Locate(2);
        // Both shortcuts act on the focused item: the cut marks B, and the cursor then moves to D
        // to name the target.
        QTest::keyClick(Tree.get(), Qt::Key_X, Qt::ControlModifier);
        Locate(4);
        DialogScript::Answer(mrYes);
        QTest::keyClick(Tree.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(DialogScript::Asked().size(), 1);
        QCOMPARE(DialogScript::Asked().first().Caption, QStringLiteral("Question"));
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(4));
        QCOMPARE(T->FieldByName(QStringLiteral("NODE"))->AsInteger(), 4LL);
        // The mark is used up: another Ctrl+V moves nothing.
        Locate(3);
        QTest::keyClick(Tree.get(), Qt::Key_V, Qt::ControlModifier);
        // The count is still the one from the first paste, so no second question was asked.
        QCOMPARE(DialogScript::Asked().size(), 1);
    }

    void dropOntoAKeyBeyond32767() {
        // 40000 does not fit a signed 16-bit integer, where it would turn into 40000 - 65536 =
        // -25536. The parent key must come through the drop and the save whole.
        Open(SmallTree() << Item(40000, 0, QStringLiteral("Grande")));
        Tree->SetExpanded(Tree->FindNode(1), true);
        DialogScript::Answer(mrYes);
        Drop(2, 40000);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(40000));
        T->Post();
        // Post alone leaves the change in the batch; UpdateBatch writes it to the file, which is
        // what Stored reads.
        T->UpdateBatch(arAll);
        QCOMPARE(Stored(2), QStringLiteral("under 40000, level 2, with dependents"));
        QCOMPARE(Stored(40000), QStringLiteral("under 0, level 1, with dependents"));
    }

    void dropsThatChangeNothing_data() {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");  // 0: empty space
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box");  // what is shown, if anything
        QTest::newRow("answered No") << 2 << 4 << int(mrNo) << "Question";
        // Yes is prepared even where no question is expected. If one did appear it would be
        // accepted, and the move would show in the checks.
        QTest::newRow("empty space") << 2 << 0 << int(mrYes) << "";
        QTest::newRow("onto itself") << 2 << 2 << int(mrYes) << "";
        // E lies below B, which lies below A, so this move would close a circle. It is turned down
        // with a notice instead of a question.
        QTest::newRow("onto its own dependent") << 1 << 5 << int(mrYes) << "Information";
    }
    void dropsThatChangeNothing() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(int, answer);
        QFETCH(QString, box);
        Open(SmallTree());
        // A and B are opened so that E has a row on screen to drop onto.
        Tree->SetExpanded(Tree->FindNode(1), true);
        Tree->SetExpanded(Tree->FindNode(2), true);
        DialogScript::Answer(answer);
        Locate(dragged);
        Tree->StartDragHook();
        // Five rows do not reach the bottom of a tree 400 pixels high, so a point just above the
        // lower edge hits no item.
        const QPoint pt = target ? PointOf(target) : QPoint(10, Tree->viewport()->height() - 2);
        Tree->DragDropHook(Tree.get(), pt);
        QCOMPARE(DialogScript::Asked().size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) QCOMPARE(DialogScript::Asked().first().Caption, box);
        // Still browsing means that the refused drop did not even begin an edit.
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(1));
        QCOMPARE(Tree->FindNode(1)->Parent, Tree->RootNode());
    }

    // SmallTree, and a chain P1 > P2 > P3 > P4 with a leaf Q3 beside P3.
    static QList<TItemRow> DeepTree() {
        // The levels and dependents marks agree with the real depth and children, so any
        // difference found after a move comes from the move.
        return SmallTree() << Item(10, 0, QStringLiteral("P1"), 1, true)
                           << Item(11, 10, QStringLiteral("P2"), 2, true)
                           << Item(12, 11, QStringLiteral("P3"), 3, true)
                           << Item(13, 12, QStringLiteral("P4"), 4)
                           << Item(14, 11, QStringLiteral("Q3"), 3);
    }
    // What the catalogue holds for an item, read through a connection of its own: its parent,
    // its level (1 to 5, 0 for none, -1 for several) and its dependents mark.
    QString Stored(int key) const {
        TADOConnection c;
        // The same connection string reaches the same file, but changes still held in the table's
        // batch are not seen through this connection.
        c.ConnectionString = DM->ADOConnection1.ConnectionString;
        c.Open();
        TQuery q(c, QStringLiteral("SELECT NODE, isPrimeiro, isSegundo, isTerceiro, isQuarto, "
                                   "isQuinto, HasDependent FROM Processing WHERE PK=?"));
        q.Bind(1, key);
        if (!q.Step()) return QStringLiteral("absent");
        int level = 0;
        // Columns count from 0, so NODE is 0, the level flags are 1 to 5 and HasDependent is 6.
        // With only isSegundo set the result is 2; with isPrimeiro and isTerceiro set, level
        // becomes 1 and then -1, and stays -1 whatever follows.
        for (int i = 1; i <= 5; ++i)
            if (q.ColumnInt(i)) level = level ? -1 : i;
        return QStringLiteral("under %1, level %2, %3")
            .arg(q.ColumnInt(0))
            .arg(level)
            .arg(q.ColumnInt(6) ? QStringLiteral("with dependents") : QStringLiteral("none"));
    }
    // Results keep the order of the keys, so two lists can be compared position by position.
    QStringList StoredAll(const QList<int>& keys) const {
        QStringList all;
        for (int key : keys) all << Stored(key);
        return all;
    }

    void acceptedMovesRewriteLevelsAndMarks_data() {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("stored");
        // B goes from level 2 to 4 below Q3 and takes E from 3 to 5. Q3 gains the mark, and A
        // keeps its own because C stays.
        QTest::newRow("a branch one level deeper")
            << 2 << 14 << QList<int>{2, 5, 14, 1}
            << QStringList{"under 14, level 4, with dependents", "under 2, level 5, none",
                           "under 11, level 3, with dependents",
                           "under 0, level 1, with dependents"};
        // P4 is at level 4, so C lands exactly on the deepest level allowed.
        QTest::newRow("a leaf to the fifth level")
            << 3 << 13 << QList<int>{3, 13, 1}
            << QStringList{"under 13, level 5, none", "under 12, level 4, with dependents",
                           "under 0, level 1, with dependents"};
        // E was B's only child, so B loses its mark while D gains one.
        QTest::newRow("the last dependent leaves its parent")
            << 5 << 4 << QList<int>{5, 2, 4}
            << QStringList{"under 4, level 2, none", "under 1, level 2, none",
                           "under 0, level 1, with dependents"};
        // P3 rises from level 3 to 2 and P4 from 4 to 3. P2 keeps its mark because Q3 is still
        // below it.
        QTest::newRow("a branch higher up")
            << 12 << 1 << QList<int>{12, 13, 11, 1}
            << QStringList{"under 1, level 2, with dependents", "under 12, level 3, none",
                           "under 10, level 2, with dependents",
                           "under 0, level 1, with dependents"};
    }
    void acceptedMovesRewriteLevelsAndMarks() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, stored);
        Open(DeepTree());
        Locate(dragged);  // its branch opened, and left open
        Tree->SetExpanded(Tree->FindNode(dragged), true);
        // Loads the target and opens the branches above it, so that Drop can find its node and its
        // row.
        Locate(target);
        const QStringList before = StoredAll(keys);
        DialogScript::Answer(mrYes);
        Drop(dragged, target);
        QCOMPARE(DialogScript::Asked().size(), 1);
        QCOMPARE(T->State(), dsEdit);  // waiting for the save or the cancel command
        TVirtualNode* node = Tree->FindNode(dragged);
        QCOMPARE(node->Parent, Tree->FindNode(target));
        QCOMPARE(Tree->FocusedNode(), node);
        // A moved branch stays open as it was before the drop, and a leaf, having nothing to open,
        // reads as closed.
        QCOMPARE(Tree->Expanded(node), node->ChildCount() > 0);
        QCOMPARE(StoredAll(keys), before);  // nothing in the file before the save
        T->Post();
        T->UpdateBatch(arAll);
        QCOMPARE(StoredAll(keys), stored);
    }

    void cancelPutsTheWholeMoveBack() {
        Open(DeepTree());
        // Visiting E and Q3 loads both branches before the move, so the cancel has loaded nodes to
        // restore on either side.
        Locate(5);
        Locate(14);
        const QList<int> keys{2, 5, 14, 1};
        const QStringList before = StoredAll(keys);
        DialogScript::Answer(mrYes);
        Drop(2, 14);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(14));
        T->CancelBatch(arAll);
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Tree->FindNode(2)->Parent, Tree->FindNode(1));
        // The mark that Q3 gained as B's new parent has to go as well.
        QVERIFY(!Tree->HasChildren(Tree->FindNode(14)));
        // The move had set B to level 4 and E to level 5. After the cancel, B must be second and E
        // third again, the dependent's record as well as the dragged one.
        for (int key : {2, 5}) {
            Locate(key);
            QCOMPARE(T->FieldByName(QStringLiteral("isSegundo"))->AsBoolean(), key == 2);
            QCOMPARE(T->FieldByName(QStringLiteral("isTerceiro"))->AsBoolean(), key == 5);
        }
        // Saving after the cancel shows that no part of the move was left in the batch: the file
        // must not change.
        T->UpdateBatch(arAll);
        QCOMPARE(StoredAll(keys), before);
    }

    void movesBelowTheFifthLevelAreRefused_data() {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        // P4 is at level 4, so B would be at 5 and E at 6.
        QTest::newRow("its dependent would be sixth") << 2 << 13;
        // P3 is at level 3, so A would be at 4, B at 5 and E at 6: the whole depth of the branch
        // counts, not just its first children.
        QTest::newRow("its dependent's dependent would be sixth") << 1 << 12;
        // P5 is already at level 5, so even an item without dependents does not fit below it.
        QTest::newRow("itself would be sixth") << 4 << 15;
    }
    void movesBelowTheFifthLevelAreRefused() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        Open(DeepTree() << Item(15, 13, QStringLiteral("P5"), 5));
        Locate(dragged);
        Locate(target);
        const QStringList before = StoredAll({dragged, target});
        TVirtualNode* parent = Tree->FindNode(dragged)->Parent;
        DialogScript::Answer(mrYes);
        Drop(dragged, target);
        QCOMPARE(DialogScript::Asked().size(), 1);  // no question, only the refusal
        const TAskedDialog& box = DialogScript::Asked().first();
        QCOMPARE(box.Type, mtInformation);
        QVERIFY2(box.Text.contains(QStringLiteral("deeper than level 5")), qPrintable(box.Text));
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Tree->FindNode(dragged)->Parent, parent);
        // Had the refusal left a pending change behind, this save would write it and the
        // comparison would show it.
        T->UpdateBatch(arAll);
        QCOMPARE(StoredAll({dragged, target}), before);
    }

    void onlyDragsFromThisTreeAreAccepted() {
        Open(SmallTree());
        QWidget other;
        QVERIFY(Tree->DragOverHook(Tree.get(), QPoint(5, 5)));
        QVERIFY(!Tree->DragOverHook(&other, QPoint(5, 5)));
        // Without a handler only the tree itself is accepted as a source. Once one is set, its
        // answer decides, so a foreign widget can be let in.
        Tree->OnDragOver = [&](TDTDBTreeView*, QObject* source, const QPoint&) {
            return source == &other;
        };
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
        // A is closed, so the row below it is D and not its child B.
        QCOMPARE(Key(), 4LL);
        QCOMPARE(Tree->FocusedNode(), Tree->FindNode(4));
    }
};

QTEST_MAIN(TestTreeNavigation)
#include "tst_treenavigation.moc"
