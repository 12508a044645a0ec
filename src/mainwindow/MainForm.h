#pragma once

#include <QColor>
#include <QMainWindow>
#include <QVariant>
#include <functional>
#include <memory>

#include "catalogue/CatalogueFields.h"
#include "mainwindow/LanguagePart.h"
#include "mainwindow/Messages.h"
#include "mainwindow/WindowServices.h"
#include "platform/controls/PictureFile.h"
#include "platform/controls/StrHolder.h"
#include "platform/controls/TextTarget.h"
#include "platform/vtree/VirtualStringTree.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSessionManager;
class QStatusBar;
class QWidget;
class TAction;
class TActionList;
class TADOTable;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBImage;
class TDBMemo;
class TDTDBTreeView;
class TStatusPanel;
class TBalloonHint;
class TResizeKit;
class TToolBar;
class TZEVUVUrir;
struct TCollision;
class TCatalogueFilesPart;
class TCatalogueService;
class TLanguageTexts;
class TMainFormHost;
class TPendingStatePart;
class TPictureStripPart;
class TItemDatesPart;
class TLabelsPart;
class TMoveToPart;
class TTagsPart;
class TFieldsPart;
class TCatalogueFieldsPart;
class TTagFilterPart;
class TWaitIndicator;
class TSearchPart;
class THistoryPart;

enum TCloseAction { caNone, caHide, caFree };

// The main window's controls and commands, by the names the program has always given them.
// The window holds them privately; tests reach them through MainFormParts.
struct TMainFormControls {
    TActionList* ActionManager1;
    TAction *ActNewSibling, *ActNewChild, *ActSave, *ActCancel, *ActDelete, *ActAddPicture,
        *ActDeletePicture, *ActGoTop, *ActGoUp, *ActNext, *ActGoDown, *ActSearch, *ActAbout,
        *ActClose, *ActEnglish, *ActSpanish, *ActFrench, *ActPortuguese;
    TToolBar* ToolBar;
    QLineEdit* Edit1;
    QWidget* Panel1;
    QLabel *lblRecords, *lblCount, *lblItemName, *lblDependent, *lblHasDependent, *lblImage,
        *lblNotes;
    TDBEdit* DBEdit1;
    QPushButton *btPKNODE, *btNode;
    TZEVUVUrir* ZEVUVUrir1;
    TDBImage* DBImage1;
    TDBMemo* DBMemo1;
    TStatusPanel* StatusPanel1;
    QMenu* PopupMenu1;
    TBalloonHint* JvBalloonHint1;
    QList<QIcon> ImgListNodes;
    QListWidget* MyListBox = nullptr;  // the hidden list of the current language's texts
};

// The main window, where the user edits the items. Its code is split by concern: layout,
// editing commands, pictures, tree callbacks, browsing, and the status bar and toolbar; what is
// not the window's own lives in parts with their own state (catalogue files, search, language,
// the pending state), to which its handlers forward.
class TfrmMainForm : public QMainWindow, private TMainFormControls, private TWindowServices {
    Q_OBJECT
public:
    TfrmMainForm(TADOTable& products, TDataSource& source, QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // What the window asks of the program around it; the composition root gives it. None (a
    // test's window): nothing is loaded, saved or opened.
    void SetHost(TMainFormHost* host) { FHost = host; }
    // The program's picture on the window (drawn at each size the window manager asks for).
    void ShowProgramIcon();
    void SetTexts(TLanguageTexts* texts) { FLanguage.SetTexts(texts); }
    void SetCatalogues(TCatalogueService* catalogues);
    TMainFormHost* Host() const { return FHost; }
    // Closes the catalogue open now (asking about unsaved changes) and opens this one; one that
    // cannot be opened leaves the first one open. Errors raise.
    void OpenCatalogue(const QString& path);
    // Ends the window without a question (the desktop ends the program by a signal): an edit in
    // hand is posted, and the unsaved work stays in the journal for the next start.
    void CloseKeepingWork();
    // Unsaved work a journal kept when the program last stopped, offered back (once the window
    // is shown at the start, and whenever another catalogue is opened).
    void OfferKeptChanges();

    // Lifecycle
    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& Action);

    // Language switching and the texts the settings file keeps
    void SwitchLanguage(const QString& name, int entry);
    void SwitchLanguageTo(const QString& name);  // by the name the language list gives it
    TTextTargets TextTargets();                  // positions 1 to 74, in order
    // Sets many of those texts, the access keys made again once, after the last.
    void WithAllTexts(const std::function<void()>& set);
    // Ir para > Dependentes por nome, as the settings keep it.
    bool DependentsByName() const;
    void ShowFieldsInTree(const QList<CatalogueFields::TDefinition>& all);
    void ShowDependentsByName(bool byName);
    QStringList DefaultTexts() const { return FDefaultTexts; }
    QString sLanguage;

    // State
    void SetModified(bool Value);
    QString Message(TMsg id) const override { return JvStrHolder.Strings(int(id)); }
    QString WindowText(TWinText id) const override { return FLanguage.WindowText(int(id)); }
    // Whether anything is not yet in the file: a record being edited or entered, or a posted
    // change waiting in the batch; and how many items that concerns.
    bool HasUnsavedChanges() const override;
    int UnsavedItemCount() const;
    // A check of the catalogue's tree found problems: offers to mend them. `repair` mends the
    // file while the window has it closed and returns what to say of it: how many items changed
    // and where the old file is kept.
    struct TRepairResult {
        qint64 Changed;
        QString Backup;
    };
    void OfferTreeRepair(qint64 problems, const std::function<TRepairResult()>& repair);
    // The same for a file damaged below the tree: the question and the mend's own report are
    // the caller's. Unsaved work is not saved first (it could not be): it stays in the journal
    // of unsaved work and is offered back when the mended file opens.
    void OfferMend(const QString& question, const std::function<QString()>& mend);
    void UpdateActions() override;
    // The number of items, read again (the catalogue's counter was set right meanwhile).
    void WriteRecordCount();
    QString StatusPanelText(int panel) const;
    // What panel 1 draws: message 0 in red on the button face, or message 1 in black.
    struct TPanelLook {
        QString Text;
        QColor Colour;
        bool Filled;
    };
    TPanelLook StatusPanelLook() const;

    // Menu entries and other captioned controls by their component names.
    QWidget* FindControl(const QString& name) const;
    QAction* FindMenuItem(const QString& name) const;

    friend TMainFormControls& MainFormParts(TfrmMainForm& form);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WithCatalogueClosed(const std::function<void()>& work);
    void ApplyLanguage();
    void ApplyTreeTexts();
    void FitTexts();         // room for the texts of the language now shown
    TStrHolder JvStrHolder;  // the message table

    // The window's parts and what it asks of the program around it.
    TMainFormHost* FHost = nullptr;
    TLanguagePart FLanguage;
    std::unique_ptr<TCatalogueFilesPart> FCatalogueFiles;
    std::unique_ptr<TSearchPart> FSearch;
    std::unique_ptr<THistoryPart> FHistory;
    std::unique_ptr<TPendingStatePart> FPending;
    std::unique_ptr<TPictureStripPart> FMorePictures;
    std::unique_ptr<TItemDatesPart> FItemDates;
    std::unique_ptr<TLabelsPart> FLabels;
    std::unique_ptr<TMoveToPart> FMoveTo;
    std::unique_ptr<TTagsPart> FTags;
    std::unique_ptr<TFieldsPart> FFields;
    std::unique_ptr<TCatalogueFieldsPart> FCatalogueFields;
    std::unique_ptr<TTagFilterPart> FTagFilter;
    QAction* FDependentsByName = nullptr;  // the tree's dependents in order of their names
    // TWindowServices, for the parts
    TWindowServices& Services() { return *this; }
    QWidget* Owner() override { return this; }
    void ShowHint(const QString& hint) override { ApplicationEvents1Hint(hint); }
    bool SaveOrDiscardBeforeClosing() override;
    void OpenTable() override;
    void CatalogueOpened() override;

    // Commands
    void ActNewSiblingExecute();
    void ActNewChildExecute();
    void ActSaveExecute();
    // Saves the batch; the items another user's saves collided with are put to the user, and
    // what the user keeps is saved again.
    void SaveBatch();
    // The batch written, and the further pictures of the copies in it after them.
    void WriteBatch();
    void ActDuplicateExecute();
    struct TCopiedItem {
        qint64 From = 0, To = 0;
        qint64 Sequence = 0;  // the copy's place in the batch, which names it
    };
    QList<TCopiedItem> FCopiedItems;  // unsaved copies, whose further pictures follow them
    QList<QPair<qint64, qint64>> CopiesToSave() const;
    qint64 CopiedFrom(qint64 copy) const;  // 0: not an unsaved copy
    QAction* FDuplicate = nullptr;
    bool ResolveCollisions(const QList<TCollision>& collisions);
    // Undo and redo of the user's actions since the last save, named in the edit menu.
    void UndoExecute();
    void RedoExecute();
    QString ActionText(bool undo) const;
    QAction* FUndo = nullptr;
    QAction* FRedo = nullptr;
    std::unique_ptr<TWaitIndicator> FWait;
    void ActCancelExecute();
    void ActDeleteExecute();
    void ActAddPictureExecute();
    void ActDeletePictureExecute();
    // A picture added from a file (the dialog's, or one dropped on the box), from the clipboard,
    // or as read: offered smaller when large, then saved.
    void AddPictureFile(const QString& path);
    void AddPictureFromClipboard();
    void AddPicture(TPicture picture);
    QString PictureStartFolder() const;
    // The picture dialog (the folder remembered); empty when given up.
    QString ChoosePictureFile();
    // A picture larger than the setting offered smaller, in its own kind of file.
    TPicture OfferSmaller(TPicture picture);
    // The item's further pictures, under its own.
    void CreateMorePictures(QWidget* parent, QBoxLayout* layout);
    void ActGoTopExecute();
    void ActGoUpExecute();
    void ActNextExecute();
    void ActGoDownExecute();
    void ActSearchExecute();
    void ApplyWindowTexts();
    void AssignAccessKeys();  // after captions change
    // After one caption changes: at once, or once after all of them (WithAllTexts).
    void AccessKeysChanged();
    int FAllTexts = 0;
    bool FAccessKeysStale = false;
    void ActCloseExecute();
    void DBEdit1Change();
    void btPKNODE1Click();
    void btNode1Click();

    // Tree callbacks
    void ZEVUVUrir1GetImageIndexEx(TVirtualStringTree* Sender, TVirtualNode* Node,
                                   TVTImageKind Kind, int Column, bool& Ghosted, int& ImageIndex,
                                   TImageList*& ImageList);
    void ZEVUVUrir1PaintText(TVirtualStringTree* Sender, QColor& TextColour, TVirtualNode* Node,
                             int Column);

    // Status bar, hints and toolbar
    void ApplicationEvents1Hint(const QString& hint);
    void StatusBar1DrawPanel(QPainter& canvas, int Panel, const QRect& Rect);
    void ToolBarResize();
    void SetStatusPanelText(int panel, const QString& text);
    void ShowPendingState();  // panel 1 and the unsaved-items count, at every idle moment

    // The title: the stored caption, then the open catalogue's name
    void SetCaptionText(const QString& caption);
    void ShowCatalogueName();
    QString FCaption = QStringLiteral("Pelidor");  // the stored caption, without the file
    void CommitDataRequest(QSessionManager& manager);

    // Controls
    QWidget* Panel2;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* lblUnsavedItems;
    TResizeKit* ResizeKit1;
    QList<QIcon> ImgListEnabled;
    // The open-picture dialog's texts.
    QString OpenDialog1Filter;
    QString OpenDialog1Title;

    void CreateControls();
    void CreateActions();
    void InstallEnablingRules();
    void CreateMenus();
    QList<QKeySequence> StandardKeys(const QAction* entry) const;
    void CreateToolBar();
    void CreatePanels();
    void CreateStatusBar();
    void ShowEmptyCatalogueHint();
    void ReportReadOnlyCatalogue();
    void ShowCatalogueAccess();
    void ReportOutdatedServer();  // a server's catalogue without the tree's rules
    void ReportNetworkShare();    // once a session
    void UpdateHasDependent(const QVariant& ParentKey);
    bool MarkHasDependent(const QVariant& ParentKey);  // without writing the batch; false: no item
    void DeleteSeveral(const QList<TVirtualNode*>& nodes);
    int LevelFlagOfCurrent(bool deeper) const;
    // How long a name may be (what the prompt lets the user type), and the new item's name
    // put under the keyboard, selected, once the item is made.
    int NameLength();
    void NameReadyForTyping();
    bool CurrentHasChildren();
    bool HasDependentItems(const QVariant& key);  // by the items themselves, not their mark
    void Edit1Click();

    TADOTable& ADOtblProducts;
    TDataSource& dsADOtblProducts;
    QList<QAction*> FMenuItems;
    QStringList FDefaultTexts;
    QColor SavedBackgroundColour;  // the system's button face, read once at creation
    bool FShownBefore = false;     // the first showing is centred
    bool FNetworkShareReported = false;
    bool FKeepingWork = false;  // closing without a question, the work kept
    QString FJournalProblemShown;
};

// The item tree's fields: key PK, parent NODE, caption NOME, dependents flag HasDependent,
// top-level parent "0".
class TDTDBTreeFields;
void SetItemTreeFields(TDTDBTreeFields* fields);

TMainFormControls& MainFormParts(TfrmMainForm& form);
