/*
 * Turns the rows read from an older Access table into a new catalogue file. The required columns
 * and the keys are checked over the whole table before the writer is opened, so a table that is
 * refused leaves the destination untouched. Rows are then copied one by one: names are cut to the
 * length that fits, pictures are freed from their wrapping, and what could not come over whole is
 * noted in the report. The commit comes last, after the final row has been added.
 */
#include "catalogue/JetImport.h"

#include <QFileInfo>
#include <QSet>
#include <limits>

#include "catalogue/CatalogueSchema.h"
#include "platform/db/DBTypes.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

// Puts four bytes together with the lowest first: 36 00 03 00 in hexadecimal gives 0x00030036, or
// 196662. The bytes go through quint8 because a plain char may be signed, and one of 0x80 or more
// would then fill the higher bits with ones. The caller makes sure that at + 3 lies inside the
// array.
quint32 LittleEndian32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
}  // namespace

// An empty result means that there is no usable bitmap, and problem is then set to the reason; on
// success it is not touched. It must not be null, as the failing paths write to it unchecked.
QByteArray UnwrapPicture(const QByteArray& stored, QString* problem) {
    if (stored.startsWith("BM")) return stored;
    if (stored.startsWith("\x15\x1C")) {
        // The picture control's wrapping: a header naming the class, then an OLE1 stream that
        // holds the bitmap; the bitmap's own size says how much of it to keep.
        const qsizetype at = stored.indexOf("BM", 20);
        // The two letters and the four bytes of the size after them must all be there before the
        // size is read. When the letters are not found, at is -1 and the test fails.
        if (at > 0 && at + 6 <= stored.size()) {
            const quint32 size = LittleEndian32(stored, int(at) + 2);
            // The size comes from the stored data, so it is used only when that many bytes really
            // follow. With 1000 bytes stored, the bitmap at 78 and a size of 900, the end is 978:
            // bytes 78 to 977 are kept and the 22 after them dropped. The sum is made in
            // qsizetype, where a size near the 32-bit limit does not wrap round on a 64-bit build.
            if (size >= 26 && at + qsizetype(size) <= stored.size()) return stored.mid(at, size);
        }
        *problem = UserText("its picture is wrapped in a form that holds no bitmap");
        return QByteArray();
    }
    *problem = UserText("its picture is not a bitmap");
    return QByteArray();
}

QString BackupName(const QString& path) {
    QString name = path + QStringLiteral(".jet");
    // With name.jet and name.jet.1 both there, the loop stops at name.jet.2. Only a name is
    // chosen: no file is made or moved here.
    for (int n = 1; QFileInfo::exists(name); ++n) name = path + QStringLiteral(".jet.%1").arg(n);
    return name;
}

// Works in two passes over the same rows, one that only checks and one that writes. A table
// without rows passes the checks and gives an empty catalogue, a report of 0 items and no call to
// progress.
TImportReport ImportProcessing(const TJetTable& t, const QString& dest,
                               const std::function<void(int, int)>& progress) {
    // Columns are looked up by name once and then used by index for each row; a negative index
    // means that the table has no such column.
    const int pk = t.ColumnIndex(ItemSchema::Name(ItemSchema::PK));
    const int node = t.ColumnIndex(ItemSchema::Name(ItemSchema::NODE));
    const int name = t.ColumnIndex(ItemSchema::Name(ItemSchema::NOME));
    // Only these three are required. The level marks, the mark for dependents, the description and
    // the picture may be missing, and then keep their default or count as false.
    if (pk < 0 || node < 0 || name < 0)
        throw EJetError(UserText(
            "The table 'Processing' lacks the field PK, NODE or NOME: it is not a catalogue "
            "of the older version."));
    int levels[ItemSchema::LevelCount];
    for (int i = 0; i < ItemSchema::LevelCount; ++i)
        levels[i] = t.ColumnIndex(ItemSchema::Name(ItemSchema::LevelFields[i]));
    const int hasDependent = t.ColumnIndex(ItemSchema::Name(ItemSchema::HasDependent));
    const int description = t.ColumnIndex(ItemSchema::Name(ItemSchema::DESCRICAO));
    const int picture = t.ColumnIndex(ItemSchema::Name(ItemSchema::IMAGEM));

    // Keys must come over unchanged, or parents would lose their dependents: check them all first.
    QSet<qlonglong> keys;
    // Refusals are gathered instead of raised at the first one, so a single message names each row
    // that needs mending.
    QStringList refused;
    for (const QVariantList& row : t.Rows) {
        // A null or unreadable value converts to 0: as a key that is refused just below, as a
        // parent it means that the item stands at the top.
        const qlonglong key = row.value(pk).toLongLong();
        const qlonglong parent = row.value(node).toLongLong();
        if (key <= 0 || key > std::numeric_limits<qint32>::max() || keys.contains(key))
            refused.append(UserText("item key %1 is missing, repeated or out of range")
                               .arg(row.value(pk).toString()));
        // Parents have a narrower range than keys: an item with the key 40000 is accepted, but a
        // row that names 40000 as its parent is refused.
        if (parent < std::numeric_limits<qint16>::min() ||
            parent > std::numeric_limits<qint16>::max())
            refused.append(UserText("item %1: its parent key %2 does not fit (at most 32767)")
                               .arg(key)
                               .arg(parent));
        // Inserted even when refused, so a later row with the same key is still reported as
        // repeated.
        keys.insert(key);
    }
    if (!refused.isEmpty())
        throw EJetError(UserText("The catalogue cannot be carried over as it is:\r%1")
                            .arg(refused.join(QLatin1Char('\r'))));

    TImportReport report;
    // Opened only now that no row can be refused any more. From here a row with a fault in its
    // name or picture is still carried over, with a note.
    TCatalogueWriter writer(dest);
    const int total = int(t.Rows.size());
    for (int i = 0; i < total; ++i) {
        const QVariantList& row = t.Rows[i];
        TItemRow item;
        item.PK = row.value(pk).toLongLong();
        item.NODE = row.value(node).toLongLong();
        item.NOME = row.value(name).toString();
        // The note is made before the cut because it gives the original length. The shortened name
        // is filled in last, so a percent sign followed by a digit inside it is not taken for
        // another place to fill.
        if (item.NOME.size() > ItemSchema::NameLength) {
            report.Notes.append(
                UserText("item %1: its name was %2 characters long and was cut to %3 (\"%4\")")
                    .arg(item.PK)
                    .arg(item.NOME.size())
                    .arg(ItemSchema::NameLength)
                    .arg(item.NOME.left(ItemSchema::NameLength)));
            item.NOME = item.NOME.left(ItemSchema::NameLength);
        }
        item.Level = 0;
        // A mark whose column is missing counts as false.
        for (int l = 0; l < 5; ++l)
            item.LevelFlags[l] = levels[l] >= 0 && row.value(levels[l]).toBool();
        item.HasDependent = hasDependent >= 0 && row.value(hasDependent).toBool();
        if (description >= 0) item.DESCRICAO = row.value(description).toString();
        if (picture >= 0) {
            const QByteArray stored = row.value(picture).toByteArray();
            // An empty field is an item without a picture, not a loss, so it gets no note.
            if (!stored.isEmpty()) {
                QString problem;
                item.IMAGEM = UnwrapPicture(stored, &problem);
                // The item itself still comes over, with its picture left empty. Its name and the
                // reason are filled in by one call of arg, so a name that contains %3 is not
                // mistaken for the place of the reason.
                if (item.IMAGEM.isEmpty())
                    report.Notes.append(
                        UserText("item %1 (\"%2\"): %3; it was carried over without it")
                            .arg(item.PK)
                            .arg(item.NOME, problem));
            }
        }
        writer.Add(item);
        ++report.Items;
        // Called for the first row, then for each 200th after it, and for the last one: with 450
        // rows it hears 1, 201, 401 and 450. The last call always has done equal to total, so a
        // progress bar ends full.
        if (progress && (i % 200 == 0 || i + 1 == total)) progress(i + 1, total);
    }
    writer.Commit();
    return report;
}
