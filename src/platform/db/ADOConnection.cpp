#include "platform/db/ADOConnection.h"

#include <list>

#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "platform/db/RecoveryJournal.h"
#include "platform/db/store/StoreFactory.h"
#include "text/UserText.h"

// ---- TQuery

TQuery::TQuery(TADOConnection& connection, const QString& sql)
    : FQuery(connection.Store().Query(sql)) {}

void TQuery::BindAll(const QVariantList& values, int first) {
    for (int i = 0; i < values.size(); ++i) Bind(first + i, values[i]);
}

void TQuery::Exec() {
    while (Step()) {
    }
}

// ---- TADOConnection

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() {
    try {
        Close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "closing the connection failed:" << e.what();
    }
}

// Scans name=value pairs from the left and returns the first whose name matches, or a null string.
// For `Mode=1;Data Source="a;b""c"` and the key `data source`, the first pass reads Mode and moves
// past its semicolon; the second takes the quoted branch, keeps the inner semicolon, folds the
// doubled quote into one and returns `a;b"c`. Values are not trimmed, so a space before the
// opening quote makes the value count as unquoted, quotes included.
QString TADOConnection::ConnectionStringValue(const QString& connectionString, const QString& key) {
    qsizetype pos = 0;
    const QString& s = connectionString;
    while (pos < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), pos);
        if (eq < 0) break;
        const QString name = s.mid(pos, eq - pos).trimmed();
        qsizetype i = eq + 1;
        QString value;
        if (i < s.size() && s[i] == QLatin1Char('"')) {
            // quoted: doubled quotes stand for one
            ++i;
            while (i < s.size()) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            pos = semi < 0 ? s.size() : semi + 1;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, (semi < 0 ? s.size() : semi) - i);
            pos = semi < 0 ? s.size() : semi + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return QString();
}

void TADOConnection::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(this);
    const QString location = ConnectionStringValue(ConnectionString, QStringLiteral("Data Source"));
    if (location.isEmpty())
        throw EDatabaseError(UserText("The connection names no catalogue file (Data Source)."));
    TStoreOptions options;
    options.ChangeChannel = ChangeChannel;
    options.NameColumn = NameColumn;
    options.NetworkFileSystemProbe = NetworkFileSystemProbe;
    options.TimeoutSeconds = ServerTimeoutSeconds;
    options.AskPassword = AskPassword;
    options.AwaitSoundCheck = AwaitSoundCheck;
    FStore = OpenCatalogueStore(location, options);
    FStore->SetPendingSource(this);
    FLocation = FStore->Location();
    Touch();
    // The store is already assigned, so a refusal by AfterConnect or a failure in Settle has to
    // close it again; otherwise Connected() would stay true and the next Open would return at
    // once.
    try {
        if (AfterConnect) AfterConnect(this);
        FStore->Settle();
    } catch (...) {
        Close();
        throw;
    }
}

// Created items are left out of the refresh because no saved row lies under them for another user
// to have changed.
bool TADOConnection::ChangedElsewhere() {
    if (!Connected()) return false;
    const bool changed = FStore->ChangedElsewhere();
    if (!changed) return false;
    // The pending items over the other's saved rows: the fields this user did not change show
    // what the other saved.
    for (const TItemEdit& e : FBatch.InOrder())
        if (e.Kind != TPendingKind::Created)
            FStore->ShowPending(e.Table, e.Key, e.Kind, e.Columns(), e.Values());
    Touch();  // what the data sets read ahead is stale
    return true;
}

void TADOConnection::Close() {
    if (!Connected()) return;
    // A copy is walked, so a data set that unregisters itself while closing does not alter the
    // list under the loop.
    const QList<TCustomADODataSet*> dataSets = FDataSets;
    for (TCustomADODataSet* ds : dataSets) ds->Close();
    // What is left unsaved stays in the journal, for the next start to offer back.
    FBatch.Clear();
    FJournal.reset();
    FStore.reset();
    Touch();
}

TCatalogueStore& TADOConnection::Store() const {
    if (!FStore) throw EDatabaseError(UserText("The catalogue is not open."));
    return *FStore;
}

QStringList TADOConnection::TableColumns(const QString& tableName) {
    QStringList columns;
    for (const TColumnInfo& c : TableInfo(tableName)) columns.append(c.Name);
    return columns;
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet) {
    if (!FDataSets.contains(dataSet)) FDataSets.append(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) { FDataSets.removeAll(dataSet); }

// ---- The batch

void TADOConnection::SetTableRules(const QString& table, const TTableRules& rules) {
    FRules.insert(table, rules);
}

QSet<TItemRef> TADOConnection::PendingRows() const {
    const QList<TItemRef> refs = FBatch.Refs();
    return QSet<TItemRef>(refs.begin(), refs.end());
}

// Built on first use with the path and location of that moment; null when JournalPath is empty. A
// path assigned later is not picked up until Close or SetBatchAside drops the current object.
TRecoveryJournal* TADOConnection::Journal() {
    if (!FJournal && !JournalPath.isEmpty())
        FJournal = std::make_unique<TRecoveryJournal>(JournalPath, FLocation);
    return FJournal.get();
}

// Normally records the item's current edit, or nullopt once the batch no longer holds it. After a
// failure FJournalProblem is set and single records would leave gaps, so the whole batch is
// written instead, and success clears the problem. An EDatabaseError is kept as text and not
// passed on, so a post succeeds without its journal; other exceptions reach the caller, and a post
// is then taken back.
void TADOConnection::Journalize(const TItemRef& item) {
    TRecoveryJournal* journal = Journal();
    if (!journal) return;
    if (FJournalHeld > 0) {
        if (!FJournalOwed.contains(item)) FJournalOwed.append(item);
        return;
    }
    try {
        if (!FJournalProblem.isEmpty()) {
            journal->Rewrite(FBatch.InOrder());  // behind since it failed: whole again
        } else {
            const TItemEdit* e = FBatch.Find(item.first, item.second);
            journal->Record(item, e ? std::optional<TItemEdit>(*e) : std::nullopt);
        }
        FJournalProblem.clear();
    } catch (const EDatabaseError& e) {
        // The edit stays pending; the save, or the next post, tries again.
        FJournalProblem = e.Message();
        qCWarning(lcDb) << "the journal of unsaved changes could not be written:" << e.what();
    }
}

// Holds nest: after two holds the first release lowers the count to 1 and returns, the second
// reaches 0 and writes what is owed. A release without a hold does nothing.
void TADOConnection::ReleaseJournal() {
    if (FJournalHeld == 0 || --FJournalHeld > 0) return;
    const QList<TItemRef> owed = std::exchange(FJournalOwed, {});
    for (const TItemRef& item : owed) Journalize(item);
}

bool TADOConnection::ShowInStore(const TItemEdit& e) {
    if (Store().ShowPending(e.Table, e.Key, e.Kind, e.Columns(), e.Values())) return true;
    // A row that extends another's is made with its first value.
    if (e.Kind != TPendingKind::Changed || FRules.value(e.Table).OwnerTable.isEmpty()) return false;
    return Store().ShowPending(e.Table, e.Key, TPendingKind::Created, e.Columns(), e.Values());
}

void TADOConnection::Show(const TItemRef& item) {
    const TItemEdit* e = FBatch.Find(item.first, item.second);
    if (!e) {
        Store().HidePending(item.first, item.second);
    } else if (!ShowInStore(*e) && e->Kind == TPendingKind::Changed) {
        throw EDatabaseError(
            UserText("Another user deleted this item from the catalogue '%1': your change to it "
                     "cannot be saved. Cancel it to go on.")
                .arg(FLocation));
    }
}

void TADOConnection::ShowAllPending() {
    for (const TItemEdit& e : FBatch.InOrder()) ShowInStore(e);
}

namespace {
// Undoes a change of the batch when what follows it (showing it, keeping it in the journal)
// fails: the post fails whole, and the record keeps its state and its changes.
struct TBatchChange {
    TPendingBatch& Batch;
    TItemRef Item;
    // Empty when the item was not pending; Put with an empty value then removes it from the batch.
    std::optional<TItemEdit> Before;
    bool Done = false;
    TBatchChange(TPendingBatch& batch, const TItemRef& item) : Batch(batch), Item(item) {
        if (const TItemEdit* e = batch.Find(item.first, item.second)) Before = *e;
    }
    ~TBatchChange() {
        if (!Done) Batch.Put(Item, Before);
    }
};
}  // namespace

qint64 TADOConnection::PostCreated(const QString& table, const QStringList& columns,
                                   const QVariantList& values, qint64 highestKey) {
    const qint64 key = Store().NewKey(table);
    if (key < 1 || key > highestKey || key == std::numeric_limits<qint64>::max())
        throw EDatabaseError(
            UserText("The catalogue '%1' has given out the last key an item can have (%2): no "
                     "item can be added to it. Export it to CSV and import that into a new "
                     "catalogue, which gives every item a new key.")
                .arg(FLocation)
                .arg(highestKey));
    const TItemRef item{table, key};
    TBatchChange change(FBatch, item);
    FBatch.Create(table, key, columns, values);
    try {
        Show(item);
        Journalize(item);
    } catch (...) {
        FStore->HidePending(table, key);
        Touch();
        throw;
    }
    change.Done = true;
    Touch();
    return key;
}

void TADOConnection::PostChanged(const QString& table, qint64 key, const QStringList& columns,
                                 const QVariantList& reads, const QVariantList& values) {
    const TItemRef item{table, key};
    TBatchChange change(FBatch, item);
    FBatch.Change(table, key, columns, reads, values);
    try {
        Show(item);
        Journalize(item);
    } catch (...) {
        // Put back by hand, not left to the guard, because Show reads the batch: it then shows the
        // earlier pending edit, or hides the item if there was none. Done keeps the guard from
        // doing it twice.
        FBatch.Put(item, change.Before);
        change.Done = true;
        // A second failure is logged here so that the throw below still passes on the first one.
        try {
            Show(item);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "a refused change could not be taken back from view:" << e.what();
        }
        Touch();
        throw;
    }
    change.Done = true;
    Touch();
}

void TADOConnection::PostDeleted(const QString& table, qint64 key, const QStringList& columns,
                                 const QVariantList& values) {
    const TItemRef item{table, key};
    // What extends the item goes with it, in the same action: undone, it comes back with it.
    QList<TItemRef> owned;
    for (auto it = FRules.cbegin(); it != FRules.cend(); ++it)
        if (it->OwnerTable == table && FBatch.Find(it.key(), key)) owned << TItemRef{it.key(), key};
    std::list<TBatchChange> changes;  // (never moved: each puts its item back when it goes)
    changes.emplace_back(FBatch, item);
    for (const TItemRef& o : owned) changes.emplace_back(FBatch, o);
    FBatch.BeginAction();
    for (const TItemRef& o : owned) {
        const TItemEdit e = *FBatch.Find(o.first, o.second);
        QVariantList reads;
        for (const TFieldEdit& f : e.Fields) reads << f.Read;
        FBatch.Change(o.first, o.second, e.Columns(), reads, reads);  // each back to what it was
    }
    FBatch.Delete(table, key, columns, values);
    FBatch.EndAction();
    try {
        for (const TItemRef& o : owned) Show(o);
        Show(item);
        for (const TItemRef& o : owned) Journalize(o);
        Journalize(item);
    } catch (...) {
        for (TBatchChange& c : changes) {
            FBatch.Put(c.Item, c.Before);
            c.Done = true;
        }
        Touch();
        throw;
    }
    for (TBatchChange& c : changes) c.Done = true;
    Touch();
}

// If Save throws, the batch, its history and the journal are left as they were. Otherwise saved
// items leave the batch, collided ones stay and are shown again, and the journal is rewritten to
// what remains. With five items and two collisions, three are removed and ESaveCollisions carries
// the other two.
void TADOConnection::CommitBatch() {
    if (!BatchPending()) return;
    TSaveOutcome outcome;
    try {
        outcome = TBatchSaver(Store(), FRules).Save(FBatch.InOrder());
    } catch (...) {
        Touch();
        throw;
    }
    for (const TItemRef& item : outcome.Saved) FBatch.Put(item, std::nullopt);
    // The save took every item from view as pending; those left out are shown again.
    for (const TCollision& c : outcome.Collisions) {
        // The other items are already written by now, so a failure to show one must not stop the
        // remaining bookkeeping.
        try {
            Show(c.Item);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "an item left out of the save is not shown as pending:" << e.what();
        }
    }
    FBatch.ForgetHistory();
    if (TRecoveryJournal* journal = Journal()) {
        FJournalOwed.clear();  // written whole below
        try {
            journal->Rewrite(FBatch.InOrder());
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "the journal could not be brought up to date after a save:"
                            << e.what();
        }
    }
    Touch();
    // Raised last, when batch, history and version already match the save.
    if (!outcome.Collisions.isEmpty())
        throw ESaveCollisions(DescribeCollisions(outcome.Collisions), outcome.Collisions);
}

void TADOConnection::DiscardBatch() {
    FBatch.Clear();
    // A hold may still be open; with nothing owed, its release writes nothing.
    FJournalOwed.clear();
    if (FStore) FStore->HideAllPending();
    if (TRecoveryJournal* journal = Journal()) journal->Remove();
    Touch();
}

void TADOConnection::SetBatchAside() {
    FBatch.Clear();
    FJournalOwed.clear();
    try {
        if (FStore) FStore->HideAllPending();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "pending items could not be taken from view:" << e.what();
    }
    // Lets go of the journal without calling Remove, which is what sets this apart from
    // DiscardBatch.
    FJournal.reset();
    Touch();
}

void TADOConnection::KeepMine(const TItemRef& item) {
    const TItemEdit* found = FBatch.Find(item.first, item.second);
    if (!found) return;
    TItemEdit e = *found;
    if (e.Kind == TPendingKind::Changed && !e.Fields.isEmpty()) {
        // What the other saved becomes what this user read: the next save writes over it.
        QStringList columns;
        // The SELECT lists columns in the order of e.Fields, so Column(i), counted from 0, belongs
        // to Fields[i]; Bind counts from 1.
        for (const TFieldEdit& f : e.Fields) columns << Quoted(f.Column);
        TQuery q(*this, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                            .arg(columns.join(u','), Quoted(e.Table), Store().RowKey(e.Table)));
        q.Bind(1, e.Key);
        if (q.Step())
            for (int i = 0; i < e.Fields.size(); ++i) e.Fields[i].Read = q.Column(i);
    }
    FBatch.Put(item, e);
    Show(item);
    Journalize(item);
    Touch();
}

// With its entry gone from the batch, Show hides the pending item, which brings back the saved
// row, and Journalize records that nothing is pending.
void TADOConnection::TakeTheirs(const TItemRef& item) {
    FBatch.Put(item, std::nullopt);
    Show(item);
    Journalize(item);
    Touch();
}

// Does nothing for an item that is not pending or a table without a valid tree. Only fields the
// edit already carries are altered; none are added.
void TADOConnection::PlaceAtTop(const TItemRef& item) {
    const TItemEdit* found = FBatch.Find(item.first, item.second);
    const TTreeShape tree = FRules.value(item.first).Tree;
    if (!found || !tree.Valid()) return;
    TItemEdit e = *found;
    for (TFieldEdit& f : e.Fields) {
        if (f.Column.compare(tree.Parent, Qt::CaseInsensitive) == 0) f.Value = tree.Root;
        // The first level column becomes true and the others false: three levels give true, false,
        // false.
        for (int i = 0; i < tree.Levels.size(); ++i)
            if (f.Column.compare(tree.Levels[i], Qt::CaseInsensitive) == 0) f.Value = (i == 0);
    }
    FBatch.Put(item, e);
    Show(item);
    Journalize(item);
    Touch();
}

void TADOConnection::Restore(const QList<TItemEdit>& items) {
    for (const TItemEdit& e : items) {
        FBatch.Put({e.Table, e.Key}, e);
        // An item another user deleted since stays pending, out of view: the save tells.
        ShowInStore(e);
    }
    if (TRecoveryJournal* journal = Journal()) journal->Rewrite(FBatch.InOrder());
    Touch();
}

void TADOConnection::Undo() {
    // The batch names the items it altered; one that the undo took out of the batch is hidden by
    // Show and recorded as no longer pending.
    for (const TItemRef& item : FBatch.Undo()) {
        Show(item);
        Journalize(item);
    }
    Touch();
}

void TADOConnection::Redo() {
    for (const TItemRef& item : FBatch.Redo()) {
        Show(item);
        Journalize(item);
    }
    Touch();
}

QString TADOConnection::DescribeCollisions(const QList<TCollision>& collisions) const {
    QStringList items;
    for (const TCollision& c : collisions) {
        QString why;
        switch (c.Kind) {
            case TCollisionKind::FieldsChanged:
                why = UserText("another user changed it");
                break;
            case TCollisionKind::DeletedByOther:
                why = UserText("another user deleted it");
                break;
            case TCollisionKind::ParentGone:
                why = UserText("another user deleted the item it is under");
                break;
            case TCollisionKind::TooDeep:
                why = UserText("it would lie below the last level");
                break;
            case TCollisionKind::MoveRefused:
                why = UserText("the item it was moved under was moved meanwhile");
                break;
            case TCollisionKind::GainedDependents:
                why = UserText("another user put items under it");
                break;
        }
        // Both placeholders are filled in one call, so a %2 inside an item's name stays as text.
        items << QStringLiteral("'%1' (%2)").arg(c.Name, why);
    }
    return UserText(
               "Some of your changes were not saved to the catalogue '%1': %2. Everything "
               "else was saved; the changes left out are kept.")
        .arg(FLocation, items.join(QStringLiteral(", ")));
}
