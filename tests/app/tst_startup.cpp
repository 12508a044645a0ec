// Start-up and shutdown of the whole program, with the boxes scripted.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/DM.h"
#include "app/Startup.h"
#include "catalogue/Backups.h"
#include "catalogue/CatalogueCopy.h"
#include "localization/SettingsUnit.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/ServerStore.h"
#include "platform/db/store/StoreFactory.h"
#include "platform/pg/PgConnection.h"
#include "schema/ItemSchema.h"
#include "support/CatalogueGenerator.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "support/ThrowAwayServer.h"
#include "support/Waits.h"
#include "tree/ZEVUVUrir.h"

// Gives the progress box of work beside the window to `seen`, once, as soon as it is up; watches
// for as long as it lives.
struct TProgressBoxWatch {
    explicit TProgressBoxWatch(std::function<void(QProgressDialog*)> seen) {
        QObject::connect(&Poll, &QTimer::timeout, [this, seen = std::move(seen)] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || Seen) return;
            Seen = true;
            seen(box);
        });
        Poll.start(20);
    }
    QTimer Poll;
    bool Seen = false;
};

class TestStartup : public TSandboxTest {
    Q_OBJECT
private:
    // The program started on that catalogue, its window active; none where either failed.
    TfrmMainForm* StartActiveOn(const QString& catalogue) {
        TStartOptions options = Options();
        options.Catalogue = catalogue;
        if (!StartProgram(options)) return nullptr;
        TfrmMainForm* f = P->frmMainForm.get();
        f->activateWindow();
        return QTest::qWaitForWindowActive(f, WaitMs) ? f : nullptr;
    }
    // 3000 items: pages enough for one of them to be damaged alone. Kept in the rollback
    // journal, so that any write shows in the file itself.
    QString WriteCatalogueOfManyPages() {
        const QString path = Folder->WriteCatalogue(SmallTreeAndMany(3000, 1, 150));
        SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE)
            .exec("PRAGMA journal_mode=DELETE");
        return path;
    }
    // A page of items in the middle of the file overwritten with junk, as a failing disk would.
    static void DamageAPageOfItems(const QString& path) {
        int page = 0;
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            page = db.execAndGet(
                         "SELECT pageno FROM dbstat WHERE name='Processing' AND "
                         "pagetype='leaf' ORDER BY pageno LIMIT 1 OFFSET 40")
                       .getInt();
        }
        QByteArray bytes = ReadFileBytes(path);
        bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\x55'));
        WriteFileBytes(path, bytes);
    }
    // The small tree on a server whose password nothing gives: the program must ask for it.
    QString PasswordlessServerCatalogue(TThrowAwayServer& server) {
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QFile::encodeName(Folder->File(QStringLiteral("no-pgpass"))));
        const QString address = server.NewDatabase(false);
        CopyCatalogue(
            Folder->WriteCatalogue(SmallTree(), QStringLiteral("pushed.mdb")),
            address + QStringLiteral("&password=") + QLatin1String(TThrowAwayServer::Password));
        return address;
    }

private slots:
    // The server stops while the window saves a move of a large branch: the program says so and
    // goes on (its timers meeting the stopped server on the way), the whole move stays pending,
    // and the save made once the server is back writes all of it.
    void aServerStoppedUnderASaveLosesNothing() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = server.NewDatabase();
        constexpr int Children = 1500;
        QList<TItemRow> rows{Item(1, 0, QStringLiteral("Ramo"), 1, true),
                             Item(2, 0, QStringLiteral("Destino"))};
        for (int i = 0; i < Children; ++i)
            rows << Item(10 + i, 1, QStringLiteral("Filho %1").arg(i), 2);
        CopyCatalogue(Folder->WriteCatalogue(rows, QStringLiteral("ramo.mdb")), address);
        TfrmMainForm* f = StartActiveOn(address);
        QVERIFY(f);
        auto* tree = MainFormParts(*f).ZEVUVUrir1;
        TDataSet& t = P->DataModule1->ADOtblProducts;
        auto* save = f->findChild<QAbstractButton*>(QStringLiteral("tbSave"));
        auto* addPicture = f->findChild<QAbstractButton*>(QStringLiteral("btAddMorePicture"));
        PELIDOR_TRY_VERIFY(addPicture->isEnabled());  // the further pictures were read
        QVERIFY(t.Locate(QStringLiteral("PK"), 1, 0));
        QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(t.Locate(QStringLiteral("PK"), 2, 0));
        DialogScript::Answer(mrYes);
        QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(P->DataModule1->ADOConnection1.BatchPending());
        f->UpdateActions();
        QVERIFY(save->isEnabled());

        // Stopped before the window is idle again: the moved item's further pictures are still
        // to be read.
        QVERIFY2(server.Stop(), qPrintable(server.Why()));
        const qsizetype asked = DialogScript::Asked().size();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(DialogScript::Asked().size(), asked + 1);
        const QString said = DialogScript::Asked().last().Text;
        QVERIFY2(said.contains(QStringLiteral("postgresql://")), qPrintable(said));
        QVERIFY(!said.contains(QLatin1String(TThrowAwayServer::Password)));
        // The further pictures are read again once the window is idle, and meet the server gone.
        PELIDOR_TRY_VERIFY(!addPicture->isEnabled());
        QVERIFY(P->DataModule1->ADOConnection1.BatchPending());

        QVERIFY2(server.Start(), qPrintable(server.Why()));
        f->UpdateActions();
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(!P->DataModule1->ADOConnection1.BatchPending(),
                 qPrintable(DialogScript::Asked().last().Text));
        TPgConnection check(address);
        QCOMPARE(
            check.Exec(QStringLiteral("SELECT node FROM processing WHERE pk = 1")).Integer(0, 0),
            2);
        QCOMPARE(check
                     .Exec(QStringLiteral("SELECT count(*) FROM processing WHERE node = 1 AND "
                                          "isterceiro AND NOT issegundo"))
                     .Integer(0, 0),
                 Children);
        QVERIFY(f->close());
    }

    void missingCatalogueShowsOnlyTheBox() {
        QVERIFY(!StartProgram());
        QCOMPARE(DialogScript::Asked().size(), 1);
        const TAskedDialog& box = DialogScript::Asked().first();
        QCOMPARE(box.Caption, QStringLiteral("ATTENTION"));
        // The fixed text first, then where it looked and how to make a catalogue.
        QVERIFY(box.Text.startsWith(QStringLiteral(
            "File 'informatica.mdb' was not founded on computer..\rThis program will close.\r")));
        QVERIFY(box.Text.contains(Folder->CataloguePath()));
        QVERIFY(box.Text.contains(QStringLiteral("pelidor-db sample")));
        QCOMPARE(box.Type, mtError);
        QCOMPARE(box.Buttons, int(mbOK));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(!P);
        QVERIFY(!QFile::exists(Folder->File(QStringLiteral("settings.ini"))));
    }

    // A folder where the catalogue should be is said to be one, not a catalogue not found.
    void aFolderNamedLikeTheCatalogueIsSaidToBeOne() {
        QVERIFY(QDir().mkpath(Folder->CataloguePath()));
        QVERIFY(!StartProgram());
        QCOMPARE(DialogScript::Asked().size(), 1);
        const TAskedDialog& box = DialogScript::Asked().first();
        QCOMPARE(box.Caption, QStringLiteral("ATTENTION"));
        QVERIFY2(!box.Text.contains(QStringLiteral("not founded")) &&
                     box.Text.contains(QDir::toNativeSeparators(Folder->CataloguePath())) &&
                     box.Text.contains(QStringLiteral("pasta")),
                 qPrintable(box.Text));
        QVERIFY(QFileInfo(Folder->CataloguePath()).isDir());
    }

    // A catalogue given at start is the one opened; the settings stay where they always are.
    void opensTheCatalogueItIsGiven() {
        const QString other = Folder->WriteCatalogue(SmallTree(), QStringLiteral("other.mdb"));
        TStartOptions options = Options();
        options.Catalogue = other;
        QVERIFY(StartProgram(options));
        QVERIFY(DialogScript::Asked().isEmpty());
        QCOMPARE(P->DataModule1->ADOConnection1.CatalogueLocation(), other);
        QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("5"));
        QVERIFY(P->frmMainForm->close());
        QVERIFY(QFile::exists(Folder->File(QStringLiteral("settings.ini"))));
        QVERIFY(!QFile::exists(Folder->CataloguePath()));
        // A given file that is not there: the box names it.
        options.Catalogue = Folder->File(QStringLiteral("nowhere.mdb"));
        QVERIFY(!StartProgram(options));
        QVERIFY(DialogScript::Asked().last().Text.contains(options.Catalogue));
    }

    // With none given, the catalogue the settings file names is opened (a file here; an address
    // is taken the same way), with the server timeout the file sets; both outlive the close.
    void opensTheCatalogueTheSettingsName() {
        const QString other = Folder->WriteCatalogue(SmallTree(), QStringLiteral("named.mdb"));
        QFile ini(Folder->File(QStringLiteral("settings.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[CATALOGUE]\r\nPath=" + other.toUtf8() + "\r\nServerTimeoutSeconds=3\r\n");
        ini.close();
        QVERIFY(StartProgram());
        QCOMPARE(P->DataModule1->ADOConnection1.CatalogueLocation(), other);
        QCOMPARE(P->DataModule1->ADOConnection1.ServerTimeoutSeconds, 3);
        QVERIFY(P->frmMainForm->close());
        const QByteArray kept = ReadFileBytes(Folder->File(QStringLiteral("settings.ini")));
        QVERIFY(kept.contains("Path=" + other.toUtf8()));
        QVERIFY(kept.contains("ServerTimeoutSeconds=3"));
    }

    // On a server's catalogue (its password in the address), a file that cannot be opened from
    // the file menu leaves the server's catalogue open, as it was.
    void aFileThatCannotBeOpenedLeavesTheServerOpen() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = server.NewDatabase();
        CopyCatalogue(Folder->WriteCatalogue(SmallTree(), QStringLiteral("pushed.mdb")), address);
        const QString bad = Folder->File(QStringLiteral("not a catalogue.mdb"));
        WriteFileBytes(bad, "not a database at all");
        TfrmMainForm* f = StartActiveOn(address);
        QVERIFY(f);
        DialogScript::AnswerFile(bad);
        QTest::keyClick(MainFormParts(*f).ZEVUVUrir1, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY2(dynamic_cast<TServerStore*>(&P->DataModule1->ADOConnection1.Store()),
                 qPrintable(DialogScript::Asked().last().Text));
        QCOMPARE(MainFormParts(*f).lblCount->text(), QStringLiteral("5"));
        QVERIFY(!f->windowTitle().contains(QLatin1String(TThrowAwayServer::Password)));
        QVERIFY(f->close());
    }

    // A server's catalogue made by an older version (its server keeping no rules of the tree) is
    // said so once it opens, in the user's language; it opens all the same.
    void anOlderServerCatalogueIsSaidSo() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = server.NewDatabase();
        CopyCatalogue(Folder->WriteCatalogue(SmallTree(), QStringLiteral("pushed.mdb")), address);
        TPgConnection(address).Exec(QStringLiteral("UPDATE pelidor_catalogue SET version = 1"));
        TStartOptions options = Options();
        options.Catalogue = address;
        QVERIFY(StartProgram(options));
        QVERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY2(DialogScript::Asked().first().Text.contains(
                     QStringLiteral("ainda não mantém as regras da árvore")),
                 qPrintable(DialogScript::Asked().first().Text));
        QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("5"));
    }

    // Three people on one server: one may change the catalogue, one may only read it, one may
    // do neither. Each sees that in the window, in their language.
    void eachRoleSeesWhatItMayDo() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = server.NewDatabase();
        CopyCatalogue(Folder->WriteCatalogue(SmallTree(), QStringLiteral("pushed.mdb")), address);
        TPgConnection admin(address);
        const auto as = [&](const QString& role) {
            admin.Exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw-%1'").arg(role));
            QUrl url(address);
            url.setUserName(role);
            url.setPassword(QStringLiteral("pw-") + role);
            TStartOptions options = Options();
            options.Catalogue = url.toString();
            return options;
        };
        const TStartOptions editor = as(QStringLiteral("editora")),
                            reader = as(QStringLiteral("leitor")),
                            nobody = as(QStringLiteral("ninguem"));
        {
            const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(address, {});
            store->SetRights(ItemSchema::Description(), QStringLiteral("editora"),
                             TCatalogueStore::TRight::Editor);
            store->SetRights(ItemSchema::Description(), QStringLiteral("leitor"),
                             TCatalogueStore::TRight::Reader);
        }
        // No rights: one sentence that says who can give them.
        QVERIFY(StartProgram(nobody));
        QVERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY2(DialogScript::Asked().first().Text.contains(
                     QStringLiteral("O seu papel 'ninguem' no servidor não pode ler")),
                 qPrintable(DialogScript::Asked().first().Text));
        StopProgram();
        DialogScript::Start();

        // Read only: it browses; nothing that changes the catalogue is offered.
        QVERIFY(StartProgram(reader));
        QVERIFY2(DialogScript::Asked().isEmpty(), qPrintable(DialogScript::Asked().value(0).Text));
        TfrmMainForm* f = P->frmMainForm.get();
        TMainFormControls& parts = MainFormParts(*f);
        QCOMPARE(parts.lblCount->text(), QStringLiteral("5"));
        f->UpdateActions();
        for (TAction* a :
             {parts.ActNewSibling, parts.ActNewChild, parts.ActDelete, parts.ActAddPicture})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(parts.ActNext->isEnabled());
        QVERIFY(f->StatusPanelText(1).contains(QStringLiteral("papel 'leitor'")));
        parts.DBEdit1->setFocus();
        QTest::keyClicks(parts.DBEdit1, QStringLiteral("xyz"));
        QCOMPARE(P->DataModule1->ADOtblProducts.State(), dsBrowse);
        StopProgram();

        // An editor adds an item (saved as it is made) and renames another.
        QVERIFY(StartProgram(editor));
        QVERIFY(DialogScript::Asked().isEmpty());
        f = P->frmMainForm.get();
        f->UpdateActions();
        DialogScript::AnswerPrompt(true, QStringLiteral("Da editora"));
        QVERIFY(MainFormParts(*f).ActNewSibling->Execute());
        // (the new name comes selected: End, then the addition)
        QTest::keyClick(MainFormParts(*f).DBEdit1, Qt::Key_End);
        QTest::keyClicks(MainFormParts(*f).DBEdit1, QStringLiteral("!"));
        QVERIFY(MainFormParts(*f).ActSave->Execute());
        QCOMPARE(admin
                     .Exec(QStringLiteral("SELECT count(*) FROM processing WHERE nome = 'Da "
                                          "editora!' AND nome_ci = 'da editora!'"))
                     .Integer(0, 0),
                 1);
        StopProgram();
        DialogScript::Start();

        // Taken back, the editor is one who may not read.
        OpenCatalogueStore(address, {})
            ->SetRights(ItemSchema::Description(), QStringLiteral("editora"),
                        TCatalogueStore::TRight::None);
        QVERIFY(StartProgram(editor));
        QVERIFY(!DialogScript::Asked().isEmpty() &&
                DialogScript::Asked().first().Text.contains(QStringLiteral("'editora'")));
    }

    // No password anywhere: the program asks, again when the server refuses one, and never
    // keeps it; a password on the command line is warned of.
    void aServerPasswordIsAskedFor() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = PasswordlessServerCatalogue(server);
        TStartOptions options = Options();
        options.Catalogue = address;
        DialogScript::AnswerPrompt(true, QStringLiteral("not it"));
        DialogScript::AnswerPrompt(true, QLatin1String(TThrowAwayServer::Password));
        QVERIFY(StartProgram(options));
        QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("5"));
        const QList<TAskedDialog> asked = DialogScript::Asked();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[0].Text.startsWith(QStringLiteral("A palavra-passe do papel 'pelidor'")),
                 qPrintable(asked[0].Text));
        QVERIFY2(asked[1].Text.startsWith(QStringLiteral("O servidor não aceitou")),
                 qPrintable(asked[1].Text));
        QFile settings(SettingsPath());
        if (settings.open(QIODevice::ReadOnly))
            QVERIFY(!settings.readAll().contains(TThrowAwayServer::Password));
        StopProgram();

        // Cancelled: what is missing, in a sentence.
        DialogScript::Start();
        QVERIFY(StartProgram(options));
        QVERIFY2(DialogScript::Asked().last().Text.contains(
                     QStringLiteral("pede uma palavra-passe, e nenhuma foi dada")),
                 qPrintable(DialogScript::Asked().last().Text));
        StopProgram();

        // Given on the command line: it works, and the user hears who else can read it.
        DialogScript::Start();
        options.Catalogue =
            address + QStringLiteral("&password=") + QLatin1String(TThrowAwayServer::Password);
        options.FromArguments = true;
        QVERIFY(StartProgram(options));
        PELIDOR_TRY_VERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY2(DialogScript::Asked().first().Text.contains(QStringLiteral("~/.pgpass")),
                 qPrintable(DialogScript::Asked().first().Text));
    }

    // Open takes a typed address; the password box answers the server; the recent list keeps
    // the address, never the password.
    void aServerCatalogueIsOpenedByItsAddress() {
        TThrowAwayServer server;
        if (!server.Running()) PELIDOR_SKIP_OR_FAIL(qPrintable(server.Why()));
        const QString address = PasswordlessServerCatalogue(server);
        Folder->WriteCatalogue({Item(1, 0, QStringLiteral("Só um"))});
        QVERIFY(StartProgram(Options()));
        TfrmMainForm* f = P->frmMainForm.get();
        QCOMPARE(MainFormParts(*f).lblCount->text(), QStringLiteral("1"));
        DialogScript::AnswerPrompt(true, QStringLiteral("  ") + address);
        DialogScript::AnswerPrompt(true, QLatin1String(TThrowAwayServer::Password));
        f->FindMenuItem(QStringLiteral("AbrirNoServidor"))->trigger();
        QCOMPARE(MainFormParts(*f).lblCount->text(), QStringLiteral("5"));
        StopProgram();
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray saved = settings.readAll();
        QVERIFY2(saved.contains("File1=" + ShownAddress(address).toUtf8() + '\n'),
                 saved.constData());
        QVERIFY(!saved.contains(TThrowAwayServer::Password));
    }

    void opensBesideTheExecutableWhateverTheCurrentFolder() {
        Folder->WriteCatalogue(SmallTree());
        const QString here = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        const bool started = StartProgram();
        QDir::setCurrent(here);
        QVERIFY(started);
        QVERIFY(DialogScript::Asked().isEmpty());
        TADOTable& t = P->DataModule1->ADOtblProducts;
        QVERIFY(t.Active());
        QCOMPARE(t.Sort(), QStringLiteral("PK"));
        QCOMPARE(t.FieldByName(QStringLiteral("PK"))->AsInteger(), 1LL);
        QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("5"));
        QCOMPARE(P->frmMainForm->StatusPanelText(1),
                 QStringLiteral("A tabela não tem alterações por guardar"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Pelidor"));

        // The data-change hook drives the unsaved-changes text.
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
        QCOMPARE(P->frmMainForm->StatusPanelText(1),
                 QStringLiteral("A tabela TEM alterações não guardadas"));
        // Posted, the change still waits in the batch: still unsaved until it is written.
        t.Post();
        QCOMPARE(P->frmMainForm->StatusPanelText(1),
                 QStringLiteral("A tabela TEM alterações não guardadas"));
        t.UpdateBatch(arAll);
        P->frmMainForm->UpdateActions();  // as the window does whenever it goes idle
        QCOMPARE(P->frmMainForm->StatusPanelText(1),
                 QStringLiteral("A tabela não tem alterações por guardar"));

        // Closing closes the table.
        QVERIFY(P->frmMainForm->close());
        QVERIFY(!t.Active());
        t.Open();
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("A2"));
    }

    // The first start speaks the system's language when it is one of the four; later starts keep
    // the language the program was left in.
    void firstStartFollowsTheSystemLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("about");
        QTest::newRow("French") << "fr_FR"
                                << "Français"
                                << "Total des enregistrements :"
                                << "À propos du programme ...";
        QTest::newRow("English") << "en_GB"
                                 << "English"
                                 << "Total records:"
                                 << "About the program ...";
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "Português"
                                    << "Total de registos:"
                                    << "Acerca do programa...";
        QTest::newRow("another") << "de_DE"
                                 << "Português"
                                 << "Total de registos:"
                                 << "Acerca do programa...";
    }
    void firstStartFollowsTheSystemLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, records);
        QFETCH(QString, about);
        Folder->WriteCatalogue(SmallTree());
        TStartOptions options;
        options.SystemLocale = QLocale(locale);
        QVERIFY(StartProgram(options));
        QCOMPARE(P->frmMainForm->sLanguage, language);
        QCOMPARE(MainFormParts(*P->frmMainForm).lblRecords->text(), records);
        // The About window speaks it too, and shows the program's own version.
        QString title, version;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !title.isEmpty()) return;
            title = box->windowTitle();
            version = box->findChild<QLabel*>(QStringLiteral("Version"))->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        closer.start(20);
        P->frmMainForm->FindMenuItem(QStringLiteral("Acerca1"))->trigger();
        QCOMPARE(title, about);
        QVERIFY2(version.endsWith(QStringLiteral(" " PELIDOR_VERSION)), qPrintable(version));
        options.SystemLocale = QLocale(QStringLiteral("es_ES"));
        QVERIFY(StartProgram(options));
        QCOMPARE(P->frmMainForm->sLanguage, language);
    }

    // A tree out of shape is found after the window is up, and mended when the user agrees.
    void unsoundTreeIsOfferedForRepair_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("repaired") << int(mrYes);
        QTest::newRow("left as it is") << int(mrNo);
    }
    void unsoundTreeIsOfferedForRepair() {
        QFETCH(int, answer);
        QList<TItemRow> rows = SmallTree();
        rows[4].NODE = 99;  // E has no parent to hang from, and B no dependent any more
        Folder->WriteCatalogue(rows);
        DialogScript::Answer(answer);
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!DialogScript::Asked().isEmpty());
        QCOMPARE(DialogScript::Asked().first().Text,
                 QStringLiteral("A árvore de itens do catálogo tem 2 problema(s): alguns itens "
                                "podem faltar na árvore ou estar no lugar errado. Repará-la agora? "
                                "É guardada ao lado uma cópia do ficheiro tal como está."));
        const bool repaired = answer == mrYes;
        QCOMPARE(DialogScript::Asked().size(), repaired ? 2 : 1);
        QCOMPARE(QFile::exists(Folder->CataloguePath() + QStringLiteral(".before-repair")),
                 repaired);
        TZEVUVUrir* tree = MainFormParts(*P->frmMainForm).ZEVUVUrir1;
        QCOMPARE(tree->RootNodeCount(), repaired ? 3 : 2);
        QCOMPARE(P->DataModule1->ADOtblProducts.RecordCount(), 5);
        if (repaired)
            QVERIFY2(DialogScript::Asked().last().Text.contains(QStringLiteral("2 item(s)")),
                     qPrintable(DialogScript::Asked().last().Text));
    }

    // An item counter another program set wrong shows the true number once the file has been
    // looked at, whether the file is checked whole or was vouched for by its stamp; the counter
    // in the file says it too.
    void aWrongItemCounterIsSetRight() {
        QList<TItemRow> rows = SmallTree();
        for (int i = 6; i <= 66; ++i) rows << Item(i, 4, QStringLiteral("Item %1").arg(i), 2);
        rows[3].HasDependent = true;
        const QString path = Folder->WriteCatalogue(rows);
        const auto counter = [&path](const char* sql) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            if (std::string(sql).starts_with("UPDATE")) {
                db.exec(sql);
                return 0;
            }
            return db.execAndGet(sql).getInt();
        };
        for (const char* start : {"checked whole", "vouched for by its stamp"}) {
            counter("UPDATE Processing_RowCount SET n = 5");
            QVERIFY(StartProgram());
            PELIDOR_TRY_VERIFY(!P->Settling());
            QVERIFY2(MainFormParts(*P->frmMainForm).lblCount->text() == QStringLiteral("66"),
                     start);
            QCOMPARE(counter("SELECT n FROM Processing_RowCount"), 66);
            QVERIFY(DialogScript::Asked().isEmpty());
            StopProgram();
        }
        QVERIFY(counter("SELECT CHECKED FROM Processing_Changes") >= 0);  // stamped
    }

    // A file nobody has changed since its last sound check is not read whole again at the next
    // start; any change to its items since, by whatever program, has it checked again.
    void aFileChangedSinceItsSoundCheckIsCheckedAgain() {
        const QString path = Folder->WriteCatalogue(SmallTree());
        const auto stamp = [&path] {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(db,
                                "SELECT CHANGES, coalesce(CHECKED, -1) FROM Processing_Changes");
            return q.executeStep()
                       ? QPair<int, int>(q.getColumn(0).getInt(), q.getColumn(1).getInt())
                       : QPair<int, int>(-1, -1);
        };
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!P->Settling());
        QCOMPARE(stamp(), qMakePair(0, 0));
        // A save through the window counts, and is checked at the next start.
        auto* name = MainFormParts(*P->frmMainForm).DBEdit1;
        P->frmMainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(P->frmMainForm.get(), WaitMs));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("x"));
        P->frmMainForm->UpdateActions();
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(stamp().first > 0);
        const int saved = stamp().first;
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!P->Settling());
        QCOMPARE(stamp(), qMakePair(saved, saved));
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!P->Settling());
        QCOMPARE(stamp(), qMakePair(saved, saved));
        QVERIFY(DialogScript::Asked().isEmpty());
        StopProgram();
        // Another program clears a level flag: the tree is out of shape, and that is found.
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE Processing SET isTerceiro = 0 WHERE PK = 5");
        }
        DialogScript::Answer(mrNo);
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!DialogScript::Asked().isEmpty());
        QVERIFY2(DialogScript::Asked().first().Text.contains(QStringLiteral("1 problema(s)")),
                 qPrintable(DialogScript::Asked().first().Text));
        QCOMPARE(stamp().second, saved);  // no sound check since
    }

    // A file damaged below the tree is found beside the window; nothing is written to it (a save
    // is refused and keeps the work), and at the user's word it is mended: its indexes rebuilt,
    // or the items that can be read carried into a new file, the damaged one kept beside it.
    void damageBelowTheTreeIsOfferedForMending_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("answer");
        QTest::newRow("an index, mended") << "index" << int(mrYes);
        QTest::newRow("a page of items, mended") << "page" << int(mrYes);
        QTest::newRow("a page of items, left") << "page" << int(mrNo);
    }
    void damageBelowTheTreeIsOfferedForMending() {
        QFETCH(QString, damage);
        QFETCH(int, answer);
        const QString path = WriteCatalogueOfManyPages();
        if (damage == QLatin1String("index")) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA writable_schema=ON");
            db.exec(
                "UPDATE sqlite_schema SET sql=replace(sql, '(NODE', '(NOME') WHERE "
                "type='index' AND name='Processing_NODE'");
        }
        if (damage == QLatin1String("page")) DamageAPageOfItems(path);
        const QByteArray before = ReadFileBytes(path);
        DialogScript::Answer(answer);
        QVERIFY(StartProgram());
        PELIDOR_TRY_VERIFY(!DialogScript::Asked().isEmpty());
        const QString question = DialogScript::Asked().first().Text;
        QVERIFY2(question.contains(QStringLiteral("danificado abaixo da árvore")) &&
                     question.contains(QStringLiteral("Repará-lo agora?")),
                 qPrintable(question));
        if (answer == mrNo) {
            // The user's edit is kept, and the file is as it was.
            TMainFormControls& parts = MainFormParts(*P->frmMainForm);
            parts.DBEdit1->setFocus();
            QTest::keyClicks(parts.DBEdit1, QStringLiteral("!"));
            P->frmMainForm->UpdateActions();
            QVERIFY(parts.ActSave->Execute());
            QVERIFY2(DialogScript::Asked().last().Text.contains(QStringLiteral("danificado")),
                     qPrintable(DialogScript::Asked().last().Text));
            QVERIFY(P->frmMainForm->HasUnsavedChanges());
            QCOMPARE(ReadFileBytes(path), before);
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
            return;
        }
        PELIDOR_TRY_VERIFY(DialogScript::Asked().size() >= 2);
        const QString said = DialogScript::Asked().at(1).Text;
        QVERIFY(QFile::exists(path + QStringLiteral(".before-repair")));
        QCOMPARE(ReadFileBytes(path + QStringLiteral(".before-repair")), before);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("PRAGMA integrity_check").getString(), std::string("ok"));
        const int kept = db.execAndGet("SELECT count(*) FROM Processing").getInt();
        if (damage == QLatin1String("index")) {
            QCOMPARE(kept, 3000);
            QVERIFY2(said.contains(QStringLiteral("reconstruídos")), qPrintable(said));
        } else {
            QVERIFY(kept > 2800 && kept < 3000);
            QVERIFY2(said.contains(QStringLiteral("%1 item(ns)").arg(kept)) &&
                         said.contains(QStringLiteral("%1 não se puderam ler").arg(3000 - kept)),
                     qPrintable(said));
        }
        QCOMPARE(P->DataModule1->ADOtblProducts.RecordCount(), kept);
    }

    void closeCommandAsksTheWindowToClose() {
        Folder->WriteCatalogue(SmallTree());
        QVERIFY(StartProgram());
        // The program's own host, with its saves of the settings counted.
        struct TCounting final : TMainFormHost {
            TMainFormHost& Inner;
            int Saves = 0;
            explicit TCounting(TMainFormHost& inner) : Inner(inner) {}
            void LoadSettings() override { Inner.LoadSettings(); }
            void SaveSettings() override {
                ++Saves;
                Inner.SaveSettings();
            }
            void ShowAboutBox() override { Inner.ShowAboutBox(); }
            void Saved() override { Inner.Saved(); }
            QString PictureFolder() override { return Inner.PictureFolder(); }
            void SetPictureFolder(const QString& f) override { Inner.SetPictureFolder(f); }
            int PictureLongestSide() override { return Inner.PictureLongestSide(); }
        } counting(*P->frmMainForm->Host());
        int& saves = counting.Saves;
        P->frmMainForm->SetHost(&counting);
        const auto restore = qScopeGuard([&] { P->frmMainForm->SetHost(&counting.Inner); });
        MainFormParts(*P->frmMainForm).ActClose->Execute();
        QVERIFY(!P->DataModule1->ADOtblProducts.Active());
        QVERIFY(P->frmMainForm->isVisible());  // the request arrives once the command has ended
        PELIDOR_TRY_VERIFY(!P->frmMainForm->isVisible());
        QCOMPARE(saves, 2);
    }

    void unusableCatalogueStillShowsTheWindow() {
        QFile f(Folder->CataloguePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        QVERIFY(StartProgram());
        QCOMPARE(DialogScript::Asked().size(), 1);
        QVERIFY2(DialogScript::Asked().first().Text.contains(
                     QStringLiteral("não é uma base de dados de catálogo")),
                 qPrintable(DialogScript::Asked().first().Text));
        QVERIFY(P->frmMainForm->isVisible());
        QVERIFY(MainFormParts(*P->frmMainForm).lblCount->text().isEmpty());
        // With no catalogue open, what needs one is not offered; opening or making one is.
        TfrmMainForm* w = P->frmMainForm.get();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, WaitMs));
        QMenu* fileMenu = w->menuBar()->actions().first()->menu();
        fileMenu->popup(w->mapToGlobal(QPoint(0, 0)));
        PELIDOR_TRY_VERIFY(fileMenu->isVisible());
        fileMenu->close();
        for (const char* name :
             {"ExportarCatalogo", "ExportarRamo", "ImprimirCatalogo", "CompactarCatalogo"})
            QVERIFY2(!w->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        for (const char* name : {"AbrirCatalogo", "NovoCatalogo", "ImportarCsv"})
            QVERIFY2(w->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(DialogScript::Asked().size(), 1);
        QVERIFY(P->frmMainForm->close());
    }

    // A folder where the settings file should be: the window comes up with its defaults, says
    // once what is wrong, and still closes (leaving the folder as it was).
    void settingsFileThatIsAFolder() {
        Folder->WriteCatalogue(SmallTree());
        QVERIFY(QDir().mkpath(Folder->File(QStringLiteral("settings.ini"))));
        QVERIFY(StartProgram());
        QVERIFY(P->frmMainForm->isVisible());
        QVERIFY(P->frmMainForm->close());
        PELIDOR_TRY_VERIFY(!P->frmMainForm->isVisible());
        QVERIFY(QFileInfo(Folder->File(QStringLiteral("settings.ini"))).isDir());
        QStringList texts;
        for (const TAskedDialog& box : DialogScript::Asked()) texts << box.Text;
        QVERIFY2(!texts.isEmpty() && texts.first().contains(QStringLiteral("settings.ini")),
                 qPrintable(texts.join(u'|')));
    }

    // A catalogue that fails SQLite's check is still copied, but kept apart: a week of sound
    // copies stays whole, and the message says where both are.
    void aDamagedCatalogueNeverPushesOutASoundCopy() {
        const QString path = WriteCatalogueOfManyPages();
        const QDate today = QDate::currentDate();
        for (int day = -Backups::Kept; day < 0; ++day) {
            SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE)
                .exec("UPDATE Processing SET NOME='Dia " + std::to_string(-day) +
                      "', NOME_CI='dia' WHERE PK=1");
            Backups::Make(path, today.addDays(day));
        }
        const QStringList sound = Backups::Existing(path);
        QCOMPARE(sound.size(), Backups::Kept);
        DamageAPageOfItems(path);
        try {
            Backups::Make(path, today);
            QFAIL("the copy of a damaged catalogue was taken as any other");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("damaged/informatica-")) &&
                         e.Message().contains(QStringLiteral("backups'")),
                     qPrintable(e.Message()));
        }
        QCOMPARE(Backups::Existing(path), sound);
        const QString apart = Backups::Folder(path) + QStringLiteral("/damaged/informatica-") +
                              today.toString(Qt::ISODate) + QStringLiteral(".mdb");
        QVERIFY(QFile::exists(apart));
        QVERIFY(!QFile::exists(apart + QStringLiteral(".part")));
    }

    // The first save of the day leaves a copy in the backups folder; later saves that day do
    // not touch it; the newest seven copies are kept.
    void firstSaveOfTheDayLeavesABackup() {
        Folder->WriteCatalogue(SmallTree());
        QVERIFY(StartProgram());
        const QString path = Folder->CataloguePath();
        const auto nameIn = [](const QString& file) {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            return QString::fromStdString(
                db.execAndGet("SELECT NOME FROM Processing WHERE PK=1").getString());
        };
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        P->frmMainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(P->frmMainForm.get(), WaitMs));
        const auto saveName = [&](const QString& text) {
            c.DBEdit1->setFocus();
            c.DBEdit1->selectAll();
            QTest::keyClicks(c.DBEdit1, text);
            P->frmMainForm->UpdateActions();
            QTest::keyClick(c.DBEdit1, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(nameIn(path), text);
        };
        QVERIFY(Backups::Existing(path).isEmpty());
        saveName(QStringLiteral("Primeiro"));
        QCOMPARE(Backups::Existing(path).size(), 1);
        const QString copy = Backups::Existing(path).first();
        QVERIFY(copy.endsWith(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".mdb")));
        QCOMPARE(nameIn(copy), QStringLiteral("Primeiro"));
        saveName(QStringLiteral("Segundo"));
        QCOMPARE(Backups::Existing(path), QStringList{copy});
        QCOMPARE(nameIn(copy), QStringLiteral("Primeiro"));
        QVERIFY(DialogScript::Asked().isEmpty());

        // Copies of nine more days, each after a change: the newest seven stay, and each opens
        // as a catalogue.
        const auto rename = [&](const QString& name) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement q(db, "UPDATE Processing SET NOME=?, NOME_CI=? WHERE PK=1");
            q.bind(1, name.toStdString());
            q.bind(2, name.toLower().toStdString());
            q.exec();
        };
        for (int day = 1; day <= 9; ++day) {
            if (day > 1) rename(QStringLiteral("Dia %1").arg(day));
            Backups::Make(path, QDate::currentDate().addDays(day));
        }
        QStringList kept = Backups::Existing(path);
        QCOMPARE(kept.size(), Backups::Kept);
        QVERIFY(kept.first().endsWith(QDate::currentDate().addDays(3).toString(Qt::ISODate) +
                                      QStringLiteral(".mdb")));
        QCOMPARE(nameIn(kept.last()), QStringLiteral("Dia 9"));
        // A day without a change adds no copy and pushes none out.
        bool unchanged = false;
        QCOMPARE(Backups::Make(path, QDate::currentDate().addDays(10), &unchanged), kept.last());
        QVERIFY(unchanged);
        QCOMPARE(Backups::Existing(path), kept);
        rename(QStringLiteral("Dia 11"));
        Backups::Make(path, QDate::currentDate().addDays(11), &unchanged);
        QVERIFY(!unchanged);
        kept = Backups::Existing(path);
        QCOMPARE(nameIn(kept.last()), QStringLiteral("Dia 11"));
        QVERIFY(kept.first().endsWith(QDate::currentDate().addDays(4).toString(Qt::ISODate) +
                                      QStringLiteral(".mdb")));
    }

    // The file menu's catalogue commands, as a user gives them: Ctrl+O opens another catalogue
    // (the title bar names it, the recent list keeps it), export writes the open one, a CSV
    // file becomes a new catalogue that opens, and a new empty catalogue opens empty.
    void catalogueCommandsOfTheFileMenu() {
        Folder->WriteCatalogue(SmallTree());
        const QString other =
            Folder->WriteCatalogue(SmallTree().mid(0, 2), QStringLiteral("outro.mdb"));
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        TMainFormControls& c = MainFormParts(*f);
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f, WaitMs));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - informatica.mdb"));
        // With no recent catalogue yet, the file menu shows that entry disabled; once there is
        // one, enabled, listing it.
        QMenu* fileMenu = f->menuBar()->actions().first()->menu();
        QMenu* recentMenu = f->findChild<QMenu*>(QStringLiteral("CatalogosRecentes"));
        const auto openFileMenu = [&] {
            fileMenu->popup(f->mapToGlobal(QPoint(0, 0)));
            PELIDOR_TRY_VERIFY(fileMenu->isVisible());
            fileMenu->close();
        };
        openFileMenu();
        QVERIFY(!recentMenu->menuAction()->isEnabled());
        const auto entry = [f](const char* name) {
            QAction* a = f->findChild<QAction*>(QLatin1String(name));
            if (a) f->UpdateActions();
            return a;
        };

        DialogScript::AnswerFile(other);
        QTest::keyClick(c.ZEVUVUrir1, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(c.lblCount->text(), QStringLiteral("2"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - outro.mdb"));
        QCOMPARE(P->DataModule1->ADOConnection1.CatalogueLocation(), other);

        const QString csv = Folder->File(QStringLiteral("outro.csv"));
        DialogScript::AnswerFile(csv);
        QVERIFY(entry("ExportarCatalogo"));
        entry("ExportarCatalogo")->trigger();
        QVERIFY(QString::fromUtf8(ReadFileBytes(csv)).startsWith(QStringLiteral("Key,Parent")));
        // What was not saved is not in the export: said when there is some, and only then.
        const QString unsaved = QStringLiteral("ainda não guardadas");
        QVERIFY(DialogScript::Asked().last().Text.startsWith(QStringLiteral("2 item(s)")));
        QVERIFY2(!DialogScript::Asked().last().Text.contains(unsaved),
                 qPrintable(DialogScript::Asked().last().Text));
        c.DBEdit1->setFocus();
        QTest::keyClicks(c.DBEdit1, QStringLiteral("z"));
        DialogScript::AnswerFile(csv);
        entry("ExportarCatalogo")->trigger();
        QVERIFY2(DialogScript::Asked().last().Text.contains(unsaved),
                 qPrintable(DialogScript::Asked().last().Text));
        QVERIFY(c.ActCancel->Execute());

        const QString imported = Folder->File(QStringLiteral("importado.mdb"));
        DialogScript::AnswerFile(csv);
        DialogScript::AnswerFile(imported);
        DialogScript::Answer(mrYes);      // open it now
        DialogScript::AnswerChoices({});  // the columns as proposed
        entry("ImportarCsv")->trigger();
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - importado.mdb"));
        QCOMPARE(c.lblCount->text(), QStringLiteral("2"));
        // The file to read and the catalogue to make are asked under titles of their own.
        const QStringList titles =
            DialogScript::AskedTitles().mid(DialogScript::AskedTitles().size() - 2);
        QCOMPARE(titles.last(), QStringLiteral("O novo catálogo dos itens importados"));
        QVERIFY(titles.first() != titles.last());
        // A spreadsheet's file: how it was read and what was refused, in the user's language.
        const QString sheet = Folder->File(QStringLiteral("folha.csv"));
        WriteFileBytes(sheet, "Name;Path\r\nPort\xe1teis;\r\nEcr\xe3;Port\xe1teis\r\n;\r\n");
        DialogScript::AnswerFile(sheet);
        DialogScript::AnswerFile(Folder->File(QStringLiteral("folha.mdb")));
        DialogScript::Answer(mrNo);
        DialogScript::AnswerChoices({});
        entry("ImportarCsv")->trigger();
        const QString report = DialogScript::Asked().last().Text;
        for (const char* part :
             {"lido como Windows-1252", "separados por pontos e vírgulas", "linha 4: não tem nome"})
            QVERIFY2(report.contains(QString::fromUtf8(part)), qPrintable(report));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - importado.mdb"));
        // Another program's list: its columns mapped in the window, one a new field of money.
        const QString products = Folder->File(QStringLiteral("produtos.csv"));
        WriteFileBytes(products,
                       "Produto,Pre\xc3\xa7o,Notas\r\nRato,12.50,sem fios\r\nTeclado,x,\r\n");
        const QString mapped = Folder->File(QStringLiteral("produtos.mdb"));
        DialogScript::AnswerFile(products);
        DialogScript::AnswerFile(mapped);
        DialogScript::Answer(mrNo);
        bool worked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            const auto choose = [dialog](int row, int downs) {
                auto* target =
                    dialog->findChild<QComboBox*>(QStringLiteral("CsvTarget%1").arg(row));
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Home);
                for (int i = 0; i < downs; ++i) QTest::keyClick(target, Qt::Key_Down);
            };
            choose(0, 1);  // Produto: the items' names
            choose(2, 2);  // Notas: their descriptions
            // Preço: a field as proposed, of money rather than the text its values suggest.
            auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("CsvFieldKind1"));
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Home);
            for (int i = 0; i < 3; ++i) QTest::keyClick(kind, Qt::Key_Down);
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            worked = !dialog->isVisible();
            if (!worked) dialog->reject();
        });
        entry("ImportarCsv")->trigger();
        QVERIFY2(worked, qPrintable(DialogScript::Asked().last().Text));
        QVERIFY2(DialogScript::Asked().last().Text.contains(QStringLiteral("linha 3: um valor")),
                 qPrintable(DialogScript::Asked().last().Text));
        {
            SQLite::Database db(mapped.toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(
                QString::fromStdString(
                    db.execAndGet("SELECT NAME || ':' || KIND FROM Processing_Fields").getString()),
                QStringLiteral("Preço:money"));
            QCOMPARE(QString::fromStdString(
                         db.execAndGet(
                               "SELECT group_concat(NOME || '=' || coalesce(DESCRICAO, '') || '=' "
                               "|| coalesce(F1, '-'), '|') FROM Processing LEFT JOIN "
                               "Processing_Values ON ITEM = PK ORDER BY PK")
                             .getString()),
                     QStringLiteral("Rato=sem fios=12.50|Teclado==-"));
        }

        const QString empty = Folder->File(QStringLiteral("vazio.mdb"));
        DialogScript::AnswerFile(empty);
        entry("NovoCatalogo")->trigger();
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - vazio.mdb"));
        QCOMPARE(c.lblCount->text(), QStringLiteral("0"));
        // An existing file is never made anew: the error is shown and the catalogue stays.
        DialogScript::AnswerFile(other);
        entry("NovoCatalogo")->trigger();
        QVERIFY(DialogScript::Asked().last().Text.contains(QStringLiteral("outro.mdb")));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - vazio.mdb"));

        // The recent list, newest first, kept in the settings file.
        const QStringList recent = LoadRecentCatalogues();
        QCOMPARE(recent.mid(0, 3), (QStringList{empty, imported, other}));
        openFileMenu();
        QVERIFY(recentMenu->menuAction()->isEnabled());
        QCOMPARE(recentMenu->actions().size(), 3);
    }

    // Exports and imports go on beside the window. A PDF is laid out there too. A long import
    // shows a box that says how far it has come, in the user's language, and its Cancel gives
    // the import up, making nothing; the open catalogue stays.
    void longWorkGoesOnBesideTheWindow() {
        Folder->WriteCatalogue(SmallTree());
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        const QString pdf = Folder->File(QStringLiteral("catalogo.pdf"));
        DialogScript::AnswerFile(pdf);
        f->findChild<QAction*>(QStringLiteral("ExportarCatalogo"))->trigger();
        QVERIFY(ReadFileBytes(pdf).startsWith("%PDF-"));
        QVERIFY2(DialogScript::Asked().last().Text.startsWith(
                     QStringLiteral("%1 item(s) escrito(s)").arg(SmallTree().size())),
                 qPrintable(DialogScript::Asked().last().Text));

        QByteArray rows = "Name\r\n";
        for (int i = 0; i < 300000; ++i) rows += "item " + QByteArray::number(i) + "\r\n";
        const QString csv = Folder->File(QStringLiteral("longa.csv"));
        WriteFileBytes(csv, rows);
        const QString dest = Folder->File(QStringLiteral("longa.mdb"));
        DialogScript::AnswerFile(csv);
        DialogScript::AnswerFile(dest);
        DialogScript::AnswerChoices({});
        const qsizetype asked = DialogScript::Asked().size();
        QString said;
        const TProgressBoxWatch cancel([&](QProgressDialog* box) {
            said = box->labelText();
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        });
        f->findChild<QAction*>(QStringLiteral("ImportarCsv"))->trigger();
        QVERIFY(cancel.Seen);
        QCOMPARE(said, QStringLiteral("A importar os itens..."));
        QCOMPARE(DialogScript::Asked().size(), asked);  // no report of an import
        QVERIFY(!QFile::exists(dest));
        QVERIFY(!QFile::exists(dest + QStringLiteral(".part")));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pelidor - informatica.mdb"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Printing goes on beside the window too, but to its end: a printer's job cannot be taken
    // back half printed, so its box offers no Cancel and Escape leaves it going.
    void printingGoesOnToItsEnd() {
        GenerateCatalogue(Folder->CataloguePath(), 40000);
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        const QString pdf = Folder->File(QStringLiteral("impresso.pdf"));
        DialogScript::AnswerFile(pdf);
        QString said;
        bool offered = false, keptUp = false;
        const TProgressBoxWatch escape([&](QProgressDialog* box) {
            said = box->labelText();
            const auto* cancel = box->findChild<QPushButton*>();
            offered = cancel && cancel->isVisible();
            QTest::keyClick(box, Qt::Key_Escape);
            keptUp = box->isVisible();
        });
        f->findChild<QAction*>(QStringLiteral("ImprimirCatalogo"))->trigger();
        QVERIFY(escape.Seen);
        QCOMPARE(said, QStringLiteral("A imprimir os itens..."));
        QVERIFY(!offered);
        QVERIFY(keptUp);
        const QByteArray printed = ReadFileBytes(pdf);
        QVERIFY(printed.startsWith("%PDF-"));
        QVERIFY(printed.trimmed().endsWith("%%EOF"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Into a folder that is not there: the box names the file, and the window goes on.
        const QString nowhere = Folder->File(QStringLiteral("em falta/impresso.pdf"));
        DialogScript::AnswerFile(nowhere);
        f->findChild<QAction*>(QStringLiteral("ImprimirCatalogo"))->trigger();
        QVERIFY2(DialogScript::Asked().last().Text.contains(QDir::toNativeSeparators(nowhere)),
                 qPrintable(DialogScript::Asked().last().Text));
        QVERIFY(!QFile::exists(nowhere));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // On a network file system the catalogue is used with the rollback journal, and the user is
    // told once; elsewhere it keeps the write-ahead log.
    void networkFolderUsesTheRollbackJournal() {
        Folder->WriteCatalogue(SmallTree());
        const auto journal = [this] {
            SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
            return db.execAndGet("PRAGMA journal_mode").getString();
        };
        QVERIFY(StartProgram());
        QCOMPARE(journal(), std::string("wal"));
        QVERIFY(DialogScript::Asked().isEmpty());
        StopProgram();
        TStartOptions options = Options();
        options.NetworkFileSystemProbe = [](const QString&) { return true; };
        QVERIFY(StartProgram(options));
        // Switched once the whole file has been checked beside the window.
        QTRY_COMPARE_WITH_TIMEOUT(journal(), std::string("delete"), 30000);
        QCOMPARE(DialogScript::Asked().size(), 1);
        QVERIFY(DialogScript::Asked().first().Text.contains(QStringLiteral("rede")));
        // Saving works there; opening the catalogue again says nothing more.
        TADOTable& t = P->DataModule1->ADOtblProducts;
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Na rede"));
        t.Post();
        t.UpdateBatch(arAll);
        P->frmMainForm->OpenCatalogue(Folder->CataloguePath());
        QCOMPARE(DialogScript::Asked().size(), 1);
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT NOME FROM Processing WHERE PK=1").getString(),
                 std::string("Na rede"));
    }

    // What another copy saves shows within two seconds, the user's focus and open branches
    // kept, and the user's unsaved changes over it.
    void savedChangesOfAnotherCopyAppear() {
        Folder->WriteCatalogue(SmallTree());
        QVERIFY(StartProgram());
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        TZEVUVUrir* tree = c.ZEVUVUrir1;
        tree->SetExpanded(tree->FindNode(1), true);
        tree->SetExpanded(tree->FindNode(2), true);
        QVERIFY(P->DataModule1->ADOtblProducts.Locate(QStringLiteral("PK"), 3, 0));
        PELIDOR_TRY_COMPARE(tree->FocusedNode(), tree->FindNode(3));
        {
            SQLite::Database other(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("UPDATE Processing SET NOME='E renomeado' WHERE PK=5");
        }
        PELIDOR_TRY_COMPARE(tree->NodeText(tree->FindNode(5), 0), QStringLiteral("E renomeado"));
        QCOMPARE(tree->FocusedNode(), tree->FindNode(3));
        QVERIFY(tree->Expanded(tree->FindNode(1)) && tree->Expanded(tree->FindNode(2)));
        QCOMPARE(c.DBEdit1->text(), QStringLiteral("C"));

        // Unsaved changes of the user's own: the other copy saves all the same, and the window
        // shows what it saved, the user's changes staying over it.
        TADOTable& t = P->DataModule1->ADOtblProducts;
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("C meu"));
        t.Post();
        {
            SQLite::Database other(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("UPDATE Processing SET NOME='D2' WHERE PK=4");
            other.exec("UPDATE Processing SET DESCRICAO='de outro' WHERE PK=3");
        }
        PELIDOR_TRY_COMPARE(tree->NodeText(tree->FindNode(4), 0), QStringLiteral("D2"));
        QCOMPARE(c.DBEdit1->text(), QStringLiteral("C meu"));
        QCOMPARE(c.DBMemo1->toPlainText(), QStringLiteral("de outro"));
        QVERIFY(t.Connection()->BatchPending());
        // Saved, the user's name and the other's description are both there.
        MainFormParts(*P->frmMainForm).ActSave->Execute();
        SQLite::Database check(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(check.execAndGet("SELECT NOME || '/' || DESCRICAO FROM Processing WHERE PK=3")
                     .getString(),
                 std::string("C meu/de outro"));
    }

    // A description of ten million characters without a line break: the window comes up with
    // its beginning shown, read-only, and saving another change leaves it whole in the file.
    void hugeDescriptionIsShownInPart() {
        QList<TItemRow> rows = SmallTree();
        rows[0].DESCRICAO = QString(10 * 1000 * 1000, u'x');
        Folder->WriteCatalogue(rows);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(StartProgram());
        QCoreApplication::processEvents();
        qInfo("window shown in %lld ms", static_cast<long long>(timer.elapsed()));
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        QVERIFY(c.DBMemo1->isReadOnly());
        QVERIFY(c.DBMemo1->toPlainText().size() < 200000);
        QVERIFY(c.DBMemo1->toPlainText().contains(QStringLiteral("10000000")));
        // The name is still editable, and saving it keeps the description whole.
        TADOTable& t = P->DataModule1->ADOtblProducts;
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
        t.Post();
        t.UpdateBatch(arAll);
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT length(DESCRICAO) FROM Processing WHERE PK=1").getInt(),
                 10 * 1000 * 1000);
        // Another item's short description is editable as ever.
        QVERIFY(t.Locate(QStringLiteral("PK"), 4, 0));
        QVERIFY(!c.DBMemo1->isReadOnly());
    }

    // Stopped between its two renames, a conversion leaves the original aside and the whole new
    // catalogue beside the missing one: the next start puts it in place and says so.
    void interruptedConversionIsFinishedAtStart() {
        const QString converted =
            Folder->WriteCatalogue(SmallTree(), QStringLiteral("informatica.mdb.converting"));
        WriteFileBytes(Folder->File(QStringLiteral("informatica.mdb.jet")),
                       QByteArray("\0\1\0\0Standard Jet DB\0", 20));
        QVERIFY(StartProgram());
        QCOMPARE(MainFormParts(*P->frmMainForm).lblCount->text(), QStringLiteral("5"));
        QVERIFY(!QFile::exists(converted));
        QVERIFY(QFile::exists(Folder->File(QStringLiteral("informatica.mdb.jet"))));
        QCOMPARE(DialogScript::Asked().size(), 1);
        QVERIFY(DialogScript::Asked().first().Text.contains(QStringLiteral("informatica.mdb")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
