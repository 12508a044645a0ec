#include "catalogue/CatalogueMend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <limits>
#include <set>

#include "catalogue/CatalogueSchema.h"
#include "catalogue/CatalogueTree.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DurableFile.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

using namespace ItemSchema;

namespace {

std::unique_ptr<TCatalogueStore> OpenToRead(const QString& path) {
    TStoreOptions options;
    options.ReadOnly = true;
    options.ForChecking = true;
    return OpenCatalogueStore(path, options);
}

// The file as it is, and its log of committed changes beside it, copied under the copy's name.
// Both parts are written under names of their own first; the copy takes its name last, so a
// copy under that name is always whole (a log left from a copy that never got its name is
// replaced, or taken away).
void CopyAsItIs(const QString& path, const QString& copy) {
    const auto copied = [&](const QString& from, const QString& to) {
        const QString writing = WritingName(to);
        QFile::remove(writing);
        if (!QFile::copy(from, writing)) {
            QFile::remove(writing);
            throw EDatabaseError(
                UserText("The copy '%1' could not be written: %2")
                    .arg(QDir::toNativeSeparators(copy), UserText("copying failed")));
        }
        return writing;
    };
    const QString log = path + QStringLiteral("-wal"), copyLog = copy + QStringLiteral("-wal");
    const QString main = copied(path, copy);
    try {
        if (QFileInfo(log).size() > 0)
            PutInPlace(copied(log, copyLog), copyLog, TPlacing::Replace);
        else
            QFile::remove(copyLog);
    } catch (...) {
        QFile::remove(main);
        throw;
    }
    PutInPlace(main, copy);
}

// Runs one read; a damaged page makes it fail, which is counted, not thrown.
template <class F>
bool Readable(F read) {
    // What the read stored through its captures before failing is kept, and callers build on that;
    // exceptions of other kinds pass through.
    try {
        read();
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Every key the damaged file still shows: its table read in key order, going on past a
// damaged page, and each index read whole, which may know keys whose table page is gone.
std::set<qint64> KnownKeys(TCatalogueStore& store) {
    std::set<qint64> keys;
    const QString pk = Name(PK), table = QLatin1String(TableName);
    qint64 from = std::numeric_limits<qint64>::min();
    // Each try asks for the keys above from, the last key read. After a failure at 500 the next
    // tries start above 501, 503, 507 and 515, the step doubling until a row is read again, which
    // sets jump back to 0.
    for (int jump = 0; jump < 64;) {
        const bool whole = Readable([&] {
            auto q = store.Query(
                QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1").arg(pk, table));
            q->Bind(1, from);
            while (q->Step()) {
                from = q->ColumnInt(0);
                keys.insert(from);
                jump = 0;
            }
        });
        if (whole) break;
        // Past the damaged page, by ever longer steps.
        const qint64 step = qint64(1) << jump++;
        if (from > std::numeric_limits<qint64>::max() - step) break;
        from = from == std::numeric_limits<qint64>::min() ? step : from + step;
    }
    // INDEXED BY makes SQLite use the named index or refuse the query; either failure costs only
    // that index's keys.
    for (const QStringList& index : Description().Indexes) {
        const QString name = table + u'_' + index.first();
        Readable([&] {
            auto q = store.Query(
                QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3").arg(pk, table, Quoted(name)));
            while (q->Step()) keys.insert(q->ColumnInt(0));
        });
    }
    return keys;
}

qint64 CountedItems(TCatalogueStore& store) {
    qint64 n = 0;
    Readable([&] {
        auto q =
            store.Query(QStringLiteral("SELECT n FROM %1").arg(QLatin1String(RowCounterTable)));
        if (q->Step()) n = q->ColumnInt(0);
    });
    return n;
}

// The items that can be read, with their pictures, into a new file at to.
qint64 Salvage(TCatalogueStore& store, const QString& to, qint64* lost) {
    const std::set<qint64> keys = KnownKeys(store);
    QStringList columns;
    for (int f = 0; f < FieldCount; ++f) columns << Name(TItemField(f));
    const QString one = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns.join(u','), QLatin1String(TableName), Name(PK));
    TCatalogueWriter writer(to, TBuildMode::NewOnly);
    qint64 saved = 0;
    std::set<qint64> items;
    for (const qint64 key : keys) {
        QVariantList row;
        const bool read = Readable([&] {
            auto q = store.Query(one);
            q->Bind(1, key);
            if (!q->Step()) return;
            for (int f = 0; f < FieldCount; ++f) row << q->Column(f);
        });
        if (!read || row.isEmpty()) continue;
        try {
            writer.AddValues(row);
        } catch (const EDatabaseError&) {
            continue;  // a value the damage made unfit (a name too long, say)
        }
        items.insert(key);
        ++saved;
    }
    if (store.TableExists(QLatin1String(PicturesTable))) {
        Readable([&] {
            auto q = store.Query(QStringLiteral("SELECT ITEM, POS, IMAGEM FROM %1 ORDER BY PK")
                                     .arg(QLatin1String(PicturesTable)));
            while (q->Step())
                if (items.count(q->ColumnInt(0)))
                    writer.AddPicture(q->ColumnInt(0), int(q->ColumnInt(1)), q->ColumnBytes(2));
        });
    }
    if (store.TableExists(QLatin1String(TagsTable))) {
        Readable([&] {
            auto q = store.Query(
                QStringLiteral("SELECT ITEM, TAG FROM %1").arg(QLatin1String(TagsTable)));
            while (q->Step())
                if (items.count(q->ColumnInt(0)) && !q->ColumnIsNull(1))
                    writer.AddTag(q->ColumnInt(0), q->ColumnText(1));
        });
    }
    writer.Commit();
    const qint64 known = std::max<qint64>(qint64(keys.size()), CountedItems(store));
    *lost = std::max<qint64>(0, known - saved);
    return saved;
}

}  // namespace

QStringList Damage(TCatalogueStore& store) {
    QStringList lines;
    auto q = store.Query(QStringLiteral("PRAGMA integrity_check"));
    while (q->Step())
        if (q->ColumnText(0) != QLatin1String("ok")) lines << q->ColumnText(0);
    return lines;
}

// The line "unreadable", which MendDamagedCatalogue adds when the check itself fails, does not
// match, so such a file goes to the salvage.
bool OnlyIndexesDamaged(const QStringList& damage) {
    static const QRegularExpression aboutAnIndex(QStringLiteral(
        "^(row \\d+ missing from index |wrong # of entries in index |non-unique entry in "
        "index )"));
    for (const QString& line : damage)
        if (!aboutAnIndex.match(line).hasMatch()) return false;
    return !damage.isEmpty();
}

TMendReport MendDamagedCatalogue(const QString& path) {
    TMendReport report;
    QStringList damage;
    try {
        // The store is a temporary, closed at the end of this statement, before the file is
        // copied.
        damage = Damage(*OpenToRead(path));
    } catch (const EDatabaseError&) {
        damage << QStringLiteral("unreadable");  // carried over as far as it can be read
    }
    if (damage.isEmpty()) return report;
    report.Damaged = true;
    report.Backup = RepairCopyName(path);
    // If copying throws, the catalogue has not been written to yet.
    CopyAsItIs(path, report.Backup);
    if (OnlyIndexesDamaged(damage)) {
        // A failed REINDEX, or damage still found after it, makes mended false, and the salvage
        // below takes over. The lambda's end closes the store first.
        const bool mended = Readable([&] {
            const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(path);
            store->Save({{QStringLiteral("REINDEX"), {}}}, {});
            if (!Damage(*store).isEmpty()) throw EDatabaseError(QString());
            auto q = store->Query(
                QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(TableName)));
            report.Saved = q->Step() ? q->ColumnInt(0) : 0;
        });
        if (mended) {
            report.Reindexed = true;
            return report;
        }
    }
    const QString mended = path + QStringLiteral(".mended");
    // A leftover of a broken-off run would stop the writer, which wants a file that does not exist
    // yet.
    QFile::remove(mended);
    {
        const std::unique_ptr<TCatalogueStore> store = OpenToRead(path);
        report.Saved = Salvage(*store, mended, &report.Lost);
    }
    // QFile::rename would refuse here, because the target exists.
    if (std::rename(QFile::encodeName(mended).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(mended);
        throw EDatabaseError(
            UserText("The mended catalogue could not be put in place of '%1'; the damaged file "
                     "is as it was, and its copy is in '%2'.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(report.Backup)));
    }
    // The damaged file's log and shared memory went with it (they are in the copy): applied to
    // the new file, they would damage it.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return report;
}
