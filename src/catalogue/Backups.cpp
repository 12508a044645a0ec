#include "catalogue/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "catalogue/CatalogueCopy.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DurableFile.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace Backups {

namespace {

// A file's copies are named after it; a server's after its database, as catalogue files.
QPair<QString, QString> NameAndSuffix(const QString& catalogue) {
    // An empty LocalFile marks a server's address. The last part of its path is the database's
    // name; an address without one gives "catalogue", so the copy's name never starts with the
    // dash.
    if (LocalFile(catalogue).isEmpty()) {
        const QString database = QUrl(catalogue).path().section(u'/', -1);
        return {database.isEmpty() ? QStringLiteral("catalogue") : database, QStringLiteral("mdb")};
    }
    const QFileInfo info(catalogue);
    return {info.completeBaseName(), info.suffix()};
}

// The ISO form puts year, month and day in that order with fixed widths, so sorting by name is
// sorting by day.
QString CopyName(const QString& catalogue, const QDate& day) {
    const auto [name, suffix] = NameAndSuffix(catalogue);
    return QStringLiteral("%1-%2.%3").arg(name, day.toString(Qt::ISODate), suffix);
}

// The names of this catalogue's copies, whatever their day (which sorts them by age).
QString CopyPattern(const QString& catalogue) {
    const auto [name, suffix] = NameAndSuffix(catalogue);
    return QStringLiteral("%1-\?\?\?\?-\?\?-\?\?.%2").arg(name, suffix);
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Two copies hold the same catalogue: the same bytes, but for the header's write counters.
bool SameCatalogue(const QString& a, const QString& b) {
    // Differing sizes settle it without reading. The rest is compared a megabyte at a time, so
    // large catalogues are never held whole in memory; the header lies within the first piece, so
    // the counters are blanked there alone.
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    for (qint64 at = 0; at < first.size(); at += Chunk) {
        QByteArray x = first.read(Chunk), y = second.read(Chunk);
        if (at == 0 && x.size() >= 100 && y.size() >= 100) {
            // The file change counter (24) and the version-valid-for number with the library's
            // version (92).
            for (const int offset : {24, 92, 96})
                for (int i = 0; i < 4; ++i) x[offset + i] = y[offset + i] = 0;
        }
        if (x != y) return false;
    }
    return true;
}

// What SQLite's own check of the pages finds wrong in a copy, first line first; empty when it is
// sound. The quick check: the full one, which also reads every index against its table, takes
// seconds at a million items, and an index is rebuilt from the rows a copy keeps.
QStringList Damage(const QString& copy) {
    TStoreOptions options;
    options.ReadOnly = true;
    const auto store = OpenCatalogueStore(copy, options);
    QStringList warnings;  // things of other programs: the copy keeps them as the file does
    return store->Check(ItemSchema::Description(), TCheckDepth::Quick, &warnings);
}

// Copies of damaged catalogues, kept apart from the sound ones, so that they never push one out.
QString DamagedFolder(const QString& catalogue) {
    return QDir(Folder(catalogue)).filePath(QStringLiteral("damaged"));
}

}  // namespace

QString Folder(const QString& catalogue) {
    if (LocalFile(catalogue).isEmpty()) return QDir::current().filePath(QStringLiteral("backups"));
    return QFileInfo(catalogue).absoluteDir().filePath(QStringLiteral("backups"));
}

QStringList Existing(const QString& catalogue) {
    QStringList copies;
    const QDir folder(Folder(catalogue));
    for (const QString& name : folder.entryList({CopyPattern(catalogue)}, QDir::Files, QDir::Name))
        copies << folder.filePath(name);
    return copies;
}

// Goes by the day's file name alone. When Make finds the catalogue unchanged it adds no file for
// the day, so the day still counts as due.
bool DueOn(const QString& catalogue, const QDate& day) {
    return !QFile::exists(QDir(Folder(catalogue)).filePath(CopyName(catalogue, day)));
}

QString Make(const QString& catalogue, const QDate& day, bool* unchanged) {
    if (unchanged) *unchanged = false;
    TStoreOptions options;
    options.ReadOnly = true;
    std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(catalogue, options);
    // A server's catalogue is pulled into a new file, in one reading transaction.
    if (store->KeepsOwnBackups()) store.reset();
    const QString folder = Folder(catalogue);
    const QString copy = QDir(folder).filePath(CopyName(catalogue, day));
    const QString part = WritingName(copy);
    if (!QDir().mkpath(folder))
        throw EDatabaseError(UserText("The folder '%1' cannot be made.").arg(Native(folder)));
    QFile::remove(part);
    try {
        if (store)
            store->BackUpTo(part);
        else
            CopyCatalogue(catalogue, part);
    } catch (const EDatabaseError& e) {
        QFile::remove(part);
        throw EDatabaseError(UserText("The backup copy '%1' could not be written: %2")
                                 .arg(Native(copy), e.Message()));
    }
    QStringList damage;
    try {
        damage = Damage(part);
    } catch (const EDatabaseError& e) {
        damage << e.Message();
    }
    if (!damage.isEmpty()) {
        const QString apart = DamagedFolder(catalogue);
        const QString kept = QDir(apart).filePath(CopyName(catalogue, day));
        if (!QDir().mkpath(apart)) {
            QFile::remove(part);
            throw EDatabaseError(UserText("The folder '%1' cannot be made.").arg(Native(apart)));
        }
        PutInPlace(part, kept, TPlacing::Replace);
        // Of this catalogue's own copies there, the newest Kept stay.
        const QStringList older =
            QDir(apart).entryList({CopyPattern(catalogue)}, QDir::Files, QDir::Name);
        for (int i = 0; i + Kept < older.size(); ++i) QFile::remove(QDir(apart).filePath(older[i]));
        throw EDatabaseError(
            UserText("The catalogue '%1' is damaged (%2). Its backup copy of today was kept apart "
                     "as '%3'; the sound copies in '%4' were all kept. Restore one of them.")
                .arg(Native(catalogue), damage.first(), Native(kept), Native(folder)));
    }
    if (const QStringList before = Existing(catalogue);
        !before.isEmpty() && SameCatalogue(part, before.last())) {
        QFile::remove(part);
        if (unchanged) *unchanged = true;
        return before.last();
    }
    PutInPlace(part, copy, TPlacing::Replace);  // on the disk before it takes the name
    const QStringList copies = Existing(catalogue);
    for (int i = 0; i + Kept < copies.size(); ++i) QFile::remove(copies[i]);
    return copy;
}

}  // namespace Backups
