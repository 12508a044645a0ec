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
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

QString FreeName(const QString& path) {
    QString name = path + QStringLiteral(".before-compact");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".before-compact.%1").arg(n);
    return name;
}

// A bitmap file's bytes as PNG, when that is smaller and shows the same; else nothing.
QByteArray AsPng(const QByteArray& bitmap) {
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
            store->BeginRepair(report.Backup);  // held alone, checked, copied
        } catch (...) {
            QFile::remove(report.Backup);
            throw;
        }
        QList<qint64> bitmaps;
        {
            const auto q = store->Query(QStringLiteral("SELECT %1 FROM %2 WHERE substr(%3, 1, 2)=?")
                                            .arg(Name(PK), QLatin1String(TableName), Name(IMAGEM)));
            q->Bind(1, QByteArray("BM"));
            while (q->Step()) bitmaps << q->ColumnInt(0);
        }
        const QString readSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                    .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK));
        const QString writeSql = QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                                     .arg(QLatin1String(TableName), Name(IMAGEM), Name(PK));
        for (int i = 0; i < bitmaps.size(); ++i) {
            QByteArray png;
            {
                const auto read = store->Query(readSql);
                read->Bind(1, bitmaps[i]);
                if (read->Step()) png = AsPng(read->ColumnBytes(0));
            }
            if (!png.isEmpty()) {
                const auto write = store->Query(writeSql);
                write->Bind(1, png);
                write->Bind(2, bitmaps[i]);
                write->Step();
                ++report.Converted;
            }
            if (progress) progress(i + 1, int(bitmaps.size()));
        }
        store->CommitRepair();
        store->Compact();
    }
    report.BytesAfter = FileBytes(file);
    return report;
}
