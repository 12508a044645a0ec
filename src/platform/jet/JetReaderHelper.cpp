// pelidor-jet-reader FILE [TABLE]: reads an Access (Jet) file and writes, on standard output,
// the list of its tables or one table's rows. It runs as a child of the program, under a
// memory limit, so that a damaged file can only end this process.

#include <dlfcn.h>
#include <glib.h>
#include <mdbtools.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/jet/JetReader.h"

// gcc and clang tell of the address sanitizer differently.
#if defined(__SANITIZE_ADDRESS__)
#define PELIDOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELIDOR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PELIDOR_ADDRESS_SANITIZER
#define PELIDOR_ADDRESS_SANITIZER 0
#endif

namespace {

constexpr size_t BindSize = 8 * 1024 * 1024;  // the longest memo read in one piece
// Room for the libraries and buffers, and for the file's contents several times over (rows,
// then their encoding); far below what a damaged file that grows without end would take.
constexpr rlim_t BaseMemory = rlim_t(512) * 1024 * 1024;
constexpr rlim_t MaxMemory = rlim_t(1536) * 1024 * 1024;
[[maybe_unused]] rlim_t MemoryLimitFor(qint64 fileBytes) {
    return std::min<rlim_t>(MaxMemory, BaseMemory + 8 * rlim_t(std::max<qint64>(fileBytes, 0)));
}

// Page reads: a sound file needs each page once per table read, and again for each row and
// long value it holds; a damaged file whose pages point round in a loop needs them without end.
// Past this many reads per page, or at a page beyond the file's end, the file is refused at once
// instead of after minutes. (A loop inside one page's data is stopped by the memory limit.)
constexpr qint64 LoadsPerPage = 1000;
constexpr qint64 SpareLoads = 1000000;
struct TPageBudget {
    QString Path;
    qint64 FileBytes = 0;
    qint64 Loads = 0;
} Budget;

void Write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const QString& message) {
    Write(JetWire::EncodeError(message));
    std::exit(0);
}

int KindOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
            return jtBoolean;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return jtInteger;
        case MDB_TEXT:
            return jtText;
        case MDB_MEMO:
            return jtMemo;
        case MDB_OLE:
            return jtBinary;
        default:
            return jtOther;
    }
}

// A long binary value, read chunk by chunk as far as its header says, never round a loop.
QByteArray ReadLongValue(MdbHandle* mdb, MdbColumn* col, const char* bound, int boundLength,
                         const QString& what) {
    if (boundLength < MDB_MEMO_OVERHEAD) return QByteArray();
    unsigned char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, bound, MDB_MEMO_OVERHEAD);
    const quint32 declared = quint32(header[0]) | quint32(header[1]) << 8 |
                             quint32(header[2]) << 16 | quint32(header[3] & 0x3F) << 24;
    QByteArray value;
    QSet<guint32> visited;
    size_t n = mdb_ole_read(mdb, col, header, 4096);
    value.append(static_cast<const char*>(col->bind_ptr), qsizetype(n));
    while (quint32(value.size()) < declared) {
        if (col->cur_blob_pg_row == 0) break;
        if (visited.contains(col->cur_blob_pg_row))
            Fail(QStringLiteral("%1 is damaged: its pages run round in a loop.").arg(what));
        visited.insert(col->cur_blob_pg_row);
        n = mdb_ole_read_next(mdb, col, header);
        if (n == 0) break;
        value.append(static_cast<const char*>(col->bind_ptr), qsizetype(n));
    }
    if (quint32(value.size()) != declared)
        Fail(QStringLiteral("%1 is damaged: %2 bytes were read where its header announces %3.")
                 .arg(what)
                 .arg(value.size())
                 .arg(declared));
    return value;
}

void CountLoad(MdbHandle* mdb, unsigned long pg) {
    const qint64 pageSize = mdb->fmt ? qint64(mdb->fmt->pg_size) : 4096;
    const qint64 pages = std::max<qint64>(1, Budget.FileBytes / std::max<qint64>(pageSize, 1));
    if (qint64(pg) >= pages)
        Fail(QStringLiteral("'%1' is damaged: it refers to page %2 of its %3 pages.")
                 .arg(Budget.Path)
                 .arg(pg)
                 .arg(pages));
    if (++Budget.Loads > pages * LoadsPerPage + SpareLoads)
        Fail(QStringLiteral("'%1' is damaged: its pages point round in a loop.").arg(Budget.Path));
}

template <typename F>
F Real(const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) Fail(QStringLiteral("The Access library lacks %1.").arg(QLatin1String(name)));
    F f;
    std::memcpy(&f, &symbol, sizeof f);
    return f;
}

}  // namespace

// Every page the Access library reads passes through these two (it calls them through its own
// symbol table, so ours come first), which count the loads against the budget above.
extern "C" ssize_t mdb_read_pg(MdbHandle* mdb, unsigned long pg) {
    using TRead = ssize_t (*)(MdbHandle*, unsigned long);
    static const TRead real = Real<TRead>("mdb_read_pg");
    CountLoad(mdb, pg);  // the page in hand too: a loop can go round one page
    return real(mdb, pg);
}

extern "C" ssize_t mdb_read_alt_pg(MdbHandle* mdb, unsigned long pg) {
    using TRead = ssize_t (*)(MdbHandle*, unsigned long);
    static const TRead real = Real<TRead>("mdb_read_alt_pg");
    CountLoad(mdb, pg);
    return real(mdb, pg);
}

int main(int argc, char** argv) {
    struct stat info {};
    const qint64 fileBytes = argc >= 2 && stat(argv[1], &info) == 0 ? qint64(info.st_size) : 0;
#if !PELIDOR_ADDRESS_SANITIZER  // which reserves far more address space than this
    const rlimit memory{MemoryLimitFor(fileBytes), MemoryLimitFor(fileBytes)};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    unsetenv("MDBICONV");
    if (argc < 2) Fail(QStringLiteral("usage: pelidor-jet-reader FILE [TABLE]"));
    const QString path = QString::fromLocal8Bit(argv[1]);
    Budget.Path = path;
    Budget.FileBytes = fileBytes;

    MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb) Fail(QStringLiteral("'%1' cannot be opened as an Access database.").arg(path));
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        Fail(QStringLiteral("'%1' is damaged: its list of tables cannot be read.").arg(path));
    mdb_set_bind_size(mdb, BindSize);

    if (argc == 2) {
        QStringList tables;
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
                tables.append(QString::fromUtf8(entry->object_name));
        }
        Write(JetWire::EncodeTables(tables));
        return 0;
    }

    const QString name = QString::fromLocal8Bit(argv[2]);
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, argv[2]);
    if (!entry || entry->object_type != MDB_TABLE)
        Fail(QStringLiteral("'%1' holds no table '%2'.").arg(path, name));
    MdbTableDef* table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table))
        Fail(QStringLiteral("'%1' is damaged: the table '%2' cannot be read.").arg(path, name));
    mdb_rewind_table(table);

    TJetTable result;
    result.Name = name;
    const unsigned int columns = table->num_cols;
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(BindSize + 1));
    std::vector<int> lengths(columns, 0);
    for (unsigned int c = 0; c < columns; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        result.Columns.append(QString::fromUtf8(col->name));
        result.Types.append(KindOf(col->col_type));
        mdb_bind_column(table, int(c) + 1, buffers[c].data(), &lengths[c]);
    }
    while (mdb_fetch_row(table)) {
        QVariantList row;
        for (unsigned int c = 0; c < columns; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            const int length = lengths[c];
            const char* data = buffers[c].data();
            const QString what = QStringLiteral("The value of '%1' in row %2 of '%3'")
                                     .arg(result.Columns[int(c)])
                                     .arg(result.Rows.size() + 1)
                                     .arg(name);
            if (length <= 0) {
                row.append(QVariant());
                continue;
            }
            switch (result.Types[int(c)]) {
                case jtBoolean:
                    row.append(QVariant(data[0] == '1'));
                    break;
                case jtInteger:
                    row.append(QVariant(QByteArray(data, length).trimmed().toLongLong()));
                    break;
                case jtBinary:
                    row.append(QVariant(ReadLongValue(mdb, col, data, length, what)));
                    break;
                default:
                    if (size_t(length) >= BindSize)
                        Fail(QStringLiteral("%1 is longer than can be read.").arg(what));
                    row.append(QVariant(QString::fromUtf8(data, length)));
            }
        }
        result.Rows.append(row);
        if (result.Rows.size() > qsizetype(table->num_rows))
            Fail(QStringLiteral("'%1' is damaged: '%2' gives more rows than the %3 it declares.")
                     .arg(path, name)
                     .arg(table->num_rows));
    }
    if (result.Rows.size() != qsizetype(table->num_rows))
        Fail(QStringLiteral("'%1' is damaged: %2 of the %3 rows of '%4' could be read.")
                 .arg(path)
                 .arg(result.Rows.size())
                 .arg(table->num_rows)
                 .arg(name));
    Write(JetWire::EncodeTable(result));
    return 0;
}
