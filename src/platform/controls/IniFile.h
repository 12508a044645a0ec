#pragma once

#include <QString>
#include <QStringList>

// An INI file: sections and keys match regardless of case, a missing key gives the caller's
// default, one key written leaves every other line as it was. Reads UTF-8 (with or without a
// byte-order mark), UTF-16 with a byte-order mark, and older Windows-1252 files; writes UTF-8,
// through a temporary file and a rename, so a crash never leaves half a file.
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; anything else (or an empty value) gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // Writes the file; raises std::runtime_error naming the file when it cannot.
    void UpdateFile();

    static constexpr int MaxValueLength = 2047;
    static constexpr qint64 MaxFileSize = 1024 * 1024;

private:
    int FindSection(const QString& section) const;  // line index of "[section]", or -1
    int FindKey(int sectionLine, const QString& key) const;
    static QString KeyOf(const QString& line);

    QString FFileName;
    QStringList FLines;
    bool FDirty = false;
};
