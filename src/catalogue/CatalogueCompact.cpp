/*
 * Shrinks a catalogue file by turning its stored bitmaps into PNG and then giving back the freed
 * room. The work runs between BeginRepair, which also writes the backup, and CommitRepair; the
 * store's own Compact comes after that, when the room the bitmaps took is free. The history's
 * recording is switched off for the conversion and on again before the commit. The size is taken
 * before the work and again once the store is closed.
 */
#include "catalogue/CatalogueCompact.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "platform/controls/PictureFile.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"

namespace {

using namespace ItemSchema;

// What the catalogue takes on disk, its write-ahead log included.
qint64 FileBytes(const QString& file) {
    // A log that does not exist counts as 0 bytes.
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

// Tries NAME.before-compact, then NAME.before-compact.1, .2 and so on, so a backup from an earlier
// run is never written over.
QString FreeName(const QString& path) {
    QString name = path + QStringLiteral(".before-compact");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".before-compact.%1").arg(n);
    return name;
}

// A bitmap file's bytes as PNG, when that is smaller and shows the same; else nothing.
QByteArray AsPng(const QByteArray& bitmap) {
    // Bytes that merely start like a bitmap but cannot be read as one give nothing, and the caller
    // then leaves them as they are.
    QImage image;
    if (!image.loadFromData(bitmap, "BMP")) return QByteArray();
    const QByteArray png = PngPicture(image).Bytes;
    return png.size() < bitmap.size() ? png : QByteArray();
}

}  // namespace

TCompactReport CompactCatalogue(const QString& location,
                                const std::function<void(int, int)>& progress) {
    TCompactReport report;
    const QString file = LocalFile(location);
    {
        const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location);
        if (file.isEmpty()) store->Compact();  // a server's: refused, with why
        report.BytesBefore = FileBytes(file);
        report.Backup = FreeName(file);
        try {
            store->BeginRepair(Description(), report.Backup);  // held alone, checked, copied
        } catch (...) {
            // The name was free a moment ago, so what is removed here is this run's unfinished
            // backup and not an earlier one.
            QFile::remove(report.Backup);
            throw;
        }
        // The same picture in another form is no change of the user's: the history keeps no
        // copy of each bitmap.
        const QString state = QLatin1String(HistoryStateTable);
        // A catalogue without the history's state table has nothing to switch, and its history is
        // not searched for pictures below.
        const bool recorded = store->TableExists(state);
        const auto record = [&](bool on) {
            if (recorded)
                store
                    ->Query(QStringLiteral("UPDATE %1 SET RECORDING=%2").arg(state).arg(on ? 1 : 0))
                    ->Step();
        };
        record(false);
        // The items' pictures, then the ones the history keeps of changed and deleted items.
        struct TPlace {
            QString Table, Column, Key;
        };
        QList<TPlace> places{{QLatin1String(TableName), Name(IMAGEM), Name(PK)}};
        if (recorded)
            places << TPlace{QLatin1String(HistoryTable), QStringLiteral("OLD_PICTURE"),
                             QStringLiteral("ID")};
        // Place and key of each bitmap are gathered first, without the pictures: the search is
        // finished before any row is changed, the total is known for progress, and pictures are
        // then loaded one at a time.
        QList<QPair<int, qint64>> bitmaps;
        for (int p = 0; p < places.size(); ++p) {
            const TPlace& place = places[p];
            const auto q = store->Query(QStringLiteral("SELECT %1 FROM %2 WHERE substr(%3, 1, 2)=?")
                                            .arg(place.Key, place.Table, place.Column));
            // Bound as bytes, because SQLite never holds a blob equal to a text, even when the
            // characters match.
            q->Bind(1, QByteArray("BM"));
            while (q->Step()) bitmaps << qMakePair(p, q->ColumnInt(0));
        }
        for (int i = 0; i < bitmaps.size(); ++i) {
            const TPlace& place = places[bitmaps[i].first];
            QByteArray png;
            {
                // The reading query ends with this block, before the same row is written.
                const auto read = store->Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                                   .arg(place.Column, place.Table, place.Key));
                read->Bind(1, bitmaps[i].second);
                if (read->Step()) png = AsPng(read->ColumnBytes(0));
            }
            if (!png.isEmpty()) {
                const auto write = store->Query(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                                                    .arg(place.Table, place.Column, place.Key));
                write->Bind(1, png);
                write->Bind(2, bitmaps[i].second);
                write->Step();
                ++report.Converted;
            }
            // Told for bitmaps left as they were too, so that done reaches total.
            if (progress) progress(i + 1, int(bitmaps.size()));
        }
        // Set before the commit, so that the committed catalogue records the user's changes again.
        record(true);
        store->CommitRepair();
        store->Compact();
    }
    // Taken after the store has been closed, so that whatever closing does to the file and its log
    // is counted.
    report.BytesAfter = FileBytes(file);
    return report;
}
