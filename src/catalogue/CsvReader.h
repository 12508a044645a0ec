#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// RFC 4180 records: fields split by the separator, quoted fields may hold separators, quotes
// (doubled) and line breaks; records end at CR LF or LF. Read from the file through a window of
// up to a megabyte, so that the file is never held whole; a record can be read again from where
// it began.
class TCsvReader {
public:
    TCsvReader(QFile& file, qint64 start, char separator)
        : FFile(file), FSeparator(separator), FPos(start) {}
    bool AtEnd() { return !Have(); }
    qint64 Pos() const { return FPos; }
    void Seek(qint64 pos) { FPos = pos; }
    // A quote left open at the end of the file swallowed every row after it: that is said, with
    // the line where it was opened, rather than guessed around.
    // A field longer than MaxField is kept to its first MaxField bytes and said to be cut: no
    // item holds that much, and a file of one endless field must not fill the memory.
    QList<QByteArray> Next();
    int OpenQuoteLine() const { return FOpenQuoteLine; }
    // The last record's field at that place was longer than MaxField.
    bool Cut(int column) const { return FCut.contains(column); }
    static constexpr qsizetype MaxField = 16 << 20;

private:
    static constexpr qint64 Window = 1 << 20, Sought = 512;
    bool Have();  // the byte at Pos() read into the window; false at the end
    char Peek() const { return FData[FPos - FStart]; }
    char Take() { return FData[FPos++ - FStart]; }
    QFile& FFile;
    char FSeparator;
    qint64 FPos;
    qint64 FStart = 0;
    QByteArray FData;
    int FLine = 1;
    int FOpenQuoteLine = 0;
    QList<int> FCut;  // the last record's fields that were cut
};

// What spreadsheets write: commas, or in languages whose decimal point is a comma, semicolons;
// or tabs. The header row's separator outside quotes that is most frequent (commas on a tie).
char DetectSeparator(const QByteArray& data);

// Windows-1252, what spreadsheets on that system write: Latin-1 but for 0x80-0x9F.
QString DecodeWindows1252(QByteArrayView bytes);

// Whether the bytes are UTF-8, and the text they hold.
bool DecodeUtf8(const QByteArray& bytes, QString* text);
