#pragma once

#include <QByteArray>
#include <vector>

// A QR code of a text (UTF-8, medium error correction), as libqrencode makes it: a square of
// Size by Size modules, dark or light, row by row.
struct TQrCode {
    int Size = 0;
    std::vector<bool> Dark;
    bool At(int x, int y) const { return Dark[size_t(y) * size_t(Size) + size_t(x)]; }
};

// Raises std::runtime_error when the text cannot be encoded (far too long for any code).
TQrCode QrCodeOf(const QByteArray& text);
