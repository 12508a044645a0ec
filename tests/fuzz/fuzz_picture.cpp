// Picture bytes, as stored in a catalogue or read from a file, in each way they are decoded.

#include "FuzzSupport.h"
#include "platform/controls/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QSize fit : {QSize(), QSize(64, 48)}) {
        try {
            (void)DecodePicture(bytes, QStringLiteral("fuzz"), fit);
        } catch (const EPictureError&) {
        }
    }
    (void)PictureSizeOf(bytes);
    try {
        (void)ReadPictureFile(WriteInput(data, size, QStringLiteral("picture.bmp")));
    } catch (const EPictureError&) {
    }
    return 0;
}
