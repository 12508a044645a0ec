// An Access file, read by the helper process as the conversion reads it: whatever the file
// holds, the program gets tables or a message, in bounded time.

#include "FuzzSupport.h"
#include "platform/jet/JetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();  // the helper is found beside the executable
    // Under the sanitizer the reader cannot limit its own memory, as it does in the program; the
    // sanitizer stops it instead, near the limit a small file gets.
    static const bool limited = qputenv("ASAN_OPTIONS", "detect_leaks=0:hard_rss_limit_mb=700");
    (void)limited;
    const QString path = WriteInput(data, size, QStringLiteral("legacy.mdb"));
    try {
        const QStringList tables = TJetReader::ListTables(path, 10000);
        for (const QString& table : tables.mid(0, 3))
            (void)TJetReader::ReadTable(path, table, 10000);
    } catch (const std::exception&) {
    }
    return 0;
}
