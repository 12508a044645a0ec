// Picture bytes, as stored in a catalogue or read from a file, in each way they are decoded.

#include "FuzzSupport.h"
#include "platform/controls/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* format : {"", "BMP", "JPEG"}) {
        try {
            (void)DecodePicture(bytes, QByteArray(format), QStringLiteral("fuzz"));
        } catch (const EPictureError&) {
        }
    }
    try {
        (void)LoadPictureFile(WriteInput(data, size, QStringLiteral("picture.bmp")));
    } catch (const EPictureError&) {
    }
    return 0;
}
