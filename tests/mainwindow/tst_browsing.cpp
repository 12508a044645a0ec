// Browsing the catalogue: the walking and search commands, the status bar, hints and toolbar,
// the resize kit and the two diagnostic buttons.

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QtTest>

#include "app/DM.h"
#include "app/Startup.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/BalloonHint.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADODataSet.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "tree/ZEVUVUrir.h"

// Each test starts the real program on SmallTree's five items plus root items with keys from 6 up,
// whose names serve the search cases. It then runs the form's actions or sends Qt events by hand,
// and reads the outcome from the table, the tree, the status bar or the drawn pixels. Start sets F
// and T, so every test calls it first. The table's current record and the tree's focused node are
// expected to move together, which is why some tests check both.
class TestBrowsing : public TSandboxTest {
    Q_OBJECT
private:
    TfrmMainForm* F = nullptr;
    TADOTable* T = nullptr;

    void Start(QList<TItemRow> extra = {}) {
        QList<TItemRow> rows = SmallTree();
        // Abd has the lower key and Abc comes first by name, so a search for their common
        // beginning shows which order is used.
        rows << Item(6, 0, QStringLiteral("Abd")) << Item(7, 0, QStringLiteral("Abc"))
             << Item(8, 0, QStringLiteral("Água mineral")) << Item(9, 0, QStringLiteral("x'*z"))
             << extra;
        Folder->WriteCatalogue(rows);
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
    }
    qlonglong Key() { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }
    // The enabled state is worked out in UpdateActions, so it is refreshed here before it is read;
    // otherwise the answer could belong to the previous item.
    bool Enabled(TAction* a) {
        F->UpdateActions();
        return a->isEnabled();
    }
    QWidget* ToolChild(const char* name) {
        return MainFormParts(*F).ToolBar->findChild<QWidget*>(QLatin1String(name));
    }

private slots:
    void walkingRules() {
        Start({Item(10, 0, QStringLiteral("sem valor"))});
        // Key 1, a root item with dependents.
        QVERIFY(!Enabled(MainFormParts(*F).ActGoTop));
        QVERIFY(!Enabled(MainFormParts(*F).ActGoUp));
        QVERIFY(Enabled(MainFormParts(*F).ActGoDown));
        Locate(5);  // a third-level item without dependents
        QVERIFY(Enabled(MainFormParts(*F).ActGoTop) && Enabled(MainFormParts(*F).ActGoUp) &&
                !Enabled(MainFormParts(*F).ActGoDown));
        // No value in the flag does not enable the dependent command.
        Locate(10);
        T->Edit();
        // Clear stores NULL, neither true nor false, in the flag that the dependent command
        // depends on.
        T->FieldByName(QStringLiteral("HasDependent"))->Clear();
        T->Post();
        QVERIFY(!Enabled(MainFormParts(*F).ActGoDown));
        // Item 10 is a root item itself, so going to the top means the first root item, key 1.
        QVERIFY(MainFormParts(*F).ActGoTop->Execute());
        QCOMPARE(Key(), 1LL);
    }

    void nextWalksEveryItemAndStops() {
        Start();
        QList<qlonglong> visited{Key()};
        // The limit of 50 ends the loop if Next never becomes disabled; the comparison below then
        // fails instead of the test hanging.
        while (Enabled(MainFormParts(*F).ActNext) && visited.size() < 50) {
            MainFormParts(*F).ActNext->Execute();
            // The last Next reaches no further item and only turns EndOfTree on, so no key is
            // added for it and 9 stands once in the list.
            if (!MainFormParts(*F).ZEVUVUrir1->EndOfTree()) visited << Key();
        }
        // The walk goes into a branch before its neighbours: 5 lies below 2 and so comes before 3.
        QCOMPARE(visited, (QList<qlonglong>{1, 2, 5, 3, 4, 6, 7, 8, 9}));
        QVERIFY(!Enabled(MainFormParts(*F).ActNext));
        // Choosing a row takes the tree out of its end state, so Next must be available again.
        MainFormParts(*F).ZEVUVUrir1->setCurrentIndex(MainFormParts(*F).ZEVUVUrir1->IndexOf(
            MainFormParts(*F).ZEVUVUrir1->FindNode(4)));  // a click
        QVERIFY(Enabled(MainFormParts(*F).ActNext));
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("found");  // 0: the current item stays
        // Both Abd (6) and Abc (7) begin with this text; 7 wins by name although its key is
        // higher.
        QTest::newRow("first in name order") << "Ab" << true << 7;
        QTest::newRow("letter case ignored") << "abd" << true << 6;
        QTest::newRow("accented letters too") << "água" << true << 8;
        // Only the name x'*z of item 9 begins with these three characters when the quote and the
        // asterisk are taken as they are.
        QTest::newRow("quote and asterisk literal") << "x'*" << true << 9;
        QTest::newRow("asterisk is no wildcard") << "*" << true << 0;
        // The text is not trimmed before the search: without its blanks it would find item 7.
        QTest::newRow("leading blanks are searched") << "  Ab" << true << 0;
        // Blanks alone count as no text for the command's enabled state, unlike blanks followed by
        // letters.
        QTest::newRow("only blanks") << "   " << false << 0;
        QTest::newRow("nothing begins so") << "Zz" << true << 0;
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(int, found);
        Start();
        Locate(4);
        // The model index holds the column as well as the row, so a search without a result must
        // leave both as they were.
        const QModelIndex before = MainFormParts(*F).ZEVUVUrir1->currentIndex();
        MainFormParts(*F).Edit1->setText(text);
        QCOMPARE(Enabled(MainFormParts(*F).ActSearch), enabled);
        // Execute is called in the disabled case too, and there the current item must still not
        // move.
        MainFormParts(*F).ActSearch->Execute();
        // A found of 0 stands for item 4, where Locate put the table before the search.
        QCOMPARE(Key(), qlonglong(found ? found : 4));
        QCOMPARE(MainFormParts(*F).ZEVUVUrir1->FocusedNode(),
                 MainFormParts(*F).ZEVUVUrir1->FindNode(found ? found : 4));
        if (!found) QCOMPARE(MainFormParts(*F).ZEVUVUrir1->currentIndex(), before);
        QCOMPARE(MainFormParts(*F).Edit1->text(), text);
    }

    void searchBoxClicks() {
        Start();
        const QColor window = MainFormParts(*F).Edit1->palette().color(QPalette::Base);
        // The second round clicks a box that already has the focus and the tooltip colour, and it
        // must be emptied all the same.
        for (int i = 0; i < 2; ++i) {
            MainFormParts(*F).Edit1->setText(QStringLiteral("texto"));
            QTest::mouseClick(MainFormParts(*F).Edit1, Qt::LeftButton);
            QVERIFY(MainFormParts(*F).Edit1->text().isEmpty());
            QCOMPARE(MainFormParts(*F).Edit1->palette().color(QPalette::Base),
                     QApplication::palette().color(QPalette::ToolTipBase));
        }
        // The event is sent straight to the box, so the colour is tested without moving the real
        // focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(MainFormParts(*F).Edit1, &out);
        QCOMPARE(MainFormParts(*F).Edit1->palette().color(QPalette::Base), window);
    }

    void statusPanelLook() {
        Start();
        auto look = F->StatusPanelLook();
        QCOMPARE(look.Text, QStringLiteral("A tabela não tem alterações por guardar"));
        QCOMPARE(look.Colour, QColor(0, 0, 0));
        QVERIFY(!look.Filled);
        // Renders the panel into an image and counts clearly red and clearly dark pixels. Pure red
        // (255, 0, 0) counts as red and black (0, 0, 0) as dark, while the limits of 150 and 90
        // leave room for smoothed letter edges.
        const auto redPixels = [&] {
            QImage image(MainFormParts(*F).StatusPanel1->size(), QImage::Format_RGB32);
            MainFormParts(*F).StatusPanel1->render(&image);
            int red = 0, dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
                    if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++dark;
                }
            return std::pair{red, dark};
        };
        // Drawn: black text and no red while nothing is being edited...
        QCOMPARE(redPixels().first, 0);
        QVERIFY(redPixels().second > 10);
        // One typed character is enough to put the current record into the edit state.
        QTest::keyClicks(MainFormParts(*F).DBEdit1, QStringLiteral("x"));
        // ...and red text while a record is being edited.
        QVERIFY(redPixels().first > 10);
        look = F->StatusPanelLook();
        QCOMPARE(look.Text, QStringLiteral("A tabela TEM alterações não guardadas"));
        QCOMPARE(look.Colour, QColor(255, 0, 0));
        QVERIFY(look.Filled);
        // After a switch, still editing: the unsaved state in the new language, still red.
        QVERIFY(MainFormParts(*F).ActEnglish->Execute());
        look = F->StatusPanelLook();
        QCOMPARE(look.Text, QStringLiteral("The table HAS unsaved changes"));
        QCOMPARE(look.Colour, QColor(255, 0, 0));
        QVERIFY(redPixels().first > 10);
    }

    void hints() {
        Start();
        // The event carries the action's own status tip, as Qt sends it when the mouse enters a
        // button.
        QStatusTipEvent tip(MainFormParts(*F).ActSave->statusTip());
        QApplication::sendEvent(ToolChild("tbSave"), &tip);
        QCOMPARE(F->StatusPanelText(0), QStringLiteral("guardar as alterações"));
        QAction* entry = F->FindMenuItem(QStringLiteral("Eliminar1"));
        QStatusTipEvent menuTip(entry->statusTip());
        // A menu entry is no widget and gets no such event itself, so its parent receives it.
        QApplication::sendEvent(entry->parent(), &menuTip);
        QCOMPARE(F->StatusPanelText(0), QStringLiteral("eliminar item"));
        QEvent enter(QEvent::Enter);
        // Entering the tree must empty the panel, or the last command's hint would stay there.
        QApplication::sendEvent(MainFormParts(*F).ZEVUVUrir1->viewport(), &enter);
        QCOMPARE(F->StatusPanelText(0), QString());
        // A help event needs the same point twice, in the button's coordinates and in the
        // screen's.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4),
                        ToolChild("tbSave")->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(ToolChild("tbSave"), &help);
        // The balloon shows the short hint, where the status bar showed the long one for the same
        // button.
        QCOMPARE(MainFormParts(*F).JvBalloonHint1->Text(), QStringLiteral("guardar"));
    }

    void toolbarLayout() {
        Start();
        MainFormParts(*F).ToolBar->resize(861, 26);
        for (const auto& c : MainFormParts(*F).ToolBar->Children()) QCOMPARE(c.RuleWidth, 41);
        // The rule places children in whole steps of their width: 451 is 11 times 41, and 287
        // below is 7 times 41.
        QCOMPARE(MainFormParts(*F).ToolBar->Child(QStringLiteral("tbSearch"))->RuleLeft, 451);
        QCOMPARE(MainFormParts(*F).ToolBar->Child(QStringLiteral("tbGoTop"))->RuleLeft, 287);
        QCOMPARE(MainFormParts(*F).ToolBar->Child(QStringLiteral("Edit1"))->RuleLeft, 0);
        // Placed: the buttons in tag order, the search box usable between the last two.
        for (int width : {566, 861, 1132}) {
            MainFormParts(*F).ToolBar->resize(width, 26);
            // Starting at -1 lets the first button stand at 0 and still pass the comparison.
            int x = -1;
            for (const char* name :
                 {"tbNewSibling", "tbNewChild", "tbSave", "tbCancel", "tbDelete", "tbAddPicture",
                  "tbDeletePicture", "tbGoTop", "tbGoUp", "tbNext", "tbGoDown"}) {
                QVERIFY(ToolChild(name)->x() > x);
                x = ToolChild(name)->x();
            }
            const QRect box = MainFormParts(*F).Edit1->geometry();
            QVERIFY(box.left() >= ToolChild("tbGoDown")->geometry().right());
            QVERIFY(box.right() < ToolChild("tbSearch")->x());
            QVERIFY(box.width() >= 100);
            QVERIFY(ToolChild("tbSearch")->geometry().right() < width);
        }
    }

    void resizeKitScales() {
        Start();
        // The design size is thus 566 by 524. The panel goes from 91 to 182 and the font from 8 to
        // 16 points.
        F->resize(1132, 1048);  // twice the design size: everything placed doubles
        QCOMPARE(MainFormParts(*F).Panel1->height(), 182);
        QCOMPARE(MainFormParts(*F).btPKNODE->geometry(), QRect(337 * 2, 6 * 2, 218 * 2, 25 * 2));
        QCOMPARE(F->font().pointSizeF(), 16.0);
    }

    void diagnosticBoxes() {
        Start();
        Locate(4);
        MainFormParts(*F).btPKNODE->click();
        QCOMPARE(DialogScript::Asked().last().Caption, QStringLiteral("Informação"));
        QCOMPARE(DialogScript::Asked().last().Text,
                 QStringLiteral("Valores dos campos da tabela:\rPK = 4\rNODE = 0"));
        Locate(5);
        MainFormParts(*F).btNode->click();
        QCOMPARE(DialogScript::Asked().last().Text, QStringLiteral("ZEVUVUrir: Nódulo 2"));
        // A new record has no key yet: the values stand empty.
        T->Append();
        MainFormParts(*F).btPKNODE->click();
        QCOMPARE(DialogScript::Asked().last().Type, mtInformation);
        QCOMPARE(DialogScript::Asked().last().Text,
                 QStringLiteral("Valores dos campos da tabela:\rPK = \rNODE = "));
        // Gives the new record up, so the test does not end in the insert state.
        T->Cancel();
    }
};

QTEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
