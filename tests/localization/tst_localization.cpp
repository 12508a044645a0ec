// The string catalogue, the INI file, the settings of both windows and the language switch.

#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/DM.h"
#include "app/Startup.h"
#include "localization/About.h"
#include "localization/MessageTexts.h"
#include "localization/ResourceLocalizer.h"
#include "localization/SettingsUnit.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "platform/controls/IniFile.h"
#include "support/SandboxTest.h"
#include "support/TestCatalogue.h"
#include "support/Waits.h"
#include "tree/ZEVUVUrir.h"

namespace {
// Both ends are included, so Positions(1, 86) gives 86 entries, the first 1 and the last 86. A
// start above the end gives an empty list.
QList<int> Positions(int from, int to) {
    QList<int> p;
    for (int i = from; i <= to; ++i) p.append(i);
    return p;
}
}  // namespace

// The tests run in a sandbox folder that holds a small catalogue. They start the program
// themselves, so a test can first put a settings file of its own in place. Most then switch
// language through the main window's actions or edit settings.ini between two starts, and check
// the widgets, the messages and the file. With no settings file the window starts in Portuguese,
// which many of the expected texts rely on.
class TestLocalization : public TSandboxTest {
    Q_OBJECT
private:
    // The very file the running program reads and writes, so the tests can prepare it before a
    // start and inspect it after a close.
    QString Ini() const { return Folder->File(QStringLiteral("settings.ini")); }
    // The window is a new object afterwards: a pointer or a reference to controls taken before the
    // restart must be fetched again from P. A failed QVERIFY here leaves this helper only; the
    // calling test is marked as failed but goes on to its next line.
    void Restart() {
        StopProgram();
        QVERIFY(StartProgram());
    }
    // Waits until the window is really gone, because its settings are written at the close and the
    // callers read or edit the file next. P itself stays, so the window's members can still be
    // asked.
    void CloseProgram() {
        P->frmMainForm->close();
        PELIDOR_TRY_VERIFY(!P->frmMainForm->isVisible());
    }

protected:
    // The catalogue has to be there before a test starts the program: the tests expect it open,
    // with its name in the title bar, and its first item must have dependents.
    void SetUp() override { Folder->WriteCatalogue(SmallTree()); }

private slots:
    void catalogue() {
        TResourceLocalizer::TLanguageList languages;
        TResourceLocalizer::GetLanguages(languages);
        // The number beside a language is the base of its block: a text is found by its base and
        // its position, as in GetString(3000, 63) for Portuguese. The comparison covers the order
        // of the languages too.
        const TResourceLocalizer::TLanguageList expected = {
            {"English", 1000}, {"Français", 2000}, {"Português", 3000}, {"Español", 4000}};
        QCOMPARE(languages, expected);
        QStringList texts;
        // Position 0 is not asked for here, so an index in the list is one less than the position:
        // texts[55] is position 56 and texts[85] is position 86.
        TResourceLocalizer::GetStrings(texts, 2000, Positions(1, 86));
        QCOMPARE(texts.size(), 86);
        QCOMPARE(texts[0], QStringLiteral("Pelidor"));
        QCOMPARE(texts[55], QStringLiteral("Le tableau A des modifications non enregistrées"));
        QCOMPARE(texts[71], QStringLiteral("Sans dépendante(s)"));
        QCOMPARE(texts[85], QStringLiteral("Version 1.1"));
        // The list still holds 86 French texts at this point; two English ones afterwards show
        // that GetStrings replaces what was there. After an absent position the indexes no longer
        // follow the positions asked for.
        TResourceLocalizer::GetStrings(texts, 1000, {1, 87, 2});  // an absent position adds nothing
        QCOMPARE(texts, (QStringList{"Pelidor", "About..."}));
        // The catalogue holds this Portuguese text with doubled quotes, while the settings file of
        // a first start has single ones. Both forms are expected, depending on where the window
        // took its text from.
        QCOMPARE(TResourceLocalizer::GetString(3000, 63),
                 QStringLiteral("Eliminar o item ''%s''?"));
        // An unknown base and a position past the last, 86, both give an empty text and no
        // exception.
        QVERIFY(TResourceLocalizer::GetString(5000, 0).isEmpty());
        QVERIFY(TResourceLocalizer::GetString(1000, 87).isEmpty());
        // Every text is there, within 255 characters; the same placeholders in every language;
        // some texts are alike in every block.
        for (const auto& [name, base] : languages) {
            // From 0 to 86 is 87 positions, one more than the list above, which began at 1.
            for (int p = 0; p <= 86; ++p) {
                const QString t = TResourceLocalizer::GetString(base, p);
                QVERIFY2(!t.isEmpty() && t.size() <= 255,
                         qPrintable(QStringLiteral("%1 at %2").arg(name).arg(p)));
                // English is the measure for the counts. A translation with one %s too few would
                // have no place for the item's name.
                QCOMPARE(t.count(QLatin1String("%s")),
                         TResourceLocalizer::GetString(1000, p).count(QLatin1String("%s")));
                // The bar parts a short hint from a long one, as in "guardar|guardar as
                // alterações", and the tool tip shows the first part. A translation without its
                // bar would put the whole text there.
                QCOMPARE(t.count(QLatin1Char('|')),
                         TResourceLocalizer::GetString(1000, p).count(QLatin1Char('|')));
            }
            for (int p : {1, 15, 16, 18, 34, 44, 45, 52, 55, 82, 83, 84})
                QCOMPARE(TResourceLocalizer::GetString(base, p),
                         TResourceLocalizer::GetString(1000, p));
            // The space in front matters: " '%s'" is not found in " ''%s''", so a doubled quote
            // outside Portuguese fails as surely as a lost one.
            const QString message7 = TResourceLocalizer::GetString(base, 63);
            QVERIFY(
                message7.contains(base == 3000 ? QLatin1String("''%s''") : QLatin1String(" '%s'")));
        }
    }

    void iniFileRules() {
        const QString path = Ini();
        // One file with a comment, an empty value, a hexadecimal number, a malformed number and a
        // blank line between sections, so that the comparison after the update shows what a
        // rewrite leaves alone.
        WriteFileBytes(
            path,
            "; a comment stays\n[Main]\nName=água ç\nEmpty=\nHex=0x300\nBad=12a\n\n[Other]\nX=1\n");
        TIniFile ini(path);
        // Sections and keys are matched without regard to case: MAIN and name find Name under
        // [Main].
        QCOMPARE(
            ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("name"), QStringLiteral("d")),
            QStringLiteral("água ç"));
        QCOMPARE(
            ini.ReadString(QStringLiteral("Main"), QStringLiteral("Missing"), QStringLiteral("d")),
            QStringLiteral("d"));
        // A key that is present but empty counts as present, so the default "d" is not returned.
        // ReadInteger differs: an empty value is no number, and gives the default.
        QCOMPARE(
            ini.ReadString(QStringLiteral("Main"), QStringLiteral("Empty"), QStringLiteral("d")),
            QString());
        // 0x300 is 3 * 256 = 768. The value 12a is neither cut to 12 nor taken as hexadecimal
        // without its prefix; the default 5 comes back.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Hex"), 5), 768);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Empty"), 5), 5);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Bad"), 5), 5);
        // The existing line is changed in its place and takes the new spelling of the key, NAME,
        // while the section's heading keeps its own, [Main].
        ini.WriteString(QStringLiteral("main"), QStringLiteral("NAME"),
                        QStringLiteral("novo ¿À ñ"));
        // A new key goes after the last one of its section, before the blank line, and not at the
        // end of the file, where it would belong to [Other].
        ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("New"), 7);
        ini.UpdateFile();
        const QString text = QString::fromUtf8(ReadFileBytes(path));
        QCOMPARE(
            text,
            QStringLiteral(
                "; a comment stays\n[Main]\nNAME=novo ¿À ñ\nEmpty=\nHex=0x300\nBad=12a\nNew=7\n\n"
                "[Other]\nX=1\n"));
        // A second object reads the file again, so the value comes from the disk and not from what
        // the first one remembers.
        QCOMPARE(
            TIniFile(path).ReadString(QStringLiteral("Main"), QStringLiteral("Name"), QString()),
            QStringLiteral("novo ¿À ñ"));
    }

    void olderEncodingsAndDamagedFiles() {
        const QString path = Ini();
        // These bytes are not valid UTF-8: E7 would begin a sequence that E3 cannot continue. The
        // 80 tells Windows-1252 from Latin-1, since it is the euro sign in the first and a control
        // character in the second.
        WriteFileBytes(path, QByteArray("[M]\nA=\xE7\xE3o \x80\n"));  // Windows-1252
        QCOMPARE(TIniFile(path).ReadString(QStringLiteral("M"), QStringLiteral("A"), QString()),
                 QStringLiteral("ção €"));
        QString utf16Text = QStringLiteral("[M]\r\nA=Español ¿sí?\r\n");
        // FF FE is the byte order mark of little-endian UTF-16. The text is appended in the
        // machine's own order, two bytes a unit, so the mark fits it on a little-endian machine.
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        WriteFileBytes(path, utf16);
        QCOMPARE(TIniFile(path).ReadString(QStringLiteral("M"), QStringLiteral("A"), QString()),
                 QStringLiteral("Español ¿sí?"));
        QByteArray junk(5000, '\0');
        // As 37 is odd, any 256 bytes in a row take every value once: 0, 37, 74 and so on. The
        // junk therefore holds nulls, line ends, brackets and equal signs alike.
        for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 37) % 256);
        // The line end before [M] closes the junk's last line, so the section heading stands on a
        // line of its own. The value is 5000 characters long and must come back cut to the longest
        // length allowed.
        WriteFileBytes(path, junk + "\n[M]\nA=" + QByteArray(5000, 'x') + "\n");
        const TIniFile damaged(path);
        QCOMPARE(damaged.ReadString(QStringLiteral("M"), QStringLiteral("A"), QString()).size(),
                 TIniFile::MaxValueLength);
    }

    void firstStartWritesTheMainWindowOnly() {
        QVERIFY(StartProgram());
        QVERIFY(QFile::exists(Ini()));  // before any close
        const TIniFile ini(Ini());
        const QStringList keys = ini.ReadSection(QStringLiteral("MAINFORM"));
        // The keys come in the order of the file, which the three checks below rely on. A setting
        // added to or taken from the main window changes this count, and perhaps the place of
        // Caption.
        QCOMPARE(keys.size(), 79);
        QCOMPARE(keys.first(), QStringLiteral("sLanguage"));
        QCOMPARE(keys[5], QStringLiteral("Caption"));
        QCOMPARE(keys.last(), QStringLiteral("OpenDialog1Title"));
        QCOMPARE(ini.ReadString(QStringLiteral("MAINFORM"), QStringLiteral("sLanguage"), QString()),
                 QStringLiteral("Português"));
        // With no settings to read, the window has its design size, 582 wide and 583 high, the
        // same size textsFit uses.
        QCOMPARE(
            ini.ReadInteger(QStringLiteral("MAINFORM"), QStringLiteral("frmMainFormHeight"), 0),
            583);
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAINFORM"), QStringLiteral("frmMainFormWidth"), 0),
                 582);
        QCOMPARE(ini.ReadString(QStringLiteral("MAINFORM"), QStringLiteral("JvStrHolderStrings7"),
                                QString()),
                 QStringLiteral("Eliminar o item '%s'?"));
        QCOMPARE(
            ini.ReadString(QStringLiteral("MAINFORM"), QStringLiteral("ActSaveHint"), QString()),
            QStringLiteral("guardar|guardar as alterações"));
        // The other window's section appears once that window itself is closed, as
        // aboutWindowKeepsItsOwnSettings shows.
        QVERIFY(!ini.SectionExists(QStringLiteral("ABOUTBOX")));
        // Whether an action is enabled is brought up to date by this call. The language in use has
        // its action disabled, so the tests refresh the actions before they execute another.
        P->frmMainForm->UpdateActions();
        QVERIFY(!MainFormParts(*P->frmMainForm).ActPortuguese->isEnabled());
        QVERIFY(MainFormParts(*P->frmMainForm).ActEnglish->isEnabled());
    }

    void editedSettingsFile() {
        QVERIFY(StartProgram());
        CloseProgram();
        QString text = QString::fromUtf8(ReadFileBytes(Ini()));
        // The pattern begins with the line end, for two reasons: the whole line goes, and only a
        // key at the start of a line matches. Without it, "Caption=" would also be found inside
        // "lblRecordsCaption=".
        text.replace(QRegularExpression(QStringLiteral("\nsLanguage=[^\n]*")), QString());
        text.replace(QRegularExpression(QStringLiteral("\nCaption=[^\n]*")), QString());
        text.replace(QRegularExpression(QStringLiteral("\nfrmMainFormHeight=[^\n]*")),
                     QStringLiteral("\nfrmMainFormHeight="));
        // A hexadecimal width, to show that the window reads its numbers by the same rules as
        // iniFileRules: 0x300 must become 768 pixels.
        text.replace(QRegularExpression(QStringLiteral("\nfrmMainFormWidth=[^\n]*")),
                     QStringLiteral("\nfrmMainFormWidth=0x300"));
        text.replace(QRegularExpression(QStringLiteral("\nlblRecordsCaption=[^\n]*")),
                     QStringLiteral("\nlblRecordsCaption="));
        text.replace(QRegularExpression(QStringLiteral("\nJvStrHolderStrings3=[^\n]*")),
                     QStringLiteral("\nJvStrHolderStrings3=Cuidado!"));
        WriteFileBytes(Ini(), text.toUtf8());
        Restart();
        // A file without the language does not fall back to Portuguese as a first start does. The
        // language stays unknown, so none of the four is the current one and all their actions are
        // enabled.
        QVERIFY(P->frmMainForm->sLanguage.isEmpty());
        P->frmMainForm->UpdateActions();
        for (TAction* a :
             {MainFormParts(*P->frmMainForm).ActEnglish, MainFormParts(*P->frmMainForm).ActFrench,
              MainFormParts(*P->frmMainForm).ActSpanish,
              MainFormParts(*P->frmMainForm).ActPortuguese})
            QVERIFY(a->isEnabled());
        // Missing: the design value, then the open catalogue's name in the title bar.
        QCOMPARE(P->frmMainForm->windowTitle(), QStringLiteral("Pelidor - informatica.mdb"));
        // The width is compared with the frame included, and waited for, because the window system
        // may give a window its final size some time after it is shown.
        PELIDOR_TRY_COMPARE(P->frmMainForm->frameGeometry().width(), 768);
        QCOMPARE(MainFormParts(*P->frmMainForm).lblRecords->text(),
                 QString());  // present but empty: empty
        // The messages are read from the settings file too, so a text edited there is the one the
        // user sees.
        QCOMPARE(P->frmMainForm->Message(TMsg::Attention), QStringLiteral("Cuidado!"));
        CloseProgram();
        QCOMPARE(TIniFile(Ini()).ReadString(QStringLiteral("MAINFORM"), QStringLiteral("Caption"),
                                            QString()),
                 QStringLiteral("Pelidor"));  // the caption alone, never the file's name
    }

    void switchingLanguages() {
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        // The entries the program names in its own messages speak the language from the start,
        // and the new one at once after a switch (they once kept the one before).
        const auto server = [f] {
            // The action is looked up by name and its text read anew at each call, so the same
            // helper serves before and after a switch. The access key's mark is taken out, as it
            // may stand on any letter.
            return f->findChild<QAction*>(QStringLiteral("AbrirNoServidor"))->text().remove(u'&');
        };
        QCOMPARE(server(), QStringLiteral("Abrir um catálogo num servidor..."));
        QVERIFY(MainFormParts(*f).ActFrench->Execute());
        QCOMPARE(server(), QStringLiteral("Ouvrir un catalogue sur un serveur..."));
        QCOMPARE(f->sLanguage, QStringLiteral("Français"));
        // A switch fills this list with the 86 texts of the new language. After a mere restart it
        // stays empty, because the texts then come from the settings file; englishSurvivesARestart
        // checks that.
        QCOMPARE(MainFormParts(*f).MyListBox->count(), 86);
        QCOMPARE(f->Message(TMsg::Unsaved),
                 QStringLiteral("Le tableau A des modifications non enregistrées"));
        QCOMPARE(P->About()->ProductName->text(), QStringLiteral("Produits de l'informatique"));
        QCOMPARE(f->FindMenuItem(QStringLiteral("Sair1"))->text().remove(u'&'),
                 QStringLiteral("Quitter"));
        // The first part of the hint, up to the bar.
        QCOMPARE(MainFormParts(*f).ActSave->toolTip(), QStringLiteral("enregistrer"));
        f->UpdateActions();
        QVERIFY(!MainFormParts(*f).ActFrench->isEnabled() &&
                MainFormParts(*f).ActEnglish->isEnabled());
        QVERIFY(MainFormParts(*f).ActPortuguese->Execute());
        // Doubled quotes, since this text now comes from the string catalogue and not from the
        // defaults of the first start.
        QCOMPARE(f->Message(TMsg::DeleteItem), QStringLiteral("Eliminar o item ''%s''?"));
        QCOMPARE(P->About()->ProductName->text(), QStringLiteral("Produtos de Informática"));
        QCOMPARE(MainFormParts(*f).lblRecords->text(), QStringLiteral("Total de registos:"));
        // The link opens the project's address whatever the label says.
        QUrl opened;
        // Put in place of the real opening, so that no browser starts. It writes to a local
        // variable of this test and must not be called once the test has ended.
        P->About()->OpenUrl = [&](const QUrl& url) { opened = url; };
        P->About()->lblemail->setText(QStringLiteral("somewhere else"));
        P->About()->lblemailClick();
        QCOMPARE(opened, TAboutBox::ProjectAddress());
    }

    void englishSurvivesARestart() {
        QVERIFY(StartProgram());
        QVERIFY(MainFormParts(*P->frmMainForm).ActEnglish->Execute());
        // The close writes the language and its texts, and the restart below has to find them
        // again without reading the string catalogue.
        CloseProgram();
        Restart();
        QCOMPARE(P->frmMainForm->sLanguage, QStringLiteral("English"));
        QCOMPARE(MainFormParts(*P->frmMainForm).lblRecords->text(),
                 QStringLiteral("Total records:"));
        QCOMPARE(P->frmMainForm->Message(TMsg::NothingToSave),
                 QStringLiteral("The table does not have to save changes"));
        QVERIFY(MainFormParts(*P->frmMainForm).MyListBox->count() ==
                0);  // nothing read from the catalogue
        P->frmMainForm->UpdateActions();
        QVERIFY(!MainFormParts(*P->frmMainForm).ActEnglish->isEnabled());
    }

    // Qt's own buttons speak the chosen language, and so does the dependents label, at once.
    void qtTextsFollowTheLanguage_data() {
        // An empty text in this column stands for the program's own message in that language.
        // English and Portuguese are spelt out, so that they do not depend on what Message
        // returns.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("withDependents");
        QTest::newRow("English") << "English"
                                 << "&Yes"
                                 << "With dependent(s)";
        QTest::newRow("Français") << "Français"
                                  << "&Oui"
                                  << "";
        QTest::newRow("Español") << "Español"
                                 << "&Sí"
                                 << "";
        QTest::newRow("Português") << "Português"
                                   << "&Sim"
                                   << "Com dependente(s)";
    }
    void qtTextsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        QFETCH(QString, withDependents);
        QVERIFY(StartProgram());
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        // A name that is none of the first three ends up as Portuguese, so a new row in the data
        // needs its own branch here.
        TAction* action = language == u"English"    ? c.ActEnglish
                          : language == u"Français" ? c.ActFrench
                          : language == u"Español"  ? c.ActSpanish
                                                    : c.ActPortuguese;
        // The program starts in Portuguese with that action disabled. Going to English first makes
        // the switch under test a real one.
        if (action == c.ActPortuguese) QVERIFY(c.ActEnglish->Execute());
        P->frmMainForm->UpdateActions();
        QVERIFY(action->Execute());
        // Made after the switch, since the standard buttons take their texts when they are
        // created. The box is never shown.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
        // The first item has dependents: the label says so in the new language.
        QCOMPARE(c.lblHasDependent->text(), withDependents.isEmpty()
                                                ? P->frmMainForm->Message(TMsg::WithDependents)
                                                : withDependents);
        // For two of the languages the line above compares the label with Message, and would pass
        // if both had stayed in Portuguese. This catches that: the Portuguese text is allowed in
        // Portuguese only.
        QVERIFY(c.lblHasDependent->text() != QStringLiteral("Com dependente(s)") ||
                action == c.ActPortuguese);
        // What assistive technology reads out follows too.
        QString itemLabel = c.lblItemName->text().remove(u'&').trimmed();
        // Trimmed again below, for a language that sets a space before the colon: "Name :" becomes
        // "Name " and then "Name".
        itemLabel.chop(1);  // the colon
        QCOMPARE(c.DBEdit1->accessibleName(), itemLabel.trimmed());
        QVERIFY(!c.ZEVUVUrir1->accessibleName().isEmpty());
        QVERIFY(c.ZEVUVUrir1->accessibleName() != QStringLiteral("Itens do catálogo") ||
                action == c.ActPortuguese);
        // The tree's column is named in the same words, as a screen reader reads its header.
        QCOMPARE(c.ZEVUVUrir1->model()->headerData(0, Qt::Horizontal).toString(),
                 c.ZEVUVUrir1->accessibleName());
    }

    // Qt's own file dialog speaks the program's Portuguese (Guardar, ficheiro), not the
    // Brazilian of Qt's translation (Salvar, arquivo), and goes back to English with the window.
    void theFileDialogSpeaksEuropeanPortuguese() {
        QVERIFY(StartProgram());
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        // Portuguese is disabled at the start, so the test goes through English. That way Qt's
        // translation is really exchanged before the dialog is read.
        P->frmMainForm->UpdateActions();
        QVERIFY(c.ActEnglish->Execute());
        P->frmMainForm->UpdateActions();
        QVERIFY(c.ActPortuguese->Execute());
        // The dialog must really appear here instead of being answered by the script. The guard
        // turns the script on again on every way out, a failed check included, so the later tests
        // do not wait for a user.
        DialogScript::Stop();
        const auto scripted = qScopeGuard([] { DialogScript::Start(); });
        QStringList texts;
        // The action below does not return while its dialog is open, so the reading is left to a
        // timer that fires inside the dialog's own event loop.
        QTimer reader;
        connect(&reader, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Until the dialog is up the timer simply tries again at its next tick. Once the texts
            // are gathered, later ticks do nothing.
            if (!dialog || !texts.isEmpty()) return;
            texts << dialog->windowTitle();
            for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                texts << b->text() << b->toolTip();
            for (QComboBox* box : dialog->findChildren<QComboBox*>())
                for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
            if (auto* view = dialog->findChild<QTreeView*>())
                for (int i = 0; i < view->model()->columnCount(); ++i)
                    texts << view->model()->headerData(i, Qt::Horizontal).toString();
            // Ends the dialog, and with it the trigger() that is waiting below. No file is chosen.
            dialog->reject();
        });
        reader.start(20);
        P->frmMainForm->findChild<QAction*>(QStringLiteral("NovoCatalogo"))->trigger();
        const QString all = texts.join(u'|');
        QVERIFY2(!texts.isEmpty(), "no file dialog was shown");
        for (const char* brazilian : {"Salvar", "arquivo", "Arquivo", "Exibição", "Excluir"})
            QVERIFY2(!all.contains(QLatin1String(brazilian)), qPrintable(all));
        for (const char* european : {"Guardar", "Nome do ficheiro:", "Ficheiros do tipo:"})
            QVERIFY2(all.contains(QString::fromUtf8(european)), qPrintable(all));
        QVERIFY(c.ActEnglish->Execute());
        // With English in use no translation of Qt's is in force, and translate gives back the
        // source text itself.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Save"));
    }

    // Typing a name (the count of unsaved items appears in the status bar) leaves the window's
    // width and its least width as they were, in every language; a language may widen the
    // window at its switch, never past the screen, and the count then shows whole.
    void typingLeavesTheWindowsWidth() {
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        TMainFormControls& c = MainFormParts(*f);
        const int screen = f->screen()->availableGeometry().width();
        const auto* unsaved = f->findChild<QLabel*>(QStringLiteral("lblUnsavedItems"));
        // Portuguese comes last because the window starts in it; in this order every step is a
        // real change of language.
        for (TAction* language : {c.ActEnglish, c.ActFrench, c.ActSpanish, c.ActPortuguese}) {
            f->UpdateActions();
            QVERIFY(language->Execute());
            // (the switch's own widening, once the window has laid its texts out again)
            PELIDOR_TRY_VERIFY((f->resize(f->minimumSizeHint()), QCoreApplication::processEvents(),
                                f->width() == f->minimumSizeHint().width()));
            // Measured after the window has settled at its least size, where there is no spare
            // width: a status text that asked for more room would show at once as a wider window.
            const int least = f->minimumSizeHint().width(), width = f->width();
            QVERIFY2(least <= screen, qPrintable(f->sLanguage));
            c.DBEdit1->setFocus();
            QTest::keyClick(c.DBEdit1, Qt::Key_End);
            QTest::keyClicks(c.DBEdit1, QStringLiteral("x"));
            // The count is brought up to date and the layout given its turn before the widths are
            // compared; otherwise the old layout would be measured.
            f->UpdateActions();
            QCoreApplication::processEvents();
            QCOMPARE(f->minimumSizeHint().width(), least);
            QCOMPARE(f->width(), width);
            const QString count = unsaved->text();
            // The label must have room for the whole text as drawn, so a count that is there but
            // cut off fails too.
            QVERIFY2(!count.isEmpty() && unsaved->contentsRect().width() >=
                                             unsaved->fontMetrics().horizontalAdvance(count),
                     qPrintable(f->sLanguage + QStringLiteral(": ") + count));
            // Takes back the typed letter, so the next language starts with nothing unsaved.
            QVERIFY(c.ActCancel->Execute());
        }
    }

    // Every menu title and field label has its own Alt+letter in every language, the keys open
    // the menus, and the settings file keeps the captions without them.
    void accessKeysInEveryLanguage() {
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        f->activateWindow();
        // Alt and a letter reach the menu bar of an active window only, so the test waits for that
        // before it sends keys.
        QVERIFY(QTest::qWaitForWindowActive(f, WaitMs));
        TMainFormControls& c = MainFormParts(*f);
        for (TAction* language : {c.ActEnglish, c.ActFrench, c.ActSpanish, c.ActPortuguese}) {
            f->UpdateActions();
            QVERIFY(language->Execute());
            // The letters taken so far in this language. They are kept case-folded, because Alt+F
            // is the same key for "&File" and for "&for".
            QString keys;
            QStringList shown;
            for (QAction* menu : f->menuBar()->actions()) shown << menu->text();
            // The field labels answer to Alt+letter in the same window as the menu titles, so they
            // share one set of letters with them.
            shown << c.lblItemName->text() << c.lblNotes->text();
            for (const QString& text : shown) {
                const qsizetype at = text.indexOf(u'&');
                QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
                QVERIFY2(!keys.contains(text[at + 1].toCaseFolded()), qPrintable(shown.join(u'|')));
                keys += text[at + 1].toCaseFolded();
            }
            // Every entry of every menu, submenus' titles too, has its letter.
            for (QAction* menu : f->menuBar()->actions())
                for (QAction* entry : menu->menu()->actions()) {
                    // Only the presence of a letter is asked of the entries; that no two are alike
                    // is checked for the titles and the labels above. Separators have no text and
                    // are let through.
                    const QString text = entry->text();
                    const qsizetype at = text.indexOf(u'&');
                    QVERIFY2(entry->isSeparator() || (at >= 0 && at + 1 < text.size()),
                             qPrintable(menu->text() + QStringLiteral(" > ") + text));
                }
            QAction* file = f->menuBar()->actions().first();
            const QChar key = file->text()[file->text().indexOf(u'&') + 1];
            QTest::keyClick(f, key.toLatin1(), Qt::AltModifier);
            PELIDOR_TRY_VERIFY(file->menu()->isVisible());
            // Closed again, so that no open menu stands in the way of the next language switch.
            file->menu()->close();
        }
        // Portuguese was the last language, so the captions written at this close are the
        // Portuguese ones.
        QVERIFY(f->close());
        const TIniFile ini(Ini());
        QCOMPARE(ini.ReadString(QStringLiteral("MAINFORM"), QStringLiteral("Ficheiro1Caption"),
                                QString()),
                 QStringLiteral("Ficheiro"));
        QCOMPARE(ini.ReadString(QStringLiteral("MAINFORM"), QStringLiteral("lblItemNameCaption"),
                                QString()),
                 QStringLiteral("Nome do item:"));
    }

    // No text is cut: in every language, at the smallest and at the design size, every visible
    // label, button and status text of both windows fits its widget.
    void textsFit() {
        QVERIFY(StartProgram());
        TfrmMainForm* f = P->frmMainForm.get();
        TMainFormControls& c = MainFormParts(*f);
        // Gathers every problem as a line of text instead of stopping at the first, so one failure
        // names all the texts to shorten. It knows nothing but the window it is given, and so
        // works for both windows and after a restart.
        const auto cut = [](QWidget* window) {
            QStringList found;
            for (QWidget* w : window->findChildren<QWidget*>()) {
                // Asks whether the widget would show if its window did, so parts hidden on purpose
                // are left out whether or not the window is on the screen.
                if (!w->isVisibleTo(window)) continue;
                QString text;
                int room = 0;
                // A wrapped label may use several lines and a picture has no text, so the width of
                // one line says nothing about either.
                if (auto* l = qobject_cast<QLabel*>(w);
                    l && !l->wordWrap() && l->pixmap().isNull()) {
                    text = l->text().remove(u'&');
                    room = l->contentsRect().width() - 2 * l->margin();
                } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                    text = b->text().remove(u'&');
                    room = b->width() - 8;
                } else if (auto* p = qobject_cast<TStatusPanel*>(w)) {
                    text = p->Text();
                    room = p->width();
                }
                // Widgets of other kinds leave the text empty and are passed over here, as are
                // labels with nothing to say.
                if (text.isEmpty()) continue;
                const int need = w->fontMetrics().horizontalAdvance(text);
                if (need > room)
                    found << QStringLiteral("%1 \"%2\" needs %3, has %4")
                                 .arg(w->objectName(), text)
                                 .arg(need)
                                 .arg(room);
            }
            // Nor does the text of one label run into another's beside it.
            QList<QPair<QWidget*, QRect>> texts;
            for (QLabel* l : window->findChildren<QLabel*>()) {
                // Only labels aligned to the left take part, because the rectangle below assumes
                // that the text begins at the label's left edge.
                if (!l->isVisibleTo(window) || l->wordWrap() || !l->pixmap().isNull() ||
                    l->text().isEmpty() || !(l->alignment() & Qt::AlignLeft))
                    continue;
                const int need = l->fontMetrics().horizontalAdvance(l->text().remove(u'&'));
                // The rectangle has the width of the text and not of the label. A text that needs
                // 70 pixels in a label at x = 10 reaches to 80, and so meets a neighbour that
                // begins at 75.
                texts << qMakePair(static_cast<QWidget*>(l),
                                   QRect(l->x(), l->y(), need, l->height()));
            }
            for (QPushButton* b : window->findChildren<QPushButton*>())
                if (b->isVisibleTo(window))
                    texts << qMakePair(static_cast<QWidget*>(b), b->geometry());
            // Each pair is looked at once. Positions are relative to the parent widget, so only
            // two with the same parent can be compared.
            for (int i = 0; i < texts.size(); ++i)
                for (int j = i + 1; j < texts.size(); ++j)
                    if (texts[i].first->parentWidget() == texts[j].first->parentWidget() &&
                        texts[i].second.intersects(texts[j].second))
                        found << QStringLiteral("%1 runs into %2")
                                     .arg(texts[i].first->objectName(),
                                          texts[j].first->objectName());
            return found;
        };
        for (TAction* language : {c.ActEnglish, c.ActFrench, c.ActSpanish, c.ActPortuguese}) {
            f->UpdateActions();
            QVERIFY(language->Execute());
            // The least size is asked for after the switch, since it depends on the length of the
            // new language's texts. The second size is that of the design.
            for (const QSize size : {f->minimumSizeHint(), QSize(582, 583)}) {
                f->resize(size);
                // Shown so that its layout is worked out with the new texts, and hidden again
                // before the check, which may leave the test.
                P->About()->show();
                QCoreApplication::processEvents();
                const QStringList problems = cut(f) + cut(P->About());
                P->About()->hide();
                QVERIFY2(problems.isEmpty(), qPrintable(f->sLanguage + QStringLiteral(": ") +
                                                        problems.join(QStringLiteral("; "))));
            }
        }
        // After a restart in French, as after the switch.
        QVERIFY(c.ActFrench->Execute());
        CloseProgram();
        Restart();
        // The restart made a new window, so f is fetched again. The controls in c belong to the
        // old one and are not used from here on.
        f = P->frmMainForm.get();
        f->resize(f->minimumSizeHint());
        QCoreApplication::processEvents();
        const QStringList problems = cut(f);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // The program's own messages exist in every language, with the same places for the values.
    void messagesInEveryLanguage() {
        // Finds a per cent sign and one digit. The places are sorted because languages order their
        // words differently: "%1 of %2" and "%2: %1" both give %1, %2. Repeats are kept, so a
        // value used twice in English must be used twice in the others.
        static const QRegularExpression place(QStringLiteral("%\\d"));
        const auto places = [](const char16_t* text) {
            QStringList found;
            for (auto it = place.globalMatch(QString::fromUtf16(text)); it.hasNext();)
                found << it.next().captured();
            found.sort();
            return found;
        };
        // An empty table would pass the loop below without a single check.
        QVERIFY(MessageRowCount > 30);
        for (int i = 0; i < MessageRowCount; ++i) {
            const TMessageRow& row = MessageRows[i];
            for (const char16_t* text : {row.French, row.Portuguese, row.Spanish}) {
                QVERIFY(!QString::fromUtf16(text).isEmpty());
                QCOMPARE(places(text), places(row.English));
            }
        }
        // Every message the code writes for the user has its row.
        QStringList known;
        for (int i = 0; i < MessageRowCount; ++i)
            known << QString::fromUtf16(MessageRows[i].English);
        // Matches a call whose argument is made of string literals alone, one or several in a row,
        // over more than one line if need be. Escaped quotes inside a literal do not end it.
        static const QRegularExpression userText(
            QStringLiteral("UserText\\(((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)\\s*\\)"));
        // Takes the literals of such a call one by one. They are joined as the compiler joins
        // neighbours: "abc " "def" is looked up as "abc def".
        static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        int found = 0;
        // Reads the sources themselves, so the source folder has to be there when the test runs.
        // Headers are not searched.
        for (QDirIterator it(QStringLiteral(PELIDOR_SOURCE_DIR), {QStringLiteral("*.cpp")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (auto m = userText.globalMatch(code); m.hasNext();) {
                QString text;
                for (auto p = piece.globalMatch(m.next().captured(1)); p.hasNext();)
                    text += p.next().captured(1);
                // The sources spell a character as an escape where the table holds the character
                // itself. These two escapes are translated; a message with another one, such as
                // \n, would not match its row until it is added here.
                text.replace(QLatin1String("\\r"), QLatin1String("\r"))
                    .replace(QLatin1String("\\\""), QLatin1String("\""));
                ++found;
                QVERIFY2(known.contains(text),
                         qPrintable(file.fileName() + QStringLiteral(": ") + text));
            }
        }
        // Guards against a wrong folder or a pattern that no longer matches, either of which would
        // find nothing and pass.
        QVERIFY(found > 60);
        // Shown in the language chosen, at once: a picture that is no picture, in Spanish.
        QVERIFY(StartProgram());
        TMainFormControls& c = MainFormParts(*P->frmMainForm);
        QVERIFY(c.ActSpanish->Execute());
        const QString path = Folder->File(QStringLiteral("nada.png"));
        WriteFileBytes(path, "no picture at all");
        // The answer is laid ready before the action runs, since the action asks for its file at
        // once and does not return until it has an answer.
        DialogScript::AnswerFile(path);
        P->frmMainForm->UpdateActions();
        QVERIFY(c.ActAddPicture->Execute());
        QVERIFY2(DialogScript::Asked().last().Text.contains(
                     QStringLiteral("no es una imagen que este programa pueda leer")),
                 qPrintable(DialogScript::Asked().last().Text));
    }

    void aboutWindowKeepsItsOwnSettings() {
        QVERIFY(StartProgram());
        QVERIFY(MainFormParts(*P->frmMainForm).ActEnglish->Execute());
        P->About()->show();
        // This close writes the window's section while the program goes on running, so the file
        // can be read right after it.
        P->About()->OKButtonClick();
        const TIniFile ini(Ini());
        QCOMPARE(ini.ReadSection(QStringLiteral("ABOUTBOX")).size(), 16);
        QCOMPARE(ini.ReadString(QStringLiteral("ABOUTBOX"), QStringLiteral("Caption"), QString()),
                 QStringLiteral("About the program ..."));
        // Clicks that close it, and one that does not.
        P->About()->show();
        QTest::mouseClick(P->About()->Comments[2], Qt::LeftButton);
        QVERIFY(P->About()->isVisible());
        QTest::mouseClick(P->About()->Version, Qt::LeftButton);
        QVERIFY(!P->About()->isVisible());
        P->About()->show();
        QTest::keyClick(P->About(), Qt::Key_Return);
        QVERIFY(!P->About()->isVisible());
        Restart();
        QCOMPARE(P->About()->ProductName->text(), QStringLiteral("Computing Products"));
    }

    void unwritableSettingsAreReportedOnce() {
        // With a folder of that name there, the settings can be written neither at the start nor
        // at the close. Both attempts fail, yet the user is to hear of it once.
        QDir().mkpath(Ini());  // a folder where the file should be
        QVERIFY(StartProgram());
        // The trouble with the settings must not keep the catalogue from opening.
        QVERIFY(P->DataModule1->ADOtblProducts.Active());
        MainFormParts(*P->frmMainForm).ActClose->Execute();
        PELIDOR_TRY_VERIFY(!P->frmMainForm->isVisible());
        // Only messages that name the file are counted, so another question asked on the way does
        // not disturb the figure.
        int reports = 0;
        for (const TAskedDialog& d : DialogScript::Asked())
            if (d.Text.contains(QStringLiteral("settings.ini"))) ++reports;
        QCOMPARE(reports, 1);
    }

    // A settings file that is no file (a link to a device that never ends, a pipe nobody
    // writes) is put aside unread, the link itself and never what it points to; the
    // window starts with its defaults and writes a settings file of its own at the close.
    void settingsThatAreNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/urandom") << QStringLiteral("/dev/urandom");
        QTest::newRow("pipe") << QStringLiteral("pipe");
    }
    void settingsThatAreNoFile() {
        QFETCH(QString, kind);
        const QByteArray path = QFile::encodeName(Ini());
        // Nobody writes to this pipe, so opening it to read in the ordinary way would wait for
        // ever, as reading either device would never come to an end.
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else
            QVERIFY(QFile::link(kind, Ini()));
        // That the start comes back at all is half of the proof: a program that read the file
        // would hang here.
        QVERIFY(StartProgram());
        QCOMPARE(DialogScript::Asked().size(), 1);
        // A new file is written in its place: nothing is said to be lost.
        QVERIFY2(DialogScript::Asked().first().Text.contains(QStringLiteral(".not-a-file")) &&
                     !DialogScript::Asked().first().Text.contains(QStringLiteral("não serão")),
                 qPrintable(DialogScript::Asked().first().Text));
        const QFileInfo aside(Ini() + QStringLiteral(".not-a-file"));
        // The two devices are reached through links and their kinds begin with a slash; the pipe
        // is put aside as itself. A link must still point where it did, which shows that the link
        // was moved and not its target.
        QVERIFY(aside.isSymLink() == kind.startsWith(u'/'));
        if (kind.startsWith(u'/')) QCOMPARE(aside.symLinkTarget(), kind);
        QCOMPARE(P->frmMainForm->sLanguage, QStringLiteral("Português"));
        CloseProgram();
        // The new settings are a plain file in the old place. Had they been written through the
        // link, the name would still be a link.
        QVERIFY(QFileInfo(Ini()).isFile() && !QFileInfo(Ini()).isSymLink());
        QVERIFY(TIniFile(Ini()).SectionExists(QStringLiteral("MAINFORM")));
        if (kind.startsWith(u'/')) QVERIFY(!QFileInfo(kind).isFile());

        // Where it cannot be put aside, it is neither read nor written over.
        const QString pipe = Folder->File(QStringLiteral("pipe.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Used directly, without the start of the program that puts such a file aside. Making the
        // object must not wait on the pipe.
        TIniFile ini(pipe);
        ini.WriteString(QStringLiteral("MAINFORM"), QStringLiteral("sLanguage"),
                        QStringLiteral("English"));
        // A failure to save is thrown and not swallowed; the pipe must still be in its place
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.UpdateFile());
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo(pipe).exists());
    }

    // A settings file far larger than settings take is put aside unread, the window starts with
    // its defaults at once, and says so once; places far off any screen come back on one.
    void absurdSettingsFiles() {
        QByteArray junk;
        junk.reserve(3 * 1024 * 1024);
        while (junk.size() < 3 * 1024 * 1024) junk += QByteArray(1000, 'x') + '\n';
        // Lines of 1001 bytes until 3145728 are reached: 3143 lines, 3146143 bytes in all.
        WriteFileBytes(Ini(), junk);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(StartProgram());
        // For the reader of the log; no limit is set on the time, which depends on the machine.
        qInfo("started in %lld ms", static_cast<long long>(timer.elapsed()));
        // The file is kept byte for byte under its new name, so the user can still look into it.
        QCOMPARE(ReadFileBytes(Ini() + QStringLiteral(".too-large")), junk);
        QCOMPARE(DialogScript::Asked().size(), 1);
        QVERIFY(DialogScript::Asked().first().Text.contains(QStringLiteral(".too-large")));
        QCOMPARE(P->frmMainForm->sLanguage, QStringLiteral("Português"));
        CloseProgram();
        QVERIFY(TIniFile(Ini()).SectionExists(QStringLiteral("MAINFORM")));

        QString text = QString::fromUtf8(ReadFileBytes(Ini()));
        // "frmMainForm" has 11 letters, so key[11] is the first letter after it. Left and Top get
        // -2147483647, Width and Height 2147483647, at the two ends of a 32-bit int, where
        // careless sums of place and size overflow.
        for (const char* key :
             {"frmMainFormLeft", "frmMainFormTop", "frmMainFormWidth", "frmMainFormHeight"})
            text.replace(QRegularExpression(QStringLiteral("\n%1=[^\n]*").arg(QLatin1String(key))),
                         QStringLiteral("\n%1=%2")
                             .arg(QLatin1String(key))
                             .arg(QString::number(key[11] == 'L' || key[11] == 'T' ? -2147483647
                                                                                   : 2147483647)));
        WriteFileBytes(Ini(), text.toUtf8());
        Restart();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // It is enough that part of the window lies on the screen, where the user can take hold of
        // it. The four figures in the message tell where it went otherwise.
        QVERIFY2(screen.intersects(P->frmMainForm->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(P->frmMainForm->x())
                                .arg(P->frmMainForm->y())
                                .arg(P->frmMainForm->width())
                                .arg(P->frmMainForm->height())));
        QVERIFY(P->frmMainForm->width() <= screen.width());
    }
};

// Makes the main function, with an application object, that runs each private slot as a test; a
// slot whose name ends in _data supplies the rows for its namesake. The class is declared in a
// source file, so its moc output has to be included below.
QTEST_MAIN(TestLocalization)
#include "tst_localization.moc"
