// The main window's life: creation, showing, the close sequence and the unsaved-changes state.

#include "mainwindow/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QStatusTipEvent>
#include <QTimer>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/CatalogueFieldsPart.h"
#include "mainwindow/CatalogueFilesPart.h"
#include "mainwindow/FieldsPart.h"
#include "mainwindow/HistoryPart.h"
#include "mainwindow/ItemDatesPart.h"
#include "mainwindow/LabelsPart.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/MainFormWidgets.h"
#include "mainwindow/MoveToPart.h"
#include "mainwindow/PendingStatePart.h"
#include "mainwindow/PictureStripPart.h"
#include "mainwindow/SearchPart.h"
#include "mainwindow/TagFilterPart.h"
#include "mainwindow/TagsPart.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ResizeKit.h"
#include "platform/controls/UiLog.h"
#include "platform/controls/WaitIndicator.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/RecoveryJournal.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/FormatResource.h"
#include "text/UserText.h"
#include "tree/DTCommon.h"
#include "tree/ZEVUVUrir.h"

TfrmMainForm::TfrmMainForm(TADOTable& products, TDataSource& source, QWidget* parent)
    : QMainWindow(parent), ADOtblProducts(products), dsADOtblProducts(source) {
    Q_INIT_RESOURCE(icons);  // the pictures live in a static library
    // The window was laid out for an 8-point font at 96 dots per inch.
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    CreateControls();
    qApp->installEventFilter(this);  // hints of every control and menu item of this window
    ActionManager1->OnError = [this](const QString& text) { ShowErrorMessage(this, text); };
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMainForm::CommitDataRequest);
    // What another copy of the program saves shows here within about a second, unsaved changes
    // staying over it, while the user is not in the middle of an edit or a box.
    auto* watch = new QTimer(this);
    watch->setObjectName(QStringLiteral("FileWatch"));
    connect(watch, &QTimer::timeout, this, [this] {
        if (QApplication::activeModalWidget() || !ADOtblProducts.Active() ||
            TWaitIndicator::Waiting())
            return;
        try {
            if (ADOtblProducts.ReloadIfChangedElsewhere()) {
                WriteRecordCount();
                DBEdit1Change();
                if (FMorePictures) FMorePictures->Reload(true);
                if (FItemDates) FItemDates->Reload(true);
                if (FTags) FTags->Reload(true);
                if (FFields) FFields->Reload(true);
            }
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "the catalogue could not be read again:" << e.what();
        }
    });
    watch->start(1000);
    FWait = std::make_unique<TWaitIndicator>(this);
}

void TfrmMainForm::CommitDataRequest(QSessionManager& manager) {
    // The desktop is logging out: ask as any close does. Where no question may be asked, the
    // changes are saved rather than lost.
    if (!ADOtblProducts.Active() || !HasUnsavedChanges()) return;
    const bool mayAsk = manager.allowsInteraction();
    bool settled = false;  // saved or knowingly discarded; a failed save keeps the session
    RunShowingErrors(this, [&] {
        if (mayAsk) {
            settled = SaveOrDiscardBeforeClosing();
        } else {
            ActSaveExecute();
            settled = true;
        }
    });
    if (!mayAsk) return;
    manager.release();
    if (!settled) manager.cancel();
}

TfrmMainForm::~TfrmMainForm() {
    // The tree goes before the data source it is bound to.
    delete ZEVUVUrir1;
    ZEVUVUrir1 = nullptr;
}

void TfrmMainForm::SetCatalogues(TCatalogueService* catalogues) {
    FCatalogueFiles->SetService(catalogues);
}

void TfrmMainForm::OpenCatalogue(const QString& path) { FCatalogueFiles->Open(path); }

void TfrmMainForm::CatalogueOpened() {
    if (FTagFilter) FTagFilter->Clear();
    if (FTags) FTags->Reload(true);
    if (FFields) FFields->Reload(true);
    ShowCatalogueName();
    ReportNetworkShare();
    ReportReadOnlyCatalogue();
    ReportOutdatedServer();
    OfferKeptChanges();
    UpdateActions();
}

void TfrmMainForm::OfferKeptChanges() {
    TADOConnection* connection = ADOtblProducts.Connection();
    if (!connection || connection->JournalPath.isEmpty() || connection->BatchPending()) return;
    // Kept for a session that may write: restored now, they could never be saved.
    if (connection->RefusesChanges()) return;
    const TRecoveryJournal::TContents kept = TRecoveryJournal::Read(connection->JournalPath);
    if (kept.Items.isEmpty()) {
        QFile::remove(connection->JournalPath);
        return;
    }
    // Restoring is the default: it loses nothing, and a save says what collided meanwhile.
    const QString question =
        FormatResource(WindowText(TWinText::KeptChanges),
                       {QString::number(kept.Items.size()),
                        kept.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
    if (ShowMessageBox(this, question, Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                       mbYes) == mrYes) {
        ADOtblProducts.RestoreBatch(kept.Items);
        WriteRecordCount();
    } else {
        connection->DiscardBatch();
    }
}

void TfrmMainForm::SetCaptionText(const QString& caption) {
    FCaption = caption;
    ShowCatalogueName();
}

void TfrmMainForm::ShowCatalogueName() {
    // The stored caption, then the open catalogue's name; an empty caption stays empty.
    const QString name = FCatalogueFiles->ShownName();
    setWindowTitle(FCaption.isEmpty() || name.isEmpty() ? FCaption
                                                        : FCaption + QStringLiteral(" - ") + name);
}

void TfrmMainForm::FormCreate() {
    // Two hidden lists for the language switch: the languages, and the current texts.
    FLanguage.LoadLanguages();
    MyListBox = new QListWidget(Panel1);
    MyListBox->setObjectName(QStringLiteral("MyListBox"));
    MyListBox->setGeometry(144, 8, 132, 26);
    MyListBox->hide();
    SetStatusPanelText(1, Message(TMsg::NothingToSave));
    SavedBackgroundColour = QApplication::palette().color(QPalette::Button);
    try {
        if (FHost) FHost->LoadSettings();
        // The language's translations first: the texts below are made in it.
        FLanguage.Announce(sLanguage);
        FitTexts();  // the language the program was left in, as after a switch
        ApplyTreeTexts();
        if (!ADOtblProducts.Active()) {
            OpenTable();
            ReportNetworkShare();
            ReportReadOnlyCatalogue();
            ReportOutdatedServer();
        }
    } catch (const std::exception& e) {
        // The window still comes up; the steps after the failing one are skipped.
        ShowErrorMessage(this, QString::fromUtf8(e.what()));
    }
    ShowCatalogueName();
    DBEdit1Change();
}

void TfrmMainForm::FitTexts() {
    StatusPanel1->FitTexts({Message(TMsg::Unsaved), Message(TMsg::NothingToSave)});
    // The count of unsaved items has its room from the start, so that its coming while the user
    // types widens nothing: a longer language widens the window here, once, never past the
    // screen.
    const QString longest =
        FormatResource(WindowText(TWinText::UnsavedItems), {QStringLiteral("9999")});
    int room = lblUnsavedItems->fontMetrics().horizontalAdvance(longest) + 8;
    lblUnsavedItems->setMinimumWidth(room);
    if (const QScreen* screen = this->screen()) {
        const int excess = minimumSizeHint().width() - screen->availableGeometry().width();
        if (excess > 0) lblUnsavedItems->setMinimumWidth(std::max(0, room - excess));
    }
    ResizeKit1->Apply();  // longer texts widen their labels
}

void TfrmMainForm::OpenTable() {
    ADOtblProducts.SetTableName(QLatin1String(ItemSchema::TableName));
    ADOtblProducts.Open();
    ADOtblProducts.SetSort(ItemSchema::Name(ItemSchema::PK));
    ADOtblProducts.First();
    WriteRecordCount();
}

// A repair or mend needs the file to itself: the window lets go of it meanwhile and reads it
// again after, however the work ends.
void TfrmMainForm::WithCatalogueClosed(const std::function<void()>& work) {
    TADOConnection* connection = ADOtblProducts.Connection();
    ADOtblProducts.Close();
    connection->Close();
    try {
        work();
    } catch (...) {
        OpenTable();
        throw;
    }
    OpenTable();
}

void TfrmMainForm::OfferTreeRepair(qint64 problems, const std::function<TRepairResult()>& repair) {
    RunShowingErrors(this, [&] {
        const QString question =
            FormatResource(WindowText(TWinText::UnsoundTree), {QString::number(problems)});
        if (ShowMessageBox(this, question, Message(TMsg::Attention), mtConfirmation, mbYes | mbNo,
                           mbYes) != mrYes)
            return;
        if (!SaveOrDiscardBeforeClosing()) return;
        TRepairResult result;
        WithCatalogueClosed([&] { result = repair(); });
        ShowMessageBox(this,
                       FormatResource(WindowText(TWinText::TreeRepaired),
                                      {QString::number(result.Changed),
                                       QDir::toNativeSeparators(result.Backup)}),
                       Message(TMsg::Information), mtInformation, mbOK, mbOK);
    });
}

void TfrmMainForm::OfferMend(const QString& question, const std::function<QString()>& mend) {
    RunShowingErrors(this, [&] {
        if (ShowMessageBox(this, question, Message(TMsg::Attention), mtWarning, mbYes | mbNo,
                           mbYes) != mrYes)
            return;
        QString said;
        WithCatalogueClosed([&] { said = mend(); });
        ShowMessageBox(this, said, Message(TMsg::Information), mtInformation, mbOK, mbOK);
        OfferKeptChanges();
    });
}

void TfrmMainForm::ReportNetworkShare() {
    const TADOConnection* connection = ADOtblProducts.Connection();
    if (connection && connection->OnNetworkShare() && !FNetworkShareReported) {
        FNetworkShareReported = true;  // said once a session
        ShowMessageBox(
            this,
            UserText("The catalogue '%1' is in a network folder. It is used there with SQLite's "
                     "rollback journal instead of its write-ahead log, which is not safe on a "
                     "network; saving may be slower.")
                .arg(QDir::toNativeSeparators(connection->CatalogueLocation())),
            QApplication::applicationName(), mtInformation, mbOK, mbOK);
    }
}

void TfrmMainForm::ReportReadOnlyCatalogue() {
    const TADOConnection* connection = ADOtblProducts.Connection();
    if (!connection || !connection->ReadOnly()) return;
    const QString warning = connection->Store().ReadOnlyWarning();
    if (!warning.isEmpty()) {
        ShowMessageBox(this, warning, QApplication::applicationName(), mtWarning, mbOK, mbOK);
        return;
    }
    // A role the server's administrator let only read is no surprise: the status bar says it.
    if (IsServerAddress(connection->CatalogueLocation())) return;
    ShowMessageBox(
        this,
        UserText("The catalogue '%1' is read-only: you can browse it, but changes cannot be "
                 "saved until the file and its folder can be written.")
            .arg(QDir::toNativeSeparators(connection->CatalogueLocation())),
        QApplication::applicationName(), mtWarning, mbOK, mbOK);
}

void TfrmMainForm::ReportOutdatedServer() {
    TADOConnection* connection = ADOtblProducts.Connection();
    if (!connection || !connection->Connected()) return;
    try {
        if (!connection->Store().NeedsUpgrade(ItemSchema::Description())) return;
    } catch (const EDatabaseError& e) {
        qCWarning(lcUi) << "the catalogue's version could not be read:" << e.what();
        return;
    }
    ShowMessageBox(this,
                   UserText("The catalogue '%1' is kept on a server that does not yet keep the "
                            "tree's rules or the history of changes: another program writing to "
                            "it can leave items out of the tree, and nobody's changes are "
                            "recorded. Its administrator brings it up to date with pelidor-db "
                            "upgrade.")
                       .arg(connection->Store().Location()),
                   QApplication::applicationName(), mtWarning, mbOK, mbOK);
}

void TfrmMainForm::WriteRecordCount() {
    lblCount->setText(QString::number(ADOtblProducts.RecordCount()));
    ShowEmptyCatalogueHint();
}

// An empty catalogue says, where its tree would be and in the name box that takes no typing
// yet, how its first item is made.
void TfrmMainForm::ShowEmptyCatalogueHint() {
    QString hint;
    try {
        if (ADOtblProducts.Active() && ADOtblProducts.IsEmpty())
            if (const QAction* entry = FindMenuItem(QStringLiteral("NovoItemPai")))
                hint = UserText("The catalogue is empty: make its first item with '%1' (%2).")
                           .arg(entry->text().remove(u'&'),
                                entry->shortcut().toString(QKeySequence::NativeText));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "whether the catalogue is empty cannot be read:" << e.what();
    }
    ZEVUVUrir1->SetEmptyText(hint);
    if (DBEdit1->placeholderText() != hint) DBEdit1->setPlaceholderText(hint);
}

void TfrmMainForm::FormShow() {
    // The first showing is centred on the desktop; later ones keep the window where it is.
    if (!FShownBefore) {
        FShownBefore = true;
        ZEVUVUrir1->setFocus(Qt::OtherFocusReason);  // the keyboard starts in the tree
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() -
                 QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, SavedBackgroundColour);
    setPalette(p);
}

void TfrmMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmMainForm::CloseKeepingWork() {
    FKeepingWork = true;
    try {
        if ((ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert) &&
            ADOtblProducts.Modified())
            ADOtblProducts.Post();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "the edit in hand could not be kept:" << e.what();
    }
    close();
}

void TfrmMainForm::FormClose(TCloseAction& Action) {
    Action = caNone;
    if (!FKeepingWork && !SaveOrDiscardBeforeClosing()) return;
    ADOtblProducts.Close();
    if (FHost) FHost->SaveSettings();
    Action = caFree;
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = caFree;
    try {
        FormClose(action);
    } catch (const EAbort&) {
        action = caNone;  // the user chose to keep working
    } catch (const std::exception& e) {
        ShowErrorMessage(this, QString::fromUtf8(e.what()));
        action = caNone;
    }
    if (action == caNone)
        event->ignore();
    else
        event->accept();
}

bool TfrmMainForm::SaveOrDiscardBeforeClosing() {
    if (!ADOtblProducts.Active() || !HasUnsavedChanges()) return true;
    // A new record nothing was typed into is no change worth a question.
    if (ADOtblProducts.State() == dsInsert && !ADOtblProducts.Modified() &&
        !ADOtblProducts.Connection()->BatchPending())
        return true;
    const int answer = ShowMessageBox(this, Message(TMsg::SaveNow), Message(TMsg::Attention),
                                      mtConfirmation, mbYes | mbNo | mbCancel, mbYes);
    if (answer == mrYes) {
        ActSaveExecute();  // an error here ends the close: the changes stay pending
        // Items another user's saves collided with, kept pending by the user: not closed.
        if (ADOtblProducts.Connection()->BatchPending()) return false;
    } else if (answer == mrNo) {
        if (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert)
            ADOtblProducts.Cancel();
        ADOtblProducts.CancelBatch(arAll);
    } else {
        return false;
    }
    return true;
}

void TfrmMainForm::ActCloseExecute() {
    if (!SaveOrDiscardBeforeClosing()) throw EAbort();
    ADOtblProducts.Close();
    if (FHost) FHost->SaveSettings();
    // Asked, not done here: the request reaches FormClose once this command has ended.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmMainForm::SetModified(bool Value) { FPending->SetModified(Value); }
bool TfrmMainForm::HasUnsavedChanges() const { return FPending->HasUnsavedChanges(); }
int TfrmMainForm::UnsavedItemCount() const { return FPending->UnsavedItemCount(); }
void TfrmMainForm::ShowPendingState() {
    if (TWaitIndicator::Waiting()) return;  // the request in hand is the only one
    FPending->Show();
    ShowEmptyCatalogueHint();
    if (FCatalogueFiles) FCatalogueFiles->UpdateEntries();
    // The journal that keeps unsaved work in case the program stops cannot be written: said
    // once, where hints go.
    const QString problem =
        ADOtblProducts.Active() ? ADOtblProducts.Connection()->JournalProblem() : QString();
    if (problem != FJournalProblemShown) {
        FJournalProblemShown = problem;
        if (!problem.isEmpty()) ApplicationEvents1Hint(problem);
    }
    // The edit menu names what undo and redo would do.
    if (!FUndo) return;
    try {
        const bool open = ADOtblProducts.Active();
        const bool editing =
            open && (ADOtblProducts.State() == dsEdit || ADOtblProducts.State() == dsInsert) &&
            ADOtblProducts.Modified();
        const TADOConnection* c = ADOtblProducts.Connection();
        FUndo->setEnabled(open && (editing || c->CanUndo()));
        FRedo->setEnabled(open && !editing && c->CanRedo());
        const QString undo = open && !editing ? ActionText(true) : WindowText(TWinText::Undo);
        const QString redo = open && !editing ? ActionText(false) : WindowText(TWinText::Redo);
        if (CaptionOf(FUndo) == undo && CaptionOf(FRedo) == redo) return;
        SetCaption(FUndo, undo);
        SetCaption(FRedo, redo);
        AssignAccessKeys();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "the undo entries cannot be named:" << e.what();
    }
}

QString TfrmMainForm::StatusPanelText(int panel) const {
    return panel == 0 ? StatusPanel0->text() : StatusPanel1->Text();
}

void TfrmMainForm::SetStatusPanelText(int panel, const QString& text) {
    if (panel == 0)
        StatusPanel0->setText(text);
    else
        StatusPanel1->SetText(text);
}

void TfrmMainForm::UpdateActions() {
    ActionManager1->UpdateActions();
    ShowCatalogueAccess();
    ShowPendingState();
}

// The tree takes no moves where nothing may be changed (the name and description boxes follow
// their data set).
void TfrmMainForm::ShowCatalogueAccess() {
    const bool readOnly = ADOtblProducts.Active() && ADOtblProducts.Connection()->RefusesChanges();
    if (readOnly == !ZEVUVUrir1->TreeModel()->Editable) return;
    ZEVUVUrir1->TreeModel()->Editable = !readOnly;
    ZEVUVUrir1->setDragDropMode(readOnly ? QAbstractItemView::NoDragDrop
                                         : QAbstractItemView::DragDrop);
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours =
        widget && (widget->window() == this || widget->window()->parentWidget() == this ||
                   qobject_cast<QMenu*>(widget->window()));
    if (ours && event->type() == QEvent::StatusTip) {
        // The long hint goes to panel 0, not over the status bar's panels.
        ApplicationEvents1Hint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (ours && event->type() == QEvent::Enter && widget->window() == this) {
        // The hint of the nearest enclosing control that has one; none empties the panel.
        QString hint;
        for (QWidget* w = widget; w && w != this && hint.isEmpty(); w = w->parentWidget())
            hint = w->statusTip();
        ApplicationEvents1Hint(hint);
    }
    if (watched == Edit1) {
        // Escape in the search box goes back to the tree, at the item found; it is not the
        // window's cancel key there.
        const bool keyEvent =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        const auto* key = keyEvent ? static_cast<QKeyEvent*>(event) : nullptr;
        if (key && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress) ZEVUVUrir1->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) Edit1Click();
        if (event->type() == QEvent::FocusOut) {
            QPalette p = Edit1->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
            Edit1->setPalette(p);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainForm::Edit1Click() {
    QPalette p = Edit1->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    Edit1->setPalette(p);
    Edit1->clear();
}

TMainFormControls& MainFormParts(TfrmMainForm& form) { return form; }
