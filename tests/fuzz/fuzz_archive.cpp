// An archive's list of items, read into a new catalogue: the input is the list itself, put into
// a zip as the export writes it, beside a picture one of its items may name.

#include <archive.h>
#include <archive_entry.h>

#include "FuzzSupport.h"
#include "catalogue/CatalogueArchive.h"
#include "platform/db/DBTypes.h"

namespace {

void AddEntry(archive* zip, const char* name, const char* bytes, size_t size) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(size));
    archive_write_header(zip, entry);
    archive_write_data(zip, bytes, size);
    archive_entry_free(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzFolder() + QStringLiteral("/items.zip");
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_zip_set_compression_store(zip);
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        abort();  // the scratch folder itself failed: no input can be tried
    AddEntry(zip, "catalogue.json", reinterpret_cast<const char*>(data), size);
    static const char picture[] = "\x89PNG\r\n\x1a\n";
    AddEntry(zip, "pictures/1.png", picture, sizeof picture - 1);
    archive_write_close(zip);
    archive_write_free(zip);
    const QString dest = FuzzFolder() + QStringLiteral("/unpacked.mdb");
    QFile::remove(dest);
    try {
        (void)ImportCatalogueArchive(path, dest);
    } catch (const std::exception&) {
    }
    QFile::remove(dest);
    return 0;
}
