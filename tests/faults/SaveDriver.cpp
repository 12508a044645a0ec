/*
 * Makes random changes to a catalogue through TDataModule1 and saves them in batches. FNodes
 * mirrors the tree (parent, level, number of children), so that a change can be picked and kept
 * valid without querying the table; each change posts to the table and then brings the mirror up
 * to date. SaveBatch() posts a few changes, hands the caller the digest of the coming state, and
 * only then saves. The table's cursor is shared by the methods, so each one locates its record
 * before editing it.
 */
#include "faults/SaveDriver.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFileInfo>

#include "app/DM.h"
#include "faults/CatalogueDigest.h"
#include "platform/db/store/FileStore.h"
#include "schema/ItemSchema.h"

namespace {
using namespace ItemSchema;
constexpr int MaxItems = 2000;  // the file stays small enough to check after every kill
}  // namespace

TSaveDriver::TSaveDriver(const QString& location, quint32 seed, int largeBytes,
                         const QString& journalFolder)
    : FDm(std::make_unique<TDataModule1>()), FRandom(seed), FLargeBytes(largeBytes) {
    FDm->CatalogueLocation = location;
    // Without a folder the location is taken for a file path and its own folder is used; a caller
    // with a server's address therefore passes a folder, as RunServerOutages does.
    FDm->JournalFolder =
        journalFolder.isEmpty() ? QFileInfo(location).absolutePath() : journalFolder;
    FDm->ADOtblProducts.Open();
    const auto q = FDm->ADOConnection1.Store().Query(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8")
            .arg(Name(PK), Name(NODE), Name(isPrimeiro), Name(isSegundo), Name(isTerceiro),
                 Name(isQuarto), Name(isQuinto), QLatin1String(TableName)));
    while (q->Step()) {
        TNode node;
        node.Parent = q->ColumnInt(1);
        // The level flags start at result column 2, so a flag set in column 4 means level 3. A row
        // with no flag set keeps the default level 1.
        for (int level = 0; level < LevelCount; ++level)
            if (q->Column(2 + level).toBool()) node.Level = level + 1;
        FNodes.insert(q->ColumnInt(0), node);
        // Serial numbers go on from the highest key found: with 40 as the highest, the next one
        // used is 41.
        FSerial = std::max<qint64>(FSerial, q->ColumnInt(0));
    }
    // Children are counted in a second pass because a row may be read before its parent. The
    // contains() test also keeps operator[] from adding an entry, such as one for parent 0, while
    // the hash is being walked.
    for (auto it = FNodes.begin(); it != FNodes.end(); ++it)
        if (FNodes.contains(it->Parent)) ++FNodes[it->Parent].Children;
}

TSaveDriver::~TSaveDriver() = default;

// What the file will hold once the batch is saved: its rows with the pending ones over them.
QByteArray TSaveDriver::Digest() {
    TCatalogueStore& store = FDm->ADOConnection1.Store();
    const QString table = QLatin1String(TableName);
    const QString source = store.Source(table);
    const QString count = store.RowCountSql(table, QLatin1String(RowCounterTable));
    // A file's digest is read through its SQLite connection, which makes it comparable with one
    // taken from the file by path. Any other store goes through the store overload, whose digests
    // compare only among themselves.
    if (auto* file = dynamic_cast<TFileStore*>(&store))
        return CatalogueDigest(file->Database(), source, count);
    return CatalogueDigest(store, source, count);
}

void TSaveDriver::SaveBatch(const std::function<void(const QByteArray&)>& beforeSave) {
    const int operations = 1 + int(FRandom() % 5);
    for (int i = 0; i < operations; ++i) {
        const unsigned roll = FRandom() % 100;
        const bool full = FNodes.size() >= MaxItems;
        // Out of 100 rolls, 40 insert, 30 edit, 15 move and 15 remove. With MaxItems reached, the
        // inserting rolls fall through to EditOne(), making 70 edits.
        if (FNodes.isEmpty() || (roll < 40 && !full))
            Insert();
        else if (roll < 70)
            EditOne();
        else if (roll < 85)
            Move();
        else
            Remove();
    }
    // The digest is taken after the last post and before the save, so the caller knows the
    // expected state even when Save() throws. In that case Save() can be called again for the same
    // batch.
    beforeSave(Digest());
    Save();
}

void TSaveDriver::Save() {
    FDm->ADOtblProducts.UpdateBatch();
    // Reached only when UpdateBatch() did not throw, so a batch saved at the third try counts
    // once.
    ++FCounts.Batches;
}

bool TSaveDriver::Pending() const { return FDm->ADOConnection1.BatchPending(); }

void TSaveDriver::Locate(qint64 key) {
    // A failure here means that FNodes and the table no longer agree.
    if (!FDm->ADOtblProducts.Locate(Name(PK), key, 0))
        throw std::runtime_error("item " + std::to_string(key) + " is not in the table");
}

void TSaveDriver::SetLevel(int level) {
    // Clears the other flags as well, so a moved item never keeps its old level. The record must
    // already be in Append() or Edit().
    for (int i = 0; i < LevelCount; ++i)
        FDm->ADOtblProducts.Fields(LevelFields[i])->SetAsBoolean(i + 1 == level);
}

void TSaveDriver::MarkDependents(qint64 key, bool has) {
    if (!FNodes.contains(key)) return;
    // Moves the cursor away from the caller's record, so callers post and read what they need from
    // it first.
    Locate(key);
    FDm->ADOtblProducts.Edit();
    FDm->ADOtblProducts.Fields(HasDependent)->SetAsBoolean(has);
    FDm->ADOtblProducts.Post();
}

// Gives 0 when nothing fits; callers use the same 0 as the parent of a top item.
qint64 TSaveDriver::AnyKey(const std::function<bool(qint64, const TNode&)>& fits) {
    if (FNodes.isEmpty()) return 0;
    // A random start in the key order, then the first that fits.
    QList<qint64> keys = FNodes.keys();
    const qsizetype start = qsizetype(FRandom() % quint32(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Wraps round the end: with 5 keys and start 3 the order is 3, 4, 0, 1, 2, so each key is
        // tried once.
        const qint64 key = keys[(start + i) % keys.size()];
        if (fits(key, FNodes[key])) return key;
    }
    return 0;
}

QString TSaveDriver::Text(bool allowLarge) {
    if (allowLarge && FRandom() % 10 == 0) {
        ++FCounts.Large;
        // One long line, as pasted from elsewhere, with something of its own in it.
        const int length = FLargeBytes / 2 + int(FRandom() % quint32(FLargeBytes / 2 + 1));
        QString text(length, QChar(char16_t(u'a' + FRandom() % 26)));
        text.replace(0, 12, QString::number(FRandom()));
        return text;
    }
    return QStringLiteral("Descrição %1 — ação %2").arg(++FSerial).arg(FRandom());
}

QByteArray TSaveDriver::Picture() {
    // From 20 KiB up to 20 KiB plus half of FLargeBytes: 20480 to 327680 bytes with the default.
    QByteArray bytes(20 * 1024 + int(FRandom() % (FLargeBytes / 2 + 1)), '\0');
    for (char& b : bytes) b = char(FRandom());
    // The signature of a bitmap file; the rest stays random.
    bytes.replace(0, 2, "BM");
    ++FCounts.Large;
    return bytes;
}

void TSaveDriver::Insert() {
    const bool top = FNodes.isEmpty() || FRandom() % 5 == 0;
    // Parents come from levels below 5, so a new item is at level 5 at the deepest. When none
    // fits, the 0 puts it at the top.
    const qint64 parent = top ? 0 : AnyKey([](qint64, const TNode& n) { return n.Level < 5; });
    const int level = parent ? FNodes[parent].Level + 1 : 1;
    TADOTable& t = FDm->ADOtblProducts;
    t.Append();
    t.Fields(NODE)->SetAsInteger(parent);
    t.Fields(NOME)->SetAsString(QStringLiteral("Item %1 ç").arg(++FSerial));
    SetLevel(level);
    t.Fields(HasDependent)->SetAsBoolean(false);
    t.Fields(DESCRICAO)->SetAsString(Text(true));
    if (FRandom() % 10 == 0) t.Fields(IMAGEM)->SetAsBytes(Picture());
    t.Post();
    // Read before MarkDependents() moves the cursor to the parent.
    const qint64 key = t.Fields(PK)->AsInteger();
    FNodes.insert(key, TNode{parent, level, 0});
    // Only the first child changes the parent's mark; with children already there the parent's row
    // is left alone.
    if (parent && FNodes[parent].Children++ == 0) MarkDependents(parent, true);
    ++FCounts.Inserts;
}

void TSaveDriver::EditOne() {
    const qint64 key = AnyKey([](qint64, const TNode&) { return true; });
    if (!key) return Insert();
    Locate(key);
    TADOTable& t = FDm->ADOtblProducts;
    t.Edit();
    switch (FRandom() % 3) {
        case 0:
            t.Fields(NOME)->SetAsString(QStringLiteral("Nome %1 ã").arg(++FSerial));
            break;
        case 1:
            t.Fields(DESCRICAO)->SetAsString(Text(true));
            break;
        default:
            t.Fields(IMAGEM)->SetAsBytes(FRandom() % 2 ? Picture() : QByteArray());
            break;
    }
    t.Post();
    ++FCounts.Edits;
}

void TSaveDriver::Move() {
    // A leaf goes under another item with room below it, or to the top.
    const qint64 key = AnyKey([](qint64, const TNode& n) { return n.Children == 0; });
    if (!key) return EditOne();
    const qint64 parent = FRandom() % 4 == 0 ? 0 : AnyKey([key](qint64 k, const TNode& n) {
        return k != key && n.Level < 5;
    });
    const qint64 oldParent = FNodes[key].Parent;
    // A move to the same place would change nothing, so an edit is made in its stead.
    if (parent == oldParent) return EditOne();
    const int level = parent ? FNodes[parent].Level + 1 : 1;
    Locate(key);
    TADOTable& t = FDm->ADOtblProducts;
    t.Edit();
    t.Fields(NODE)->SetAsInteger(parent);
    SetLevel(level);
    t.Post();
    FNodes[key].Parent = parent;
    FNodes[key].Level = level;
    // The old parent loses its mark with its last child, the new one gains it with its first. The
    // two differ here, so neither step undoes the other.
    if (oldParent && --FNodes[oldParent].Children == 0) MarkDependents(oldParent, false);
    if (parent && FNodes[parent].Children++ == 0) MarkDependents(parent, true);
    ++FCounts.Moves;
}

void TSaveDriver::Remove() {
    // Only items without children are deleted, so no item is left pointing to a missing parent.
    const qint64 key = AnyKey([](qint64, const TNode& n) { return n.Children == 0; });
    if (!key) return Insert();
    Locate(key);
    FDm->ADOtblProducts.Delete();
    // take() drops the item from the mirror and still gives its parent, whose count goes down
    // next.
    const qint64 parent = FNodes.take(key).Parent;
    if (parent && --FNodes[parent].Children == 0) MarkDependents(parent, false);
    ++FCounts.Deletes;
}
