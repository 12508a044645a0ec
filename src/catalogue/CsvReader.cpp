/*
 * Splits a file into records of raw byte fields, and finds the separator and text encoding such a
 * file needs. Next asks Have before each Peek or Take, because Have moves the window of file bytes
 * along once FPos has left it. DecodeUtf8 says whether bytes are valid UTF-8, while
 * DecodeWindows1252 makes text of any bytes.
 */
#include "catalogue/CsvReader.h"

#include <QDir>
#include <QStringDecoder>

#include "platform/db/DBTypes.h"
#include "text/UserText.h"

QList<QByteArray> TCsvReader::Next() {
    QList<QByteArray> fields;
    QByteArray field;
    bool quoted = false, wasQuoted = false;
    int quoteLine = 0;
    FCut.clear();
    // The field being read is not in fields yet, so fields.size() is its place: a third field that
    // grows too long is noted once, as 2.
    const auto keep = [&](char c) {
        if (field.size() < MaxField)
            field += c;
        else if (FCut.isEmpty() || FCut.last() != fields.size())
            FCut << int(fields.size());
    };
    while (Have()) {
        const char c = Take();
        if (c == '\n') ++FLine;
        if (quoted) {
            if (c == '"') {
                // Have comes first because the window may end between the two quotes.
                if (Have() && Peek() == '"') {
                    keep('"');
                    Take();
                } else {
                    quoted = false;
                }
            } else {
                keep(c);
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = FLine;
        } else if (c == FSeparator) {
            fields << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\n' || c == '\r') {
            // CR LF is taken as one break; an LF left behind would come back as an empty record.
            if (c == '\r' && Have() && Peek() == '\n') {
                Take();
                ++FLine;
            } else if (c == '\r') {
                ++FLine;
            }
            break;
        } else {
            keep(c);
        }
    }
    if (quoted) FOpenQuoteLine = quoteLine;
    fields << field;
    return fields;
}

bool TCsvReader::Have() {
    if (FPos >= FStart && FPos < FStart + FData.size()) return true;
    if (!FFile.seek(FPos)) return false;
    // Going on from the window: a larger one, up to Window; a record sought elsewhere: a
    // small one, as most records are.
    const bool goingOn = !FData.isEmpty() && FPos == FStart + FData.size();
    // Reading straight on from 512 bytes takes eleven doublings to reach 1 MiB.
    const qint64 size = goingOn ? std::min<qint64>(FData.size() * 2, Window) : Sought;
    FStart = FPos;
    FData = FFile.read(size);
    // An empty read means the end or a failure; only the error state tells them apart.
    if (FFile.error() != QFileDevice::NoError)
        throw EDatabaseError(
            UserText("The file '%1' cannot be read: %2")
                .arg(QDir::toNativeSeparators(FFile.fileName()), FFile.errorString()));
    return !FData.isEmpty();
}

char DetectSeparator(const QByteArray& data) {
    int counts[3] = {0, 0, 0};
    const char separators[3] = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : data) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        for (int i = 0; i < 3; ++i)
            if (c == separators[i]) ++counts[i];
    }
    int best = 0;
    // A later separator needs strictly more: a;b;c,d counts 1, 2, 0 and gives the semicolon.
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best]) best = i;
    return separators[best];
}

QString DecodeWindows1252(QByteArrayView bytes) {
    static const char16_t High[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the cast, 0xE9 would be negative where char is signed.
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
    return text;
}

bool DecodeUtf8(const QByteArray& bytes, QString* text) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decode(bytes);
    return !decode.hasError();
}
