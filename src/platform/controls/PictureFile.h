#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Pictures come from files, the clipboard and the catalogue; any of them may be damaged or
// hostile, so every decode checks what the bytes are, refuses sizes beyond a limit and treats a
// truncated picture as an error instead of showing grey filling.
class EPictureError : public std::runtime_error {
public:
    explicit EPictureError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline constexpr int MaxPictureSide = 12000;
inline constexpr int PictureAllocationLimitMB = 256;

// A picture as it is stored: the bytes of its own format (a photo stays the JPEG it came as).
struct TPicture {
    QByteArray Bytes;
    QByteArray Format;  // as the image plug-ins name it: "jpeg", "png", "webp", "bmp"...
    QSize Size;         // as shown, its orientation (EXIF) applied
};

// The raster formats the installed image plug-ins read, and their file-name patterns.
QList<QByteArray> ReadablePictureFormats();
QStringList PictureFilePatterns();
QString PictureMimeType(const QByteArray& format);

// The format the bytes are in (told by their contents, never by a name); empty when none of
// the readable ones.
QByteArray PictureFormatOf(const QByteArray& bytes);

// The size a picture's header claims, as shown; empty when it cannot be told.
QSize PictureSizeOf(const QByteArray& bytes);

// Picture bytes checked: a format this program reads, within the size limit, decoding whole.
// what names them in a message ("The file 'x.jpg'").
TPicture CheckPicture(const QByteArray& bytes, const QString& what);
// A picture file's own bytes, checked.
TPicture ReadPictureFile(const QString& path);

// The picture decoded, upright: whole, or no larger than fit with its proportions kept (a JPEG
// then decodes at a fraction of its size).
QImage DecodePicture(const QByteArray& bytes, const QString& what, QSize fit = QSize());

// The picture made smaller, its longest side at most longest, in its own family: a photo format
// as JPEG or WebP of quality 90, any other as PNG (lossless).
TPicture ScaledPicture(const TPicture& picture, int longest);
// An image with no bytes of its own (as a clipboard holds it), kept losslessly as PNG.
TPicture PngPicture(const QImage& image);
