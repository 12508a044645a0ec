#include "platform/controls/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

#include "text/UserText.h"

namespace {

QString DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(
            QStringDecoder::Utf16);  // the mark gives the byte order and is dropped
        return utf16(bytes);
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // held back for a next call. Older text whose last byte is an accented letter is thus still
    // recognised as not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion has to run before hasError is asked, since it is what finds the errors.
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Not UTF-8: a file written by the older version, in Windows-1252 (Latin-1 but for 0x80-0x9F).
    static const char16_t High[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString result;
    result.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x85 takes High[5]; a byte outside 0x80-0x9F is its own code point, so 0xE9 becomes
        // U+00E9.
        result.append(b >= 0x80 && b < 0xA0 ? QChar(High[b - 0x80]) : QChar(b));
    }
    return result;
}

bool IsSectionLine(QStringView line) {
    const QStringView t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
}

QStringView SectionName(QStringView line) {
    const QStringView t = line.trimmed();
    return t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
}

// A line's key, read where it stands: a window's texts are found line by line among many.
QStringView KeyIn(QStringView line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : line.left(eq).trimmed();
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {
    // Only a file is read, never a device or a pipe (whose reading would not end), and never
    // more than any settings file takes (the settings put such a file aside).
    if (!QFileInfo(fileName).isFile()) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) return;
    QString text = DecodeText(bytes);
    text.replace(QChar(0), QChar(0xFFFD));  // junk bytes must not end a text early
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FLines = text.split(QLatin1Char('\n'));
    if (!FLines.isEmpty() && FLines.last().isEmpty()) FLines.removeLast();
}

QString TIniFile::KeyOf(const QString& line) { return KeyIn(line).toString(); }

// The first of several sections with the same name wins; the keys of later ones are not found.
int TIniFile::FindSection(const QString& section) const {
    for (int i = 0; i < FLines.size(); ++i)
        if (IsSectionLine(FLines[i]) &&
            SectionName(FLines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString& key) const {
    if (sectionLine < 0) return -1;
    for (int i = sectionLine + 1; i < FLines.size() && !IsSectionLine(FLines[i]); ++i)
        if (const QStringView k = KeyIn(FLines[i]);
            !k.isEmpty() && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FindKey(FindSection(section), key) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    const int s = FindSection(section);
    if (s < 0) return keys;
    for (int i = s + 1; i < FLines.size() && !IsSectionLine(FLines[i]); ++i)
        if (!KeyOf(FLines[i]).isEmpty()) keys.append(KeyOf(FLines[i]));
    return keys;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    const int line = FindKey(FindSection(section), key);
    if (line < 0) return defaultValue;
    const QString& text = FLines[line];
    // Only the first equals sign separates, so "a=b=c" gives "b=c". Spaces around the value are
    // kept.
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).left(MaxValueLength);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    // "0x1F" gives 31. A number too large for int, such as 0xFFFFFFFF, clears ok and gives the
    // default, as does the empty text of a missing key.
    return ok ? value : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // A value is one line: line breaks inside it would make keys of their own.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int s = FindSection(section);
    if (s < 0) {
        // One blank line sets a new section off from what precedes it, unless a blank line is
        // already there.
        if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty()) FLines.append(QString());
        FLines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        s = int(FLines.size()) - 1;
    }
    const int line = FindKey(s, key);
    const QString text = key + QLatin1Char('=') + flat;
    if (line >= 0) {
        // An unchanged line leaves FDirty alone, so saving the same settings again does not touch
        // the disk.
        if (FLines[line] == text) return;
        FLines[line] = text;
    } else {
        // With "[A]", "x=1", "", "[B]", a new key for A first finds at = 3, the next section, then
        // steps back over the blank line and is inserted at 2.
        int at = s + 1;
        while (at < FLines.size() && !IsSectionLine(FLines[at])) ++at;
        while (at > s + 1 && FLines[at - 1].trimmed().isEmpty())
            --at;  // before the blank lines that end it
        FLines.insert(at, text);
    }
    FDirty = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::UpdateFile() {
    if (!FDirty && QFile::exists(FFileName)) return;
    const QString name = QDir::toNativeSeparators(FFileName);
    // The file is replaced through a link to it; what is no file is never written over.
    const QFileInfo target(FFileName);
    if (target.exists() && !target.isFile() && !target.isDir())
        throw std::runtime_error(
            UserText("The settings file '%1' is no file (a device or a pipe) and cannot "
                     "be put aside; it is neither read nor written.")
                .arg(name)
                .toStdString());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(UserText("The settings file '%1' cannot be written: %2.")
                                     .arg(name, file.errorString())
                                     .toStdString());
    file.write((FLines.join(QLatin1String("\n")) + QLatin1Char('\n')).toUtf8());
    // A write that failed in the device's buffer shows only at the flush: commit alone would
    // put the short file in place and say it succeeded.
    if (!file.flush() || !file.commit())
        throw std::runtime_error(UserText("The settings file '%1' cannot be written: %2.")
                                     .arg(name, file.errorString())
                                     .toStdString());
    FDirty = false;
}
