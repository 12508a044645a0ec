// An Access file, read by the helper process as the conversion reads it: whatever the file
// holds, the program gets tables or a message, in bounded time.

#include "FuzzSupport.h"
#include "platform/jet/JetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();  // the helper is found beside the executable
    const QString path = WriteInput(data, size, QStringLiteral("legacy.mdb"));
    try {
        const QStringList tables = TJetReader::ListTables(path, 10000);
        for (const QString& table : tables.mid(0, 3))
            (void)TJetReader::ReadTable(path, table, 10000);
    } catch (const std::exception&) {
    }
    return 0;
}
