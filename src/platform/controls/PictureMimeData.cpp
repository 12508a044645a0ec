/*
 * Offers a TPicture to other programs through the clipboard and gets one back from it.
 * TPictureMimeData announces the stored format and Qt's image type, and retrieveData serves the
 * first from the bytes and the second from a decoded image. ClipboardPicture goes from the most
 * faithful source to the least.
 */
#include "platform/controls/PictureMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "text/UserText.h"

namespace {
const QString QtImage = QStringLiteral("application/x-qt-image");
}

TPictureMimeData::TPictureMimeData(TPicture picture) : FPicture(std::move(picture)) {}

QStringList TPictureMimeData::formats() const {
    return {PictureMimeType(FPicture.Format), QtImage};
}

bool TPictureMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant TPictureMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == PictureMimeType(FPicture.Format)) return FPicture.Bytes;
    if (mimeType != QtImage && !mimeType.startsWith(QLatin1String("image/")))
        return QMimeData::retrieveData(mimeType, type);
    // The decoded image is kept, so repeated requests cost one decode.
    if (FImage.isNull()) {
        try {
            FImage = DecodePicture(FPicture.Bytes, UserText("The picture"));
        } catch (const EPictureError&) {
            return QVariant();  // checked when it was put here: not expected
        }
    }
    return FImage;
}

TPicture ClipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) throw EPictureError(UserText("The clipboard holds no picture."));
    // The program's own picture comes back as it was put there, without another check or decode.
    if (const auto* own = qobject_cast<const TPictureMimeData*>(data)) return own->Picture();
    const QString what = UserText("The picture on the clipboard");
    for (const QByteArray& format : ReadablePictureFormats()) {
        const QString mime = PictureMimeType(format);
        // The first readable format offered decides: if its bytes are damaged, the error goes to
        // the caller and no other format is tried.
        if (data->hasFormat(mime)) return CheckPicture(data->data(mime), what);
    }
    if (data->hasImage()) return PngPicture(qvariant_cast<QImage>(data->imageData()));
    // A picture file copied in a file manager.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return ReadPictureFile(url.toLocalFile());
    throw EPictureError(UserText("The clipboard holds no picture."));
}
