// A CSV file imported into a new catalogue.

#include "FuzzSupport.h"
#include "catalogue/CsvImport.h"
#include "platform/db/DBTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString csv = WriteInput(data, size, QStringLiteral("items.csv"));
    const QString dest = FuzzFolder() + QStringLiteral("/imported.mdb");
    // The folder outlives this call, so a catalogue left there by an earlier run is removed and
    // each import starts with no file there.
    QFile::remove(dest);
    try {
        (void)ImportCsv(csv, dest);
    } catch (const std::exception&) {
    }
    QFile::remove(dest);
    return 0;
}
