#include "catalogue/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "text/UserText.h"

namespace {
std::string TooLong(const QByteArray& text) {
    return UserText("'%1' is too long for a QR code.")
        .arg(QString::fromUtf8(text.left(60)))
        .toStdString();
}
}  // namespace

TQrCode QrCodeOf(const QByteArray& text) {
    // The bytes are said to be UTF-8 (ECI 26): without, readers take them for Latin-1 or
    // Shift JIS, and accents come out wrong.
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M),
                                                                  &QRinput_free);
    if (!input || QRinput_appendECIheader(input.get(), 26) != 0 ||
        QRinput_append(input.get(), QR_MODE_8, int(text.size()),
                       reinterpret_cast<const unsigned char*>(text.constData())) != 0)
        throw std::runtime_error(TooLong(text));
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()),
                                                               &QRcode_free);
    if (!code) throw std::runtime_error(TooLong(text));
    TQrCode qr;
    qr.Size = code->width;
    qr.Dark.resize(size_t(qr.Size) * size_t(qr.Size));
    // Each module's lowest bit says whether it is dark.
    for (size_t i = 0; i < qr.Dark.size(); ++i) qr.Dark[i] = (code->data[i] & 1) != 0;
    return qr;
}
