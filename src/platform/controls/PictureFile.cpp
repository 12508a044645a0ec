#include "platform/controls/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <cstring>

#include "text/UserText.h"

namespace {

QByteArray FormatOfBytes(const QByteArray& b) {
    if (b.startsWith("BM")) return "BMP";
    if (b.startsWith("\xFF\xD8\xFF")) return "JPEG";
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return "PNG";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "GIF";
    return QByteArray();
}

QByteArray FormatOfName(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib")) return "BMP";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
        ext == QLatin1String("jpe") || ext == QLatin1String("jfif"))
        return "JPEG";
    return QByteArray();
}

// Collects what an image reader complains about while it decodes: a truncated or corrupt
// picture decodes "successfully" otherwise.
QStringList* Complaints = nullptr;
QtMessageHandler PreviousHandler = nullptr;
void CollectComplaint(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (Complaints && type == QtWarningMsg)
        Complaints->append(message);
    else if (PreviousHandler)
        PreviousHandler(type, context, message);
}

// Whether every part of a PNG picture fits in its bytes: the decoder sets aside room for a part
// as long as the part claims to be before reading it, so a few hundred bytes could claim (and
// cost) gigabytes.
bool PngPartsFit(const QByteArray& b) {
    qsizetype at = 8;  // after the signature
    while (at + 8 <= b.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
        const quint64 length =
            quint64(p[0]) << 24 | quint64(p[1]) << 16 | quint64(p[2]) << 8 | p[3];
        if (length > quint64(b.size() - at - 8)) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        at += 12 + qsizetype(length);  // length, type, data, check
    }
    return true;  // cut short: the decoder says so
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes, const QByteArray& format, const QString& what) {
    if (bytes.isEmpty())
        throw EPictureError(UserText("%1 is empty: it holds no picture.").arg(what));
    const QByteArray actual = FormatOfBytes(bytes);
    if (actual.isEmpty())
        throw EPictureError(
            UserText("%1 is not a picture this program can read (bitmap, JPEG, PNG or GIF).")
                .arg(what));
    if (!format.isEmpty() && actual != format)
        throw EPictureError(
            UserText("%1 is not a %2 picture: its contents are %3.")
                .arg(what, format == "BMP" ? UserText("bitmap") : QString::fromLatin1(format),
                     QString::fromLatin1(actual)));
    if (actual == "PNG" && !PngPartsFit(bytes))
        throw EPictureError(
            UserText("%1 is damaged: a part of it claims more bytes than the picture has.")
                .arg(what));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, actual);
    reader.setAllocationLimit(PictureAllocationLimitMB);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw EPictureError(UserText("%1 is damaged: its size cannot be read.").arg(what));
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        throw EPictureError(
            UserText("%1 is too large to show safely: %2 by %3 pixels (at most %4 on a side).")
                .arg(what)
                .arg(size.width())
                .arg(size.height())
                .arg(MaxPictureSide));
    QStringList complaints;
    Complaints = &complaints;
    PreviousHandler = qInstallMessageHandler(CollectComplaint);
    QImage image = reader.read();
    qInstallMessageHandler(PreviousHandler);
    Complaints = nullptr;
    if (image.isNull())
        throw EPictureError(
            UserText("%1 is damaged and cannot be read (%2).").arg(what, reader.errorString()));
    if (!complaints.isEmpty())
        throw EPictureError(UserText("%1 is damaged: %2").arg(what, complaints.first().trimmed()));
    return image;
}

QImage LoadPictureFile(const QString& path) {
    const QString what = UserText("The file '%1'").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureError(UserText("%1 cannot be read: %2.").arg(what, file.errorString()));
    if (file.size() > qint64(PictureAllocationLimitMB) * 1024 * 1024)
        throw EPictureError(UserText("%1 is too large for a picture.").arg(what));
    return DecodePicture(file.readAll(), FormatOfName(path), what);
}

QByteArray EncodeBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A bitmap holds no alpha channel worth keeping: flatten onto white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!flat.save(&buffer, "BMP"))
        throw EPictureError(UserText("The picture could not be converted to a bitmap."));
    return bytes;
}
