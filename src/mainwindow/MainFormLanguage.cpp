// The texts a language switch rewrites, and the switch itself.

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormWidgets.h"
#include "platform/controls/ActionList.h"
#include "text/UserText.h"
#include "tree/ZEVUVUrir.h"

namespace {
// Positions 2 to 37: (key, component) in catalogue order.
const char* const CaptionTargets[][2] = {
    {"Acerca1Caption", "Acerca1"},
    {"Acrescentarimagem1Caption", "Acrescentarimagem1"},
    {"Adicionarimagem1Caption", "Adicionarimagem1"},
    {"Ajuda1Caption", "Ajuda1"},
    {"btNodeCaption", "btNode"},
    {"btPKNODECaption", "btPKNODE"},
    {"Cancelar1Caption", "Cancelar1"},
    {"Cancelaralteracoes1Caption", "Cancelaralteracoes1"},
    {"Editar1Caption", "Editar1"},
    {"Eliminar1Caption", "Eliminar1"},
    {"Eliminarimagem1Caption", "Eliminarimagem1"},
    {"Eliminarimagem2Caption", "Eliminarimagem2"},
    {"Eliminaritem1Caption", "Eliminaritem1"},
    {"English1Caption", "English1"},
    {"Espanol1Caption", "Espanol1"},
    {"Ficheiro1Caption", "Ficheiro1"},
    {"Francais1Caption", "Francais1"},
    {"Guardar1Caption", "Guardar1"},
    {"Guardar2Caption", "Guardar2"},
    {"Idioma1Caption", "Idioma1"},
    {"Itemanterior1Caption", "itemanterior1"},
    {"Itemseguinte1Caption", "itemseguinte1"},
    {"Itemseguintefilho1Caption", "itemseguintefilho1"},
    {"lblDependentCaption", "lblDependent"},
    {"lblImageCaption", "lblImage"},
    {"lblItemNameCaption", "lblItemName"},
    {"lblNotesCaption", "lblNotes"},
    {"lblRecordsCaption", "lblRecords"},
    {"Novoitemdependente1Caption", "Novoitemdependente1"},
    {"NovoitemfilhoCaption", "NovoItemFilho"},
    {"NovoitempaiCaption", "NovoItemPai"},
    {"NovoitemPrincipal1Caption", "NovoitemPrincipal1"},
    {"Portugues1Caption", "Portugues1"},
    {"primeiroitem1Caption", "primeiroitem1"},
    {"Sair1Caption", "Sair1"},
    {"Ver1Caption", "Ver1"},
};
// Positions 38 to 55.
const char* const HintTargets[] = {
    "ActAbout",      "ActAddPicture", "ActCancel",     "ActClose", "ActDelete", "ActDeletePicture",
    "ActEnglish",    "ActFrench",     "ActGoDown",     "ActGoTop", "ActGoUp",   "ActNewChild",
    "ActNewSibling", "ActNext",       "ActPortuguese", "ActSave",  "ActSearch", "ActSpanish"};
}  // namespace

// Builds the list of everything a language switch can rewrite, in catalogue order. The order is
// the contract: ApplyLanguage finds a target by its position less FirstText, and CreateControls
// reads the design texts off the same list. The window caption is entry 0, the 36 captions are
// entries 1 to 36 and the 18 hints 37 to 54; the messages, the dialog filter and the dialog title
// close it. The lambdas hold plain pointers, so the list is good only while the window's controls
// live.
TTextTargets TfrmMainForm::TextTargets() {
    TTextTargets targets;
    targets.append({QStringLiteral("Caption"), [this] { return FCaption; },
                    [this](const QString& t) { SetCaptionText(t); }});
    for (const auto& pair : CaptionTargets) {
        const QString name = QLatin1String(pair[1]);
        // Get and Set start empty and are filled by whichever lookup below finds the name. Callers
        // use both without testing them, so each name in CaptionTargets has to belong to a menu
        // entry, a label or a button that already exists.
        TTextTarget t{QLatin1String(pair[0]), {}, {}};
        // Menu entries and labels show an access key the stored caption does not hold.
        if (QAction* item = FindMenuItem(name)) {
            t.Get = [item] { return CaptionOf(item); };
            t.Set = [this, item](const QString& v) {
                SetCaption(item, v);
                AccessKeysChanged();
            };
        } else if (auto* label = qobject_cast<QLabel*>(FindControl(name))) {
            t.Get = [label] { return CaptionOf(label); };
            t.Set = [this, label](const QString& v) {
                SetCaption(label, v);
                AccessKeysChanged();
            };
        } else if (auto* button = qobject_cast<QAbstractButton*>(FindControl(name))) {
            t.Get = [button] { return button->text(); };
            t.Set = [button](const QString& v) { button->setText(v); };
        }
        targets.append(t);
    }
    for (const char* name : HintTargets) {
        // The action is found by the name CreateActions registered it under, so a name changed
        // there has to change in HintTargets too.
        TAction* action = ActionManager1->Find(QLatin1String(name));
        targets.append({QLatin1String(name) + QStringLiteral("Hint"),
                        [action] { return action->Hint(); },
                        [action](const QString& v) { action->SetHint(v); }});
    }
    for (int n = 0; n < MessageCount; ++n)
        targets.append({QStringLiteral("JvStrHolderStrings%1").arg(n),
                        [this, n] { return JvStrHolder.Strings(n); },
                        [this, n](const QString& v) { JvStrHolder.SetStrings(n, v); }});
    targets.append({QStringLiteral("OpenDialog1Filter"), [this] { return OpenDialog1Filter; },
                    [this](const QString& v) { OpenDialog1Filter = v; }});
    targets.append({QStringLiteral("OpenDialog1Title"), [this] { return OpenDialog1Title; },
                    [this](const QString& v) { OpenDialog1Title = v; }});
    return targets;
}

// Takes the language's name and its number in the language list. MyListBox carries the texts from
// here to ApplyLanguage, so it is emptied and refilled before that call. FitTexts waits until both
// the catalogue's texts and the window's own are in place, since it works on the new wording.
void TfrmMainForm::SwitchLanguage(const QString& name, int entry) {
    MyListBox->clear();
    sLanguage = name;
    // The language's translations first: the texts below are made in it.
    FLanguage.Announce(sLanguage);
    MyListBox->addItems(FLanguage.CatalogueTexts(entry));
    ApplyLanguage();
    ApplyTreeTexts();
    FitTexts();
    ShowPendingState();  // the status panel's text in the new language at once
    DBEdit1Change();     // the dependents label, in the new language at once
    update();
}

// Finds the entry number for a name, as in settings that hold only the name. A name the list does
// not have changes nothing.
void TfrmMainForm::SwitchLanguageTo(const QString& name) {
    const auto& languages = FLanguage.Languages();
    for (int entry = 0; entry < languages.size(); ++entry)
        if (languages[entry].first == name) SwitchLanguage(name, entry);
}

// Hands the texts held in MyListBox to their targets. Position p sits at index p - FirstText in
// both the texts and the targets, so position 2, the first of CaptionTargets, is index 1 in each.
void TfrmMainForm::ApplyLanguage() {
    using namespace CataloguePosition;
    QStringList texts;
    for (int i = 0; i < MyListBox->count(); ++i) texts.append(MyListBox->item(i)->text());
    // An incomplete block would put texts on the wrong targets.
    if (texts.size() < LastText - FirstText + 1) return;
    const auto at = [&](int position) { return texts[position - FirstText]; };
    TTextTargets targets = TextTargets();
    WithAllTexts([&] {
        for (int p = FirstText; p <= LastCaptionOrHint; ++p) targets[p - FirstText].Set(at(p));
    });
    // Emptied from the end, so the indexes still to be deleted do not shift. The messages are then
    // appended in order, which keeps message m at index m, where the rest of the program looks for
    // it.
    for (int n = JvStrHolder.Count() - 1; n >= 0; --n) JvStrHolder.Delete(n);
    for (int m = 0; m < MessageCount; ++m) JvStrHolder.Append(at(FirstMessage + m));
    OpenDialog1Filter = at(OpenDialogFilter);
    OpenDialog1Title = at(OpenDialogTitle);
    // Both ends count, hence the + 1: positions 75 to 86 make 12 texts.
    FLanguage.ApplyAboutTexts(texts.mid(FirstAboutText - FirstText, LastText - FirstAboutText + 1));
}

void TfrmMainForm::ApplyTreeTexts() {
    // The tree's boxes and the window's own texts speak the chosen language; with none chosen,
    // the design language.
    FLanguage.LoadWindowTexts(sLanguage);
    ApplyWindowTexts();
    const QStringList t = FLanguage.TreeTexts(sLanguage);
    // A short list leaves the tree's previous texts whole rather than half replaced. The window's
    // own texts have been applied by then.
    if (t.size() < CataloguePosition::TreeTextCount) return;
    TDTTreeTexts& texts = ZEVUVUrir1->Texts();
    texts.Question = t[0];
    texts.Information = t[1];
    texts.ParentNotFound = t[2];
    texts.MoveNodeQuestion = t[3];
    texts.MoveIntoOwnBranch = t[4];
    // t[5] refused drops onto keys a 16-bit parent field could not hold; parents take every key
    // now, and its place in the catalogue stays so the texts after it keep theirs.
    texts.MoveTooDeep = t[6];
    // These two have no catalogue position and come through UserText, so they rely on
    // SwitchLanguage having announced the language first.
    texts.MoveNodesQuestion = UserText("Move %s items into item \"%s\"?");
    texts.MoveNodesRefused = UserText("These stay where they are:");
}
