/*
 * Identifies, checks, decodes and re-encodes pictures held as bytes. Decoding goes through
 * TCheckedReader, whose constructor settles format, part lengths and size before Read spends time
 * and memory on pixels; a failure in either raises EPictureError. CheckPicture keeps the original
 * bytes once a small trial decode succeeds, while ScaledPicture and PngPicture make new bytes
 * through Encoded. The list of readable formats is worked out once and decides both what
 * PictureFormatOf accepts and which file patterns are offered.
 */
#include "platform/controls/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <cstring>
#include <mutex>

#include "text/UserText.h"

namespace {

// Formats told by their first bytes, before any plug-in guesses.
QByteArray FormatOfSignature(const QByteArray& b) {
    if (b.startsWith("BM")) return "bmp";
    if (b.startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return "png";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "gif";
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return "webp";
    if (b.startsWith("II*\0") || b.startsWith("MM\0*")) return "tiff";
    return QByteArray();
}

// Collects what an image reader complains about while it decodes, on the thread that decodes:
// a truncated or corrupt picture decodes "successfully" otherwise.
thread_local QStringList* Complaints = nullptr;
QtMessageHandler PreviousHandler = nullptr;
// Takes warnings only on a thread that has a TComplaints alive at that moment; other messages go
// on to the handler that was there before.
void CollectComplaint(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (Complaints && type == QtWarningMsg)
        Complaints->append(message);
    else if (PreviousHandler)
        PreviousHandler(type, context, message);
}
// Collects for as long as it lives. The handler is installed once for the whole process and stays.
// Keep at most one alive per thread: the destructor sets the pointer to null, which would also end
// the collecting of an outer one.
struct TComplaints {
    QStringList List;
    TComplaints() {
        static std::once_flag installed;
        std::call_once(installed,
                       [] { PreviousHandler = qInstallMessageHandler(CollectComplaint); });
        Complaints = &List;
    }
    ~TComplaints() { Complaints = nullptr; }
};

// Whether every part of a PNG picture fits in its bytes: the decoder sets aside room for a part
// as long as the part claims to be before reading it, so a few hundred bytes could claim (and
// cost) gigabytes.
bool PngPartsFit(const QByteArray& b) {
    qsizetype at = 8;  // after the signature
    while (at + 8 <= b.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
        // The length is stored high byte first: 00 00 01 00 is 256. Widening before the shift
        // keeps a top byte of 0x80 or more from overflowing int.
        const quint64 length =
            quint64(p[0]) << 24 | quint64(p[1]) << 16 | quint64(p[2]) << 8 | p[3];
        // The loop condition guarantees 8 bytes after at, so the subtraction cannot go below zero.
        if (length > quint64(b.size() - at - 8)) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        // A first part with 13 bytes of data moves at from 8 to 33. The length was checked against
        // the bytes left, so the sum stays small.
        at += 12 + qsizetype(length);  // length, type, data, check
    }
    return true;  // cut short: the decoder says so
}

// The Rotate90 bit is also set in the 270-degree turn and in the mirrored quarter turns, so this
// one test covers each case where width and height change places.
bool Turned(const QImageReader& reader) {
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// A reader over the bytes, checked as far as the header tells: format and size.
struct TCheckedReader {
    // Buffer stands before Reader so that it is destroyed after it: the reader keeps a pointer to
    // it.
    QBuffer Buffer;
    QImageReader Reader;
    QByteArray Format;
    QSize Shown;
    TCheckedReader(const QByteArray& bytes, const QString& what) {
        if (bytes.isEmpty())
            throw EPictureError(UserText("%1 is empty: it holds no picture.").arg(what));
        Format = PictureFormatOf(bytes);
        if (Format.isEmpty())
            throw EPictureError(
                UserText("%1 is not a picture this program can read (%2).")
                    .arg(what, QString::fromLatin1(ReadablePictureFormats().join(", ")).toUpper()));
        if (Format == "png" && !PngPartsFit(bytes))
            throw EPictureError(
                UserText("%1 is damaged: a part of it claims more bytes than the picture has.")
                    .arg(what));
        Buffer.setData(bytes);
        Buffer.open(QIODevice::ReadOnly);
        Reader.setDevice(&Buffer);
        Reader.setFormat(Format);
        Reader.setAutoTransform(true);
        // The side limit alone does not bound memory: 12000 by 12000 pixels at 4 bytes each take
        // about 549 MB. In Qt this limit is static and holds for every reader in the process.
        Reader.setAllocationLimit(PictureAllocationLimitMB);
        const QSize size = Reader.size();
        if (!size.isValid() || size.isEmpty())
            throw EPictureError(UserText("%1 is damaged: its size cannot be read.").arg(what));
        if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
            throw EPictureError(
                UserText("%1 is too large to show safely: %2 by %3 pixels (at most %4 on a side).")
                    .arg(what)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(MaxPictureSide));
        // The reader reports the size as stored, before turning: a 4000 by 3000 photo with a
        // quarter turn is shown as 3000 by 4000.
        Shown = Turned(Reader) ? size.transposed() : size;
    }
    // Decodes the picture, shrunk to fit but never enlarged; an invalid or empty fit means full
    // size. Call it once per object, since it reads the buffer onwards from where the header check
    // left it.
    QImage Read(const QString& what, QSize fit) {
        if (fit.isValid() && !fit.isEmpty() &&
            (Shown.width() > fit.width() || Shown.height() > fit.height())) {
            // A 12000 by 10 strip fitted into 512 by 512 would get height 512 * 10 / 12000 = 0,
            // hence the minimum of one pixel.
            const QSize target = Shown.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            // Scaling comes before turning, so the target goes back to stored orientation: shown
            // 3000 by 4000 fits 512 as 384 by 512, and the reader is given 512 by 384.
            Reader.setScaledSize(Turned(Reader) ? target.transposed() : target);
        }
        TComplaints complaints;
        QImage image = Reader.read();
        if (image.isNull())
            throw EPictureError(
                UserText("%1 is damaged and cannot be read (%2).").arg(what, Reader.errorString()));
        // An image came back, but a warning during decoding is taken as damage; the first one goes
        // into the message.
        if (!complaints.List.isEmpty())
            throw EPictureError(
                UserText("%1 is damaged: %2").arg(what, complaints.List.first().trimmed()));
        return image;
    }
};

QByteArray Encoded(const QImage& image, const QByteArray& format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's own default in place.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image))
        throw EPictureError(UserText("The picture could not be written as %1: %2")
                                .arg(QString::fromLatin1(format).toUpper(), writer.errorString()));
    return bytes;
}

}  // namespace

QList<QByteArray> ReadablePictureFormats() {
    // Built on the first call and kept, so image plug-ins that become available later are not
    // noticed.
    static const QList<QByteArray> formats = [] {
        QList<QByteArray> all;
        for (const QByteArray& f : QImageReader::supportedImageFormats()) {
            const QByteArray name = f.toLower();
            // Drawings, not pictures: they have no size of their own to keep.
            if (name == "svg" || name == "svgz") continue;
            // Other names of the same formats.
            if (name == "jpg" || name == "tif" || name == "dib") continue;
            all << name;
        }
        return all;
    }();
    return formats;
}

QStringList PictureFilePatterns() {
    static const QStringList patterns = [] {
        QStringList all;
        const QMimeDatabase mimes;
        for (const QByteArray& format : ReadablePictureFormats()) {
            const QStringList globs = mimes.mimeTypeForName(PictureMimeType(format)).globPatterns();
            // A type for which the MIME database has no patterns falls back to the format's name,
            // such as "*.webp".
            for (const QString& glob :
                 globs.isEmpty() ? QStringList{QStringLiteral("*.") + QString::fromLatin1(format)}
                                 : globs)
                if (!all.contains(glob)) all << glob;
        }
        // The older names the program always read.
        for (const char* old : {"*.dib", "*.jpe", "*.jfif"})
            if (!all.contains(QLatin1String(old))) all << QLatin1String(old);
        return all;
    }();
    return patterns;
}

QString PictureMimeType(const QByteArray& format) {
    if (format == "bmp") return QStringLiteral("image/bmp");
    if (format == "ico") return QStringLiteral("image/vnd.microsoft.icon");
    if (format == "icns") return QStringLiteral("image/x-icns");
    if (format == "tga") return QStringLiteral("image/x-tga");
    if (format == "wbmp") return QStringLiteral("image/vnd.wap.wbmp");
    if (format == "mng") return QStringLiteral("video/x-mng");
    if (format == "pbm" || format == "pgm" || format == "ppm" || format == "xbm" || format == "xpm")
        return QStringLiteral("image/x-portable-anymap");
    // The remaining names are their own subtype: "jpeg" gives "image/jpeg".
    return QStringLiteral("image/") + QString::fromLatin1(format);
}

QByteArray PictureFormatOf(const QByteArray& bytes) {
    const QList<QByteArray>& readable = ReadablePictureFormats();
    QByteArray format = FormatOfSignature(bytes);
    // The plug-ins are asked only when the signature told nothing. Their short names are changed
    // to the long ones because the readable list leaves "jpg" and "tif" out.
    if (format.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        format = QImageReader::imageFormat(&buffer).toLower();
        if (format == "jpg") format = "jpeg";
        if (format == "tif") format = "tiff";
    }
    // A recognised signature is not enough: without a plug-in that reads the format, the result is
    // still empty.
    return readable.contains(format) ? format : QByteArray();
}

QSize PictureSizeOf(const QByteArray& bytes) {
    try {
        // No name is needed here, as the message is dropped with the exception. Pixels are not
        // decoded, so a valid size does not prove the picture whole.
        return TCheckedReader(bytes, QString()).Shown;
    } catch (const EPictureError&) {
        return QSize();
    }
}

TPicture CheckPicture(const QByteArray& bytes, const QString& what) {
    TCheckedReader checked(bytes, what);
    // Decoded whole, but small: a damaged end is found as surely, at a fraction of the cost.
    (void)checked.Read(what, QSize(512, 512));
    // The size is that of the full picture, not of the 512-pixel trial image, which is thrown
    // away.
    return TPicture{bytes, checked.Format, checked.Shown};
}

TPicture ReadPictureFile(const QString& path) {
    const QString what = UserText("The file '%1'").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureError(UserText("%1 cannot be read: %2.").arg(what, file.errorString()));
    // Tested before readAll so that a huge file is not loaded first. The limit is 268435456 bytes;
    // qint64 keeps the product from overflowing should the constant reach 2048.
    if (file.size() > qint64(PictureAllocationLimitMB) * 1024 * 1024)
        throw EPictureError(UserText("%1 is too large for a picture.").arg(what));
    return CheckPicture(file.readAll(), what);
}

QImage DecodePicture(const QByteArray& bytes, const QString& what, QSize fit) {
    TCheckedReader checked(bytes, what);
    return checked.Read(what, fit);
}

// A 4000 by 3000 picture with longest 1600 becomes 1600 by 1200. One that is already small enough
// keeps its size but is still encoded anew. The turn is now in the pixels, so the size comes from
// the decoded image.
TPicture ScaledPicture(const TPicture& picture, int longest) {
    const QImage image =
        DecodePicture(picture.Bytes, UserText("The picture"), QSize(longest, longest));
    const bool photo = picture.Format == "jpeg" || picture.Format == "webp";
    // A photo format that the installed plug-ins can read but not write falls back to PNG.
    const QByteArray format =
        photo && QImageWriter::supportedImageFormats().contains(picture.Format) ? picture.Format
                                                                                : "png";
    return TPicture{Encoded(image, format, format == "png" ? -1 : 90), format, image.size()};
}

TPicture PngPicture(const QImage& image) {
    if (image.isNull()) throw EPictureError(UserText("The clipboard holds no picture."));
    return TPicture{Encoded(image, "png", -1), "png", image.size()};
}
