// The main window's controls, menus, toolbar and commands, with their design texts.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/CatalogueFieldsPart.h"
#include "mainwindow/CatalogueFilesPart.h"
#include "mainwindow/DrawnIcon.h"
#include "mainwindow/FieldsPart.h"
#include "mainwindow/HistoryPart.h"
#include "mainwindow/ItemDatesPart.h"
#include "mainwindow/LabelsPart.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/MainFormWidgets.h"
#include "mainwindow/Messages.h"
#include "mainwindow/MoveToPart.h"
#include "mainwindow/PendingStatePart.h"
#include "mainwindow/PictureStripPart.h"
#include "mainwindow/SearchPart.h"
#include "mainwindow/TagFilterPart.h"
#include "mainwindow/TagsPart.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/BalloonHint.h"
#include "platform/controls/Contrast.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/PictureMimeData.h"
#include "platform/controls/ResizeKit.h"
#include "platform/controls/UiLog.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"
#include "tree/ZEVUVUrir.h"

namespace {

// Turns a bare icon name into its resource path: "level0" becomes ":/icons/level0.svg".
QIcon SvgIcon(const QString& name, bool greyed = false) {
    return DrawnIcon(QStringLiteral(":/icons/%1.svg").arg(name), greyed);
}

// The object name matters as much as the text: FindControl looks labels up by it when the language
// changes, so it must match the component name in CaptionTargets.
QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// Tells a tree which item columns hold the key, the parent's key, the shown name, the
// has-dependents flag and the levels, and which parent value marks a top item. CreatePanels calls
// it before giving the tree its data source, so the first read already knows the columns.
void SetItemTreeFields(TDTDBTreeFields* fields) {
    using namespace ItemSchema;
    fields->SetKeyFieldName(Name(PK));
    fields->SetParentFieldName(Name(NODE));
    fields->SetListFieldName(Name(NOME));
    fields->SetHasChildrenFieldName(Name(HasDependent));
    fields->SetParentOfRootValue(QLatin1String(RootParent));
    fields->SetLevelFieldNames(LevelFieldNames());
}

void TfrmMainForm::ShowProgramIcon() { setWindowIcon(SvgIcon(QStringLiteral("pelidor"))); }

// Builds the window once, in an order the steps depend on. The actions come first, because menu
// entries and tool buttons wrap them; the menus come before the toolbar, because CreateMenus makes
// the search part that CreateToolBar uses; the panels come before the splitter, which takes over
// the tree and Panel2. The default texts are read last, when every text target exists.
void TfrmMainForm::CreateControls() {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Pelidor"));
    JvStrHolder = TStrHolder(DefaultMessages());
    OpenDialog1Filter = QStringLiteral(
        "Mapa de bits (*.bmp;*.dib)|*.bmp;*.dib|JPEG "
        "(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif");
    OpenDialog1Title = QStringLiteral("Abrir ficheiro de imagem");
    // Five icons, level0 to level4, one for each index from 0 to 4. The list is filled before
    // CreatePanels assigns it to the tree.
    for (int level = 0; level < 5; ++level)
        ImgListNodes.append(SvgIcon(QStringLiteral("level%1").arg(level)));
    CreateActions();
    CreateMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar();
    layout->addWidget(ToolBar);
    auto* splitter1 = new QFrame(central);  // held at 3 pixels: a fixed divider
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    splitter1->setFixedHeight(3);
    layout->addWidget(splitter1);
    CreatePanels();
    layout->addWidget(Panel1);
    auto* splitter2 = new QFrame(central);
    splitter2->setObjectName(QStringLiteral("Splitter2"));
    splitter2->setFixedHeight(3);
    layout->addWidget(splitter2);
    auto* splitter3 = new QSplitter(Qt::Horizontal, central);
    splitter3->setObjectName(QStringLiteral("Splitter3"));
    // Neither side can be dragged shut. The tree asks for at least 277 pixels and Panel2 for 286,
    // together 563 of the 566 the window opens with.
    splitter3->setChildrenCollapsible(false);
    // The tree over its filter by tags.
    auto* treePane = new QWidget(splitter3);
    treePane->setObjectName(QStringLiteral("TreePane"));
    auto* treeColumn = new QVBoxLayout(treePane);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(2);
    // The filter asks for the tags through a function, so it gets the current list each time, and
    // an empty one when there is no tags part.
    FTagFilter = std::make_unique<TTagFilterPart>(Services(), ADOtblProducts, [this] {
        return FTags ? FTags->CatalogueTags() : QStringList();
    });
    // CreatePanels made the tree a child of the window; it moves into its pane here. With stretch
    // 1 it takes the spare height, while the filter below keeps to its own.
    ZEVUVUrir1->setParent(treePane);
    treeColumn->addWidget(ZEVUVUrir1, 1);
    // Below it, so the tree keeps its place in the window.
    treeColumn->addWidget(FTagFilter->CreateControls(treePane, ZEVUVUrir1));
    Panel2->setParent(splitter3);
    splitter3->addWidget(treePane);
    splitter3->addWidget(Panel2);
    splitter3->setStretchFactor(0, 1);
    splitter3->setStretchFactor(1, 1);
    layout->addWidget(splitter3, 1);
    setCentralWidget(central);
    // F2 renames the focused item in the tree itself, wherever the focus is in the window.
    ZEVUVUrir1->TreeModel()->Editable = true;
    // What a screen reader says of an item beside its name: its level and its dependents (the
    // colour and the picture that show them to the eye say nothing to it).
    ZEVUVUrir1->TreeModel()->AccessibleDescription = [this](TVirtualNode* node) {
        // Without a node there is nothing to describe, and the model gets an empty text.
        if (!node) return QString();
        // Node levels count from 0 but are spoken from 1, so a top item is "level 1".
        const int level = ZEVUVUrir1->GetNodeLevel(node) + 1;
        // The count and the HasChildren flag are used together, since the flag can be set while
        // the count is 0. With the flag set, a count of 3 is read as "3 dependent(s)" and a count
        // of 0 as "with dependents"; with the flag clear, the text is "no dependents" whatever the
        // count.
        const int dependents = ZEVUVUrir1->ChildCount(node);
        const QString where = UserText("level %1 of %2").arg(level).arg(ItemSchema::LevelCount);
        if (!node->HasChildren) return where + QStringLiteral(", ") + UserText("no dependents");
        return where + QStringLiteral(", ") +
               (dependents > 0 ? UserText("%1 dependent(s)").arg(dependents)
                               : UserText("with dependents"));
    };
    // Only the edit key starts an edit from within the tree, so a double click or a click on the
    // selected row does not open a name by accident.
    ZEVUVUrir1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    auto* rename = new QAction(this);
    rename->setObjectName(QStringLiteral("RenameShortcut"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setShortcutContext(Qt::WindowShortcut);
    connect(rename, &QAction::triggered, this, [this] {
        // With no items, or no current one, F2 does nothing.
        if (ADOtblProducts.IsEmpty() || !ZEVUVUrir1->currentIndex().isValid()) return;
        // The focus goes to the tree before the editor opens, as F2 may have been pressed in a
        // text field or the search box.
        ZEVUVUrir1->setFocus(Qt::ShortcutFocusReason);
        ZEVUVUrir1->edit(ZEVUVUrir1->currentIndex());
    });
    // The action is in no menu; adding it to the window is what makes its shortcut work.
    addAction(rename);
    // A label's access key moves the focus to its buddy and does nothing without one, so the
    // buddies are set before the keys are assigned.
    lblItemName->setBuddy(DBEdit1);
    lblNotes->setBuddy(DBMemo1);
    AssignAccessKeys();
    // Tab walks the fields a user works in: tree, name, description, search.
    setTabOrder(ZEVUVUrir1, DBEdit1);
    setTabOrder(DBEdit1, DBMemo1);
    setTabOrder(DBMemo1, Edit1);
    CreateStatusBar();
    resize(566, 524);
    JvBalloonHint1 = new TBalloonHint(this);
    // The kit is given the size the window has just been resized to, the size for which the
    // coordinates in CreatePanels were written. A change to one of the two sizes has to be made in
    // the other.
    ResizeKit1 = new TResizeKit(this, QSize(566, 524), 8);
    // Panel1 has no layout: its eight children stand where setGeometry put them, and these are
    // those eight. A control added to the panel in the same way belongs in this list too.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblRecords, lblCount, lblItemName, DBEdit1, lblDependent,
                                         lblHasDependent, btPKNODE, btNode})
        ResizeKit1->AddPlaced(w);
    ResizeKit1->AddFollower(lblCount, lblRecords, 4);
    // A longer item-name label pushes the dependents' labels along instead of running into them.
    ResizeKit1->AddFollower(lblDependent, lblItemName, 8);
    ResizeKit1->AddFollower(lblHasDependent, lblDependent, 4);
    // The same heights as the setFixedHeight calls in CreateToolBar and CreatePanels; each pair
    // has to stay equal.
    ResizeKit1->AddFixedHeight(ToolBar, 26);
    ResizeKit1->AddFixedHeight(Panel1, 91);
    // The design texts are the defaults of the settings file, but for message 7, which has one
    // apostrophe on each side there.
    for (const TTextTarget& t : TextTargets()) FDefaultTexts.append(t.Get());
    // Where the messages begin in FDefaultTexts. TextTargets puts 55 entries before them (1 window
    // caption, 36 captions, 18 hints), so message 0 is entry 55 and message 7 is entry 62.
    const int messageTargets = CataloguePosition::FirstMessage - CataloguePosition::FirstText;
    FDefaultTexts[messageTargets + int(TMsg::DeleteItem)] = QStringLiteral("Eliminar o item '%s'?");
}

// Makes every command from one table, then ties each to its handler. The action objects are the
// single source of a command's state: menu entries and tool buttons both follow them, so enabling
// or disabling is done on the action and nowhere else.
void TfrmMainForm::CreateActions() {
    ActionManager1 = new TActionList(this);
    // One row of the table: the window's member that receives the action, the name the language
    // switch finds it by, its hint and its icon.
    struct TDef {
        TAction** Target;
        const char* Name;
        const char* Hint;
        const char* Icon;
    };
    const TDef defs[] = {
        {&ActNewSibling, "ActNewSibling", "novo principal (irmão)|novo item principal (irmão)",
         "cmd-newsibling"},
        {&ActNewChild, "ActNewChild", "novo dependente (filho)|novo item dependente (filho)",
         "cmd-newchild"},
        {&ActSave, "ActSave", "guardar|guardar as alterações", "cmd-save"},
        {&ActCancel, "ActCancel", "cancelar|cancelar as alterações", "cmd-cancel"},
        {&ActDelete, "ActDelete", "eliminar|eliminar item", "cmd-delete"},
        {&ActAddPicture, "ActAddPicture", "adicionar imagem|adicionar imagem", "cmd-addpicture"},
        {&ActDeletePicture, "ActDeletePicture", "eliminar imagem|eliminar imagem",
         "cmd-deletepicture"},
        {&ActGoTop, "ActGoTop", "primeiro item|ir para o primeiro item", "cmd-gotop"},
        {&ActGoUp, "ActGoUp", "item anterior|ir para o item anterior", "cmd-goup"},
        {&ActNext, "ActNext", "item seguinte (todos)|percorrer todos os itens", "cmd-next"},
        {&ActGoDown, "ActGoDown", "item dependente|ir para o item dependente", "cmd-godown"},
        {&ActSearch, "ActSearch", "procurar|procurar um item", "cmd-search"},
        {&ActAbout, "ActAbout", "acerca|Acerca do programa...", "cmd-about"},
        {&ActClose, "ActClose", "fechar|fechar o programa", "cmd-close"},
        {&ActEnglish, "ActEnglish", "English|English language", "cmd-english"},
        {&ActSpanish, "ActSpanish", "Español|idioma español", "cmd-spanish"},
        {&ActFrench, "ActFrench", "Français|langage Français", "cmd-french"},
        {&ActPortuguese, "ActPortuguese", "Português|idioma português", "cmd-portuguese"},
    };
    // The row number becomes the image index and equals the icon's place in ImgListEnabled. The
    // first twelve rows also match the numbers 0 to 11 that CreateToolBar passes with its buttons,
    // so a row put in among them shifts both.
    int index = 0;
    for (const TDef& d : defs) {
        TAction* a = ActionManager1->Add(QLatin1String(d.Name));
        // The hints hold accented letters and are read as UTF-8; the names and icon names are
        // plain ASCII, for which Latin-1 is enough. Each hint is two texts divided by a bar, as in
        // "guardar|guardar as alterações", and the action's text is derived from it by ShortHint.
        a->SetHint(QString::fromUtf8(d.Hint));
        a->setText(TAction::ShortHint(a->Hint()));
        a->ImageIndex = index++;
        const QIcon icon = SvgIcon(QLatin1String(d.Icon), true);
        a->setIcon(icon);
        ImgListEnabled.append(icon);
        *d.Target = a;
    }
    // Disabled from the start, so the menu entries made next, which copy the state of their
    // action, begin disabled too.
    ActSave->setEnabled(false);
    ActSearch->setEnabled(false);
    // Alt+F4: the "Sair" menu entry carries it, so exactly one shortcut answers the keys.
    ActClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    ActNewSibling->OnExecute = [this] { ActNewSiblingExecute(); };
    ActNewChild->OnExecute = [this] { ActNewChildExecute(); };
    ActSave->OnExecute = [this] { ActSaveExecute(); };
    ActCancel->OnExecute = [this] { ActCancelExecute(); };
    ActDelete->OnExecute = [this] { ActDeleteExecute(); };
    ActAddPicture->OnExecute = [this] { ActAddPictureExecute(); };
    ActDeletePicture->OnExecute = [this] { ActDeletePictureExecute(); };
    ActGoTop->OnExecute = [this] { ActGoTopExecute(); };
    ActGoUp->OnExecute = [this] { ActGoUpExecute(); };
    ActNext->OnExecute = [this] { ActNextExecute(); };
    ActGoDown->OnExecute = [this] { ActGoDownExecute(); };
    ActSearch->OnExecute = [this] { ActSearchExecute(); };
    ActClose->OnExecute = [this] { ActCloseExecute(); };
    ActAbout->OnExecute = [this] {
        // Without a host, as in a test's window, the command does nothing.
        if (FHost) FHost->ShowAboutBox();
    };
    InstallEnablingRules();
    // These names are what sLanguage holds once a language is chosen, and OnUpdate below compares
    // against them, so they have to be spelt exactly as in the language list.
    const QList<QPair<TAction*, QString>> languages = {
        {ActEnglish, QStringLiteral("English")},
        {ActSpanish, QStringLiteral("Español")},
        {ActFrench, QStringLiteral("Français")},
        {ActPortuguese, QStringLiteral("Português")}};
    // Each takes its block from the language list by entry number: English, French, Portuguese,
    // Spanish.
    const int entries[] = {0, 3, 1, 2};
    // Pairs each command with its entry number: Español is second here but takes entry 3, Français
    // takes 1 and Português 2. The numbers are fixed, so a change in the order of the language
    // list has to be followed in entries.
    for (int i = 0; i < languages.size(); ++i) {
        const QString name = languages[i].second;
        const int entry = entries[i];
        languages[i].first->OnExecute = [this, name, entry] { SwitchLanguage(name, entry); };
        // The language now shown has its own command disabled, and the menu entry follows through
        // the action's changed signal.
        languages[i].first->OnUpdate = [this, name](TAction* a) {
            a->setEnabled(sLanguage != name);
        };
    }
}

// Gives the shortcuts of a menu bar entry by its object name; a name not listed gets none.
// CreateMenus asks while building each entry, so the entry must have its name by then.
QList<QKeySequence> TfrmMainForm::StandardKeys(const QAction* entry) const {
    const QString name = entry->objectName();
    if (name == QLatin1String("NovoItemPai")) return {QKeySequence(Qt::CTRL | Qt::Key_N)};
    if (name == QLatin1String("NovoItemFilho"))
        return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)};
    if (name == QLatin1String("Guardar1")) return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    // Alt+F4 is read from ActClose rather than written again, which needs CreateActions to have
    // run. Ctrl+Q is added beside it.
    if (name == QLatin1String("Sair1"))
        return {ActClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)};
    // Text fields keep Escape and Delete for themselves.
    if (name == QLatin1String("Cancelar1")) return {QKeySequence(Qt::Key_Escape)};
    if (name == QLatin1String("Eliminar1")) return {QKeySequence(Qt::Key_Delete)};
    // The walk through the tree, beside the arrows that move in the tree alone.
    if (name == QLatin1String("primeiroitem1")) return {QKeySequence(Qt::ALT | Qt::Key_Home)};
    if (name == QLatin1String("itemanterior1")) return {QKeySequence(Qt::ALT | Qt::Key_Up)};
    if (name == QLatin1String("itemseguinte1")) return {QKeySequence(Qt::ALT | Qt::Key_Right)};
    if (name == QLatin1String("itemseguintefilho1")) return {QKeySequence(Qt::ALT | Qt::Key_Down)};
    return {};
}

// Builds the menu bar and the popup menu, and on the way the parts that own some of the entries.
// It runs before CreatePanels, so neither the tree nor the fields part exists yet: the parts get
// functions that look them up when called, not the pointers themselves.
void TfrmMainForm::CreateMenus() {
    // Menu entries carry captions of their own; each follows its command's state.
    auto item = [this](QMenu* menu, const char* name, const char* caption, TAction* action) {
        auto* entry = new QAction(QString::fromUtf8(caption), menu);
        entry->setObjectName(QLatin1String(name));
        entry->setIcon(action->icon());
        entry->setStatusTip(action->statusTip());
        entry->setEnabled(action->isEnabled());
        // The entry is an action of its own that passes the click on to the command, so that it
        // can have its own caption and name.
        connect(entry, &QAction::triggered, action, [action] { action->Execute(); });
        // The enabled state and the status tip are mirrored, and the caption is not: the language
        // switch writes captions to the entries directly.
        connect(action, &QAction::changed, entry, [entry, action] {
            entry->setEnabled(action->isEnabled());
            entry->setStatusTip(action->statusTip());
        });
        // The menu bar's entries carry the standard keys, so exactly one shortcut answers each.
        if (menu->parentWidget() == menuBar()) entry->setShortcuts(StandardKeys(entry));
        menu->addAction(entry);
        // FindMenuItem searches this list, so an entry left out of it could not be reached by the
        // language switch.
        FMenuItems.append(entry);
    };
    auto menu = [this](const char* name, const char* caption) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QLatin1String(name));
        // The title of a menu belongs to its menuAction, and FindMenuItem compares the names of
        // actions, so the action needs the name as well as the menu.
        m->menuAction()->setObjectName(QLatin1String(name));
        FMenuItems.append(m->menuAction());
        return m;
    };
    QMenu* file = menu("Ficheiro1", "Ficheiro");
    item(file, "NovoItemPai", "Novo item Principal", ActNewSibling);
    file->addSeparator();
    item(file, "NovoItemFilho", "Novo item Dependente", ActNewChild);
    file->addSeparator();
    item(file, "Guardar1", "Guardar", ActSave);
    file->addSeparator();
    item(file, "Sair1", "Sair", ActClose);
    // The tree is handed over as a function because ZEVUVUrir1 is only created later, in
    // CreatePanels.
    FCatalogueFiles = std::make_unique<TCatalogueFilesPart>(Services(), ADOtblProducts,
                                                            [this] { return ZEVUVUrir1; });
    // Sair1 has to be in the list before this lookup, or it returns null; that is why the exit
    // entry is made before the parts that are given it.
    FMenuItems << FCatalogueFiles->CreateMenu(file, FindMenuItem(QStringLiteral("Sair1")));
    FLabels =
        std::make_unique<TLabelsPart>(Services(), ADOtblProducts, [this] { return ZEVUVUrir1; });
    FMenuItems << FLabels->CreateMenu(file, FindMenuItem(QStringLiteral("Sair1")));
    QMenu* edit = menu("Editar1", "Editar");
    // Undo and redo of the user's actions since the last save, named after the action.
    FUndo = edit->addAction(QString());
    FUndo->setObjectName(QStringLiteral("Desfazer1"));
    FUndo->setShortcut(QKeySequence::Undo);
    connect(FUndo, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { UndoExecute(); }); });
    FRedo = edit->addAction(QString());
    FRedo->setObjectName(QStringLiteral("Refazer1"));
    FRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(FRedo, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { RedoExecute(); }); });
    FMenuItems << FUndo << FRedo;
    edit->addSeparator();
    item(edit, "Cancelar1", "Cancelar alterações", ActCancel);
    edit->addSeparator();
    item(edit, "Eliminar1", "Eliminar item", ActDelete);
    edit->addSeparator();
    item(edit, "Acrescentarimagem1", "Adicionar imagem", ActAddPicture);
    edit->addSeparator();
    item(edit, "Eliminarimagem1", "Eliminar imagem", ActDeletePicture);
    edit->addSeparator();
    // A copy of the item with its branch, beside it, unsaved until the user saves.
    FDuplicate = edit->addAction(QString());
    FDuplicate->setObjectName(QStringLiteral("DuplicarRamo"));
    FDuplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(FDuplicate, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { ActDuplicateExecute(); }); });
    // No TAction stands behind this entry, so its state is worked out each time the Edit menu
    // opens: the data set must be open, hold an item and allow changes.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        FDuplicate->setEnabled(ADOtblProducts.Active() && !ADOtblProducts.IsEmpty() &&
                               ADOtblProducts.CanModify());
    });
    FMenuItems << FDuplicate;
    FMoveTo =
        std::make_unique<TMoveToPart>(Services(), ADOtblProducts, [this] { return ZEVUVUrir1; });
    FMenuItems << FMoveTo->CreateMenu(edit);
    // The fields part is made later, in CreatePanels, hence the test at the time of the call.
    FCatalogueFields = std::make_unique<TCatalogueFieldsPart>(Services(), ADOtblProducts, [this] {
        if (FFields) FFields->Reload(true);
    });
    edit->addSeparator();
    FMenuItems << FCatalogueFields->CreateMenu(edit);
    FHistory = std::make_unique<THistoryPart>(Services(), ADOtblProducts);
    // Answers false when there is no fields part or when it did not put the value back.
    FHistory->PutValueBack = [this](const QString& column, const QString& kept) {
        return FFields && FFields->PutBack(column, kept);
    };
    FMenuItems << FHistory->CreateMenu(edit);
    QMenu* go = menu("Ver1", "Ir para");
    item(go, "primeiroitem1", "primeiro item", ActGoTop);
    item(go, "itemanterior1", "item anterior", ActGoUp);
    item(go, "itemseguinte1", "item seguinte", ActNext);
    item(go, "itemseguintefilho1", "item dependente", ActGoDown);
    go->addSeparator();
    // Made here rather than with the toolbar because it adds to this menu; CreateToolBar then
    // relies on it for the search box.
    FSearch = std::make_unique<TSearchPart>(Services(), ADOtblProducts, ActSearch);
    FMenuItems << FSearch->CreateMenu(go);
    go->addSeparator();
    // A way of showing the tree: it changes no data, and comes back at the next start.
    FDependentsByName = go->addAction(QString());
    FDependentsByName->setObjectName(QStringLiteral("DependentesPorNome"));
    FDependentsByName->setCheckable(true);
    // Runs when the user ticks or unticks the entry. ShowDependentsByName sets the tick with
    // signals blocked, so loading the settings does not come through here and save them again.
    connect(FDependentsByName, &QAction::toggled, this, [this](bool byName) {
        RunShowingErrors(this, [this, byName] {
            ShowDependentsByName(byName);
            if (FHost) FHost->SaveSettings();  // a choice of the user's, kept at once
        });
    });
    FMenuItems << FDependentsByName;
    QMenu* language = menu("Idioma1", "Idioma");
    item(language, "English1", "English", ActEnglish);
    language->addSeparator();
    item(language, "Espanol1", "Español", ActSpanish);
    language->addSeparator();
    item(language, "Francais1", "Français", ActFrench);
    language->addSeparator();
    item(language, "Portugues1", "Português", ActPortuguese);
    QMenu* help = menu("Ajuda1", "Ajuda");
    item(help, "Acerca1", "Acerca...", ActAbout);

    // The popup's parent is the window, not the menu bar, so its entries get no shortcuts. Its
    // entries repeat commands of the menu bar under names of their own (Guardar2 beside Guardar1),
    // since FindMenuItem returns the first match and each caption has its own catalogue position.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    item(PopupMenu1, "NovoitemPrincipal1", "Novo item Principal", ActNewSibling);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Novoitemdependente1", "Novo item Dependente", ActNewChild);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Guardar2", "Guardar", ActSave);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Cancelaralteracoes1", "Cancelar alterações", ActCancel);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Eliminaritem1", "Eliminar item", ActDelete);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Adicionarimagem1", "Adicionar imagem", ActAddPicture);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Eliminarimagem2", "Eliminar imagem", ActDeletePicture);
    // A right click on the window outside the tree opens the same popup; the tree has its own
    // handler in CreatePanels.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
}

// Fills the toolbar from left to right in the order of the calls, with the search box just before
// its button. It needs the actions and the search part to exist already.
void TfrmMainForm::CreateToolBar() {
    ToolBar = new TToolBar(this);
    ToolBar->setFixedHeight(26);
    auto divider = [this](const char* name) {
        auto* d = new QWidget;
        d->setObjectName(QLatin1String(name));
        ToolBar->AddChild(d, 0, true);
    };
    auto button = [this](const char* name, TAction* action, int tag) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        // The button takes its icon, tooltip and enabled state from the action and follows its
        // changes, so it needs none of the wiring the menu entries have.
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(16, 16));
        ToolBar->AddChild(b, tag);
    };
    divider("tsSeparator");
    button("tbNewSibling", ActNewSibling, 0);
    divider("tbDivider1");
    button("tbNewChild", ActNewChild, 1);
    divider("tbDivider2");
    button("tbSave", ActSave, 2);
    divider("tbDivider3");
    button("tbCancel", ActCancel, 3);
    divider("tbDivider4");
    button("tbDelete", ActDelete, 4);
    divider("tbDivider5");
    button("tbAddPicture", ActAddPicture, 5);
    divider("tbDivider6");
    button("tbDeletePicture", ActDeletePicture, 6);
    divider("tbDivider7");
    button("tbGoTop", ActGoTop, 7);
    button("tbGoUp", ActGoUp, 8);
    button("tbNext", ActNext, 9);
    button("tbGoDown", ActGoDown, 10);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setCursor(Qt::IBeamCursor);
    // The window sees the box's events before the box does.
    Edit1->installEventFilter(this);
    // Enter searches as the search button does, and the focus stays for the next search.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        // ActSearch starts disabled and its state may lag behind the typing, so the states are
        // refreshed before the command runs.
        UpdateActions();
        ActSearch->Execute();
    });
    // Ctrl+F: to the search box, its text selected.
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("FindShortcut"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] {
        Edit1->setFocus(Qt::ShortcutFocusReason);
        Edit1->selectAll();
    });
    addAction(find);
    // F6: the keyboard to the toolbar, whose buttons Tab passes by.
    auto* toToolBar = new QAction(this);
    toToolBar->setObjectName(QStringLiteral("ToolBarShortcut"));
    toToolBar->setShortcut(QKeySequence(Qt::Key_F6));
    connect(toToolBar, &QAction::triggered, this, [this] { ToolBar->EnterByKeyboard(); });
    addAction(toToolBar);
    // Needs FSearch, which CreateMenus has made by now.
    FSearch->AddChoice(Edit1, ActSearch->icon());
    ToolBar->AddChild(Edit1, 0);
    button("tbSearch", ActSearch, 11);
    ToolBar->OnResize = [this] { ToolBarResize(); };
}

// Creates the panel above, the tree and the panel on the right, and connects them to the data.
// Handlers and field names are set before the data sources, because giving a control its source
// can already make it read and report.
void TfrmMainForm::CreatePanels() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(91);
    Panel1->setAutoFillBackground(true);
    // Its cream is fixed, so its labels' text is too: dark, whatever the desktop's palette.
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, QColor(253, 251, 242));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        panelPalette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    // Disabled text has its own grey: the cream stays fixed, so the desktop's disabled colour
    // might not show on it.
    panelPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
    Panel1->setPalette(panelPalette);
    lblRecords = Label(QStringLiteral("lblRecords"), QStringLiteral("Total de registos:"), Panel1);
    lblRecords->setGeometry(8, 8, 110, 17);
    lblCount = Label(QStringLiteral("lblCount"), QString(), Panel1);
    lblCount->setGeometry(120, 8, 120, 17);
    QPalette countPalette = lblCount->palette();
    countPalette.setColor(QPalette::WindowText, QColor(128, 0, 128));
    lblCount->setPalette(countPalette);
    lblItemName = Label(QStringLiteral("lblItemName"), QStringLiteral("Nome do item:"), Panel1);
    lblItemName->setGeometry(8, 35, 110, 17);
    DBEdit1 = new TDBEdit(Panel1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setGeometry(8, 53, 320, 23);
    DBEdit1->SetDataField(ItemSchema::Name(ItemSchema::NOME));
    // Connected before the dependents' labels exist. The box gets its data source only further
    // down, by which time they and the tree do.
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] { DBEdit1Change(); });
    lblDependent = Label(QStringLiteral("lblDependent"), QStringLiteral("Dependente(s):"), Panel1);
    lblDependent->setGeometry(120, 35, 85, 17);
    lblHasDependent = Label(QStringLiteral("lblHasDependent"), QString(), Panel1);
    lblHasDependent->setGeometry(207, 35, 125, 17);
    btPKNODE = new QPushButton(QStringLiteral("Tabela: valores dos campos PK e NODE"), Panel1);
    btPKNODE->setObjectName(QStringLiteral("btPKNODE"));
    btPKNODE->setGeometry(337, 6, 218, 25);
    connect(btPKNODE, &QPushButton::clicked, this,
            [this] { RunShowingErrors(this, [this] { btPKNODE1Click(); }); });
    btNode = new QPushButton(QStringLiteral("DBADOTree: número do nódulo"), Panel1);
    btNode->setObjectName(QStringLiteral("btNode"));
    btNode->setGeometry(337, 45, 218, 25);
    connect(btNode, &QPushButton::clicked, this,
            [this] { RunShowingErrors(this, [this] { btNode1Click(); }); });

    ZEVUVUrir1 = new TZEVUVUrir(this);
    ZEVUVUrir1->setObjectName(QStringLiteral("ZEVUVUrir1"));
    ZEVUVUrir1->setMinimumWidth(277);
    QPalette treePalette = ZEVUVUrir1->palette();
    treePalette.setColor(QPalette::Base, QColor(230, 230, 230));
    // A light tint of the system's selection colour, so the level colours stay readable on the
    // selected row (and the tree stays light under a dark system palette, as its base is).
    // The darkest tint that keeps the brightest level colour (red) readable on it.
    const QColor highlight = treePalette.color(QPalette::Highlight);
    QColor tint = highlight;
    // Mixes ever more white into the highlight until red text is readable on it, the tint is light
    // enough, or 16 parts are reached. A highlight that is already at 0.9 lightness or above is
    // taken as it is.
    for (int parts = 2; parts <= 16 && tint.lightnessF() < 0.9; ++parts) {
        // One part colour to parts - 1 parts white, in whole numbers. A highlight of (0, 120, 215)
        // gives (127, 187, 235) at 2 parts and (170, 210, 241) at 3.
        const auto mix = [parts](int c) { return (c + (parts - 1) * 255) / parts; };
        tint = QColor(mix(highlight.red()), mix(highlight.green()), mix(highlight.blue()));
        if (Readable(QColor(255, 0, 0), tint)) break;
    }
    // Both groups get the same colours, so the selected row looks the same when the focus is
    // elsewhere.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        treePalette.setColor(group, QPalette::Highlight, tint);
        treePalette.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
        treePalette.setColor(group, QPalette::Text, QColor(0, 0, 0));
    }
    ZEVUVUrir1->setPalette(treePalette);
    ZEVUVUrir1->Images = ImgListNodes;
    ZEVUVUrir1->setIconSize(QSize(16, 16));
    SetItemTreeFields(ZEVUVUrir1->DBTreeFields());
    // Each node keeps its level flags, for its icon and colour.
    QStringList levels;
    for (ItemSchema::TItemField level : ItemSchema::LevelFields)
        levels.append(ItemSchema::Name(level));
    // The level columns go in as one text with semicolons between the names, in the order of
    // LevelFields.
    ZEVUVUrir1->SetParamFieldNames(levels.join(QLatin1Char(';')));
    ZEVUVUrir1->OnGetImageIndexEx = [this](TVirtualStringTree* s, TVirtualNode* n, TVTImageKind k,
                                           int c, bool& g, int& i, TImageList*& l) {
        ZEVUVUrir1GetImageIndexEx(s, n, k, c, g, i, l);
    };
    ZEVUVUrir1->OnPaintText = [this](TVirtualStringTree* s, QColor& colour, TVirtualNode* n, int c,
                                     TVSTTextType) { ZEVUVUrir1PaintText(s, colour, n, c); };
    ZEVUVUrir1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the viewport does the
    // mapping; mapping from the tree would be off by its frame and header.
    connect(ZEVUVUrir1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ZEVUVUrir1->viewport()->mapToGlobal(p)); });
    // From the keyboard (Shift+F10, the Menu key) the menu opens at the focused item.
    auto* treeMenu = new QAction(ZEVUVUrir1);
    treeMenu->setObjectName(QStringLiteral("TreeMenuShortcut"));
    treeMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    // Answers only while the tree itself has the focus, so in a text field the same keys still
    // open that field's own menu.
    treeMenu->setShortcutContext(Qt::WidgetShortcut);
    connect(treeMenu, &QAction::triggered, this, [this] {
        // The menu opens at the row's lower edge, moved right by one row height: a row with left
        // 20, bottom 39 and height 20 gives (40, 39). With no current item the rectangle is not
        // valid, and the menu opens in the middle of the tree.
        const QRect at = ZEVUVUrir1->visualRect(ZEVUVUrir1->currentIndex());
        const QPoint p = at.isValid() ? at.bottomLeft() + QPoint(at.height(), 0)
                                      : ZEVUVUrir1->viewport()->rect().center();
        PopupMenu1->popup(ZEVUVUrir1->viewport()->mapToGlobal(p));
    });
    ZEVUVUrir1->addAction(treeMenu);
    ZEVUVUrir1->SetDataSource(&dsADOtblProducts);
    DBEdit1->SetDataSource(
        &dsADOtblProducts);  // after the tree: its change handler reads the tree's focus

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumWidth(286);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(6, 4, 6, 6);
    lblImage = Label(QStringLiteral("lblImage"), QStringLiteral("Imagem do produto:"), Panel2);
    DBImage1 = new TDBImage(Panel2);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->SetDataSource(&dsADOtblProducts);
    DBImage1->SetDataField(ItemSchema::Name(ItemSchema::IMAGEM));
    // The name comes from the edit box, so a name being typed is used before it is saved.
    DBImage1->DescribePicture = [this](bool hasPicture) {
        return hasPicture ? UserText("picture of %1").arg(DBEdit1->text()) : UserText("no picture");
    };
    // A picture file dropped on the box, or one pasted into it, is added as the command adds one.
    // Onto an item that has its own picture already, it goes to the item's further pictures.
    DBImage1->AcceptsPicture = [this] {
        // The enabled state of ActAddPicture decides the answer, so it is brought up to date
        // first. The drop and paste handlers below read the same state to choose between the
        // item's own picture and its further ones.
        UpdateActions();
        return ActAddPicture->isEnabled() || (FMorePictures && FMorePictures->CanAdd());
    };
    connect(DBImage1, &TDBImage::FileDropped, this, [this](const QString& path) {
        RunShowingErrors(this, [this, path] {
            if (ActAddPicture->isEnabled())
                AddPictureFile(path);
            else
                FMorePictures->AddFile(path);
        });
    });
    connect(DBImage1, &TDBImage::PasteRequested, this, [this] {
        RunShowingErrors(this, [this] {
            if (ActAddPicture->isEnabled())
                AddPictureFromClipboard();
            else
                FMorePictures->Add(ClipboardPicture());
        });
    });
    lblNotes = Label(QStringLiteral("lblNotes"), QStringLiteral("Descrição do produto:"), Panel2);
    DBMemo1 = new TDBMemo(Panel2);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(&dsADOtblProducts);
    DBMemo1->SetDataField(ItemSchema::Name(ItemSchema::DESCRICAO));
    right->addWidget(lblImage);
    // Spare height is shared 3 to 2 between the picture and the description.
    right->addWidget(DBImage1, 3);
    CreateMorePictures(Panel2, right);
    right->addWidget(lblNotes);
    right->addWidget(DBMemo1, 2);
    FFields = std::make_unique<TFieldsPart>(Services(), ADOtblProducts, dsADOtblProducts);
    right->addWidget(FFields->CreateControls(Panel2));
    // Both callbacks link the fields part to the tree: new definitions rebuild the extra columns,
    // while changed values only refresh the cells of those already there.
    FFields->DefinitionsRead = [this](const QList<CatalogueFields::TDefinition>& all) {
        ShowFieldsInTree(all);
    };
    FFields->ValuesChanged = [this] {
        if (ZEVUVUrir1) ZEVUVUrir1->RefreshExtraColumns();
    };
    // The tag filter that CreateControls makes later draws its list of tags from this part.
    FTags = std::make_unique<TTagsPart>(Services(), ADOtblProducts, dsADOtblProducts);
    right->addWidget(FTags->CreateControls(Panel2));
    FItemDates = std::make_unique<TItemDatesPart>(Services(), ADOtblProducts, dsADOtblProducts);
    right->addWidget(FItemDates->CreateControls(Panel2));
}

// The fields the user chose to see beside the names (their currency or unit in the header), each
// value as its box shows it; unsaved values too. A value that cannot be read leaves its cell empty:
// a paint never fails.
void TfrmMainForm::ShowFieldsInTree(const QList<CatalogueFields::TDefinition>& all) {
    // The chosen definitions are copied into the function given to the tree, so it keeps working
    // after the caller's list is gone. Columns and values are built in the same order, which is
    // what puts a value under its own header. With no field chosen, the empty list still goes to
    // the tree and clears earlier columns.
    QList<CatalogueFields::TDefinition> shown;
    QList<TVirtualTreeModel::TExtraColumn> columns;
    for (const CatalogueFields::TDefinition& f : all)
        if (f.InTree) {
            shown << f;
            columns << TVirtualTreeModel::TExtraColumn{CatalogueFields::Caption(f), f.Numeric()};
        }
    ZEVUVUrir1->SetExtraColumns(columns, [this, shown](TVirtualNode* node) {
        QStringList texts;
        // A node without a list entry, or a closed data set, gives no texts, and its cells stay
        // empty.
        const TDTNodeItem* item = ZEVUVUrir1->GetListNode(node);
        if (!item || !ADOtblProducts.Active()) return texts;
        try {
            // Reads the kept values of this one item by its key, one for each chosen field and in
            // the same order, so index i means the same field in both lists.
            const QStringList kept =
                CatalogueFields::TValueReader(ADOtblProducts.Connection()->Store(), shown, true)
                    .Of(item->Key().toLongLong());
            const QLocale locale;
            for (int i = 0; i < kept.size(); ++i)
                texts << CatalogueFields::Editable(shown[i], kept[i], locale);
        } catch (const std::exception& e) {
            // The error is logged and goes no further, as this runs while the tree paints; the
            // texts gathered before it are still returned.
            qCWarning(lcUi) << "the tree's values could not be read:" << e.what();
        }
        return texts;
    });
}

// False as long as the menu entry does not exist, which means the order by key.
bool TfrmMainForm::DependentsByName() const {
    return FDependentsByName && FDependentsByName->isChecked();
}

// Sets the tick and the tree's order together, whether the call comes from the menu or from the
// settings. The tree must exist; the menu entry need not.
void TfrmMainForm::ShowDependentsByName(bool byName) {
    // Set by the settings before the catalogue opens, its tree is read in that order at once.
    if (FDependentsByName) {
        // Without the blocker, setting the tick would fire toggled, whose handler calls this
        // method again and saves the settings.
        const QSignalBlocker quiet(FDependentsByName);
        FDependentsByName->setChecked(byName);
    }
    ZEVUVUrir1->SetChildOrder(byName ? TDTDBTreeModel::TChildOrder::ByName
                                     : TDTDBTreeModel::TChildOrder::ByKey);
}

// Lays out the status bar: hints on the left with all the spare width, the count of unsaved items
// and the state panel held at the right as permanent widgets, which passing messages do not cover.
void TfrmMainForm::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // The hints take what the other panels leave: a long one is cut, never widening the window.
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(60);
    StatusPanel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanel1 = new TStatusPanel(StatusBar1);
    // Sized for both of its texts, so the panel does not change width when the state changes.
    StatusPanel1->FitTexts({Message(TMsg::Unsaved), Message(TMsg::NothingToSave)});
    StatusPanel1->OnDrawPanel = [this](QPainter& p, const QRect& r) {
        StatusBar1DrawPanel(p, 1, r);
    };
    lblUnsavedItems = new QLabel(StatusBar1);
    lblUnsavedItems->setObjectName(QStringLiteral("lblUnsavedItems"));
    StatusBar1->addWidget(StatusPanel0, 1);
    StatusBar1->addPermanentWidget(lblUnsavedItems);
    StatusBar1->addPermanentWidget(StatusPanel1);
    // Made before the idle connection below, so the first call of ShowPendingState already finds
    // it.
    FPending = std::make_unique<TPendingStatePart>(Services(), ADOtblProducts, StatusPanel1,
                                                   lblUnsavedItems);
    // The batch changes without telling the window (a save, a failed save, a discard): its state
    // is shown afresh whenever the window goes idle.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TfrmMainForm::ShowPendingState);
    setStatusBar(StatusBar1);
}

// Searches the whole tree of children by object name and gives null when no widget has it. Names
// must be unique in the window, or a caption could land on another control.
QWidget* TfrmMainForm::FindControl(const QString& name) const { return findChild<QWidget*>(name); }

// Returns the first entry with the name, or null. TextTargets relies on the null: it then goes on
// to look for a label or a button of that name.
QAction* TfrmMainForm::FindMenuItem(const QString& name) const {
    for (QAction* a : FMenuItems)
        if (a->objectName() == name) return a;
    return nullptr;
}
