// The main window as a user drives it: real window (offscreen), real catalogue, boxes scripted.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "MainFormFixture.h"
#include "app/DM.h"
#include "app/Startup.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "mainwindow/AccessKeys.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/Contrast.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/SystemUser.h"
#include "platform/db/store/FileStore.h"
#include "schema/ItemSchema.h"
#include "search/ItemSearch.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "support/Waits.h"
#include "tree/ZEVUVUrir.h"

class TestMainForm : public TMainFormTest {
    Q_OBJECT

    // Items picked with the mouse (a click, then Ctrl-clicks) in the real tree.
    void Pick(std::initializer_list<int> keys) {
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        for (int key : keys) {
            const QRect r = tree->visualRect(tree->IndexOf(tree->FindNode(key)));
            QVERIFY2(r.isValid(), qPrintable(QString::number(key)));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, r.center());
            mods = Qt::ControlModifier;
        }
        QCOMPARE(tree->SelectedNodes().size(), qsizetype(keys.size()));
    }
    QString ParentsShown(std::initializer_list<int> keys) {
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        QStringList shown;
        for (int key : keys) {
            // Opened to it, as a search would: a reload leaves closed what the user did not open.
            TVirtualNode* node = tree->DBTreeModel()->EnsureNodePath(QString::number(key));
            const TDTNodeItem* parent =
                node && node->Parent ? tree->GetListNode(node->Parent) : nullptr;
            shown << (parent ? parent->Key() : QStringLiteral("0"));
        }
        return shown.join(u' ');
    }

private slots:
    void closeQuestionInEditState_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes stores") << int(mrYes);
        QTest::newRow("no restores") << int(mrNo);
        QTest::newRow("cancel keeps editing") << int(mrCancel);
    }
    void closeQuestionInEditState() {
        QFETCH(int, answer);
        Start(SmallTree());
        // The key is added after the existing name, so item 1 goes from A to AZ.
        Type(QStringLiteral("Z"));
        QCOMPARE(T->State(), dsEdit);
        QCOMPARE(F->StatusPanelText(1), QStringLiteral("A tabela TEM alterações não guardadas"));
        // The answer has to be ready before close, which asks its question while it runs.
        DialogScript::Answer(answer);
        F->close();  // the title bar's close button
        QCOMPARE(DialogScript::Asked().size(), 1);
        const TAskedDialog& q = DialogScript::Asked().first();
        QCOMPARE(q.Caption, QStringLiteral("Atenção!"));
        QCOMPARE(q.Text, QStringLiteral("As alterações não foram guardadas. Guardar agora?"));
        QCOMPARE(q.Buttons, int(mbYes | mbNo | mbCancel));
        QCOMPARE(q.DefaultButton, int(mbYes));
        if (answer == mrCancel) {
            // Lets queued events run first, so a close that was only put off would show in the
            // next check.
            QCoreApplication::processEvents();
            QVERIFY(F->isVisible());
            QCOMPARE(T->State(), dsEdit);
            QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("AZ"));
            return;
        }
        // The window may disappear a little after close returns, so this waits instead of looking
        // once.
        PELIDOR_TRY_VERIFY(!F->isVisible());
        // The file is read after the window has gone. Yes must have written the edit, and no must
        // have left the old name.
        QCOMPARE(Stored(1, "NOME").toString(),
                 answer == mrYes ? QStringLiteral("AZ") : QStringLiteral("A"));
    }

    void altF4ClosesThroughTheCloseCommand() {
        Start(SmallTree());
        int owners = 0;
        // Counts only actions that hang on a menu or widget, since an action attached nowhere
        // cannot answer keys. With two owners Qt would report the shortcut as ambiguous and
        // trigger neither.
        for (QAction* a : F->findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(Qt::ALT | Qt::Key_F4) &&
                !a->associatedObjects().isEmpty())
                ++owners;
        QCOMPARE(owners, 1);  // one answer to the keys, not an ambiguous pair
        QCOMPARE(F->FindMenuItem(QStringLiteral("Sair1"))->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_F4));
        // Goes through the menu entry that owns the keys, so the command is tested without relying
        // on how the platform treats Alt+F4.
        F->FindMenuItem(QStringLiteral("Sair1"))->trigger();
        PELIDOR_TRY_VERIFY(!F->isVisible());
    }

    // Posted changes are asked about at every close, however the window is closed.
    void closingAsksAboutPostedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves") << int(mrYes);
        QTest::newRow("no discards") << int(mrNo);
        QTest::newRow("cancel keeps working") << int(mrCancel);
    }
    void closingAsksAboutPostedChanges() {
        QFETCH(int, answer);
        Start(SmallTree());
        Locate(4);
        Type(QStringLiteral("z"));
        // From here no record is being edited; the change to item 4 lives only in the batch, a
        // different case from the question in the edit state.
        Locate(3);  // posts the edit into the batch
        DialogScript::Answer(answer);
        F->close();
        QCOMPARE(DialogScript::Asked().size(), 1);
        QCOMPARE(LastBoxText(), F->Message(TMsg::SaveNow));
        QCOMPARE(F->isVisible(), answer == mrCancel);
        // Item 4 is checked, not the current item 3: a yes must write what was posted earlier,
        // turning D into Dz.
        QCOMPARE(Stored(4, "NOME").toString(),
                 answer == mrYes ? QStringLiteral("Dz") : QStringLiteral("D"));
        // Cancel must lose nothing, so the posted change is still waiting to be saved.
        if (answer == mrCancel) QVERIFY(T->Connection()->BatchPending());
    }

    // Undo and redo by the keys, one action of the user at a time, the edit menu naming it; a
    // save empties the history.
    void undoAndRedoByKeys() {
        Start(SmallTree());
        // Keys reach shortcuts and focus only in an active window, so the test waits for that
        // before it presses any.
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        QAction* undo = F->FindMenuItem(QStringLiteral("Desfazer1"));
        QAction* redo = F->FindMenuItem(QStringLiteral("Refazer1"));
        QVERIFY(undo && redo);
        // Actions are refreshed before the key, because a disabled action ignores its shortcut,
        // and again after it, so that the checks that follow see the new captions and states.
        const auto press = [this](QWidget* where, int key, Qt::KeyboardModifiers mods) {
            F->UpdateActions();
            QTest::keyClick(where, Qt::Key(key), mods);
            F->UpdateActions();
        };
        F->UpdateActions();
        QVERIFY(!undo->isEnabled());  // nothing to undo yet
        // A rename, posted when the keyboard goes back to the tree.
        MainFormParts(*F).DBEdit1->setFocus();
        // Selects the whole name, so that the typing replaces A instead of adding to it.
        QTest::keyClick(MainFormParts(*F).DBEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(MainFormParts(*F).DBEdit1, QStringLiteral("Novo A"));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);  // to B: the edit is posted
        F->UpdateActions();
        QVERIFY(undo->isEnabled());
        QCOMPARE(CaptionOf(undo), QStringLiteral("&Desfazer o nome de 'Novo A'"));
        QCOMPARE(NodeText(1), QStringLiteral("Novo A"));
        press(tree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(NodeText(1), QStringLiteral("A"));
        // The rename was the only change, so undoing it leaves nothing to save and the batch must
        // be empty again, not hold a change back to the old value.
        QVERIFY(!T->Connection()->BatchPending());
        QVERIFY(!undo->isEnabled());  // past the first action
        // The redo caption names the item by the name it will have after the redo, although the
        // tree shows A at this moment.
        QCOMPARE(CaptionOf(redo), QStringLiteral("&Refazer o nome de 'Novo A'"));
        press(tree, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(NodeText(1), QStringLiteral("Novo A"));
        // Undoes once more, so that Ctrl+Y has something to redo.
        press(tree, Qt::Key_Z, Qt::ControlModifier);
        press(tree, Qt::Key_Y, Qt::ControlModifier);  // the other redo key
        QCOMPARE(NodeText(1), QStringLiteral("Novo A"));
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("A"));  // only pending
        press(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("Novo A"));
        // After the save neither direction is open: the history does not reach back over a write
        // to the file.
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    }

    // The standard keys, pressed on the window where a user presses them.
    void standardKeys() {
        Start(SmallTree());
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        QCOMPARE(QApplication::focusWidget(), tree);  // the keyboard starts in the tree
        // Sends the key to whichever widget has the focus now, as a keyboard would, so a step that
        // leaves the focus in the wrong place makes the next one fail.
        const auto press = [this](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            F->UpdateActions();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        };
        // Escape throws the edit in hand away; Ctrl+S writes it.
        MainFormParts(*F).DBEdit1->setFocus();
        QTest::keyClicks(MainFormParts(*F).DBEdit1, QStringLiteral("x"));
        // The x was never posted, so the name box falls back to the stored A.
        press(Qt::Key_Escape);
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("A"));
        QTest::keyClicks(MainFormParts(*F).DBEdit1, QStringLiteral("y"));
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("Ay"));
        // Ctrl+F goes to the search box; Enter there searches and leaves the focus there.
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), MainFormParts(*F).Edit1);
        // Only D begins with this letter, and the case does not matter, so the search ends on item
        // 4.
        QTest::keyClicks(MainFormParts(*F).Edit1, QStringLiteral("d"));
        press(Qt::Key_Return);
        QCOMPARE(Key(), 4LL);
        QCOMPARE(QApplication::focusWidget(), MainFormParts(*F).Edit1);
        // Delete in the tree asks about the focused item; Ctrl+N and Ctrl+Shift+N prompt.
        tree->setFocus();
        // No keeps item D, which the renaming further down still needs.
        DialogScript::Answer(mrNo);
        press(Qt::Key_Delete);
        QCOMPARE(LastBoxText(), QStringLiteral("Eliminar o item 'D'?"));
        // A refused prompt creates nothing; each of the two commands gets its own answer before
        // its key.
        DialogScript::AnswerPrompt(false);
        press(Qt::Key_N, Qt::ControlModifier);
        DialogScript::AnswerPrompt(false);
        press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        // Both titles are compared in order, which shows that each key reached its own command and
        // not the other's.
        QCOMPARE(DialogScript::AskedTitles(),
                 (QStringList{F->Message(TMsg::NewMainItem), F->Message(TMsg::NewDependentItem)}));
        // Escape in the search box goes back to the tree.
        press(Qt::Key_F, Qt::ControlModifier);
        press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), tree);
        // Tab walks tree, name, description, search; Tab leaves the description untouched and
        // Ctrl+Tab types a tab there.
        QList<QWidget*> walked;
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        // The fourth stop is compared with itself, so the order is fixed for the first three only
        // and the widget after the search box is left open.
        QCOMPARE(walked, (QList<QWidget*>{MainFormParts(*F).DBEdit1, MainFormParts(*F).DBMemo1,
                                          MainFormParts(*F).Edit1, walked.last()}));
        // Merely passing through the fields must not begin an edit, or a later close would ask
        // about changes nobody made.
        QCOMPARE(T->State(), dsBrowse);
        MainFormParts(*F).DBMemo1->setFocus();
        press(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(MainFormParts(*F).DBMemo1->toPlainText().endsWith(QLatin1Char('\t')));
        press(Qt::Key_Escape);  // the window's cancel: the description as it was
        QVERIFY(!MainFormParts(*F).DBMemo1->toPlainText().endsWith(QLatin1Char('\t')));
        // F2 renames the tree's focused item in place, from the name box as from the tree.
        MainFormParts(*F).DBEdit1->setFocus();
        press(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // Qt's item views place their cell editor on the viewport, so this parent shows that F2
        // opened the tree's own editor and not the name box.
        QVERIFY(editor && editor->parentWidget() == tree->viewport());
        // Selects the old name, so the typed one replaces it whatever the editor had selected.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("De novo"));
        QTest::keyClick(editor, Qt::Key_Return);
        PELIDOR_TRY_COMPARE(MainFormParts(*F).DBEdit1->text(),
                            QStringLiteral("De novo"));  // queued
        // The rename must not move the current item, though its name now sorts elsewhere.
        QCOMPARE(Key(), 4LL);
        QCOMPARE(NodeText(4), QStringLiteral("De novo"));
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(4, "NOME").toString(), QStringLiteral("De novo"));
        // Ctrl+Q closes.
        press(Qt::Key_Q, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(!F->isVisible());
        // The refused delete and the two cancelled prompts have left the number of items as it
        // was.
        QCOMPARE(StoredCount(), 5);
    }

    // Ecrã plano > Teclado > ecrã pequeno, then Rato 100% sem fios > Cabo_USB, O'Neill ecrã.
    static QList<TItemRow> SearchTree() {
        // Tree order differs from key order here: it runs 1, 2, 6, 3, 4, 5, since 6 lies below 2.
        // The expected lists of the search cases depend on this.
        QList<TItemRow> rows = {Item(1, 0, QStringLiteral("Ecrã plano"), 1, true),
                                Item(2, 1, QStringLiteral("Teclado"), 2, true),
                                Item(3, 0, QStringLiteral("Rato 100% sem fios"), 1, true),
                                Item(4, 3, QStringLiteral("Cabo_USB"), 2),
                                Item(5, 3, QStringLiteral("O'Neill ecrã"), 2),
                                Item(6, 2, QStringLiteral("ecrã pequeno"), 3)};
        // This is item 2. Its description spells ECRA without an accent and tátil with one, so the
        // word cases can cross both spellings.
        rows[1].DESCRICAO = QStringLiteral("Teclado com ECRA tátil");
        return rows;
    }

    // Enter searches with the chosen scope and goes to the first match in tree order; F3 and
    // Shift+F3 walk the matches; nothing found is said in the status bar.
    void searches_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qlonglong>>("matches");
        using L = QList<qlonglong>;
        // Names that begin with the text: letter case and accents do not matter; the first is
        // the first in name order, as ever, and the counter and F3 go on in name order.
        QTest::newRow("begins, case") << "ScopeBegins"
                                      << "ECRÃ" << L{6, 1};
        QTest::newRow("begins, accents do not count") << "ScopeBegins"
                                                      << "ecra" << L{6, 1};
        QTest::newRow("contains") << "ScopeContains"
                                  << "crã" << L{1, 6, 5};
        QTest::newRow("contains, accents do not count") << "ScopeContains"
                                                        << "CRA" << L{1, 6, 5};
        QTest::newRow("contains percent") << "ScopeContains"
                                          << "100%" << L{3};
        QTest::newRow("contains underscore") << "ScopeContains"
                                             << "_" << L{4};
        QTest::newRow("contains quote") << "ScopeContains"
                                        << "o'n" << L{5};
        QTest::newRow("words in descriptions") << "ScopeWords"
                                               << "ecra" << L{1, 2, 6, 5};
        QTest::newRow("word with accent") << "ScopeWords"
                                          << "tatil" << L{2};
        QTest::newRow("no words, only signs") << "ScopeWords"
                                              << "%" << L{3};
        QTest::newRow("index syntax is text") << "ScopeWords"
                                              << "tec* OR NEAR(" << L{};
        QTest::newRow("1000 characters") << "ScopeContains" << QString(1000, u'x') << L{};
    }
    // More matches than are kept: the counter still says how many there are, and F3 walks the
    // ones kept.
    void theCounterSaysEveryMatch() {
        QList<TItemRow> rows;
        const int count = MaxMatches + 25;
        for (int k = 1; k <= count; ++k) rows << Item(k, 0, QStringLiteral("Peça %1").arg(k));
        Start(rows);
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("peça"));
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral("1 de %1").arg(count)),
                 qPrintable(F->StatusPanelText(0)));
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral("2 de %1").arg(count)),
                 qPrintable(F->StatusPanelText(0)));
    }

    // A field "Código" of the catalogue, its values the rows given (item, value), saved.
    void AddCodeField(const QString& rows) {
        TCatalogueStore& store = T->Connection()->Store();
        CatalogueFields::TDefinition code;
        code.Name = QStringLiteral("Código");
        CatalogueFields::SaveAll(store, {code});
        store.Save({{QStringLiteral("INSERT INTO Processing_Values ") + rows, {}}}, {});
    }

    // Many matches, whose first in tree order is not the first by key: that one is shown first,
    // and the counter and F3 follow the tree (the names holding a text are counted after).
    void manyMatchesStartAtTheFirstInTheTree_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "ScopeWords"
                               << "peca";
        QTest::newRow("part of the names") << "ScopeContains"
                                           << "PEÇ";
        QTest::newRow("two characters of the names") << "ScopeContains"
                                                     << "eç";
        QTest::newRow("the catalogue's fields") << "ScopeFields"
                                                << "peç";
    }
    void manyMatchesStartAtTheFirstInTheTree() {
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QList<TItemRow> rows{Item(1, 0, QStringLiteral("Caixa"), 1, true),
                             Item(2, 0, QStringLiteral("Peça avulsa"), 1)};
        for (int k = 500; k < 800; ++k) rows << Item(k, 1, QStringLiteral("Peça %1").arg(k), 2);
        Start(rows);
        if (scope == QLatin1String("ScopeFields")) {
            // A code field whose values are the names.
            AddCodeField(QStringLiteral("SELECT PK, NOME FROM Processing WHERE PK <> 1"));
        }
        SearchFor(scope, text);
        QCOMPARE(Key(), 500LL);
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral(" 1 de 301")),
                 qPrintable(F->StatusPanelText(0)));
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
        QCOMPARE(Key(), 501LL);
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3, Qt::ShiftModifier);
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Key(), 2LL);  // the last in the tree
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral(" 301 de 301")),
                 qPrintable(F->StatusPanelText(0)));
    }

    // A catalogue whose names were folded the older way (accents kept) is folded again at its
    // first search, once: the search then ignores accents there too, and the file says so.
    void anOlderCatalogueIsFoldedAgainAtItsFirstSearch() {
        const QString file = Folder->WriteCatalogue(SearchTree());
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement rows(db, "SELECT PK, NOME FROM Processing");
            while (rows.executeStep()) {
                SQLite::Statement older(db, "UPDATE Processing SET NOME_CI = ? WHERE PK = ?");
                older.bind(
                    1, QString::fromUtf8(rows.getColumn(1).getText()).toCaseFolded().toStdString());
                older.bind(2, rows.getColumn(0).getInt64());
                older.exec();
            }
            db.exec("PRAGMA user_version = 1");
        }
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        MainFormParts(*F).Edit1->setFocus();
        MainFormParts(*F).Edit1->setText(QStringLiteral("ecra"));
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_Return);
        QCOMPARE(Key(), 6LL);
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral("1 de 2")),
                 qPrintable(F->StatusPanelText(0)));
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 2);
        QCOMPARE(db.execAndGet("SELECT NOME_CI FROM Processing WHERE PK = 1").getString(),
                 std::string("ecra plano"));
        // Its index made again as it was: the file is the program's as before.
        QCOMPARE(db.execAndGet("SELECT sql FROM sqlite_schema WHERE name = 'Processing_NOME_CI'")
                     .getString(),
                 std::string("CREATE INDEX Processing_NOME_CI ON Processing(NOME_CI)"));
        QCOMPARE(
            QProcess::execute(QStringLiteral(PELIDOR_DB_BINARY), {QStringLiteral("check"), file}),
            0);
    }

    // A match deleted leaves the matches: the counter says how many are left, and F3 goes on
    // to the match after it.
    void aDeletedMatchLeavesTheCounter() {
        Start(SearchTree());
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("crã"));
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
        QCOMPARE(Key(), 6LL);
        DialogScript::Answer(mrYes);
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_Delete);
        QCOMPARE(StoredCount(), 5);
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral("1 de 2")),
                 qPrintable(F->StatusPanelText(0)));
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
        QCOMPARE(Key(), 5LL);
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral("2 de 2")),
                 qPrintable(F->StatusPanelText(0)));
    }

    // A part of a name is looked up in the index of the names' parts, which an older file gets at
    // its first such search; unsaved renames and deletes count, and a save keeps the index.
    void aNamePartIsFoundThroughItsIndex() {
        const QString file = Folder->WriteCatalogue(SearchTree());
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            for (const char* t : {"Insert", "Delete", "Update"})
                db.exec(std::string("DROP TRIGGER Processing_Parts_") + t);
            db.exec("DROP TABLE Processing_Parts");
        }
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        const auto indexed = [&file] {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            QList<qlonglong> keys;
            SQLite::Statement q(
                db, "SELECT rowid FROM Processing_Parts WHERE NOME_CI GLOB '*ecra*' ORDER BY 1");
            while (q.executeStep()) keys << q.getColumn(0).getInt64();
            return keys;
        };
        // The matches as F3 walks them, the counter saying how many.
        const auto walk = [this](int count) {
            QList<qlonglong> walked{Key()};
            for (int i = 1; i < count; ++i) {
                QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
                walked << Key();
            }
            return F->StatusPanelText(0).endsWith(QStringLiteral(" %1 de %1").arg(count))
                       ? walked
                       : QList<qlonglong>{};
        };
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("ecrã"));
        QCOMPARE(walk(3), (QList<qlonglong>{1, 6, 5}));
        QCOMPARE(indexed(), (QList<qlonglong>{1, 5, 6}));
        QCOMPARE(
            QProcess::execute(QStringLiteral(PELIDOR_DB_BINARY), {QStringLiteral("check"), file}),
            0);
        // Cabo_USB and O'Neill ecrã renamed, neither saved.
        const auto rename = [this](int key, const QString& name) {
            Locate(key);
            MainFormParts(*F).DBEdit1->setFocus();
            QTest::keyClick(MainFormParts(*F).DBEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(MainFormParts(*F).DBEdit1, name);
            MainFormParts(*F).ZEVUVUrir1->setFocus();
            QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_Up);
        };
        rename(4, QStringLiteral("Cabo para ecra"));
        rename(5, QStringLiteral("O'Neill"));
        QVERIFY(T->Connection()->BatchPending());
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("ecrã"));
        QCOMPARE(walk(3), (QList<qlonglong>{1, 6, 4}));
        // A question mark is a sign to look for, never a wildcard.
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("cab?"));
        QVERIFY2(F->StatusPanelText(0).startsWith(QStringLiteral("Nenhum item corresponde")),
                 qPrintable(F->StatusPanelText(0)));
        F->UpdateActions();
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!T->Connection()->BatchPending());
        QCOMPARE(indexed(), (QList<qlonglong>{1, 4, 6}));  // 5 left it
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("para ecr"));
        QCOMPARE(Key(), 4LL);
        // Taken away by another program while the window is open, it is made again at the next
        // search: an index seen made is trusted only until the file's schema changes.
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            for (const char* t : {"Insert", "Delete", "Update"})
                db.exec(std::string("DROP TRIGGER Processing_Parts_") + t);
            db.exec("DROP TABLE Processing_Parts");
        }
        Locate(1);
        SearchFor(QStringLiteral("ScopeContains"), QStringLiteral("para ecr"));
        QCOMPARE(Key(), 4LL);
        QCOMPARE(indexed(), (QList<qlonglong>{1, 4, 6}));
    }

    // A part of a value is looked up in the index of the values' parts, made at the first such
    // search and again after the fields change; what the user types is only ever text, unsaved
    // and saved changes of values count, and the file stays the program's own.
    void aValuePartIsFoundThroughItsIndex() {
        Start(SearchTree());
        AddCodeField(
            QStringLiteral("VALUES (1, 'AB-100%'), (4, 'x\"y OR z*'), (5, '12.50'), "
                           "(6, 'ab-1005')"));
        TCatalogueStore& store = T->Connection()->Store();
        const QString file = Folder->CataloguePath();
        const auto indexed = [&file](const char* match) {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            QList<qlonglong> keys;
            SQLite::Statement q(db,
                                "SELECT rowid FROM Processing_Values_Parts WHERE "
                                "Processing_Values_Parts MATCH ? ORDER BY 1");
            q.bind(1, match);
            while (q.executeStep()) keys << q.getColumn(0).getInt64();
            return keys;
        };
        const auto indexMade = [&file] {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            return db
                .execAndGet(
                    "SELECT count(*) FROM sqlite_schema WHERE name LIKE "
                    "'Processing\\_Values\\_Parts%' ESCAPE '\\'")
                .getInt();
        };
        // As another copy of the program finds the file: its own, to change as before.
        const auto programsOwn = [] {
            TDataModule1 other;
            other.ADOtblProducts.Open();
            return !other.ADOtblProducts.Connection()->RefusesChanges();
        };
        const auto found = [this](const QString& text) {
            Locate(3);
            SearchFor(QStringLiteral("ScopeFields"), text);
            if (F->StatusPanelText(0).startsWith(QStringLiteral("Nenhum item corresponde")))
                return QList<qlonglong>{};
            QList<qlonglong> walked{Key()};
            // F3 comes round to the first: a walk that never does stops at a few more than all
            for (QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
                 Key() != walked.first() && walked.size() < 10;
                 QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3))
                walked << Key();
            return walked;
        };
        const struct {
            const char* Text;
            QList<qlonglong> Matches;
        } cases[] = {
            {"ab-100", {1, 6}},  // letter case does not count
            {"100%", {1}},       // a sign of the engine's patterns is a sign
            {"x\"y or", {4}},    // so are the index's quote and words
            {"12,5", {5}},       // a decimal comma finds the point kept
            {"z*", {4}},         // too short for the index: through the values
            {"ab-1005x", {}},
        };
        for (const auto& c : cases) QCOMPARE(found(QString::fromUtf8(c.Text)), c.Matches);
        QCOMPARE(indexed("\"ab-\" AND \"b-1\""), (QList<qlonglong>{1, 6}));
        QVERIFY(programsOwn());
        // A value changed in the window: found unsaved, and once saved, by the index alone.
        Locate(6);
        QLineEdit* edit = nullptr;
        // shown once idle, in a box made for the item
        PELIDOR_TRY_VERIFY((edit = F->findChild<QLineEdit*>(QStringLiteral("FieldF1"))) &&
                           edit->isVisible() && edit->text() == QLatin1String("ab-1005"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("ZZ-9"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(T->Connection()->BatchPending());
        QCOMPARE(found(QStringLiteral("zz-9")), (QList<qlonglong>{6}));
        QCOMPARE(found(QStringLiteral("ab-100")), (QList<qlonglong>{1}));
        F->UpdateActions();
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!T->Connection()->BatchPending());
        QCOMPARE(indexed("\"zz-\" AND \"z-9\""), (QList<qlonglong>{6}));
        QCOMPARE(indexed("\"ab-\" AND \"b-1\""), (QList<qlonglong>{1}));
        QCOMPARE(found(QStringLiteral("zz-9")), (QList<qlonglong>{6}));
        // An item deleted leaves the index.
        Locate(5);
        DialogScript::Answer(mrYes);
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_Delete);
        QCOMPARE(StoredCount(), 5);
        QCOMPARE(indexed("\"12.\""), QList<qlonglong>{});
        // A field added: the index goes with the old columns, and comes back over both.
        CatalogueFields::TDefinition colour;
        colour.Name = QStringLiteral("Cor");
        CatalogueFields::SaveAll(store, CatalogueFields::All(store) + QList{colour});
        QCOMPARE(indexMade(), 0);
        store.Save(
            {{QStringLiteral("UPDATE Processing_Values SET F2 = 'azul-claro' WHERE ITEM = 4"), {}}},
            {});
        QCOMPARE(found(QStringLiteral("L-CLA")), (QList<qlonglong>{4}));
        QCOMPARE(found(QStringLiteral("zz-9")), (QList<qlonglong>{6}));
        QVERIFY(indexMade() > 0);
        QVERIFY(programsOwn());
        // Another copy of the program adds a field and a value of it: found here, the columns
        // read again.
        {
            TDataModule1 other;
            other.ADOtblProducts.Open();
            TCatalogueStore& theirs = other.ADOtblProducts.Connection()->Store();
            CatalogueFields::TDefinition size;
            size.Name = QStringLiteral("Tamanho");
            CatalogueFields::SaveAll(theirs, CatalogueFields::All(theirs) + QList{size});
            theirs.Save({{QStringLiteral("INSERT INTO Processing_Values(ITEM, F3) VALUES (2, "
                                         "'extra-grande')"),
                          {}}},
                        {});
        }
        QCOMPARE(found(QStringLiteral("tra-gra")), (QList<qlonglong>{2}));
        QCOMPARE(found(QStringLiteral("ab-100")), (QList<qlonglong>{1}));
    }

    void searches() {
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QFETCH(QList<qlonglong>, matches);
        Start(SearchTree());
        Locate(4);
        SearchFor(scope, text);
        if (matches.isEmpty()) {
            QCOMPARE(Key(), 4LL);
            QVERIFY2(F->StatusPanelText(0).startsWith(QStringLiteral("Nenhum item corresponde")),
                     qPrintable(F->StatusPanelText(0)));
            return;
        }
        QVERIFY2(F->StatusPanelText(0).endsWith(QStringLiteral(" 1 de %1").arg(matches.size())),
                 qPrintable(F->StatusPanelText(0)));
        QList<qlonglong> walked{Key()};
        for (int i = 1; i < matches.size(); ++i) {
            QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);
            walked << Key();
        }
        QCOMPARE(walked, matches);
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3);  // round to the first
        QCOMPARE(Key(), matches.first());
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Key(), matches.last());
        QCOMPARE(MainFormParts(*F).ZEVUVUrir1->FocusedNode(),
                 MainFormParts(*F).ZEVUVUrir1->FindNode(matches.last()));
    }

    void noQuestionInInsertState() {
        Start(SmallTree());
        // Opens a new record in the table directly, without the prompt that the creating commands
        // use.
        T->Append();
        F->close();
        PELIDOR_TRY_VERIFY(!F->isVisible());
        // A record nobody has filled in is dropped without a word, and the count below shows that
        // it did not reach the file.
        QVERIFY(DialogScript::Asked().isEmpty());
        QCOMPARE(StoredCount(), 5);
    }

    void createItems() {
        Start(SmallTree());
        // Each creation reaches the file in one transaction: never a nameless item, nor a
        // dependent whose parent is not marked. (Transactions that write no item, as a new key's
        // reservation, do not count.)
        struct TItemCommits {
            // Set by the update hook when a row of Processing changes, and cleared at the commit
            // that ends the transaction.
            bool Touched = false;
            // Counts the commits that changed at least one item, which is what the checks below
            // compare with 1.
            int Count = 0;
        } written;
        // SQLite's hooks report only what happens on the connection they are set on, so the
        // program's own handle is needed, not a second one on the same file. The cast to a
        // reference throws if the store is of another type.
        sqlite3* handle =
            dynamic_cast<TFileStore&>(T->Connection()->Store()).Database().getHandle();
        // Runs for each row inserted, updated or deleted and takes note only of items in the main
        // database, so rows written to other tables leave Touched alone.
        sqlite3_update_hook(
            handle,
            [](void* c, int, const char* database, const char* table, sqlite3_int64) {
                if (qstrcmp(database, "main") == 0 && qstrcmp(table, "Processing") == 0)
                    static_cast<TItemCommits*>(c)->Touched = true;
            },
            &written);
        // Runs as a transaction is about to commit. A new item and its parent's flag written in
        // separate transactions would count as 2.
        sqlite3_commit_hook(
            handle,
            [](void* c) {
                auto* w = static_cast<TItemCommits*>(c);
                if (w->Touched) ++w->Count;
                // The next transaction starts without a mark, or a reservation of a key after an
                // item would be counted too.
                w->Touched = false;
                // Zero lets the commit go on; any other value would turn it into a rollback.
                return 0;
            },
            &written);
        int& commits = written.Count;
        // A main item beside a root item: a root item.
        DialogScript::AnswerPrompt(true, QStringLiteral("  Novo raiz  "));
        QVERIFY(Run(MainFormParts(*F).ActNewSibling));
        QCOMPARE(commits, 1);
        QCOMPARE(DialogScript::AskedTitles().last(), QStringLiteral("Novo item Principal"));
        // The new item has become the current one, so Key gives the key it was stored under.
        const qint64 root = Key();
        QCOMPARE(Stored(root, "NODE").toLongLong(), 0LL);
        QCOMPARE(Stored(root, "isPrimeiro").toLongLong(), 1LL);
        // The blanks around the name are kept as typed: only a name of nothing but blanks is
        // refused.
        QCOMPARE(Stored(root, "NOME").toString(), QStringLiteral("  Novo raiz  "));
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("6"));
        QCOMPARE(NodeText(int(root)), QStringLiteral("  Novo raiz  "));
        // Dependents down to the fifth level; each parent's flag turns True.
        qint64 parent = root;
        for (int level = 2; level <= 5; ++level) {
            DialogScript::AnswerPrompt(true, QStringLiteral("nível %1").arg(level));
            // Starts a fresh count for each level, so that every creation is measured alone.
            commits = 0;
            QVERIFY(Run(MainFormParts(*F).ActNewChild));
            QCOMPARE(commits, 1);
            const qint64 child = Key();
            QCOMPARE(Stored(child, "NODE").toLongLong(), parent);
            // LevelFields counts from 0 and level from 1, so a second-level item reads entry 1 and
            // a fifth-level item entry 4.
            QCOMPARE(Stored(child, ItemSchema::Columns[ItemSchema::LevelFields[level - 1]].Name)
                         .toLongLong(),
                     1LL);
            QCOMPARE(Stored(parent, "HasDependent").toLongLong(), 1LL);
            QCOMPARE(MainFormParts(*F).ZEVUVUrir1->FocusedNode(),
                     MainFormParts(*F).ZEVUVUrir1->FindNode(child));
            // The new child becomes the parent of the next round, which builds one chain down to
            // the fifth level.
            parent = child;
        }
        // Both hooks hold the address of a local variable, so they are taken off before it goes
        // out of scope and while the program still writes.
        sqlite3_commit_hook(handle, nullptr, nullptr);
        sqlite3_update_hook(handle, nullptr, nullptr);
        // Five items from SmallTree, the new root and four dependents make 10.
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("10"));
        // Below the fifth level: refused, nothing asked.
        const int prompts = DialogScript::AskedTitles().size();
        QVERIFY(Run(MainFormParts(*F).ActNewChild));
        QCOMPARE(LastBoxText(), QStringLiteral("Não pode criar dependentes do item seleccionado."));
        // The number of prompts is unchanged, so the refusal came before any name was asked for.
        QCOMPARE(DialogScript::AskedTitles().size(), prompts);
        // A main item beside a third-level item: same parent, same level.
        Locate(5);
        DialogScript::AnswerPrompt(true, QStringLiteral("irmão de E"));
        QVERIFY(Run(MainFormParts(*F).ActNewSibling));
        // Item 5 lies below item 2, so its new neighbour gets 2 as parent and the third-level
        // flag.
        QCOMPARE(Stored(Key(), "NODE").toLongLong(), 2LL);
        QCOMPARE(Stored(Key(), "isTerceiro").toLongLong(), 1LL);
    }

    void blankOrCancelledNameCreatesNothing_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("name");
        QTest::newRow("cancelled") << false << "x";
        // A tab counts as blank as well, so this name is as empty as the next one.
        QTest::newRow("blanks") << true << "   \t";
        QTest::newRow("empty") << true << "";
    }
    void blankOrCancelledNameCreatesNothing() {
        QFETCH(bool, confirmed);
        QFETCH(QString, name);
        Start(SmallTree());
        DialogScript::AnswerPrompt(confirmed, name);
        // The command reports that it ran even though it creates nothing; the count is what shows
        // the outcome.
        QVERIFY(Run(MainFormParts(*F).ActNewSibling));
        QCOMPARE(StoredCount(), 5);
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("5"));
    }

    // Keys are never reused, so a catalogue that has lived long has keys beyond 16 bits; they
    // take dependents like any other, also in a catalogue made when parents were kept to 16 bits.
    void parentsBeyond32767() {
        QList<TItemRow> rows = SmallTree();
        rows << Item(40000, 0, QStringLiteral("Grande"));
        // The steps of Start are written out in this test because the file has to be changed
        // between writing the rows and starting the program.
        Folder->WriteCatalogue(rows);
        {
            // The inner block closes this connection before the program opens the file.
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            // SQLite lets its schema table be changed as plain rows only while this setting is on.
            db.exec("PRAGMA writable_schema=ON");
            // Rewrites the stored table definition so that NODE carries a range check, as in the
            // older catalogues. Under that check a dependent of item 40000 could not be stored, so
            // the program has to cope with it before the insert below.
            db.exec(
                "UPDATE sqlite_schema SET sql=replace(sql, 'NODE INTEGER', "
                "'NODE INTEGER CHECK (NODE BETWEEN -32768 AND 32767)') WHERE name='Processing'");
            db.exec("PRAGMA writable_schema=OFF");
        }
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        Locate(40000);
        DialogScript::AnswerPrompt(true, QStringLiteral("Filho grande"));
        QVERIFY(Run(MainFormParts(*F).ActNewChild));  // writes the new item at once
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        // Read back as a 64-bit number, so a parent cut down to 16 bits would show as a different
        // value.
        QCOMPARE(db.execAndGet("SELECT NODE FROM Processing WHERE NOME='Filho grande'").getInt64(),
                 int64_t(40000));
        QCOMPARE(Stored(40000, "HasDependent").toLongLong(), 1LL);
        // SQLite's integrity check also reports rows that break a CHECK, so a range check still
        // standing over the parent 40000 would show here.
        QCOMPARE(db.execAndGet("PRAGMA integrity_check").getString(), std::string("ok"));
    }

    void firstItemOfAnEmptyCatalogue() {
        Start({});
        F->UpdateActions();
        QVERIFY(MainFormParts(*F).ActNewSibling->isEnabled());
        // Each of these commands needs a current item, or something to save, and an empty
        // catalogue has neither.
        for (TAction* a : {MainFormParts(*F).ActNewChild, MainFormParts(*F).ActDelete,
                           MainFormParts(*F).ActAddPicture, MainFormParts(*F).ActDeletePicture,
                           MainFormParts(*F).ActSave})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        DialogScript::AnswerPrompt(true, QStringLiteral("Primeiro"));
        QVERIFY(Run(MainFormParts(*F).ActNewSibling));
        // The first item gets key 1 and, with no neighbour to take a place from, becomes a root
        // item.
        QCOMPARE(Stored(1, "NODE").toLongLong(), 0LL);
        QCOMPARE(Stored(1, "isPrimeiro").toLongLong(), 1LL);
        QCOMPARE(MainFormParts(*F).ZEVUVUrir1->RootNodeCount(), 1);
    }

    // On an empty catalogue the name and description take no typing (a record typed there would
    // have no place in the tree), and every command the user can reach harms nothing.
    void emptyCatalogueCommandsHarmNothing() {
        Start({});
        F->UpdateActions();
        // The keys are sent to the boxes all the same; what counts is that no text and no edit
        // comes of them.
        QTest::keyClicks(MainFormParts(*F).DBEdit1, QStringLiteral("solto"));
        QTest::keyClicks(MainFormParts(*F).DBMemo1, QStringLiteral("sem lugar"));
        F->UpdateActions();
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QString());
        QVERIFY(!MainFormParts(*F).ActSave->isEnabled());
        QCOMPARE(T->State(), dsBrowse);
        // Gives the search command a text, so that it too can be enabled and run in the loop
        // below.
        MainFormParts(*F).Edit1->setText(QStringLiteral("x"));
        for (TAction* a : {MainFormParts(*F).ActGoTop, MainFormParts(*F).ActGoUp,
                           MainFormParts(*F).ActNext, MainFormParts(*F).ActGoDown,
                           MainFormParts(*F).ActSearch, MainFormParts(*F).ActCancel}) {
            // Refreshed before each command, since the one before it may have changed what is
            // available; only commands a user could reach are run.
            F->UpdateActions();
            if (a->isEnabled()) QVERIFY2(Run(a), qPrintable(a->objectName()));
        }
        for (QPushButton* b : {MainFormParts(*F).btPKNODE, MainFormParts(*F).btNode})
            QTest::mouseClick(b, Qt::LeftButton);
        // The two buttons may open boxes, but none of the boxes shown may be an error.
        for (const TAskedDialog& box : DialogScript::Asked())
            QVERIFY2(box.Type != mtError, qPrintable(box.Text));
        QVERIFY(F->isVisible());
        QCOMPARE(StoredCount(), 0);
    }

    // Cancel throws away the edit in hand at once, and more than that only when the user agrees.
    void cancelAsksBeforeDiscardingTheBatch() {
        Start(SmallTree());
        Locate(4);
        Type(QStringLiteral("z"));
        // Moving away posts Dz into the batch; the next typing then opens a second edit, on item
        // 3.
        Locate(3);
        Type(QStringLiteral("w"));
        DialogScript::Answer(mrNo);
        QVERIFY(Run(MainFormParts(*F).ActCancel));
        // The 2 is made up of the posted change to item 4 and the edit in hand on item 3.
        QCOMPARE(LastBoxText(),
                 QStringLiteral("Deitar fora as alterações por guardar de 2 item(s)?"));
        // No must leave both parts alone: the open edit here and the posted change in the next
        // check.
        QCOMPARE(T->State(), dsEdit);
        QVERIFY(T->Connection()->BatchPending());
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActCancel));
        QVERIFY(!T->Connection()->BatchPending());
        QCOMPARE(T->State(), dsBrowse);
        // Item 4 was changed in the batch only, so its old name shows that the table, too, went
        // back to what was stored.
        QVERIFY(T->Locate(QStringLiteral("PK"), 4, 0));
        QCOMPARE(T->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("D"));
        // Only an edit in hand: no question.
        const qsizetype asked = DialogScript::Asked().size();
        // With the batch empty, this edit is the only thing Cancel can lose, so the number of
        // boxes must not grow.
        Type(QStringLiteral("q"));
        QVERIFY(Run(MainFormParts(*F).ActCancel));
        QCOMPARE(DialogScript::Asked().size(), asked);
        QCOMPARE(T->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("D"));
    }

    // A catalogue that has given out the last key an item can have says so when an item is
    // added, instead of ending the program or blaming the disk, and stays as it was.
    void theLastKeyGivenIsSaid_data() {
        QTest::addColumn<QString>("counter");
        QTest::newRow("the key field's highest") << QStringLiteral("2147483647");
        QTest::newRow("the engine's highest") << QStringLiteral("9223372036854775807");
    }
    void theLastKeyGivenIsSaid() {
        QFETCH(QString, counter);
        const QString path = Folder->WriteCatalogue(SmallTree());
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE sqlite_sequence SET seq=" + counter.toStdString());
        }
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        DialogScript::AnswerPrompt(true, QStringLiteral("novo"));
        Run(MainFormParts(*F).ActNewSibling);
        QVERIFY2(LastBoxText().contains(QStringLiteral("a última chave")) &&
                     LastBoxText().contains(QStringLiteral("2147483647")),
                 qPrintable(LastBoxText()));
        F->UpdateActions();
        QVERIFY(Run(MainFormParts(*F).ActCancel));
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("5"));
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM Processing").getInt(), 5);
    }

    void saveAndCancel() {
        Start(SmallTree());
        F->UpdateActions();
        QVERIFY(!MainFormParts(*F).ActSave->isEnabled() &&
                !MainFormParts(*F).ActCancel->isEnabled());
        QVERIFY(MainFormParts(*F).ActNewSibling->isEnabled());
        Type(QStringLiteral("x"));
        F->UpdateActions();
        QVERIFY(MainFormParts(*F).ActSave->isEnabled() && MainFormParts(*F).ActCancel->isEnabled());
        // While a record is being edited, no new item can be started beside or below it.
        QVERIFY(!MainFormParts(*F).ActNewSibling->isEnabled() &&
                !MainFormParts(*F).ActNewChild->isEnabled());
        // The tree shows the name as it is typed, before the record is posted or saved.
        QCOMPARE(NodeText(1), QStringLiteral("Ax"));
        QVERIFY(Run(MainFormParts(*F).ActCancel));
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("A"));
        // The tree has to take the old name back as well, as it had already shown the new one.
        QCOMPARE(NodeText(1), QStringLiteral("A"));
        QCOMPARE(F->StatusPanelText(1), QStringLiteral("A tabela não tem alterações por guardar"));
        Type(QStringLiteral("y"));
        QVERIFY(Run(MainFormParts(*F).ActSave));
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("Ay"));
        F->UpdateActions();
        QVERIFY(!MainFormParts(*F).ActSave->isEnabled());
        // A change posted by moving away waits in the batch, shown and saveable.
        Locate(4);
        Type(QStringLiteral("z"));
        Locate(3);
        F->UpdateActions();
        QVERIFY(MainFormParts(*F).ActSave->isEnabled() && MainFormParts(*F).ActCancel->isEnabled());
        QVERIFY(MainFormParts(*F).ActNewSibling->isEnabled());  // no record is being edited
        // Posting alone does not reach the file, which still holds D while the window shows Dz.
        QCOMPARE(Stored(4, "NOME").toString(), QStringLiteral("D"));
        QCOMPARE(F->StatusPanelText(1), QStringLiteral("A tabela TEM alterações não guardadas"));
        const auto* count = F->findChild<QLabel*>(QStringLiteral("lblUnsavedItems"));
        QCOMPARE(count->text(), QStringLiteral("1 item(s) com alterações por guardar"));
        Type(QStringLiteral("w"));  // another item in hand: two
        F->UpdateActions();
        // The label counts items, not stages: the one posted and the one in hand add up to 2.
        QCOMPARE(count->text(), QStringLiteral("2 item(s) com alterações por guardar"));
        // One save writes both the open edit on item 3 and the posted change to item 4.
        QVERIFY(Run(MainFormParts(*F).ActSave));
        QCOMPARE(Stored(4, "NOME").toString(), QStringLiteral("Dz"));
        QCOMPARE(Stored(3, "NOME").toString(), QStringLiteral("Cw"));
        F->UpdateActions();
        // With nothing unsaved the label stands empty instead of showing a count of 0.
        QCOMPARE(count->text(), QString());
        QCOMPARE(F->StatusPanelText(1), QStringLiteral("A tabela não tem alterações por guardar"));
    }

    // A description longer than the window lays out (a file made elsewhere) is shown in part,
    // cannot be typed into, and stays whole in the file when the item's name is saved.
    void aHugeDescriptionIsShownInPartAndKeptWhole() {
        QList<TItemRow> rows = SmallTree();
        const QString huge = QString(TDBMemo::ShownLimit + 5000, u'd') + QStringLiteral("FIM");
        rows[0].DESCRICAO = huge;
        Start(rows);
        Locate(1);
        TDBMemo* memo = MainFormParts(*F).DBMemo1;
        QVERIFY(memo->isReadOnly());
        const QString shown = memo->toPlainText();
        QVERIFY(shown.size() < TDBMemo::ShownLimit + 1000);
        QVERIFY(!shown.contains(QStringLiteral("FIM")));
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("xyz"));
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->toPlainText(), shown);
        Type(QStringLiteral("n"));
        QVERIFY(Run(MainFormParts(*F).ActSave));
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("An"));
        QCOMPARE(Stored(1, "DESCRICAO").toString(), huge);
        Locate(2);
        QVERIFY(!memo->isReadOnly());
    }

    // Who changed what: the item's history (Ctrl+H) lists a saved rename under the system user
    // and puts the old name back as an unsaved edit; a branch deleted the only way the program
    // allows, dependents first, comes back whole from the deleted items, picture and all, saved
    // at once.
    void historyPutsValuesAndBranchesBack() {
        // A real PNG of 3 by 2 pixels, encoded into the byte array through the buffer, so the
        // bytes that come back can be compared exactly.
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QList<TItemRow> rows = SmallTree();
        // Entry 4 of the list is item 5, the dependent that is deleted first and must return with
        // its picture.
        rows[4].IMAGEM = picture;
        Start(rows);
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        const auto press = [this](int key, Qt::KeyboardModifiers mods) {
            F->UpdateActions();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
            F->UpdateActions();
        };
        Locate(2);
        MainFormParts(*F).DBEdit1->setFocus();
        Type(QStringLiteral("x"));
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(2, "NOME").toString(), QStringLiteral("Bx"));
        // Chooses the first row of the list that the history box is about to show.
        DialogScript::AnswerChoices({0});
        press(Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(DialogScript::Asked().last().Caption, QStringLiteral("Histórico do item \"Bx\""));
        // The row ends with the user, the kind of change, the field, the old value and the new
        // one. What stands before the user is not compared.
        QVERIFY2(LastBoxText().contains(
                     QStringLiteral(" | %1 | alterado | Nome | B | Bx").arg(SystemUserName())),
                 qPrintable(LastBoxText()));
        // Putting the value back fills the name box but writes nothing: the file holds Bx until
        // the next save.
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("B"));
        QCOMPARE(Stored(2, "NOME").toString(), QStringLiteral("Bx"));  // until saved
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(2, "NOME").toString(), QStringLiteral("B"));
        // Item 5 goes before item 2, because an item with dependents is refused.
        for (int key : {5, 2}) {
            Locate(key);
            DialogScript::Answer(mrYes);
            QVERIFY(Run(MainFormParts(*F).ActDelete));
        }
        QCOMPARE(StoredCount(), 3);
        // A name being typed meanwhile stays, unsaved, through the items read again.
        Locate(1);
        MainFormParts(*F).DBEdit1->setFocus();
        // Leaves an unsaved Az on item 1, while bringing the branch back writes to the file and
        // reads the items again.
        Type(QStringLiteral("z"));
        DialogScript::AnswerChoices({0});
        F->FindMenuItem(QStringLiteral("ItensApagados"))->trigger();
        QVERIFY(T->Connection()->BatchPending());
        // The branch's immediate save must not take the unrelated edit along, so the file still
        // holds A.
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("A"));
        QVERIFY2(LastBoxText().contains(QStringLiteral("\nB | 1 | ")), qPrintable(LastBoxText()));
        // One choice brings back both items, the 3 that were left growing to 5.
        QCOMPARE(StoredCount(), 5);
        // The dependent must be under its old parent, with its level and the parent's flag, or the
        // tree could not place it properly.
        QCOMPARE(Stored(5, "NODE").toLongLong(), 2LL);
        QCOMPARE(Stored(5, "isTerceiro").toLongLong(), 1LL);
        QCOMPARE(Stored(2, "HasDependent").toLongLong(), 1LL);
        QCOMPARE(StoredBytes(5, "IMAGEM"), picture);
        // The top of the returned branch becomes the current item, away from item 1 where the
        // typing was.
        QCOMPARE(Key(), 2LL);
        QCOMPARE(NodeText(2), QStringLiteral("B"));
        Locate(1);
        // Back on item 1, the typed name is still there although the rows were read again.
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("Az"));
    }

    void deleteRefusesItemsWithDependents() {
        QList<TItemRow> rows = SmallTree();
        // The refusal for item 2 therefore has to come from looking for real dependents and not
        // from the flag.
        rows[1].HasDependent = false;  // B has E, but its flag says otherwise
        Start(rows);
        // Item 1 has the flag set and item 2 does not; both must be refused with the same words.
        for (int key : {1, 2}) {
            Locate(key);
            QVERIFY(Run(MainFormParts(*F).ActDelete));
            QCOMPARE(DialogScript::Asked().last().Caption, QStringLiteral("Informação"));
            // The refusal only informs, so no answer is set for it.
            QCOMPARE(
                LastBoxText(),
                QStringLiteral("O item seleccionado tem dependentes.\rNão pode ser eliminado."));
        }
        QCOMPARE(StoredCount(), 5);
    }

    void deleteAsksAndKeepsParentsRight() {
        Start(SmallTree());
        Locate(5);
        DialogScript::Answer(mrNo);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        const TAskedDialog& q = DialogScript::Asked().last();
        QCOMPARE(q.Text,
                 QStringLiteral("Eliminar o item 'E'?"));  // the built-in default: one apostrophe
        // No is the preselected button, so pressing Enter by mistake deletes nothing.
        QCOMPARE(q.DefaultButton, int(mbNo));
        QCOMPARE(StoredCount(), 5);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        // This text is what Stored gives for a missing row, as opposed to a row whose name is
        // empty.
        QCOMPARE(Stored(5, "NOME").toString(), QStringLiteral("<no item>"));
        // Deleting E also has to correct its parent in the file, or B would go on being shown as
        // having dependents.
        QCOMPARE(Stored(2, "HasDependent").toLongLong(), 0LL);  // its last dependent is gone
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("4"));
        // ...so B itself can go now.
        Locate(2);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        // Two of the five items are gone, E and then B, which could not have been deleted before
        // E.
        QCOMPARE(StoredCount(), 3);
    }

    void dependentsLabelFollowsTheCurrentItem() {
        Start(SmallTree());
        QCOMPARE(MainFormParts(*F).lblHasDependent->text(), QStringLiteral("Com dependente(s)"));
        // Item 4 has no dependents, so the label must change with the current item and not only
        // after an edit.
        Locate(4);
        QCOMPARE(MainFormParts(*F).lblHasDependent->text(), QStringLiteral("Sem dependente(s)"));
    }

    void levelPicturesAndColours() {
        QList<TItemRow> rows = SmallTree();
        Start(rows);
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        // Item 5 lies below 2, which lies below 1, so both are opened to bring it into view.
        tree->SetExpanded(tree->FindNode(1), true);
        tree->SetExpanded(tree->FindNode(2), true);
        QCOMPARE(tree->NodeTextColour(tree->FindNode(1), 0), QColor(0, 0, 128));
        QCOMPARE(tree->NodeTextColour(tree->FindNode(2), 0), QColor(0, 0, 0));
        QCOMPARE(tree->NodeTextColour(tree->FindNode(5), 0), QColor(0, 128, 0));
        // Equal cache keys mean the same image object from the list, not just a picture that looks
        // alike. Index 2 is the third level.
        QCOMPARE(tree->NodeImage(tree->FindNode(5), 0, true).cacheKey(),
                 MainFormParts(*F).ImgListNodes[2].cacheKey());
        // Several flags: the first decides; none: no picture, the tree's own colour.
        TDTNodeItem* e = tree->GetListNode(tree->FindNode(4));
        // The second and the fourth flag are set; the second comes first, so the node takes
        // picture 1 and the second level's black.
        e->SetParam(QVariantList{false, true, false, true, false});
        QCOMPARE(tree->NodeImage(tree->FindNode(4), 0, false).cacheKey(),
                 MainFormParts(*F).ImgListNodes[1].cacheKey());
        QCOMPARE(tree->NodeTextColour(tree->FindNode(4), 0), QColor(0, 0, 0));
        e->SetParam(QVariantList{false, false, false, false, false});
        QVERIFY(tree->NodeImage(tree->FindNode(4), 0, false).isNull());
        // An invalid colour means that the tree uses its own, so this must not be read as black.
        QVERIFY(!tree->NodeTextColour(tree->FindNode(4), 0).isValid());
    }

    void treeBoxesSpeakTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("missing");
        QTest::newRow("Português")
            << "Português"
            << "Pergunta"
            << "Mover o item \"D\" para o item \"A\"?"
            << "Não é possível encontrar o item pai (PK=77). A estrutura do catálogo está "
               "danificada.";
        QTest::newRow("English")
            << "English"
            << "Question"
            << "Move item \"D\" into item \"A\"?"
            << "Cannot find the parent item (PK=77). The structure of the catalogue is damaged.";
        QTest::newRow("Français")
            << "Français"
            << "Question"
            << "Déplacer l'élément « D » dans l'élément « A » ?"
            << "Impossible de trouver l'élément parent (PK=77). La structure du catalogue est "
               "endommagée.";
        QTest::newRow("Español")
            << "Español"
            << "Pregunta"
            << "¿Mover el elemento «D» al elemento «A»?"
            << "No se encuentra el elemento padre (PK=77). La estructura del catálogo está "
               "dañada.";
    }
    void treeBoxesSpeakTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, question);
        QFETCH(QString, missing);
        // Item 9 names a parent, 77, that is not among the rows, which provokes the second message
        // of each language.
        Start(SmallTree() << Item(9, 77, QStringLiteral("Órfão"), 2));
        const QHash<QString, TAction*> actions{
            {QStringLiteral("Português"), MainFormParts(*F).ActPortuguese},
            {QStringLiteral("English"), MainFormParts(*F).ActEnglish},
            {QStringLiteral("Français"), MainFormParts(*F).ActFrench},
            {QStringLiteral("Español"), MainFormParts(*F).ActSpanish}};
        // The language in use at the start needs no switch, so its texts are checked as the
        // program came up.
        if (language != F->sLanguage) QVERIFY(Run(actions.value(language)));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(4);
        // The two hooks stand for a drag with the mouse: the first picks up the current item D,
        // the second drops it at the middle of A's row.
        tree->StartDragHook();
        // No keeps the tree as it was; only the wording of the question matters here.
        DialogScript::Answer(mrNo);
        tree->DragDropHook(tree, tree->visualRect(tree->IndexOf(tree->FindNode(1))).center());
        QCOMPARE(DialogScript::Asked().size(), 1);
        QCOMPARE(DialogScript::Asked().last().Caption, caption);
        QCOMPARE(LastBoxText(), question);
        Locate(9);
        // One box came from the drop and one from reaching the orphan.
        QCOMPARE(DialogScript::Asked().size(), 2);
        QCOMPARE(LastBoxText(), missing);
        // Leaves the orphan and returns to it: a message at every visit would raise the count to
        // 3.
        Locate(1);
        Locate(9);
        QCOMPARE(DialogScript::Asked().size(), 2);  // told once
    }

    void aSavedMoveStoresItsLevelAndMarks() {
        Start(SmallTree());
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(5);  // E, B's only dependent, onto D
        tree->StartDragHook();
        DialogScript::Answer(mrYes);
        tree->DragDropHook(tree, tree->visualRect(tree->IndexOf(tree->FindNode(4))).center());
        // The drop only opens an edit on the moved item; nothing has been written yet.
        QCOMPARE(T->State(), dsEdit);
        // The actions are refreshed only if Save is not enabled yet, as the comma expression runs
        // just when the first test fails.
        QVERIFY(MainFormParts(*F).ActSave->isEnabled() ||
                (F->UpdateActions(), MainFormParts(*F).ActSave->isEnabled()));
        QVERIFY(Run(MainFormParts(*F).ActSave));
        // D is a root item, so below it E rises from the third level to the second. The save has
        // to write the new parent, both level flags, and the dependent flags of the old and the
        // new parent.
        QCOMPARE(Stored(5, "NODE").toLongLong(), 4LL);
        QCOMPARE(Stored(5, "isSegundo").toLongLong(), 1LL);
        QCOMPARE(Stored(5, "isTerceiro").toLongLong(), 0LL);
        QCOMPARE(Stored(2, "HasDependent").toLongLong(), 0LL);
        QCOMPARE(Stored(4, "HasDependent").toLongLong(), 1LL);
        // The tree must agree with the file without being read again: B loses its branch and D
        // gains one.
        QVERIFY(!tree->HasChildren(tree->FindNode(2)));
        QVERIFY(tree->HasChildren(tree->FindNode(4)));
        QCOMPARE(tree->NodeTextColour(tree->FindNode(5), 0),
                 QColor(0, 0, 0));  // a second-level item now
    }

    void deletingTheLastDependentClearsTheMark() {
        Start(SmallTree());
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(5);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        // With the item gone, the focus goes to its parent, so the label checked below speaks of
        // B.
        QCOMPARE(tree->FocusedNode(), tree->FindNode(2));
        QVERIFY(!tree->HasChildren(tree->FindNode(2)));
        QCOMPARE(MainFormParts(*F).lblHasDependent->text(), QStringLiteral("Sem dependente(s)"));
    }

    // Ctrl-clicked items move together, by Ctrl+X and Ctrl+V and by "Mover para...": one
    // question names the one refused and the rest move, as one action undone and redone whole.
    void severalItemsMoveTogetherUnderOneQuestion() {
        Start(SmallTree());  // A(1): B(2): E(5); A: C(3); D(4)
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(5);  // every branch open
        tree->setFocus();
        Pick({2, 3, 4});
        QCOMPARE(Key(), 4LL);  // the last one clicked is the current record
        QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
        Pick({5});
        DialogScript::Answer(mrYes);
        QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(LastBoxText(),
                 QStringLiteral("Mover 2 itens para o item \"E\"?\n\nEstes ficam onde estão:\n"
                                "\"B\" não pode ser movido para \"E\": um item não pode tornar-se "
                                "dependente dos seus próprios dependentes."));
        QCOMPARE(ParentsShown({2, 3, 4}), QStringLiteral("1 5 5"));
        QCOMPARE(tree->SelectedNodes(),
                 (QList<TVirtualNode*>{tree->FindNode(3), tree->FindNode(4)}));
        QCOMPARE(tree->FocusedNode(), tree->FindNode(Key()));
        QCOMPARE(Stored(3, "NODE").toLongLong(), 1LL);  // waiting for the save
        F->UpdateActions();
        QCOMPARE(CaptionOf(F->FindMenuItem(QStringLiteral("Desfazer1"))).remove(u'&'),
                 QStringLiteral("Desfazer a mudança de lugar de 2 itens"));
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        PELIDOR_TRY_COMPARE(ParentsShown({2, 3, 4}), QStringLiteral("1 1 0"));
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_Y, Qt::ControlModifier);
        PELIDOR_TRY_COMPARE(ParentsShown({2, 3, 4}), QStringLiteral("1 5 5"));
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
        for (const auto& [key, parent, level] :
             {std::tuple{3, 5, "isQuarto"}, {4, 5, "isQuarto"}}) {
            QCOMPARE(Stored(key, "NODE").toLongLong(), qlonglong(parent));
            QCOMPARE(Stored(key, level).toLongLong(), 1LL);
        }
        QCOMPARE(Stored(4, "isPrimeiro").toLongLong(), 0LL);
        QCOMPARE(Stored(5, "HasDependent").toLongLong(), 1LL);
        QCOMPARE(Stored(1, "HasDependent").toLongLong(), 1LL);  // B is still A's

        // Editar > Mover para...: the item found by part of its name.
        Pick({3, 4});
        QAction* moveTo = F->FindMenuItem(QStringLiteral("MoverPara"));
        QVERIFY(moveTo);
        QCOMPARE(CaptionOf(moveTo).remove(u'&'), QStringLiteral("Mover para..."));
        QString listed;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("MoveToName"));
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("MoveToList"));
            QTest::keyClicks(name, QStringLiteral("a"));
            // The list follows once the typing pauses.
            QTRY_VERIFY_WITH_TIMEOUT(list->count() == 1, WaitMs);
            listed = list->item(0)->text();
            QTest::keyClick(name, Qt::Key_Return);
        });
        DialogScript::Answer(mrYes);
        moveTo->trigger();
        QCOMPARE(listed, QStringLiteral("A"));
        QCOMPARE(LastBoxText(), QStringLiteral("Mover 2 itens para o item \"A\"?"));
        QCOMPARE(ParentsShown({3, 4}), QStringLiteral("1 1"));
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(3, "NODE").toLongLong(), 1LL);
        QCOMPARE(Stored(4, "isSegundo").toLongLong(), 1LL);
        QCOMPARE(Stored(5, "HasDependent").toLongLong(), 0LL);  // E has none left
    }

    // Delete with several picked deletes those without dependents under one question that
    // names the others; with none of them free, it says why and deletes nothing.
    void deletingSeveralSparesThoseWithDependents() {
        Start(SmallTree());
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(5);
        tree->setFocus();
        Pick({1, 2});
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QCOMPARE(DialogScript::Asked().last().Caption, QStringLiteral("Informação"));
        QCOMPARE(LastBoxText(), QStringLiteral("O item seleccionado tem dependentes.\rNão pode ser "
                                               "eliminado.\rA\rB"));
        Pick({2, 3, 4});
        DialogScript::Answer(mrNo);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        const QString question = QStringLiteral(
            "Eliminar estes 2 itens?\rC\rD\r\rEstes têm dependentes e não são "
            "eliminados:\rB");
        QCOMPARE(LastBoxText(), question);
        QCOMPARE(StoredCount(), 5);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QCOMPARE(LastBoxText(), question);
        QCOMPARE(StoredCount(), 3);
        for (int key : {3, 4})
            QCOMPARE(Stored(key, "NOME").toString(), QStringLiteral("<no item>"));
        QCOMPARE(Stored(1, "HasDependent").toLongLong(), 1LL);
        QVERIFY(!tree->FindNode(3) && !tree->FindNode(4));
        QCOMPARE(MainFormParts(*F).lblCount->text(), QStringLiteral("3"));
        QCOMPARE(T->Connection()->BatchPending(), false);  // written at once, as one delete is
        // One free among those picked is asked about as one item is.
        Pick({1, 5});
        DialogScript::Answer(mrNo);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QCOMPARE(LastBoxText(),
                 QStringLiteral("Eliminar o item 'E'?\r\rEstes têm dependentes e não "
                                "são eliminados:\rA"));
    }

    // Exportar ramo with several picked writes their branches, one after another in tree order.
    void theBranchExportTakesThePickedItems() {
        Start(SmallTree());
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        Locate(5);
        MainFormParts(*F).ZEVUVUrir1->setFocus();
        Pick({4, 2, 5});  // E inside B comes with B, once
        const QString csv = Folder->File(QStringLiteral("ramos.csv"));
        DialogScript::AnswerFile(csv);
        F->UpdateActions();
        F->findChild<QAction*>(QStringLiteral("ExportarRamo"))->trigger();
        QStringList keys;
        const QList<QByteArray> lines = ReadFileBytes(csv).split('\n');
        for (const QByteArray& line : lines.mid(1))
            if (!line.trimmed().isEmpty()) keys << QString::fromUtf8(line.split(',').first());
        QCOMPARE(keys.join(u' '), QStringLiteral("2 5 4"));
        QVERIFY(LastBoxText().startsWith(QStringLiteral("3 item(s)")));
    }

    // Tags are typed under the description (the catalogue's offered), shown as chips, removed
    // with Delete, saved at once through a second connection's view, kept once whatever their
    // case and accents, found by the search, carried by a duplicate once it is saved, and gone
    // with their item.
    void tagsAreTypedShownSearchedAndCopied() {
        Start(SmallTree());
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        auto* edit = F->findChild<QLineEdit*>(QStringLiteral("TagEdit"));
        auto* chips = F->findChild<QListWidget*>(QStringLiteral("TagChips"));
        QVERIFY(edit && chips);
        const auto stored = [this](qint64 item) {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
            if (!db.tableExists("Processing_Tags")) return QString();
            SQLite::Statement q(db,
                                "SELECT group_concat(TAG, '|') FROM (SELECT TAG FROM "
                                "Processing_Tags WHERE ITEM=? ORDER BY TAG_CI)");
            q.bind(1, static_cast<int64_t>(item));
            return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
        };
        const auto shown = [chips] {
            QStringList tags;
            for (int i = 0; i < chips->count(); ++i) tags << chips->item(i)->text();
            return tags.join(u'|');
        };
        const auto typeTag = [edit](const QString& tag) {
            edit->setFocus();
            // Key by key, accented letters too (QTest's own typing knows only ASCII).
            for (QChar c : tag) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
                QApplication::sendEvent(edit, &release);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        };
        Locate(4);
        PELIDOR_TRY_VERIFY(edit->isEnabled());
        QCOMPARE(stored(4), QString());  // a catalogue without tags has no table for them
        typeTag(QStringLiteral("  Promoção "));
        typeTag(QStringLiteral("promocao"));  // the same tag
        typeTag(QStringLiteral("Verão"));
        PELIDOR_TRY_COMPARE(shown(), QStringLiteral("Promoção|Verão"));
        QCOMPARE(stored(4), QStringLiteral("Promoção|Verão"));
        QVERIFY(edit->text().isEmpty());
        // Another item's tag is offered from the catalogue's as it is typed.
        Locate(5);
        PELIDOR_TRY_COMPARE(shown(), QString());
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ver"));
        QCompleter* completer = edit->completer();
        PELIDOR_TRY_COMPARE(completer->completionCount(), 1);
        QCOMPARE(completer->currentCompletion(), QStringLiteral("Verão"));
        QTest::keyClick(completer->popup() ? static_cast<QWidget*>(completer->popup()) : edit,
                        Qt::Key_Escape);
        edit->clear();
        typeTag(QStringLiteral("Novidade"));
        PELIDOR_TRY_COMPARE(stored(5), QStringLiteral("Novidade"));
        // Delete on a chosen chip removes that tag.
        Locate(4);
        PELIDOR_TRY_COMPARE(shown(), QStringLiteral("Promoção|Verão"));
        chips->setFocus();
        chips->setCurrentRow(1);
        QTest::keyClick(chips, Qt::Key_Delete);
        PELIDOR_TRY_COMPARE(stored(4), QStringLiteral("Promoção"));
        QCOMPARE(shown(), QStringLiteral("Promoção"));
        // The search finds an item by the beginning of a tag, accents aside.
        Locate(1);
        SearchFor(QStringLiteral("ScopeTags"), QStringLiteral("PROMO"));
        QCOMPARE(Key(), 4LL);
        // A duplicate takes no tag before it is saved, and its original's when it is.
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        MainFormParts(*F).ZEVUVUrir1->setFocus();
        F->UpdateActions();
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_D, Qt::ControlModifier);
        const qint64 copy = Key();
        QVERIFY(copy > 5);
        PELIDOR_TRY_VERIFY(!edit->isEnabled());
        F->UpdateActions();
        QTest::keyClick(MainFormParts(*F).ZEVUVUrir1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(copy), QStringLiteral("Promoção"));
        PELIDOR_TRY_VERIFY(edit->isEnabled());
        // Deleted, an item's tags go with it.
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QCOMPARE(stored(copy), QString());
        QCOMPARE(stored(4), QStringLiteral("Promoção"));
    }

    // Editar > Campos do catálogo defines fields; each item shows those of its level under its
    // description, typed like its name: checked by kind, pending until saved, undone, posted
    // when the user goes on without Enter, searched, duplicated.
    void catalogueFieldsAreDefinedAndTypedAsPendingEdits() {
        Start(SmallTree());  // A(1): B(2): E(5); A: C(3); D(4)
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        const auto stored = [this](const QString& sql) {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(db, sql.toStdString());
            QStringList rows;
            while (q.executeStep()) {
                QStringList row;
                for (int i = 0; i < q.getColumnCount(); ++i)
                    row << (q.getColumn(i).isNull()
                                ? QStringLiteral("-")
                                : QString::fromStdString(q.getColumn(i).getString()));
                rows << row.join(u',');
            }
            return rows.join(u'|');
        };
        QAction* entry = F->FindMenuItem(QStringLiteral("CamposDoCatalogo"));
        QVERIFY(entry);
        QCOMPARE(CaptionOf(entry).remove(u'&'), QStringLiteral("Campos do catálogo..."));
        bool worked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* add = dialog->findChild<QPushButton*>(QStringLiteral("AddField"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("FieldName"));
            auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("FieldKind"));
            const auto kindBy = [kind](int downs) {
                kind->setFocus();
                for (int i = 0; i < downs; ++i) QTest::keyClick(kind, Qt::Key_Down);
            };
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::keyClicks(name, QStringLiteral("Preco"));  // typed over "Novo campo"
            kindBy(3);                                        // Money
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("FieldCurrency")),
                             QStringLiteral("eur"));
            QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("FieldInTree")),
                              Qt::LeftButton);  // beside the names
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::keyClicks(name, QStringLiteral("Peso"));
            kindBy(2);  // Decimal
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("FieldUnit")),
                             QStringLiteral("kg"));
            for (int level : {1, 3, 4, 5})  // shown by the second level's items only
                QTest::mouseClick(
                    dialog->findChild<QCheckBox*>(QStringLiteral("FieldLevel%1").arg(level)),
                    Qt::LeftButton);
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            worked = !dialog->isVisible();
            if (!worked) dialog->reject();  // refused: the box says why
        });
        entry->trigger();
        QVERIFY2(worked, qPrintable(LastBoxText()));
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        QCOMPARE(stored(QStringLiteral("SELECT ID, NAME, KIND, CURRENCY, UNIT, LEVELS FROM "
                                       "Processing_Fields ORDER BY POS")),
                 QStringLiteral("1,Preco,money,EUR,,31|2,Peso,decimal,,kg,2"));
        // The tree shows the price beside each name, under a header, right-aligned.
        const auto besideName = [tree](int key) {
            const QModelIndex index = tree->TreeModel()->IndexOf(tree->FindNode(key), 1);
            return index.data().toString();
        };
        PELIDOR_TRY_VERIFY(!tree->isHeaderHidden());
        QCOMPARE(tree->TreeModel()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Preco (EUR)"));
        QCOMPARE(
            tree->TreeModel()->IndexOf(tree->FindNode(1), 1).data(Qt::TextAlignmentRole).toInt() &
                Qt::AlignRight,
            int(Qt::AlignRight));
        const QChar point = QLocale().decimalPoint().front();
        const auto edit = [this](int field) {
            return F->findChild<QLineEdit*>(QStringLiteral("FieldF%1").arg(field));
        };
        // A top item shows the price, and not the weight.
        Locate(1);
        PELIDOR_TRY_VERIFY(edit(1) && edit(1)->isVisible());
        QVERIFY(!edit(2));
        // A bad amount is refused with why, and the typing stays for the user to mend.
        edit(1)->setFocus();
        QTest::keyClicks(edit(1), QStringLiteral("12,5x"));
        QTest::keyClick(edit(1), Qt::Key_Return);
        QVERIFY2(LastBoxText().contains(QStringLiteral("'12,5x'")), qPrintable(LastBoxText()));
        QCOMPARE(edit(1)->text(), QStringLiteral("12,5x"));
        QVERIFY(!T->Connection()->BatchPending());
        edit(1)->selectAll();
        QTest::keyClicks(edit(1), QStringLiteral("12,5"));
        QTest::keyClick(edit(1), Qt::Key_Return);
        QCOMPARE(edit(1)->text(), QStringLiteral("12") + point + QStringLiteral("50"));
        QVERIFY(T->Connection()->BatchPending());
        QCOMPARE(besideName(1),
                 QStringLiteral("12") + point + QStringLiteral("50"));  // unsaved
        QCOMPARE(besideName(4), QString());
        QCOMPARE(stored(QStringLiteral("SELECT F1 FROM Processing_Values")), QString());
        F->UpdateActions();
        QCOMPARE(F->UnsavedItemCount(), 1);
        // Undone and redone from the tree, as the name is.
        tree->setFocus();
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!T->Connection()->BatchPending());
        PELIDOR_TRY_COMPARE(edit(1)->text(), QString());
        QCOMPARE(besideName(1), QString());
        QVERIFY(!T->Connection()->BatchPending());
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_Y, Qt::ControlModifier);
        PELIDOR_TRY_COMPARE(edit(1)->text(), QStringLiteral("12") + point + QStringLiteral("50"));
        // Unsaved, the value is found by the search.
        Locate(4);
        SearchFor(QStringLiteral("ScopeFields"), QStringLiteral("12,5"));
        QCOMPARE(Key(), 1LL);
        tree->setFocus();
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(QStringLiteral("SELECT ITEM, F1, F2 FROM Processing_Values")),
                 QStringLiteral("1,12.50,-"));
        // Who typed it, in the item's history under the field's name; the value before (none)
        // is put back from there as an unsaved change, and undone.
        DialogScript::AnswerChoices({0});
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
        QVERIFY2(
            LastBoxText().contains(
                QStringLiteral(" | %1 | alterado | Preco |  | 12%2").arg(SystemUserName(), point)),
            qPrintable(LastBoxText()));
        QVERIFY(T->Connection()->BatchPending());
        QCOMPARE(edit(1)->text(), QString());
        QCOMPARE(besideName(1), QString());
        tree->setFocus();
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!T->Connection()->BatchPending());
        PELIDOR_TRY_COMPARE(edit(1)->text(), QStringLiteral("12") + point + QStringLiteral("50"));
        // The search finds an item by part of a value, typed as the user writes numbers.
        Locate(4);
        SearchFor(QStringLiteral("ScopeFields"), QStringLiteral("12,5"));
        QCOMPARE(Key(), 1LL);
        // A second level item shows both; what is typed without Enter goes with the item when
        // the user moves on, and with the save.
        Locate(2);
        PELIDOR_TRY_VERIFY(edit(2) && edit(2)->isVisible());
        edit(2)->setFocus();
        QTest::keyClicks(edit(2), QStringLiteral("1,250"));
        Locate(4);
        PELIDOR_TRY_VERIFY(!edit(2));
        Locate(2);
        PELIDOR_TRY_VERIFY(edit(2));
        PELIDOR_TRY_COMPARE(edit(2)->text(), QStringLiteral("1") + point + QStringLiteral("25"));
        edit(1)->setFocus();
        QTest::keyClicks(edit(1), QStringLiteral("3"));
        F->UpdateActions();
        QTest::keyClick(edit(1), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(QStringLiteral("SELECT ITEM, F1, F2 FROM Processing_Values ORDER BY ITEM")),
                 QStringLiteral("1,12.50,-|2,3.00,1.25"));
        QVERIFY(!T->Connection()->BatchPending());
        // Deleted, an item takes its values along.
        Locate(5);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        // One typed and not yet posted when the item is deleted: it goes with the item.
        Locate(3);
        PELIDOR_TRY_VERIFY(edit(1));
        edit(1)->setFocus();
        QTest::keyClicks(edit(1), QStringLiteral("9"));
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QCOMPARE(stored(QStringLiteral("SELECT ITEM FROM Processing_Values ORDER BY ITEM")),
                 QStringLiteral("1|2"));
        QVERIFY(!T->Connection()->BatchPending());
        // A duplicate has its original's values, pending as it is, and saved with it.
        Locate(2);
        tree->setFocus();
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
        const qint64 copy = Key();
        QVERIFY(copy > 5);
        PELIDOR_TRY_VERIFY(edit(2));
        PELIDOR_TRY_COMPARE(edit(2)->text(), QStringLiteral("1") + point + QStringLiteral("25"));
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(QStringLiteral("SELECT ITEM, F1, F2 FROM Processing_Values ORDER BY ITEM")),
                 QStringLiteral("1,12.50,-|2,3.00,1.25|%1,3.00,1.25").arg(copy));
    }

    // The filter below the tree shows only the items that carry every tag typed, with the items
    // above them; walks stay in it; a search for an item outside it shows the whole tree again.
    void theTagFilterShowsTaggedItemsAndTheirAncestors() {
        Start(SmallTree());  // A(1): B(2): E(5); A: C(3); D(4)
        TCatalogueStore& store = T->Connection()->Store();
        ItemTags::Add(store, 5, QStringLiteral("Promoção"));
        ItemTags::Add(store, 5, QStringLiteral("Verão"));
        ItemTags::Add(store, 4, QStringLiteral("promoção"));
        ItemTags::Add(store, 3, QStringLiteral("Outro"));
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        auto* filter = F->findChild<QLineEdit*>(QStringLiteral("TagFilter"));
        QVERIFY(filter);
        // What the tree shows, opened all the way down.
        const auto shown = [tree] {
            QStringList names;
            std::function<void(TVirtualNode*, int)> walk = [&](TVirtualNode* node, int depth) {
                tree->TreeModel()->InitChildren(node);
                for (int i = 0; i < node->ChildCount(); ++i) {
                    names << QString(depth, u'-') + tree->NodeText(node->Child(i), 0);
                    walk(node->Child(i), depth + 1);
                }
            };
            walk(tree->RootNode(), 0);
            return names.join(u' ');
        };
        const auto filterBy = [filter](const QString& text) {
            filter->setFocus();
            filter->selectAll();  // typed over
            QTest::keyClicks(filter, text);
            QTest::keyClick(filter, Qt::Key_Return);
        };
        Locate(3);  // C, which the filter leaves out
        filterBy(QStringLiteral("promocao"));
        QCOMPARE(shown(), QStringLiteral("A -B --E D"));
        QCOMPARE(Key(), 1LL);  // the first item shown is the current one
        QCOMPARE(F->StatusPanelText(0), QStringLiteral("2 item(ns) têm estes marcadores."));
        QList<qlonglong> walked;
        for (int i = 0; i < 4; ++i) {
            F->UpdateActions();
            Run(MainFormParts(*F).ActNext);
            walked << Key();
        }
        QCOMPARE(walked, (QList<qlonglong>{2, 5, 4, 4}));
        // Every tag typed, the last one offered as it is typed.
        filter->setFocus();
        filter->selectAll();
        QTest::keyClick(filter, Qt::Key_Delete);
        QTest::keyClicks(filter, QStringLiteral("promocao; ver"));
        QCompleter* completer = filter->completer();
        PELIDOR_TRY_COMPARE(completer->currentCompletion(), QStringLiteral("promocao; Verão"));
        // Enter in the list of tags offered takes the one marked; Enter again filters.
        PELIDOR_TRY_VERIFY(completer->popup()->isVisible());
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(filter->text(), QStringLiteral("promocao; Verão"));
        QTest::keyClick(filter, Qt::Key_Return);
        PELIDOR_TRY_COMPARE(shown(), QStringLiteral("A -B --E"));
        // None carries them: said, and the tree stays as it was.
        filterBy(QStringLiteral("nenhum"));
        QCOMPARE(F->StatusPanelText(0),
                 QStringLiteral("Nenhum item tem todos estes marcadores: nenhum"));
        QCOMPARE(shown(), QStringLiteral("A -B --E"));
        // A search that finds an item outside the filter shows the whole tree.
        SearchFor(QStringLiteral("ScopeBegins"), QStringLiteral("C"));
        QCOMPARE(Key(), 3LL);
        QCOMPARE(shown(), QStringLiteral("A -B --E -C D"));
        QVERIFY(filter->text().isEmpty());
        // Emptied, the box shows the whole tree too.
        filterBy(QStringLiteral("outro"));
        QCOMPARE(shown(), QStringLiteral("A -C"));
        filter->setFocus();
        filter->selectAll();
        QTest::keyClick(filter, Qt::Key_Delete);
        QCOMPARE(shown(), QStringLiteral("A -B --E -C D"));
    }

    // Of many tagged, the filter shows the first at once and then all of them.
    void theTagFilterOfManyEndsWithAllOfThem() {
        Start(SmallTreeAndMany(1300, 4, 0));  // D(4) holds items 6 to 1300
        {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            for (const TStatement& st : TFileStore::TagsSql(ItemSchema::Description()))
                db.exec(st.Sql.toStdString());
            db.exec(
                "INSERT INTO Processing_Tags SELECT PK, 'Lote', 'lote' FROM Processing WHERE "
                "PK >= 6 OR PK = 3");
        }
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        auto* filter = F->findChild<QLineEdit*>(QStringLiteral("TagFilter"));
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("lote"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(Key(), 1LL);  // A, shown above C, stays the current item
        QVERIFY(tree->FindNode(3) && tree->Expanded(tree->FindNode(1)));  // C in sight
        QCOMPARE(F->StatusPanelText(0), QStringLiteral("1296 item(ns) têm estes marcadores."));
        QCOMPARE(tree->RootNodeCount(), 2);  // A and D
        TVirtualNode* d = tree->FindNode(4);
        QVERIFY(d);
        tree->TreeModel()->InitChildren(d);
        QCOMPARE(d->ChildCount(), 1295);
        TVirtualNode* a = tree->FindNode(1);
        tree->TreeModel()->InitChildren(a);
        QCOMPARE(a->ChildCount(), 1);  // C alone: B carries no tag
    }

    // Under the description: when and by whom the item was made and last changed, from the
    // history; unknown for an item older than its history, and another program said as such.
    void anItemSaysWhenAndByWhomItWasMadeAndChanged() {
        Start(SmallTree());
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        auto* dates = F->findChild<QLabel*>(QStringLiteral("lblItemDates"));
        QVERIFY(dates);
        const QString user = SystemUserName();
        Locate(5);
        PELIDOR_TRY_COMPARE(dates->text(), QStringLiteral("Criação: desconhecida"));
        QVERIFY(dates->isVisible());
        // A rename saved with Ctrl+S.
        TDBEdit* name = MainFormParts(*F).DBEdit1;
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("z"));
        F->UpdateActions();
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(5, "NOME").toString(), QStringLiteral("Ez"));
        // The moments in the user's time, to the minute.
        const auto said = [&](const QString& pattern) {
            return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"))
                .match(dates->text())
                .hasMatch();
        };
        const QString moment = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
        const QString by = QRegularExpression::escape(user);
        PELIDOR_TRY_VERIFY(
            said(QStringLiteral("Criação: desconhecida\nAlterado em %1 por %2").arg(moment, by)));
        // A new dependent, written at once: made now, by the user.
        DialogScript::AnswerPrompt(true, QStringLiteral("Novo"));
        QVERIFY(Run(MainFormParts(*F).ActNewChild));
        const qint64 made = Key();
        PELIDOR_TRY_VERIFY(said(QStringLiteral("Criado em %1 por %2").arg(moment, by)));
        // Another program's change, shown when the window reads the file again.
        {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement q(db, "UPDATE Processing SET NOME='Outro' WHERE PK=?");
            q.bind(1, static_cast<int64_t>(made));
            q.exec();
        }
        PELIDOR_TRY_VERIFY(
            said(QStringLiteral("Criado em %1 por %2\nAlterado em %1 por outro programa")
                     .arg(moment, by)));
    }

    // "Dependents by name" shows and walks each item's dependents by name in natural order
    // ("Item 2" before "Item 10", letter case and accents aside); a rename and a new item take
    // their places; nothing stored changes, and the next start shows the tree the same way.
    void dependentsByNameInNaturalOrder() {
        Start({Item(1, 0, QStringLiteral("Item 10")), Item(2, 0, QStringLiteral("item 2")),
               Item(3, 0, QStringLiteral("Item 1"), 1, true), Item(4, 3, QStringLiteral("Zeta"), 2),
               Item(5, 3, QStringLiteral("alfa"), 2), Item(6, 0, QStringLiteral("Ábaco"))});
        const auto shown = [this](qint64 parent) {
            TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
            TVirtualNode* node = parent ? tree->FindNode(parent) : tree->RootNode();
            tree->TreeModel()->InitChildren(node);
            QStringList names;
            for (int i = 0; i < node->ChildCount(); ++i) names << tree->NodeText(node->Child(i), 0);
            return names.join(u'|');
        };
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        QCOMPARE(shown(0), QStringLiteral("Item 10|item 2|Item 1|Ábaco"));
        QAction* byName = F->FindMenuItem(QStringLiteral("DependentesPorNome"));
        QVERIFY(byName && byName->isCheckable() && !byName->isChecked());
        QCOMPARE(byName->text().remove(u'&'), QStringLiteral("Dependentes por nome"));
        byName->trigger();
        QCOMPARE(shown(0), QStringLiteral("Ábaco|Item 1|item 2|Item 10"));
        QCOMPARE(shown(3), QStringLiteral("alfa|Zeta"));
        // The walk goes as the tree shows, and ends at its last item.
        Locate(2);
        F->UpdateActions();
        QVERIFY(Run(MainFormParts(*F).ActGoTop));
        QCOMPARE(Key(), 6LL);
        QList<qlonglong> walked;
        for (int i = 0; i < 6; ++i) {
            F->UpdateActions();
            Run(MainFormParts(*F).ActNext);
            walked << Key();
        }
        QCOMPARE(walked, (QList<qlonglong>{3, 5, 4, 2, 1, 1}));
        // A rename saved with Ctrl+S takes its place among its siblings.
        TDBEdit* name = MainFormParts(*F).DBEdit1;
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Item 0"));
        F->UpdateActions();
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(1, "NOME").toString(), QStringLiteral("Item 0"));
        QCOMPARE(shown(0), QStringLiteral("Ábaco|Item 0|Item 1|item 2"));
        QCOMPARE(Key(), 1LL);
        // So does a new dependent.
        Locate(3);
        DialogScript::AnswerPrompt(true, QStringLiteral("beta"));
        QVERIFY(Run(MainFormParts(*F).ActNewChild));
        QCOMPARE(shown(3), QStringLiteral("alfa|beta|Zeta"));
        // The items keep their keys and parents: the order is only shown.
        for (const auto& [key, parent] : {std::pair{1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 0}})
            QCOMPARE(Stored(key, "NODE").toLongLong(), qlonglong(parent));
        // The next start shows the tree the same way, and by key again when asked.
        StopProgram();
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        byName = F->FindMenuItem(QStringLiteral("DependentesPorNome"));
        QVERIFY(byName->isChecked());
        QCOMPARE(shown(0), QStringLiteral("Ábaco|Item 0|Item 1|item 2"));
        // A moved item takes its place among its new siblings (Ctrl+X, Ctrl+V); undone after.
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        tree->setFocus();
        Locate(6);
        QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
        Locate(3);
        DialogScript::Answer(mrYes);
        QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown(3), QStringLiteral("Ábaco|alfa|beta|Zeta"));
        F->UpdateActions();
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        PELIDOR_TRY_COMPARE(shown(0), QStringLiteral("Ábaco|Item 0|Item 1|item 2"));
        byName->trigger();
        QCOMPARE(shown(0), QStringLiteral("Item 0|item 2|Item 1|Ábaco"));
        QCOMPARE(shown(3), QStringLiteral("Zeta|alfa|beta"));
    }

    // Ctrl+D copies the item and its branch beside it, the copy named so, as one unsaved action
    // that undo takes back whole; the save writes it with its pictures, the further ones too.
    void duplicateBranchIsOneUndoableAction() {
        QList<TItemRow> rows = SmallTree();
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        rows[1].IMAGEM = png.data();  // B's own picture
        Start(rows);
        TCatalogueStore& store = T->Connection()->Store();
        ItemPictures::Add(store, 2, png.data());  // and a further one
        ItemPictures::Add(store, 5, png.data() + "x");
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        const auto press = [this](int key, Qt::KeyboardModifiers mods) {
            F->UpdateActions();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        };
        Locate(1);
        tree->setFocus();
        press(Qt::Key_D, Qt::ControlModifier);
        const qint64 copy = Key();
        QVERIFY(copy > 5);
        QCOMPARE(NodeText(int(copy)), QStringLiteral("A (cópia)"));
        QCOMPARE(tree->FocusedNode(), tree->FindNode(copy));
        QCOMPARE(StoredCount(), 5);  // nothing written yet
        // The edit menu names it.
        F->UpdateActions();
        QVERIFY2(CaptionOf(F->FindMenuItem(QStringLiteral("Desfazer1")))
                     .contains(QStringLiteral("'A (cópia)'")),
                 qPrintable(CaptionOf(F->FindMenuItem(QStringLiteral("Desfazer1")))));
        QCOMPARE(MainFormParts(*F).lblHasDependent->text(), QStringLiteral("Com dependente(s)"));
        // Undone whole, back on the item copied, and done again.
        press(Qt::Key_Z, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(!tree->FindNode(copy));
        QCOMPARE(Key(), 1LL);
        press(Qt::Key_Y, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(tree->FindNode(copy));
        // Saved: the branch beside its original, through a second connection.
        Locate(int(copy));
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(StoredCount(), 9);
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        const auto one = [&db](const std::string& sql) {
            return QString::fromStdString(db.execAndGet(sql).getString());
        };
        const std::string c = std::to_string(copy);
        QCOMPARE(one("SELECT group_concat(NOME || '/' || NODE || '/' || (isSegundo + 2 * "
                     "isTerceiro), ' ') FROM (SELECT * FROM Processing WHERE PK >= " +
                     c + " ORDER BY PK)"),
                 QStringLiteral("A (cópia)/0/0 B/%1/1 C/%1/1 E/%2/2").arg(copy).arg(copy + 1));
        QCOMPARE(StoredBytes(copy + 1, "IMAGEM"), png.data());
        QCOMPARE(one("SELECT group_concat(ITEM || ':' || length(IMAGEM), ' ') FROM (SELECT * FROM "
                     "Processing_Pictures WHERE ITEM >= " +
                     c + " ORDER BY ITEM)"),
                 QStringLiteral("%1:%2 %3:%4")
                     .arg(copy + 1)
                     .arg(png.data().size())
                     .arg(copy + 3)
                     .arg(png.data().size() + 1));
        // A copy undone before a save is no copy: the next item made with its key gets nothing.
        Locate(4);
        tree->setFocus();
        press(Qt::Key_D, Qt::ControlModifier);
        const qint64 undone = Key();
        press(Qt::Key_Z, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(!tree->FindNode(undone));
        Locate(2);
        DialogScript::AnswerPrompt(true, QStringLiteral("Novo"));
        QVERIFY(Run(MainFormParts(*F).ActNewChild));
        QCOMPARE(one("SELECT count(*) FROM Processing_Pictures WHERE ITEM >= " +
                     std::to_string(copy + 4)),
                 QStringLiteral("0"));
    }

    // Ficheiro > Etiquetas: the current item and its branch, in tree order, on a sheet of 3 by 8
    // saved as PDF; every name is in its text, and a QR reader reads every code back as "KEY
    // NAME". A grid too fine for a label is refused with why, before anything is written.
    void labelsOfABranchCarryCodesAReaderReads() {
        for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                const QByteArray why = QByteArray(tool) + " is missing (scripts/install-deps)";
                if (qEnvironmentVariableIsSet("CI")) QFAIL(why.constData());
                QSKIP(why.constData());
            }
        QList<TItemRow> rows = SmallTree();
        const QStringList names{QStringLiteral("Portáteis"), QStringLiteral("Teclado sem fios"),
                                QStringLiteral("Cabo USB-C 2 m"), QStringLiteral("Monitores"),
                                QStringLiteral("Rato óptico")};
        for (int i = 0; i < rows.size(); ++i) rows[i].NOME = names[i];
        Start(rows);
        {
            // A code and a price, the price shown in the tree and so offered for the labels.
            CatalogueFields::TDefinition code, price;
            code.Name = QStringLiteral("Código");
            price.Name = QStringLiteral("Preço");
            price.Kind = CatalogueFields::TKind::Money;
            price.Currency = QStringLiteral("EUR");
            price.InTree = true;
            TCatalogueStore& store = T->Connection()->Store();
            CatalogueFields::SaveAll(store, {code, price});
            store.Save(
                {{QStringLiteral("INSERT INTO Processing_Values VALUES(2, 'TK-2', '19.90')"), {}}},
                {});
        }
        Locate(1);
        const QString pdf = Folder->Path() + QStringLiteral("/etiquetas.pdf");
        bool previewed = false, refused = false, unwritable = false;
        QTimer::singleShot(0, F, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* grid = dialog->findChild<QComboBox*>(QStringLiteral("LabelGrid"));
            auto* preview = dialog->findChild<QLabel*>(QStringLiteral("LabelPreview"));
            auto* save = dialog->findChild<QPushButton*>(QStringLiteral("LabelsPdf"));
            grid->setCurrentIndex(0);
            previewed = !preview->pixmap().isNull();
            // The code too, under the names.
            auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("LabelFields"));
            fields->setFocus();
            fields->setCurrentRow(0);
            QTest::keyClick(fields, Qt::Key_Space);
            // A folder that is not there: said, nothing written.
            DialogScript::AnswerFile(Folder->Path() + QStringLiteral("/nada/etiquetas.pdf"));
            QTest::mouseClick(save, Qt::LeftButton);
            unwritable = LastBoxText().contains(QStringLiteral("Não foi possível escrever"));
            DialogScript::AnswerFile(pdf);
            QTest::mouseClick(save, Qt::LeftButton);
            // Another grid: 7 by 20 labels inside margins of 48.5 mm are 30 by 10 mm.
            grid->setCurrentIndex(3);
            dialog->findChild<QSpinBox*>(QStringLiteral("LabelColumns"))->setValue(7);
            dialog->findChild<QSpinBox*>(QStringLiteral("LabelRows"))->setValue(20);
            dialog->findChild<QDoubleSpinBox*>(QStringLiteral("LabelTop"))->setValue(48.5);
            refused =
                preview->text().contains(QStringLiteral("30.0 por 10.0")) && !save->isEnabled();
            dialog->reject();
        });
        F->FindMenuItem(QStringLiteral("Etiquetas"))->trigger();
        QVERIFY(previewed);
        QVERIFY(refused);
        QVERIFY(unwritable);
        QVERIFY(QFile::exists(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        // As a reader copies it: the fonts' ligatures ("ﬁ") as their letters.
        const QString words = QString::fromUtf8(text.readAllStandardOutput())
                                  .normalized(QString::NormalizationForm_KC)
                                  .simplified();
        for (const int i : {0, 1, 2, 4}) QVERIFY2(words.contains(names[i]), qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("Código: TK-2 · Preço: 19") +
                                QLocale().decimalPoint() + QStringLiteral("90 EUR")),
                 qPrintable(words));
        QVERIFY(!words.contains(names[3]));  // not in the branch
        const QString page = Folder->Path() + QStringLiteral("/etiquetas");
        QCOMPARE(
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, page}),
            0);
        QProcess reader;
        reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                 page + QStringLiteral(".png")});
        QVERIFY(reader.waitForFinished(60000));
        QStringList codes =
            QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        codes.sort();
        QCOMPARE(codes, (QStringList{
                            QStringLiteral("1 Portáteis"), QStringLiteral("2 Teclado sem fios"),
                            QStringLiteral("3 Cabo USB-C 2 m"), QStringLiteral("5 Rato óptico")}));
        QVERIFY(words.indexOf(names[1]) < words.indexOf(names[2]));  // by key, as the tree
        // With the dependents by name, the labels follow: C before T.
        F->FindMenuItem(QStringLiteral("DependentesPorNome"))->trigger();
        const QString byName = Folder->Path() + QStringLiteral("/por-nome.pdf");
        QTimer::singleShot(0, F, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            DialogScript::AnswerFile(byName);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("LabelsPdf")),
                              Qt::LeftButton);
            dialog->reject();
        });
        F->FindMenuItem(QStringLiteral("Etiquetas"))->trigger();
        text.start(QStringLiteral("pdftotext"), {byName, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString sorted = QString::fromUtf8(text.readAllStandardOutput())
                                   .normalized(QString::NormalizationForm_KC)
                                   .simplified();
        QVERIFY2(
            sorted.indexOf(names[2]) >= 0 && sorted.indexOf(names[2]) < sorted.indexOf(names[1]),
            qPrintable(sorted));
        // Two items picked: the labels of their branches, not of the current item's parent.
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        Locate(2);
        MainFormParts(*F).ZEVUVUrir1->setFocus();
        Pick({4, 2});
        const QString picked = Folder->Path() + QStringLiteral("/escolhidos.pdf");
        QString said;
        QTimer::singleShot(0, F, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            for (const QLabel* l : dialog->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("itens escolhidos"))) said = l->text();
            DialogScript::AnswerFile(picked);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("LabelsPdf")),
                              Qt::LeftButton);
            dialog->reject();
        });
        F->FindMenuItem(QStringLiteral("Etiquetas"))->trigger();
        QVERIFY2(said.contains(QStringLiteral("dos 2 itens escolhidos")), qPrintable(said));
        text.start(QStringLiteral("pdftotext"), {picked, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString pickedWords = QString::fromUtf8(text.readAllStandardOutput())
                                        .normalized(QString::NormalizationForm_KC)
                                        .simplified();
        QVERIFY2(pickedWords.contains(names[1]) && pickedWords.contains(names[3]) &&
                     !pickedWords.contains(names[0]),
                 qPrintable(pickedWords));
    }

    void theSelectedRowKeepsItsLevelColour() {
        Start(SmallTree());
        TZEVUVUrir* tree = MainFormParts(*F).ZEVUVUrir1;
        Locate(5);  // E, third level: green
        QVERIFY(tree->Selected(tree->FindNode(5)));
        const QRect row = tree->visualRect(tree->IndexOf(tree->FindNode(5)));
        // Takes a picture of this one row, so other green rows cannot add to the count.
        const QImage picture = tree->viewport()->grab(row).toImage();
        int green = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // The third level's colour (0, 128, 0) passes these limits, while white text or a
                // blue selection does not.
                if (c.green() > 90 && c.red() < 60 && c.blue() < 60) ++green;
            }
        QVERIFY2(green > 5,
                 qPrintable(QStringLiteral("%1 green pixels in the selected row").arg(green)));
    }

    // The level colours read well on the selected row and on the tree, also when the system's
    // palette is dark (contrast ratio at least 3).
    void levelColoursStayReadable() {
        // Kept so that the guard below can put it back.
        const QPalette system = QApplication::palette();
        QPalette dark = system;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Highlight, QColor(20, 60, 120));
        // Set before the program starts, so that the window is built under the dark palette.
        QApplication::setPalette(dark);
        // A failed check returns from the test early; the guard restores the palette even then, so
        // the other tests do not run in dark colours.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(system); });
        Start(SmallTree());
        const QPalette tree = MainFormParts(*F).ZEVUVUrir1->palette();
        // Each of the five colours is tried on the plain and on the selected background. By the
        // WCAG formula, black on the dark base (30, 30, 30) reaches only about 1.3, so the tree
        // cannot simply take over such a palette.
        for (const QColor& level : {QColor(0, 0, 128), QColor(0, 0, 0), QColor(0, 128, 0),
                                    QColor(255, 0, 0), QColor(128, 0, 0)})
            for (const QColor& background :
                 {tree.color(QPalette::Base), tree.color(QPalette::Highlight)})
                QVERIFY2(ContrastRatio(level, background) >= 3.0,
                         qPrintable(level.name() + QStringLiteral(" on ") + background.name()));
    }

    // Every text of the window reads on what it is drawn on, under a light desktop palette and
    // a dark one: the fixed colours (the top panel's cream, the status texts' black and red)
    // come with a text or a background that reads on them. Judged on the window's own picture.
    void everyTextReadsUnderALightAndADarkPalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyTextReadsUnderALightAndADarkPalette() {
        QFETCH(bool, dark);
        const QPalette system = QApplication::palette();
        if (dark) {
            QPalette p = system;
            for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                                               {QPalette::WindowText, QColor(240, 240, 240)},
                                               {QPalette::Base, QColor(35, 35, 35)},
                                               {QPalette::Text, QColor(240, 240, 240)},
                                               {QPalette::Button, QColor(53, 53, 53)},
                                               {QPalette::ButtonText, QColor(240, 240, 240)},
                                               {QPalette::Highlight, QColor(42, 130, 218)}})
                p.setColor(role, colour);
            QApplication::setPalette(p);
        }
        const auto restore = qScopeGuard([&] { QApplication::setPalette(system); });
        Start(SmallTree());
        Locate(2);
        F->resize(1000, 640);
        PELIDOR_TRY_COMPARE(F->size(), QSize(1000, 640));
        F->layout()->activate();  // laid out at its size before its picture is taken
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shot = F->grab().toImage();
        // Some of the text's pixels stand out from the most common colour of its place.
        const auto reads = [&](QWidget* w) {
            const QRect r(w->mapTo(F, QPoint(0, 0)), w->size());
            QHash<QRgb, int> counts;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y)];
            QRgb background = 0;
            int most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > most) most = it.value(), background = it.key();
            double best = 1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                best = std::max(best, ContrastRatio(QColor(it.key()), QColor(background)));
            return best;
        };
        QList<QWidget*> texts;
        for (QLabel* l : F->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty() && l->window() == F) texts << l;
        texts << F->findChild<TStatusPanel*>();
        QVERIFY(texts.size() > 8);
        for (QWidget* w : std::as_const(texts)) {
            const double ratio = reads(w);
            QVERIFY2(ratio >= 3.0,
                     qPrintable(QStringLiteral("%1: %2").arg(w->objectName()).arg(ratio)));
        }
    }

    void startsOverACatalogueWhoseFirstItemIsItsOwnParent() {
        // Item 1 names itself as its parent, so a search upwards for its root would never end and
        // no place in the tree fits it.
        Start({Item(1, 1, QStringLiteral("self"), 1, true), Item(2, 0, QStringLiteral("A"))});
        QVERIFY(F->isVisible());
        QCOMPARE(DialogScript::Asked().size(), 1);  // its place cannot be found, said once
        QCOMPARE(DialogScript::Asked().first().Caption, QStringLiteral("Informação"));
        // The table stands on an item that has no node, so the tree must have no focus rather than
        // a wrong one.
        QVERIFY(!MainFormParts(*F).ZEVUVUrir1->FocusedNode());
        // Five steps are plenty for two items; the limit makes a walk that never ends fail at the
        // next check instead of hanging.
        for (int i = 0; i < 5 && !MainFormParts(*F).ZEVUVUrir1->EndOfTree(); ++i)
            QVERIFY(Run(MainFormParts(*F).ActNext));
        QVERIFY(MainFormParts(*F).ZEVUVUrir1->EndOfTree());
        // The walk still reaches the one item that has a place, so the damaged record does not
        // block the rest.
        QCOMPARE(Key(), 2LL);
    }

    // The real prompt takes no more than a name holds (100 characters), so a long name typed
    // is kept as far as it fits instead of refused once the prompt has closed; the new item's
    // name is then under the keyboard, selected, so that typing replaces it.
    void aNewItemsNameFitsThePromptAndIsThenSelected() {
        Start(SmallTree());
        Locate(1);
        QToolButton* create = F->findChild<QToolButton*>(QStringLiteral("tbNewSibling"));
        QVERIFY(create);
        MainFormParts(*F).DBMemo1->setFocus();
        DialogScript::Stop();
        const auto scripted = qScopeGuard([] { DialogScript::Start(); });
        bool typed = false;
        QTimer prompt;
        connect(&prompt, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QLineEdit* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
            if (!edit || typed) return;
            typed = true;
            QTest::keyClicks(edit, QString(120, u'n'));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        prompt.start(20);
        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(typed);
        const qint64 made = T->FieldByName(QStringLiteral("PK"))->AsInteger();
        QCOMPARE(Stored(made, "NOME").toString(), QString(100, u'n'));
        F->activateWindow();  // as the window manager does when the prompt has gone
        QVERIFY(QTest::qWaitForWindowActive(F));
        QCOMPARE(QApplication::focusWidget(), MainFormParts(*F).DBEdit1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rato"));
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), QStringLiteral("Rato"));
    }

    // A keyboard user: Tab walks the fields and passes the toolbar's buttons by; F6 reaches the
    // toolbar, Right walks its buttons, Escape goes back; Shift+F10 and the Menu key open the
    // tree's menu; Alt with the arrows and Home walks the tree, as the menu shows.
    void theKeyboardReachesEveryPart() {
        Start(SmallTree());
        Locate(1);
        auto* tree = MainFormParts(*F).ZEVUVUrir1;
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F));
        tree->setFocus();
        QSet<QWidget*> stops;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QVERIFY(stops.contains(tree) && stops.contains(MainFormParts(*F).DBEdit1));
        for (const char* part : {"TagEdit", "TagFilter"})
            QVERIFY2(stops.contains(F->findChild<QWidget*>(QLatin1String(part))), part);
        for (QWidget* w : std::as_const(stops))
            QVERIFY2(!qobject_cast<QToolButton*>(w) ||
                         w->parentWidget()->objectName() != QLatin1String("ToolBar"),
                     qPrintable(w->objectName()));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("tbNewSibling"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("tbNewChild"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), tree);

        QMenu* menu = F->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        for (const QKeyCombination key : {Qt::SHIFT | Qt::Key_F10, QKeyCombination(Qt::Key_Menu)}) {
            QTest::keyClick(tree, key.key(), key.keyboardModifiers());
            PELIDOR_TRY_VERIFY(menu->isVisible());
            menu->close();
        }

        const struct {
            const char* Entry;
            Qt::Key Key;
            qint64 Reached;
        } walk[] = {
            {"itemseguintefilho1", Qt::Key_Down, 2}, {"itemseguintefilho1", Qt::Key_Down, 5},
            {"itemanterior1", Qt::Key_Up, 2},        {"itemseguinte1", Qt::Key_Right, 5},
            {"itemseguinte1", Qt::Key_Right, 3},     {"primeiroitem1", Qt::Key_Home, 1}};
        for (const auto& step : walk) {
            QCOMPARE(F->FindMenuItem(QLatin1String(step.Entry))->shortcut(),
                     QKeySequence(Qt::ALT | step.Key));
            QTest::keyClick(tree, step.Key, Qt::AltModifier);
            QCOMPARE(T->FieldByName(QStringLiteral("PK"))->AsInteger(), step.Reached);
        }
    }

    // An empty catalogue says in the tree, and in the name box that takes no typing yet, how
    // its first item is made; once made, neither says it.
    void anEmptyCatalogueSaysHowToBegin() {
        Start({});
        auto* tree = MainFormParts(*F).ZEVUVUrir1;
        const QString hint = tree->EmptyText();
        QVERIFY2(hint.contains(QStringLiteral("Novo item Principal")) &&
                     hint.contains(QStringLiteral("Ctrl+N")),
                 qPrintable(hint));
        QCOMPARE(MainFormParts(*F).DBEdit1->placeholderText(), hint);
        // Painted where the items would be.
        const QImage before = tree->viewport()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < before.height(); y += 2)
            for (int x = 0; x < before.width(); x += 2) colours.insert(before.pixel(x, y));
        QVERIFY(colours.size() > 2);
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        DialogScript::AnswerPrompt(true, QStringLiteral("Primeiro"));
        QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(StoredCount(), 1);
        QVERIFY(tree->EmptyText().isEmpty());
        QVERIFY(MainFormParts(*F).DBEdit1->placeholderText().isEmpty());
    }

    // The window as the software centre shows it: build/screenshots/main-window.png, which the
    // metainfo names, is this grab of the sample catalogue, painted, not blank.
    void aScreenshotOfTheWindow() {
        QCOMPARE(QProcess::execute(QStringLiteral(PELIDOR_DB_BINARY),
                                   {QStringLiteral("sample"), Folder->CataloguePath()}),
                 0);
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
        QVERIFY(T->Locate(QStringLiteral("NOME"), QStringLiteral("Ultraportáteis"), 0));
        F->resize(1024, 680);
        PELIDOR_TRY_COMPARE(F->size(), QSize(1024, 680));
        F->show();
        F->layout()->activate();  // the window laid out at its new size before its picture
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shot = F->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
        QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shot.save(folder + QStringLiteral("/main-window.png")));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
