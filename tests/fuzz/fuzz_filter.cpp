// A filter text, parsed as the table parses the tree's filters.

#include <cstdint>

#include "platform/db/DBTypes.h"
#include "platform/db/FilterText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)ParseFilterText(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::exception&) {
    }
    return 0;
}
