#include "catalogue/CatalogueArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryFile>
#include <ctime>
#include <limits>
#include <memory>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemStream.h"
#include "catalogue/ItemTags.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DurableFile.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

using namespace ItemSchema;

constexpr char IndexName[] = "catalogue.json";
constexpr char FormatName[] = "pelidor-catalogue-archive";
constexpr qint64 MaxKey = std::numeric_limits<qint32>::max();  // what the key field holds
// Nothing larger is read from an archive: a picture the program takes, or an index of items
// far beyond any catalogue's.
constexpr qint64 MaxPictureBytes = qint64(PictureAllocationLimitMB) * 1024 * 1024;
constexpr qint64 MaxIndexBytes = qint64(1) << 31;

struct TArchiveDeleter {
    void operator()(archive* a) const {
        if (a) archive_write_free(a);
    }
};
struct TReaderDeleter {
    void operator()(archive* a) const {
        if (a) archive_read_free(a);
    }
};

QString PictureName(qint64 key, int n, const QByteArray& bytes) {
    QByteArray format = PictureFormatOf(bytes);
    if (format == "jpeg") format = "jpg";
    if (format == "tiff") format = "tif";
    if (format.isEmpty()) format = "bin";
    return (n == 0 ? QStringLiteral("pictures/%1").arg(key)
                   : QStringLiteral("pictures/%1-%2").arg(key).arg(n)) +
           u'.' + QString::fromLatin1(format);
}

class TArchiveWriter {
public:
    TArchiveWriter(const QString& path, const QString& shown) : FShown(shown) {
        FArchive.reset(archive_write_new());
        if (!FArchive || archive_write_set_format_zip(FArchive.get()) != ARCHIVE_OK ||
            archive_write_open_filename(FArchive.get(), QFile::encodeName(path).constData()) !=
                ARCHIVE_OK)
            Fail();
    }
    void Add(const QString& name, const QByteArray& bytes) {
        Begin(name, bytes.size());
        if (!bytes.isEmpty() && archive_write_data(FArchive.get(), bytes.constData(),
                                                   size_t(bytes.size())) != bytes.size())
            Fail();
    }
    // An entry from a file, read a megabyte at a time; `unread` says why the file failed.
    template <class TUnread>
    void Add(const QString& name, QIODevice& source, TUnread unread) {
        Begin(name, source.size());
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = source.read(chunk.data(), chunk.size());
            if (n < 0) throw unread();
            if (n == 0) return;
            if (archive_write_data(FArchive.get(), chunk.constData(), size_t(n)) != n) Fail();
        }
    }
    void Close() {
        if (archive_write_close(FArchive.get()) != ARCHIVE_OK) Fail();
    }

private:
    void Begin(const QString& name, qint64 size) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
        archive_entry_set_size(entry.get(), size);
        if (archive_write_header(FArchive.get(), entry.get()) != ARCHIVE_OK) Fail();
    }
    [[noreturn]] void Fail() {
        const char* why = FArchive ? archive_error_string(FArchive.get()) : nullptr;
        throw EDatabaseError(UserText("The export could not be written: %1")
                                 .arg(FShown + QStringLiteral(": ") +
                                      QString::fromUtf8(why ? why : "out of memory")));
    }
    std::unique_ptr<archive, TArchiveDeleter> FArchive;
    QString FShown;
};

}  // namespace

int ExportCatalogueArchive(const QString& catalogue, const QString& path, const TBranches& branch) {
    TStoreOptions options;
    options.ReadOnly = true;
    const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(catalogue, options);
    store->Verify(Description());
    store->BeginReading();
    const QString ownSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                               .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK));
    const auto own = [&](qint64 key) {
        const auto q = store->Query(ownSql);
        q->Bind(1, key);
        return q->Step() && !q->ColumnIsNull(0) ? q->ColumnBytes(0) : QByteArray();
    };

    // The index first, so that a reader knows every item before the pictures come; the
    // catalogue's fields before the items whose values name them by their keys. It is laid out
    // in a file of its own, item by item, so that what the export holds does not grow with the
    // catalogue; the pictures then follow the same walk again.
    QTemporaryFile laidOut;
    const auto unwritten = [&laidOut] {
        return EDatabaseError(
            UserText("The export could not be written: %1").arg(laidOut.errorString()));
    };
    if (!laidOut.open()) throw unwritten();
    QByteArray index;
    const auto flush = [&](qsizetype above) {
        if (index.size() <= above) return;
        if (laidOut.write(index) != index.size()) throw unwritten();
        index.clear();
    };
    index = QByteArray("{\"format\": \"") + FormatName + "\", \"version\": 1,\n";
    TItemStream items(*store, branch);
    const QList<CatalogueFields::TDefinition>& fields = items.Fields();
    if (!fields.isEmpty()) {
        index += "\"fields\": [";
        for (int n = 0; n < fields.size(); ++n) {
            const CatalogueFields::TDefinition& f = fields[n];
            index += (n ? ",\n" : "\n") + QByteArray("{\"key\": ") + QByteArray::number(f.Id) +
                     ", \"name\": " + JsonText(f.Name.toUtf8()) +
                     ", \"kind\": " + JsonText(CatalogueFields::KindCode(f.Kind).toUtf8()) +
                     ", \"currency\": " + JsonText(f.Currency.toUtf8()) +
                     ", \"unit\": " + JsonText(f.Unit.toUtf8()) +
                     ", \"levels\": " + QByteArray::number(f.Levels) +
                     ", \"in_tree\": " + (f.InTree ? "true" : "false") + "}";
        }
        index += "],\n";
    }
    index += "\"items\": [";
    // The keys of the items with pictures, in the walk's order: 8 bytes of each, not a walk again.
    std::vector<qint64> pictured, furtherPictured;
    while (items.Next()) {
        const TOrderedItem& i = items.Item;
        index += (items.Count() == 1 ? "\n" : ",\n") + QByteArray("{\"key\": ") +
                 QByteArray::number(i.Key) + ", \"parent\": " + QByteArray::number(i.Parent) +
                 ", \"level\": " + QByteArray::number(items.Level) +
                 ", \"name\": " + JsonText(items.Texts.Name) +
                 ", \"description\": " + JsonText(items.Texts.Description);
        if (items.Pictured)
            if (const QByteArray picture = own(i.Key); !picture.isEmpty()) {
                index += ", \"picture\": " + JsonText(PictureName(i.Key, 0, picture).toUtf8());
                pictured.push_back(i.Key);
            }
        if (items.Further > 0) {
            furtherPictured.push_back(i.Key);
            index += ", \"further_pictures\": [";
            int n = 0;
            for (const TFurtherPicture& f : ItemPictures::Of(*store, i.Key)) {
                if (n++) index += ", ";
                index += JsonText(PictureName(i.Key, n, f.Bytes).toUtf8());
            }
            index += "]";
        }
        if (!items.Tags.isEmpty()) {
            index += ", \"tags\": [";
            for (int n = 0; n < items.Tags.size(); ++n)
                index += (n ? ", " : "") + JsonText(items.Tags[n].toUtf8());
            index += "]";
        }
        if (!fields.isEmpty()) {
            QByteArray kept;
            for (int n = 0; n < items.Values.size(); ++n)
                if (!items.Values[n].isEmpty())
                    kept += (kept.isEmpty() ? "" : ", ") +
                            JsonText(QByteArray::number(fields[n].Id)) + ": " +
                            JsonText(items.Values[n].toUtf8());
            if (!kept.isEmpty()) index += ", \"values\": {" + kept + "}";
        }
        index += "}";
        flush(1 << 20);
    }
    index += "\n]}\n";
    flush(0);
    if (!laidOut.flush() || !laidOut.seek(0)) throw unwritten();
    const int count = items.Count();

    const QString shown = QDir::toNativeSeparators(path);
    const QString writing = WritingName(path);
    QFile::remove(writing);
    try {
        TArchiveWriter zip(writing, shown);
        zip.Add(QLatin1String(IndexName), laidOut, [&] { return unwritten(); });
        laidOut.close();
        // The items' own pictures, then their further ones: a reader makes each item with its
        // picture, and adds the further ones after every item.
        for (const qint64 key : pictured) {
            const QByteArray picture = own(key);
            zip.Add(PictureName(key, 0, picture), picture);
        }
        for (const qint64 key : furtherPictured) {
            int n = 0;
            for (const TFurtherPicture& f : ItemPictures::Of(*store, key))
                zip.Add(PictureName(key, ++n, f.Bytes), f.Bytes);
        }
        zip.Close();
    } catch (...) {
        QFile::remove(writing);
        throw;
    }
    store->EndReading();
    PutInPlace(writing, path, TPlacing::Replace);
    return count;
}

TArchiveImportReport ImportCatalogueArchive(const QString& path, const QString& dest) {
    const QString shown = QDir::toNativeSeparators(path);
    const auto unreadable = [&](const QString& why) {
        return EDatabaseError(UserText("The archive '%1' cannot be read: %2").arg(shown, why));
    };
    std::unique_ptr<archive, TReaderDeleter> zip(archive_read_new());
    if (!zip || archive_read_support_format_zip(zip.get()) != ARCHIVE_OK ||
        archive_read_open_filename(zip.get(), QFile::encodeName(path).constData(), 1 << 16) !=
            ARCHIVE_OK)
        throw unreadable(QString::fromUtf8(zip ? archive_error_string(zip.get()) : "no memory"));
    // One entry's bytes, never more than the limit.
    const auto read = [&](archive_entry* entry, qint64 limit) {
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limit)
            throw unreadable(
                UserText("%1 is too large").arg(QString::fromUtf8(archive_entry_pathname(entry))));
        QByteArray bytes;
        char chunk[1 << 16];
        for (;;) {
            const la_ssize_t n = archive_read_data(zip.get(), chunk, sizeof chunk);
            if (n < 0) throw unreadable(QString::fromUtf8(archive_error_string(zip.get())));
            if (n == 0) return bytes;
            if (bytes.size() + n > limit)
                throw unreadable(UserText("%1 is too large")
                                     .arg(QString::fromUtf8(archive_entry_pathname(entry))));
            bytes.append(chunk, qsizetype(n));
        }
    };
    archive_entry* entry = nullptr;
    if (archive_read_next_header(zip.get(), &entry) != ARCHIVE_OK ||
        QString::fromUtf8(archive_entry_pathname(entry)) != QLatin1String(IndexName))
        throw unreadable(UserText("it does not begin with the list of its items (%1)")
                             .arg(QLatin1String(IndexName)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read(entry, MaxIndexBytes), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        throw unreadable(UserText("its list of items is not one this program wrote"));

    // The items in tree order: each taken when its parent was, at the level below it.
    TArchiveImportReport report;
    // The fields, each once by its key, of a kind this program knows (else kept as text).
    QList<CatalogueFields::TDefinition> fields;
    QHash<QString, int> fieldAt;  // by key, as the items' values name them
    for (const QJsonValue& v : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = v.toObject();
        CatalogueFields::TDefinition f;
        f.Id = o.value(QStringLiteral("key")).toInteger(0);
        f.Name = o.value(QStringLiteral("name")).toString().simplified();
        f.Kind = CatalogueFields::KindOf(o.value(QStringLiteral("kind")).toString())
                     .value_or(CatalogueFields::TKind::Text);
        f.Currency = o.value(QStringLiteral("currency")).toString().left(3);
        f.Unit = o.value(QStringLiteral("unit")).toString().left(12);
        f.Levels = o.value(QStringLiteral("levels")).toInt(CatalogueFields::AllLevels) &
                   CatalogueFields::AllLevels;
        f.InTree = o.value(QStringLiteral("in_tree")).toBool();
        f.Position = int(fields.size()) + 1;
        const bool named = !f.Name.isEmpty() && f.Name.size() <= CatalogueFields::MaxNameLength &&
                           std::none_of(fields.cbegin(), fields.cend(), [&](const auto& other) {
                               return other.Name.toCaseFolded() == f.Name.toCaseFolded();
                           });
        if (f.Id < 1 || fieldAt.contains(QString::number(f.Id)) || !named) {
            report.Refused << UserText(
                                  "the field '%1' was left out: its key or its name is "
                                  "another's, or none")
                                  .arg(f.Name);
            continue;
        }
        fieldAt.insert(QString::number(f.Id), int(fields.size()));
        fields << f;
    }
    QList<QPair<qint64, QStringList>> valued;  // added after every tag
    QHash<qint64, int> levels;                 // the items taken, by key
    QHash<qint64, TItemRow> waiting;           // taken, waiting for their picture
    QHash<QString, qint64> ownPicture;
    QSet<qint64> pictured;
    QHash<QString, QPair<qint64, int>> furtherPicture;
    QList<QPair<qint64, QString>> tagged;  // added after every item and picture
    std::vector<TItemRow> rows;
    QSet<qint64> parents;
    for (const QJsonValue& v : root.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        const qint64 key = o.value(QStringLiteral("key")).toInteger(-1);
        const qint64 parent = o.value(QStringLiteral("parent")).toInteger(-1);
        const int level = o.value(QStringLiteral("level")).toInt(-1);
        const QString name = o.value(QStringLiteral("name")).toString();
        QString why;
        if (key < 1 || key > MaxKey)
            why = UserText("its key is out of range (1 to %1)").arg(MaxKey);
        else if (levels.contains(key))
            why = UserText("its key is another item's");
        else if (parent != 0 && !levels.contains(parent))
            why = UserText("its parent was refused or comes after it");
        else if (level != (parent == 0 ? 1 : levels.value(parent) + 1) || level > LevelCount)
            why = UserText("its level is not its place in the tree");
        else if (name.trimmed().isEmpty())
            why = UserText("it has no name");
        else if (name.size() > NameLength)
            why = UserText("its name is longer than %1 characters").arg(NameLength);
        if (!why.isEmpty()) {
            report.Refused << UserText("item %1: %2")
                                  .arg(o.value(QStringLiteral("key")).toVariant().toString(), why);
            continue;
        }
        levels.insert(key, level);
        if (parent) parents.insert(parent);
        TItemRow row;
        row.PK = key;
        row.NODE = parent;
        row.NOME = name;
        row.Level = level;
        row.DESCRICAO = o.value(QStringLiteral("description")).toString();
        rows.push_back(row);
        const QString picture = o.value(QStringLiteral("picture")).toString();
        if (!picture.isEmpty()) {
            ownPicture.insert(picture, key);
            pictured.insert(key);
        }
        int n = 0;
        for (const QJsonValue& f : o.value(QStringLiteral("further_pictures")).toArray())
            furtherPicture.insert(f.toString(), {key, ++n});
        const QJsonObject given = o.value(QStringLiteral("values")).toObject();
        if (!given.isEmpty() && !fields.isEmpty()) {
            QStringList kept(fields.size());
            bool any = false;
            for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
                const int at = fieldAt.value(it.key(), -1);
                if (at < 0) continue;
                QString why;
                const std::optional<QString> value =
                    CatalogueFields::Parse(fields[at], it.value().toString(), QLocale::c(), &why);
                if (!value) {
                    report.Refused << UserText("item %1: %2").arg(key).arg(why);
                    continue;
                }
                kept[at] = *value;
                any |= !value->isEmpty();
            }
            if (any) valued.append({key, kept});
        }
        for (const QJsonValue& t : o.value(QStringLiteral("tags")).toArray()) {
            const QString tag = ItemTags::Cleaned(t.toString());
            if (!tag.isEmpty() && tag.size() <= ItemTags::MaxLength)
                tagged.append({key, tag});
            else
                report.Refused << UserText(
                                      "item %1: a tag was left out (empty, or longer than "
                                      "%2 characters)")
                                      .arg(key)
                                      .arg(ItemTags::MaxLength);
        }
    }
    if (rows.empty())
        throw EDatabaseError(
            UserText("No item of '%1' could be taken; no catalogue was made.").arg(shown));

    TCatalogueWriter writer(dest);
    for (TItemRow& row : rows) {
        row.HasDependent = parents.contains(row.PK);
        if (!pictured.contains(row.PK))
            writer.Add(row);
        else
            waiting.insert(row.PK, row);
    }
    rows.clear();
    // Items waiting for a picture the archive does not hold are made without it.
    const auto makeTheRest = [&] {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            writer.Add(*it);
            report.Refused << UserText("item %1: its picture is not in the archive").arg(it.key());
        }
        waiting.clear();
    };
    int next;
    while ((next = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK ||
           next == ARCHIVE_WARN) {
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        if (const auto own = ownPicture.constFind(name); own != ownPicture.constEnd()) {
            auto it = waiting.find(*own);
            if (it == waiting.end()) continue;  // twice in the archive
            it->IMAGEM = read(entry, MaxPictureBytes);
            writer.Add(*it);
            waiting.erase(it);
            ++report.Pictures;
        } else if (const auto f = furtherPicture.constFind(name); f != furtherPicture.constEnd()) {
            makeTheRest();
            writer.AddPicture(f->first, f->second, read(entry, MaxPictureBytes));
            ++report.Pictures;
        }
    }
    if (next != ARCHIVE_EOF) throw unreadable(QString::fromUtf8(archive_error_string(zip.get())));
    makeTheRest();
    for (const auto& [key, tag] : tagged) writer.AddTag(key, tag);
    writer.AddFields(fields);
    for (const auto& [key, kept] : valued) writer.AddFieldValues(key, kept);
    writer.Commit();
    report.Items = int(levels.size());
    return report;
}
