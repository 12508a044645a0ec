/*
 * Starts the program on a freshly written catalogue and gives tests two views of it: the running
 * window and table, and the file itself. Start must come first, since the window helpers go
 * through the F and T it sets. The Stored helpers open their own read-only connection on each
 * call, so they see only what has been committed, while Key and NodeText show unsaved edits too.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtTest>

#include "app/DM.h"
#include "app/Startup.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "support/Waits.h"
#include "tree/ZEVUVUrir.h"

// The real program on a catalogue of the test's rows, and what its file holds, read beside it.
// No slots of its own, so no meta-object: each test class adds its own.
class TMainFormTest : public TSandboxTest {
protected:
    // Both are borrowed from P. A test that starts the program again must fetch them anew.
    TfrmMainForm* F = nullptr;
    TADOTable* T = nullptr;

    void Start(const QList<TItemRow>& rows) {
        Folder->WriteCatalogue(rows);
        QVERIFY(StartProgram());
        F = P->frmMainForm.get();
        T = &P->DataModule1->ADOtblProducts;
    }
    // Three results to tell apart: no such row gives the text "<no item>", a NULL gives an invalid
    // QVariant, and a value comes back as a qlonglong or a string. With a rename of item 4 to "Dz"
    // still pending, NOME reads "D".
    QVariant Stored(qint64 pk, const char* column) {
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        // A column name cannot be bound as a parameter, so it is joined into the SQL.
        SQLite::Statement q(db, std::string("SELECT ") + column + " FROM Processing WHERE PK=?");
        q.bind(1, static_cast<int64_t>(pk));
        if (!q.executeStep()) return QVariant(QStringLiteral("<no item>"));
        if (q.getColumn(0).isNull()) return QVariant();
        if (q.getColumn(0).isInteger()) return QVariant(qlonglong(q.getColumn(0).getInt64()));
        return QVariant(QString::fromStdString(q.getColumn(0).getString()));
    }
    QByteArray StoredBytes(qint64 pk, const char* column) {
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, std::string("SELECT ") + column + " FROM Processing WHERE PK=?");
        q.bind(1, static_cast<int64_t>(pk));
        if (!q.executeStep() || q.getColumn(0).isNull()) return QByteArray();
        // The explicit length keeps zero bytes inside a picture.
        return QByteArray(static_cast<const char*>(q.getColumn(0).getBlob()),
                          q.getColumn(0).getBytes());
    }
    qint64 StoredCount() {
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Processing").getInt64();
    }
    void Locate(int key) { QVERIFY(T->Locate(QStringLiteral("PK"), key, 0)); }
    qlonglong Key() { return T->FieldByName(QStringLiteral("PK"))->AsInteger(); }
    void Type(const QString& text) { QTest::keyClicks(MainFormParts(*F).DBEdit1, text); }
    bool Run(TAction* action) { return action->Execute(); }
    // Enter in the search box of the active window, with what it looks at chosen from its menu.
    void SearchFor(const QString& scope, const QString& text) {
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        F->FindMenuItem(scope)->trigger();
        MainFormParts(*F).Edit1->setFocus();
        // Set whole, not typed: keyClicks handles only ASCII, and searches such as "peça" have
        // accents.
        MainFormParts(*F).Edit1->setText(text);
        QTest::keyClick(MainFormParts(*F).Edit1, Qt::Key_Return);
    }
    QString LastBoxText() const {
        return DialogScript::Asked().isEmpty() ? QString() : DialogScript::Asked().last().Text;
    }
    QString NodeText(int key) {
        return MainFormParts(*F).ZEVUVUrir1->NodeText(MainFormParts(*F).ZEVUVUrir1->FindNode(key),
                                                      0);
    }
};
