// The data-aware tree over a real catalogue: loading, both directions of synchronisation,
// node moves, cancels, and what each node shows. The model is checked throughout.

#include <QAbstractItemModelTester>
#include <QtTest>

#include "app/DM.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADOConnection.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "tree/ZEVUVUrir.h"

// Each test writes a small catalogue, opens it through a data module and attaches the tree to the
// module's data source before the table opens, so the tree loads from the table's own events. The
// tests then act on one side, moving or editing the table or driving the tree, and compare
// captions, focus and current record on the other. Nodes are looked up by key every time, because
// a reload can replace them. Open() has to run first in each test that uses the shared members.
class TestDBTreeView : public TSandboxTest {
    Q_OBJECT
private:
    std::unique_ptr<TDataModule1> DM;
    std::unique_ptr<TZEVUVUrir> Tree;
    std::unique_ptr<QAbstractItemModelTester> Tester;
    // Points at a table owned by DM, so it is usable only between Open() and TearDown().
    TADOTable* T = nullptr;

    // A, D at the top; B, C under A; E under B; then X (a child, flag false), Y its child,
    // Z (flag true, no child).
    void Open(const QList<TItemRow>& extra = {}, bool checked = true) {
        // Keys used throughout: A is 1, B 2, C 3, D 4 and E 5, with X, Y and Z as 6, 7 and 8.
        // Parent 0 means the top level.
        QList<TItemRow> rows = SmallTree();
        rows << Item(6, 0, QStringLiteral("X"), 1, false) << Item(7, 6, QStringLiteral("Y"), 2)
             << Item(8, 0, QStringLiteral("Z"), 1, true) << extra;
        Folder->WriteCatalogue(rows);
        DM = std::make_unique<TDataModule1>();
        UseTestEngine(*DM);
        T = &DM->ADOtblProducts;
        Tree = std::make_unique<TZEVUVUrir>();
        SetItemTreeFields(Tree->DBTreeFields());
        // The table is still closed here, so the first load of the tree is triggered by T->Open()
        // below and is seen by the model tester too.
        Tree->SetDataSource(&DM->dsADOtblProducts);
        if (checked) CheckModel();
        T->Open();
        // Sorting by key fixes the sibling order the tests expect, and First() then makes A (key
        // 1) the current record.
        T->SetSort(QStringLiteral("PK"));
        T->First();
    }
    void CheckModel() {
        // The tester checks the model when it is built and again on each change, and reports
        // through QtTest, so a broken model signal fails the running test.
        Tester = std::make_unique<QAbstractItemModelTester>(
            Tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // A null node gives a readable marker, so a missing focus shows up as a failed comparison and
    // not as a crash.
    QString Caption(TVirtualNode* node) const {
        return node ? Tree->NodeText(node, 0) : QStringLiteral("<none>");
    }
    // Null stands for the invisible root, which gives the top-level captions. Only nodes already
    // loaded are listed; nothing is expanded here.
    QStringList Captions(TVirtualNode* parent) const {
        QStringList names;
        for (const auto& n : (parent ? parent : Tree->RootNode())->Children)
            names << Caption(n.get());
        return names;
    }
    // Null means that the key has no node at the moment: the record may be gone, or its branch may
    // not have been read yet.
    TVirtualNode* Node(int key) const { return Tree->FindNode(key); }
    QString Current() const { return T->FieldByName(QStringLiteral("NOME"))->AsString(); }
    // Moves the table only. The tree has to follow through the data source, loading whatever
    // branches lie on the way.
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }

protected:
    // Reverse order of creation: the tester watches the tree's model, and the tree refers to a
    // data source inside DM.
    void TearDown() override {
        Tester.reset();
        Tree.reset();
        DM.reset();
    }

private slots:
    void loadsTheTopLevelAndFocusesTheCurrentRecord() {
        Open({}, false);
        QCOMPARE(Captions(nullptr), (QStringList{"A", "D", "X", "Z"}));
        QCOMPARE(Caption(Tree->FocusedNode()), QStringLiteral("A"));
        QVERIFY(!Node(2));  // nothing below the top level is read yet
        // The has-children flag alone decides the expand button.
        QVERIFY(Tree->model()->hasChildren(Tree->IndexOf(Node(1))));
        QVERIFY(!Tree->model()->hasChildren(Tree->IndexOf(Node(6))));
        QVERIFY(Tree->model()->hasChildren(Tree->IndexOf(Node(8))));
        Tree->SetExpanded(Node(8), true);
        // Z claims children but has none. Expanding it finds nothing, and the button then goes
        // away.
        QCOMPARE(Tree->ChildCount(Node(8)), 0);
        QVERIFY(!Tree->HasChildren(Node(8)));
        // The tester starts only now, once Z's flag and its real child count agree.
        CheckModel();
    }

    void filteredAndUnfilteredLoadingAgree() {
        Open();
        Tree->SetExpanded(Node(1), true);
        Tree->SetExpanded(Node(2), true);
        const QStringList top = Captions(nullptr), underA = Captions(Node(1)),
                          underB = Captions(Node(2));
        Tree->SetUseFilter(false);
        // The reload starts from collapsed top-level nodes, so both branches are expanded again
        // below.
        Tree->LoadRootNodes();
        QCOMPARE(Captions(nullptr), top);
        Tree->SetExpanded(Node(1), true);
        Tree->SetExpanded(Node(2), true);
        QCOMPARE(Captions(Node(1)), underA);
        QCOMPARE(Captions(Node(2)), underB);
        // Pins the real content as well; otherwise two empty loads would agree with each other.
        QCOMPARE(underA, (QStringList{"B", "C"}));
    }

    void focusFollowsTheTableIntoUnopenedBranches() {
        Open();
        // E's parent is B and B's parent is A, neither expanded yet. The tree has to climb 5, 2, 1
        // and then open A and B before it can focus E.
        Locate(5);
        QCOMPARE(Caption(Tree->FocusedNode()), QStringLiteral("E"));
        QVERIFY(Tree->Expanded(Node(1)));
        QVERIFY(Tree->Expanded(Node(2)));
        QVERIFY(Tree->Selected(Node(5)));
        QVERIFY(DialogScript::Asked().isEmpty());
        // ...and the table follows a click.
        Tree->setCurrentIndex(Tree->IndexOf(Node(4)));
        QCOMPARE(Current(), QStringLiteral("D"));
    }

    void missingParentIsReportedOnce() {
        // No record has key 77, so the climb from record 9 to the top level cannot finish.
        Open({Item(9, 77, QStringLiteral("Órfão"), 2)});
        Locate(9);
        QCOMPARE(DialogScript::Asked().size(), 1);
        const TAskedDialog& box = DialogScript::Asked().first();
        QCOMPARE(box.Caption, QStringLiteral("Information"));
        QCOMPARE(box.Text,
                 QStringLiteral("Íå ìîãó íàéòè ðîäèòåëÿ (PK=77). Íàðóøåíà ñòðóêòóðà òàáëèöû."));
        // With no node to show for the current record, the focus is cleared and does not stay on
        // the previous node.
        QVERIFY(!Tree->FocusedNode());
    }

    // The order of choice is next sibling, then previous sibling, then parent. C is the last child
    // of A, so deleting it goes back to B; E is an only child, so its parent B takes the focus.
    void deletingTheFocusedRecordFocusesANeighbour_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("focused");
        QTest::newRow("next sibling") << 2 << "C";
        QTest::newRow("previous sibling") << 3 << "B";
        QTest::newRow("parent") << 5 << "B";
        QTest::newRow("top level, previous") << 8 << "X";
    }
    void deletingTheFocusedRecordFocusesANeighbour() {
        QFETCH(int, deleted);
        QFETCH(QString, focused);
        Open();
        // This also loads the node, so its absence after the delete proves removal and not merely
        // an unread branch.
        Locate(deleted);
        T->Delete();
        QVERIFY(!Node(deleted));
        QCOMPARE(Caption(Tree->FocusedNode()), focused);
        // The table must land on the same record as the tree. After C (3) is deleted, the next key
        // is D (4), yet B is expected here.
        QCOMPARE(Current(), focused);
    }

    void childAppendedUnderAnUnloadedParentIsShownOnce() {
        Open();
        Locate(4);  // D: no children, never expanded
        T->Append();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(2);  // under B, not loaded
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("F"));
        T->Post();
        // Reading B's branch already brings in F from the data, so adding a separate node for the
        // new record would show it twice.
        QCOMPARE(Captions(Node(2)), (QStringList{"E", "F"}));
        QVERIFY(Tree->Expanded(Node(2)));
        QCOMPARE(Caption(Tree->FocusedNode()), QStringLiteral("F"));
        // Under a loaded parent, the new record gets its node too.
        T->Append();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(1);
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("G"));
        T->Post();
        QCOMPARE(Captions(Node(1)), (QStringList{"B", "C", "G"}));
    }

    void captionChangeShowsAtOnce() {
        Open();
        Locate(3);
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("C novo"));
        QCOMPARE(Caption(Node(3)), QStringLiteral("C novo"));
        // Still editing: the caption follows the field as it is set, without waiting for Post.
        QCOMPARE(T->State(), dsEdit);
    }

    void parentChangeMovesTheNode() {
        Open();
        Locate(2);  // B, with child E
        T->Edit();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(4);
        // The move also happens on the field change, before any Post.
        QCOMPARE(Captions(Node(1)), QStringList{"C"});
        QCOMPARE(Captions(Node(4)), QStringList{"B"});
        QVERIFY(Tree->Expanded(Node(4)));
        QVERIFY(Tree->HasChildren(Node(2)));
        QCOMPARE(Caption(Tree->FocusedNode()), QStringLiteral("B"));
        // B was not expanded before the move. Its children are found by its key, so they can still
        // be read in the new place.
        Tree->SetExpanded(Node(2), true);
        QCOMPARE(Captions(Node(2)), QStringList{"E"});
    }

    void parentInsideTheOwnBranchLeavesTheTreeWhole() {
        Open();
        // Loads the path A, B, E first, so the new parent exists as a node inside the very branch
        // that would have to move.
        Locate(5);
        Locate(1);
        T->Edit();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(5);  // A under its own grandchild E
        // Hanging A under E would cut the whole branch off from the root, so the tree leaves the
        // nodes where they are.
        QCOMPARE(Captions(nullptr), (QStringList{"A", "D", "X", "Z"}));
        QCOMPARE(Captions(Node(2)), QStringList{"E"});
        T->Cancel();
    }

    void cancellingShowsTheDataAsItIs() {
        Open();
        Locate(2);
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("typed"));
        // The first case cancels an edit that was never posted; only the typed caption has to go
        // back.
        T->CancelBatch(arAll);
        QCOMPARE(Caption(Node(2)), QStringLiteral("B"));

        Locate(3);
        T->Edit();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(4);
        // Posted changes remain pending in the batch, so the later CancelBatch undoes both this
        // move and the appended record.
        T->Post();
        Locate(4);
        T->Append();
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(0);
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
        T->Post();
        QCOMPARE(Captions(nullptr).last(), QStringLiteral("novo"));
        T->CancelBatch(arAll);
        QCOMPARE(Captions(nullptr), (QStringList{"A", "D", "X", "Z"}));
        QCOMPARE(Captions(Node(1)), (QStringList{"B", "C"}));
        QVERIFY(Tree->ChildCount(Node(4)) == 0);
        // Compared with the table and not with a fixed name: what matters is that both sides agree
        // on the record after the cancel.
        QCOMPARE(Caption(Tree->FocusedNode()), Current());
        // A plain cancel of an edit puts the caption and the place back as well.
        Locate(3);
        T->Edit();
        T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
        T->FieldByName(QStringLiteral("NODE"))->SetAsInteger(4);
        T->Cancel();
        QCOMPARE(Caption(Node(3)), QStringLiteral("C"));
        // Both the text and the parent had already changed on screen, so Cancel has to undo a
        // rename and a move.
        QCOMPARE(Node(3)->Parent, Node(1));
    }

    void closingEmptiesAndReopeningReloads() {
        Open();
        T->Close();
        QCOMPARE(Tree->RootNodeCount(), 0);
        // The clone the tree reads from is released with the table, and reopening loads again
        // without attaching the source anew.
        QVERIFY(!Tree->CloneDataSet());
        T->Open();
        QCOMPARE(Captions(nullptr), (QStringList{"A", "D", "X", "Z"}));
    }

    void changingTheKeyFieldReloadsWithOneClone() {
        Open();
        TVirtualNode* before = Node(1);
        Tree->DBTreeFields()->SetKeyFieldName(QStringLiteral("PK"));
        // Setting the same name again is no change, so the very same node object must still be
        // there.
        QCOMPARE(Node(1), before);
        // Differs only in case: the field must still be found, and any replaced clone must be
        // closed, or the count below would exceed two.
        Tree->DBTreeFields()->SetKeyFieldName(QStringLiteral("pk"));
        QVERIFY(Node(1) != nullptr);
        QCOMPARE(T->Connection()->OpenDataSetCount(), 2);  // the table and one clone
        Tree->DBTreeFields()->SetListFieldName(
            QStringLiteral("NOPE"));  // not a field: empty, no clone
        QCOMPARE(Tree->RootNodeCount(), 0);
        QCOMPARE(T->Connection()->OpenDataSetCount(), 1);
    }

    void onlyOurDataSetsCanBeCloned() {
        TDataSet other;
        other.AddField(QStringLiteral("PK"), ftInteger);
        other.AddField(QStringLiteral("NODE"), ftInteger);
        other.AddField(QStringLiteral("NOME"), ftWideString);
        TDataSource source(&other);
        TZEVUVUrir tree;
        tree.DBTreeFields()->SetKeyFieldName(QStringLiteral("PK"));
        tree.DBTreeFields()->SetParentFieldName(QStringLiteral("NODE"));
        tree.DBTreeFields()->SetListFieldName(QStringLiteral("NOME"));
        // Attaching a closed data set raises nothing. The clone is needed only when it opens, so
        // the error comes out of Open().
        tree.SetDataSource(&source);
        try {
            other.Open();
            QFAIL("a foreign data set was cloned");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Message(), QStringLiteral("DataSource Dataset is not TCustomADODataSet"));
        }
        QCOMPARE(tree.RootNodeCount(), 0);
    }

    void textsImagesAndInPlaceEditing() {
        Open();
        for (int i = 0; i < 5; ++i) {
            QPixmap p(4, 4);
            p.fill(QColor(i * 40, 0, 0));
            Tree->Images.append(QIcon(p));
        }
        // Having images is not enough: until an index is set, no icon is returned.
        QVERIFY(Tree->NodeImage(Node(1), 0, false).isNull());
        Tree->DBTreeImages()->HasChildrenImageIndex = 3;
        Tree->DBTreeImages()->NoChildrenImageIndex = 4;
        // A has children and gets image 3; D has none and gets image 4. Cache keys are compared to
        // tell whether it is the same icon.
        QCOMPARE(Tree->NodeImage(Node(1), 0, false).cacheKey(), Tree->Images[3].cacheKey());
        QCOMPARE(Tree->NodeImage(Node(4), 0, false).cacheKey(), Tree->Images[4].cacheKey());
        TImageList other{QIcon()};
        Tree->OnGetImageIndexEx = [&](TVirtualStringTree*, TVirtualNode*, TVTImageKind, int, bool&,
                                      int& index, TImageList*& images) {
            // The index from the handler wins over the 4 set for childless nodes. The other list
            // holds a single icon, so index 1 can only come from the tree's own list.
            index = 1;
            images = &other;  // ignored: the tree's own list is used
        };
        QCOMPARE(Tree->NodeImage(Node(4), 0, false).cacheKey(), Tree->Images[1].cacheKey());

        // Captions are shown untrimmed; in place, a new text is written and posted.
        Locate(4);
        // D was made current first, because the new text goes into the current record. The browse
        // state afterwards shows that it has been posted.
        Tree->model()->setData(Tree->IndexOf(Node(4)), QStringLiteral("  D novo "));
        QCOMPARE(T->State(), dsBrowse);
        QCOMPARE(Current(), QStringLiteral("  D novo "));
        QCOMPARE(Caption(Node(4)), QStringLiteral("  D novo "));

        // Columns show one field each; a column without a field shows nothing.
        static_cast<TDTDBVirtualTreeColumn*>(Tree->AddColumn())
            ->SetFieldName(QStringLiteral("NOME"));
        Tree->AddColumn();
        Tree->LoadRootNodes();
        QCOMPARE(Tree->NodeText(Node(1), 0), QStringLiteral("A"));
        // The second column was added without a field name, so it stays empty while the first
        // shows NOME.
        QCOMPARE(Tree->NodeText(Node(1), 1), QString());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestDBTreeView)
#include "tst_dbtreeview.moc"
