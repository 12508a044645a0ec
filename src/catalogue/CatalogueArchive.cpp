/*
 * Writes a catalogue into one zip file and builds a new catalogue from such a file, both through
 * libarchive. Export walks the items once, laying their JSON index out in a temporary file and
 * noting the keys of those with pictures; the index then goes into the zip first, and the pictures
 * are fetched again by key. Import relies on that order: the index fills scratch tables, and each
 * later entry is matched by its file name to the item that waits for it. The new catalogue is
 * committed only when the zip has been read to its end.
 */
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
#include <utility>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/ExportOutput.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemStream.h"
#include "catalogue/ItemTags.h"
#include "catalogue/JsonMembers.h"
#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DurableFile.h"
#include "platform/db/ScratchDatabase.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

using namespace ItemSchema;

// Import refuses an archive whose first entry has any other name, so this entry has to be added
// before the pictures.
constexpr char IndexName[] = "catalogue.json";
// Import compares the index's "format" with this text, so archives already written can no longer
// be read once it changes.
constexpr char FormatName[] = "pelidor-catalogue-archive";
constexpr qint64 MaxKey = std::numeric_limits<qint32>::max();  // what the key field holds
// Nothing larger is read from an archive: a picture the program takes, or an index of items
// far beyond any catalogue's.
constexpr qint64 MaxPictureBytes = qint64(PictureAllocationLimitMB) * 1024 * 1024;
// 2 GiB. The shift is made on a qint64, since a 32-bit int cannot hold 2^31.
constexpr qint64 MaxIndexBytes = qint64(1) << 31;

// archive_write_free also closes an archive still open, but its result is lost here. That is why a
// finished zip goes through Close(), which reports a failure.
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

// The file name for an item's picture: n is 0 for its own, and counts from 1 for the further ones.
// A PNG of item 12 gives pictures/12.png, and its second further picture, a JPEG,
// pictures/12-2.jpg. Export calls this once for the index and once for the entry, and import joins
// the two by name, so the same key, number and bytes must give the same result each time.
QString PictureName(qint64 key, int n, const QByteArray& bytes) {
    QByteArray format = PictureFormatOf(bytes);
    if (format == "jpeg") format = "jpg";
    if (format == "tiff") format = "tif";
    if (format.isEmpty()) format = "bin";
    return (n == 0 ? QStringLiteral("pictures/%1").arg(key)
                   : QStringLiteral("pictures/%1-%2").arg(key).arg(n)) +
           u'.' + QString::fromLatin1(format);
}

// One zip being written: the constructor opens it, each Add writes a header and then its bytes,
// and Close ends it. Every libarchive failure ends in Fail, which throws, so callers check no
// results.
class TArchiveWriter {
public:
    // `path` is the file really written, `shown` the one named in messages; export writes under a
    // temporary name and shows the final one.
    TArchiveWriter(const QString& path, const QString& shown) : FShown(shown) {
        FArchive.reset(archive_write_new());
        if (!FArchive || archive_write_set_format_zip(FArchive.get()) != ARCHIVE_OK ||
            archive_write_open_filename(FArchive.get(), QFile::encodeName(path).constData()) !=
                ARCHIVE_OK)
            Fail();
    }
    // Empty bytes still make an entry, of size 0. archive_write_data gives the number of bytes it
    // took, so a short write counts as a failure too.
    void Add(const QString& name, const QByteArray& bytes) {
        Begin(name, bytes.size());
        if (!bytes.isEmpty() && archive_write_data(FArchive.get(), bytes.constData(),
                                                   size_t(bytes.size())) != bytes.size())
            Fail();
    }
    // An entry from a file, read a megabyte at a time; `unread` says why the file failed.
    template <class TUnread>
    void Add(const QString& name, QIODevice& source, TUnread unread) {
        // The header states the size of the whole source before any byte is copied, so the source
        // has to stand at its start and stay unchanged until the end.
        Begin(name, source.size());
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = source.read(chunk.data(), chunk.size());
            if (n < 0) throw unread();
            if (n == 0) return;
            if (archive_write_data(FArchive.get(), chunk.constData(), size_t(n)) != n) Fail();
        }
    }
    // The zip's central directory is written on closing, so a disk that fills up at the last
    // moment shows only here.
    void Close() {
        if (archive_write_close(FArchive.get()) != ARCHIVE_OK) Fail();
    }

private:
    // Writes the header of the next entry; its data must follow before another Begin. The entry
    // object is needed only for this call and is freed on return.
    void Begin(const QString& name, qint64 size) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
        archive_entry_set_size(entry.get(), size);
        // Stricter than the import loop: a mere ARCHIVE_WARN stops the export as well.
        if (archive_write_header(FArchive.get(), entry.get()) != ARCHIVE_OK) Fail();
    }
    // The message is copied out of the archive before the throw, because unwinding frees the
    // archive. Without an archive there is nothing to ask, so the text falls back to "out of
    // memory".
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

// Pictures are read twice, for their names in the index and later for their bytes. Both reads lie
// between BeginReading and EndReading: were a picture's format to change in between, its entry
// would get a name the index does not list.
int ExportCatalogueArchive(const QString& catalogue, const QString& path, const TBranches& branch) {
    TStoreOptions options;
    options.ReadOnly = true;
    const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(catalogue, options);
    store->Verify(Description());
    store->BeginReading();
    const QString ownSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                               .arg(Name(IMAGEM), QLatin1String(TableName), Name(PK));
    // An item not found, a null picture and an empty one all come back as empty bytes, which the
    // walk treats as no picture.
    const auto own = [&](qint64 key) {
        const auto q = store->Query(ownSql);
        q->Bind(1, key);
        return q->Step() && !q->ColumnIsNull(0) ? q->ColumnBytes(0) : QByteArray();
    };

    // The index first, so that a reader knows every item before the pictures come; the
    // catalogue's fields before the items whose values name them by their keys. It is laid out
    // in a file of its own, item by item, so that what the export holds does not grow with the
    // catalogue.
    QTemporaryFile laidOut;
    // Built only when called, so that it carries the error the file has at that moment.
    const auto unwritten = [&laidOut] {
        return EDatabaseError(
            UserText("The export could not be written: %1").arg(laidOut.errorString()));
    };
    if (!laidOut.open()) throw unwritten();
    TOutput out(laidOut);
    // "format" has to come before the rest: import ignores fields met before it, and refuses the
    // archive when items come before it.
    QByteArray index = QByteArray("{\"format\": \"") + FormatName + "\", \"version\": 1,\n";
    TItemStream items(*store, branch);
    const QList<CatalogueFields::TDefinition>& fields = items.Fields();
    if (!fields.isEmpty()) {
        index += "\"fields\": [";
        for (int n = 0; n < fields.size(); ++n) {
            const CatalogueFields::TDefinition& f = fields[n];
            // The key is how the items' "values" name the field; import turns it into a place in
            // its own list of fields.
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
    // Not handed to the file yet: the first item's text is appended to it, or the closing text
    // when there are no items.
    index += "\"items\": [";
    // The keys of the items with pictures, in the walk's order: 8 bytes of each, not a walk again.
    std::vector<qint64> pictured, furtherPictured;
    // Each turn appends one item, hands the text to the file and clears it, so memory holds one
    // item's text rather than the whole index.
    while (items.Next()) {
        const TOrderedItem& i = items.Item;
        // The first item counts as 1 and gets only a line break; each later one begins with the
        // comma that ends the one before.
        index += (items.Count() == 1 ? "\n" : ",\n") + QByteArray("{\"key\": ") +
                 QByteArray::number(i.Key) + ", \"parent\": " + QByteArray::number(i.Parent) +
                 ", \"level\": " + QByteArray::number(items.Level) +
                 ", \"name\": " + JsonText(items.Texts.Name) +
                 ", \"description\": " + JsonText(items.Texts.Description);
        // The flag spares a query for items without a picture. Only a picture with bytes is both
        // named here and noted in `pictured`, so the index and the entries written later agree.
        if (items.Pictured)
            if (const QByteArray picture = own(i.Key); !picture.isEmpty()) {
                index += ", \"picture\": " + JsonText(PictureName(i.Key, 0, picture).toUtf8());
                pictured.push_back(i.Key);
            }
        if (items.Further > 0) {
            furtherPictured.push_back(i.Key);
            index += ", \"further_pictures\": [";
            int n = 0;
            // n is raised before it is used, so the first further picture is number 1. The later
            // loop over ItemPictures::Of has to count the same way, or its entries would not bear
            // the names given here.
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
            // Values stand in the same order as the fields, and empty ones are left out. An item
            // with only "oak" in the field of key 7 gets "values": {"7": "oak"}.
            for (int n = 0; n < items.Values.size(); ++n)
                if (!items.Values[n].isEmpty())
                    kept += (kept.isEmpty() ? "" : ", ") +
                            JsonText(QByteArray::number(fields[n].Id)) + ": " +
                            JsonText(items.Values[n].toUtf8());
            if (!kept.isEmpty()) index += ", \"values\": {" + kept + "}";
        }
        index += "}";
        out.Add(index);
        index.clear();
    }
    // An export without items still gets its header and an empty list here, so the JSON is whole
    // either way.
    out.Add(index + "\n]}\n");
    out.Flush();
    // The text must have left the buffer, and the file be back at its start, because the zip
    // copies it from the current position and takes its size.
    if (!laidOut.flush() || !laidOut.seek(0)) throw unwritten();
    const int count = items.Count();

    const QString shown = QDir::toNativeSeparators(path);
    // The zip grows under another name and takes its real one only at the end, so a failed export
    // leaves whatever was at `path` as it was. A file left under the working name is removed
    // first.
    const QString writing = WritingName(path);
    QFile::remove(writing);
    try {
        TArchiveWriter zip(writing, shown);
        zip.Add(QLatin1String(IndexName), laidOut, [&] { return unwritten(); });
        laidOut.close();
        // The items' own pictures, then their further ones: a reader makes each item with its
        // picture, and adds the further ones after every item.
        for (const qint64 key : pictured) {
            // Fetched again rather than kept from the walk, so one picture at a time is in memory.
            const QByteArray picture = own(key);
            zip.Add(PictureName(key, 0, picture), picture);
        }
        for (const qint64 key : furtherPictured) {
            int n = 0;
            for (const TFurtherPicture& f : ItemPictures::Of(*store, key))
                zip.Add(PictureName(key, ++n, f.Bytes), f.Bytes);
        }
        // Inside the try, so that a zip whose end cannot be written is removed like any other
        // failure.
        zip.Close();
    } catch (...) {
        // The writer belongs to the try block and is already destroyed here, so the file is closed
        // by now; Windows would not remove it while open.
        QFile::remove(writing);
        throw;
    }
    store->EndReading();
    PutInPlace(writing, path, TPlacing::Replace);
    return count;
}

// The writer for `dest` is made only once the index has been read and at least one item taken, so
// a foreign or empty archive is turned away before the destination is touched. Items then reach
// the writer in three groups: those without a picture, those whose picture arrives, and those
// whose picture never came.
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
    const auto tooLarge = [&](archive_entry* entry) {
        return unreadable(
            UserText("%1 is too large").arg(QString::fromUtf8(archive_entry_pathname(entry))));
    };
    // The next piece of an entry's bytes (0 at its end), never more than the limit in all.
    const auto piece = [&](archive_entry* entry, char* into, qint64 room, qint64& taken,
                           qint64 limit) -> qint64 {
        // A declared size over the limit is refused before any byte is read. A zip entry need not
        // declare its size, so the running total is checked as well.
        if (taken == 0 && archive_entry_size_is_set(entry) && archive_entry_size(entry) > limit)
            throw tooLarge(entry);
        const la_ssize_t n = archive_read_data(zip.get(), into, size_t(room));
        if (n < 0) throw unreadable(QString::fromUtf8(archive_error_string(zip.get())));
        // Added before it is compared: an entry of exactly the limit passes, one byte more throws.
        if ((taken += n) > limit) throw tooLarge(entry);
        return n;
    };
    // One entry's bytes whole.
    const auto read = [&](archive_entry* entry, qint64 limit) {
        // `taken` starts at 0 for each entry, so the limit holds for each picture and not for all
        // of them together.
        QByteArray bytes;
        char chunk[1 << 16];
        qint64 taken = 0;
        while (const qint64 n = piece(entry, chunk, sizeof chunk, taken, limit))
            bytes.append(chunk, qsizetype(n));
        return bytes;
    };
    archive_entry* entry = nullptr;
    if (archive_read_next_header(zip.get(), &entry) != ARCHIVE_OK ||
        QString::fromUtf8(archive_entry_pathname(entry)) != QLatin1String(IndexName))
        throw unreadable(UserText("it does not begin with the list of its items (%1)")
                             .arg(QLatin1String(IndexName)));
    // The index is read a piece at a time, and what its items need later waits in a scratch
    // database: what the import holds does not grow with the archive (a million items took
    // 950 MB read whole).
    TScratchDatabase scratch;
    // In `r`, seq keeps the archive's order, a NULL picture marks an item that waits for nothing,
    // and done marks one already written. `own` and `further` lead from a file name to its item.
    // In `vals`, at is the place in the list of fields, not the field's key.
    scratch.Exec(QStringLiteral(
        "CREATE TABLE r(seq INTEGER PRIMARY KEY, key INT UNIQUE, parent INT, level INT, "
        "name TEXT, description TEXT, picture TEXT, dependents INT DEFAULT 0, done INT DEFAULT 0);"
        "CREATE TABLE own(name TEXT PRIMARY KEY, key INT);"
        "CREATE TABLE further(name TEXT PRIMARY KEY, key INT, pos INT);"
        "CREATE TABLE tags(key INT, tag TEXT);"
        "CREATE TABLE vals(key INT, at INT, value TEXT)"));
    TScratchQuery levelOf(scratch, QStringLiteral("SELECT level FROM r WHERE key = ?"));
    TScratchQuery addRow(scratch, QStringLiteral("INSERT INTO r(key, parent, level, name, "
                                                 "description, picture) VALUES (?,?,?,?,?,?)"));
    // A file name listed by two items goes to the later one, rather than ending the import on the
    // primary key.
    TScratchQuery addOwn(scratch, QStringLiteral("INSERT OR REPLACE INTO own VALUES (?,?)"));
    TScratchQuery addFurther(scratch,
                             QStringLiteral("INSERT OR REPLACE INTO further VALUES (?,?,?)"));
    TScratchQuery addTag(scratch, QStringLiteral("INSERT INTO tags VALUES (?,?)"));
    TScratchQuery addValue(scratch, QStringLiteral("INSERT INTO vals VALUES (?,?,?)"));
    // 0 for an item not taken.
    const auto levelOfTaken = [&](qint64 key) {
        // Items taken have levels from 1 up, so 0 is free to mean none. The statement is reset
        // before returning, ready for the next key.
        levelOf.Bind(1, key);
        const int level = levelOf.Next() ? int(levelOf.Int(0)) : 0;
        levelOf.Reset();
        return level;
    };

    // The items in tree order: each taken when its parent was, at the level below it.
    TArchiveImportReport report;
    // The fields, each once by its key, of a kind this program knows (else kept as text).
    QList<CatalogueFields::TDefinition> fields;
    QHash<QString, int> fieldAt;  // by key, as the items' values name them
    // A refused field gets no place in fieldAt, which is how the items' values for it are later
    // passed over.
    const auto takeFields = [&](const QJsonArray& given) {
        for (const QJsonValue& v : given) {
            const QJsonObject o = v.toObject();
            CatalogueFields::TDefinition f;
            f.Id = o.value(QStringLiteral("key")).toInteger(0);
            f.Name = o.value(QStringLiteral("name")).toString().simplified();
            f.Kind = CatalogueFields::KindOf(o.value(QStringLiteral("kind")).toString())
                         .value_or(CatalogueFields::TKind::Text);
            f.Currency = o.value(QStringLiteral("currency")).toString().left(3);
            f.Unit = o.value(QStringLiteral("unit")).toString().left(12);
            // Bits outside AllLevels are dropped, and a field that names no levels applies to all
            // of them.
            f.Levels = o.value(QStringLiteral("levels")).toInt(CatalogueFields::AllLevels) &
                       CatalogueFields::AllLevels;
            f.InTree = o.value(QStringLiteral("in_tree")).toBool();
            // Counts the fields taken, not those given: when the second of three is refused, the
            // third gets position 2.
            f.Position = int(fields.size()) + 1;
            const bool named = !f.Name.isEmpty() &&
                               f.Name.size() <= CatalogueFields::MaxNameLength &&
                               std::none_of(fields.cbegin(), fields.cend(), [&](const auto& other) {
                                   // Compared without regard to case, so "Size" and "SIZE" are one
                                   // name and the later field is refused.
                                   return other.Name.toCaseFolded() == f.Name.toCaseFolded();
                               });
            if (f.Id < 1 || fieldAt.contains(QString::number(f.Id)) || !named) {
                report.Refused << UserText(
                                      "the field '%1' was left out: its key or its name is "
                                      "another's, or none")
                                      .arg(f.Name);
                continue;
            }
            // The size before the append is the index the field is about to get.
            fieldAt.insert(QString::number(f.Id), int(fields.size()));
            fields << f;
        }
    };
    int taken = 0;
    // Takes one item or refuses it with the first reason found. A parent has to be taken already,
    // so refusing an item also refuses everything below it, each with its own line in the report.
    const auto takeItem = [&](const QJsonObject& o) {
        // A key or parent that is missing or no whole number becomes -1: the key then fails the
        // range check, the parent counts as not taken.
        const qint64 key = o.value(QStringLiteral("key")).toInteger(-1);
        const qint64 parent = o.value(QStringLiteral("parent")).toInteger(-1);
        const int level = o.value(QStringLiteral("level")).toInt(-1);
        const QString name = o.value(QStringLiteral("name")).toString();
        const int parentLevel = parent > 0 ? levelOfTaken(parent) : 0;
        QString why;
        if (key < 1 || key > MaxKey)
            why = UserText("its key is out of range (1 to %1)").arg(MaxKey);
        else if (levelOfTaken(key) > 0)
            why = UserText("its key is another item's");
        else if (parent != 0 && parentLevel == 0)
            why = UserText("its parent was refused or comes after it");
        else if (level != (parent == 0 ? 1 : parentLevel + 1) || level > LevelCount)
            why = UserText("its level is not its place in the tree");
        else if (name.trimmed().isEmpty())
            why = UserText("it has no name");
        else if (name.size() > NameLength)
            why = UserText("its name is longer than %1 characters").arg(NameLength);
        if (!why.isEmpty()) {
            // The key is shown as the archive gives it, since `key` would read -1 for anything
            // that is not a number.
            report.Refused << UserText("item %1: %2")
                                  .arg(o.value(QStringLiteral("key")).toVariant().toString(), why);
            return;
        }
        ++taken;
        const QString picture = o.value(QStringLiteral("picture")).toString();
        // An item without a picture must be stored with NULL and not an empty text, because the
        // later queries divide the items by picture IS NULL.
        addRow.Bind(1, key)
            .Bind(2, parent)
            .Bind(3, level)
            .Bind(4, name)
            .Bind(5, o.value(QStringLiteral("description")).toString())
            .Bind(6, picture.isEmpty() ? QString() : picture)
            .Run();
        if (!picture.isEmpty()) addOwn.Bind(1, picture).Bind(2, key).Run();
        int n = 0;
        // Positions count from 1 in the order of the list; a picture keeps its position wherever
        // its entry stands in the zip.
        for (const QJsonValue& f : o.value(QStringLiteral("further_pictures")).toArray())
            addFurther.Bind(1, f.toString()).Bind(2, key).Bind(3, ++n).Run();
        const QJsonObject given = o.value(QStringLiteral("values")).toObject();
        if (!given.isEmpty() && !fields.isEmpty()) {
            for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
                const int at = fieldAt.value(it.key(), -1);
                // A value whose field was refused or never listed is dropped without a line in the
                // report.
                if (at < 0) continue;
                QString why;
                // Read in the C locale, so an archive means the same whatever the computer's
                // language. A value that cannot be read costs only that value; the item stays.
                const std::optional<QString> value =
                    CatalogueFields::Parse(fields[at], it.value().toString(), QLocale::c(), &why);
                if (!value) {
                    report.Refused << UserText("item %1: %2").arg(key).arg(why);
                    continue;
                }
                if (!value->isEmpty()) addValue.Bind(1, key).Bind(2, at).Bind(3, *value).Run();
            }
        }
        // Tags are cleaned first and measured after, and a refused tag does not cost the item.
        for (const QJsonValue& t : o.value(QStringLiteral("tags")).toArray()) {
            const QString tag = ItemTags::Cleaned(t.toString());
            if (!tag.isEmpty() && tag.size() <= ItemTags::MaxLength)
                addTag.Bind(1, key).Bind(2, tag).Run();
            else
                report.Refused << UserText(
                                      "item %1: a tag was left out (empty, or longer than "
                                      "%2 characters)")
                                      .arg(key)
                                      .arg(ItemTags::MaxLength);
        }
    };
    // Its format first, then its fields, then its items, as this program writes them.
    bool ours = false;
    // Kept outside the reading function, so that the limit covers the whole index and not a single
    // piece.
    qint64 indexBytes = 0;
    TJsonMembers reading;
    reading.Split = QStringLiteral("items");
    reading.Read = [&](char* into, qint64 room) {
        return piece(entry, into, room, indexBytes, MaxIndexBytes);
    };
    // `ours` is set by the format member alone, and fields met before it are ignored. Other
    // members are passed over.
    reading.Member = [&](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("format"))
            ours = JsonValueOf(value).toString() == QLatin1String(FormatName);
        else if (key == QLatin1String("fields") && ours)
            takeFields(JsonValueOf(value).toArray());
    };
    reading.Element = [&](const QByteArray& element) {
        if (!ours) throw EJsonShape("the items come before the format");
        takeItem(JsonValueOf(element).toObject());
    };
    // Text that is not JSON of the expected shape, and items ahead of the format, both end in the
    // same refusal just below.
    try {
        ReadJsonMembers(reading);
    } catch (const EJsonShape&) {
        ours = false;
    }
    if (!ours) throw unreadable(UserText("its list of items is not one this program wrote"));
    if (taken == 0)
        throw EDatabaseError(
            UserText("No item of '%1' could be taken; no catalogue was made.").arg(shown));
    // Has to wait for the whole index: an item's dependents come after it, so whether it has any
    // is unknown when its own row is added.
    scratch.Exec(QStringLiteral("UPDATE r SET dependents = 1 WHERE key IN (SELECT parent FROM r)"));

    TCatalogueWriter writer(dest);
    // Left open after IS: each query below completes it with NULL or NOT NULL and its own
    // conditions. The columns must stay in the order rowOf reads them.
    const QString row = QStringLiteral(
        "SELECT key, parent, level, name, description, dependents "
        "FROM r WHERE picture IS ");
    const auto rowOf = [](const TScratchQuery& q) {
        TItemRow item;
        item.PK = q.Int(0);
        item.NODE = q.Int(1);
        item.Level = int(q.Int(2));
        item.NOME = q.Text(3);
        item.DESCRICAO = q.Text(4);
        item.HasDependent = q.Int(5) != 0;
        return item;
    };
    {
        // These wait for no entry and go first, so an item may reach the writer before a parent
        // that has a picture.
        TScratchQuery plain(scratch, row + QStringLiteral("NULL ORDER BY seq"));
        while (plain.Next()) writer.Add(rowOf(plain));
    }
    // The items with a picture wait for it; those whose picture the archive does not hold are
    // made without it.
    TScratchQuery ownKey(scratch, QStringLiteral("SELECT key FROM own WHERE name = ?"));
    TScratchQuery waiting(scratch, row + QStringLiteral("NOT NULL AND done = 0 AND key = ?"));
    TScratchQuery made(scratch, QStringLiteral("UPDATE r SET done = 1 WHERE key = ?"));
    TScratchQuery furtherOf(scratch, QStringLiteral("SELECT key, pos FROM further WHERE name = ?"));
    // Runs before the first further picture and again after the last entry; the second run finds
    // nothing if the first took place, as every row is marked done. The marking waits until the
    // query has run out, so the rows being read are not changed under it.
    const auto makeTheRest = [&] {
        TScratchQuery rest(scratch, row + QStringLiteral("NOT NULL AND done = 0 ORDER BY seq"));
        while (rest.Next()) {
            writer.Add(rowOf(rest));
            report.Refused
                << UserText("item %1: its picture is not in the archive").arg(rest.Int(0));
        }
        scratch.Exec(QStringLiteral("UPDATE r SET done = 1 WHERE done = 0"));
    };
    int next;
    bool restMade = false;
    // ARCHIVE_WARN still gives a usable entry. An entry whose name the index does not list matches
    // neither lookup, and libarchive skips its data at the next header.
    while ((next = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK ||
           next == ARCHIVE_WARN) {
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        if (ownKey.Bind(1, name).Next()) {
            const qint64 key = ownKey.Int(0);
            ownKey.Reset();
            // No row is found either when an item's own picture comes after a further one:
            // makeTheRest has made the item by then.
            if (!waiting.Bind(1, key).Next()) continue;  // twice in the archive
            // The row is copied out before the reset, which ends the statement's hold on it.
            TItemRow item = rowOf(waiting);
            waiting.Reset();
            item.IMAGEM = read(entry, MaxPictureBytes);
            writer.Add(item);
            made.Bind(1, key).Run();
            ++report.Pictures;
        } else if (furtherOf.Bind(1, name).Next()) {
            const qint64 key = furtherOf.Int(0);
            const int position = int(furtherOf.Int(1));
            furtherOf.Reset();
            // exchange gives the old value, so this runs once, at the first further picture: every
            // item is then in the writer before a further picture is added to one.
            if (!std::exchange(restMade, true)) makeTheRest();
            writer.AddPicture(key, position, read(entry, MaxPictureBytes));
            ++report.Pictures;
        }
    }
    // Any end but the proper one refuses the whole import, before Commit, even if most items were
    // already added.
    if (next != ARCHIVE_EOF) throw unreadable(QString::fromUtf8(archive_error_string(zip.get())));
    // Needed when no further picture came, for the items whose own picture never arrived.
    makeTheRest();
    {
        TScratchQuery tags(scratch, QStringLiteral("SELECT key, tag FROM tags ORDER BY rowid"));
        while (tags.Next()) writer.AddTag(tags.Int(0), tags.Text(1));
    }
    // The fields go in before any values, whose lists follow this same order.
    writer.AddFields(fields);
    {
        // Each item's values came together: a list of them for each.
        TScratchQuery values(scratch,
                             QStringLiteral("SELECT key, at, value FROM vals ORDER BY rowid"));
        // 0 means no item yet, which is free because keys start at 1.
        qint64 item = 0;
        QStringList kept;
        while (values.Next()) {
            if (values.Int(0) != item) {
                if (item) writer.AddFieldValues(item, kept);
                item = values.Int(0);
                // One place for each field, null where the item has no value: with three fields
                // and a value only at 1, the list is null, value, null.
                kept = QStringList(fields.size());
            }
            kept[int(values.Int(1))] = values.Text(2);
        }
        // A list is handed over when the next item begins, so the last one has to be handed over
        // here.
        if (item) writer.AddFieldValues(item, kept);
    }
    writer.Commit();
    report.Items = taken;
    return report;
}
