#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <stdexcept>

// Pictures come from files and from the catalogue; either may be damaged or hostile, so every
// decode checks what the bytes are, refuses sizes beyond a limit and treats a truncated
// picture as an error instead of showing grey filling.
class EPictureError : public std::runtime_error {
public:
    explicit EPictureError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline constexpr int MaxPictureSide = 12000;
inline constexpr int PictureAllocationLimitMB = 256;

// The picture in a file. The extension names the format (.bmp and .dib a bitmap; .jpg, .jpeg,
// .jpe and .jfif a JPEG image); other names are read by their contents (PNG and GIF too).
QImage LoadPictureFile(const QString& path);
// Picture bytes as stored in the catalogue or read from a file; format "BMP", "JPEG" or empty
// to tell it from the bytes.
QImage DecodePicture(const QByteArray& bytes, const QByteArray& format, const QString& what);
// A Windows bitmap file of the picture, as the catalogue stores it.
QByteArray EncodeBitmap(const QImage& image);
