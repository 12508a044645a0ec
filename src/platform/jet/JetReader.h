#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

// Reads tables of Access (Jet) database files. The reading itself runs in a child process with
// a time and a memory limit, so a damaged file that makes the reader loop or crash becomes a
// clear error here instead of a hung or dead program.
class EJetError : public std::runtime_error {
public:
    explicit EJetError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// Column kinds, as the file declares them.
enum TJetColumnType { jtOther = 0, jtBoolean, jtInteger, jtText, jtMemo, jtBinary };

struct TJetTable {
    QString Name;
    QStringList Columns;
    QList<int> Types;                            // TJetColumnType of each column
    QList<QVariantList> Rows;                    // null, bool, qlonglong, QString or QByteArray
    int ColumnIndex(const QString& name) const;  // regardless of case; -1 when absent
};

class TJetReader {
public:
    static constexpr int DefaultTimeoutMs = 120000;
    // More than any catalogue's table: an answer past it is refused, the reader stopped.
    static constexpr qint64 MaxAnswerBytes = 512LL * 1024 * 1024;
    // Asked several times a second while the reader works; false stops it (the user cancelled).
    using TKeepGoing = std::function<bool()>;

    static QStringList ListTables(const QString& path, int timeoutMs = DefaultTimeoutMs,
                                  const TKeepGoing& keepGoing = {});
    static TJetTable ReadTable(const QString& path, const QString& table,
                               int timeoutMs = DefaultTimeoutMs, const TKeepGoing& keepGoing = {});
    // The helper program that does the reading, beside the running executable.
    static QString HelperProgram();
};

// The wire between the helper and the program: what the helper writes on its standard output.
namespace JetWire {
QByteArray EncodeError(const QString& message);
QByteArray EncodeTables(const QStringList& tables);
QByteArray EncodeTable(const TJetTable& table);
// Raises EJetError with the helper's message when it reported one, or when the bytes are cut.
QStringList DecodeTables(const QByteArray& bytes);
TJetTable DecodeTable(const QByteArray& bytes);
}  // namespace JetWire
