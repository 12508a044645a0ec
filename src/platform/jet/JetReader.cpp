/*
 * Reads Access files through a separate helper program and decodes what it writes to its standard
 * output. Each listing or table read starts one process, gathers its whole output under limits of
 * time and size, then checks the header before decoding the rest. The JetWire encoders and
 * decoders share one QDataStream layout, so a change to one side needs the same change to the
 * other. Failures of either step are raised as EJetError.
 */
#include "platform/jet/JetReader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include "text/UserText.h"

namespace {
constexpr quint32 Magic = 0x504A5231;  // "PJR1"

// Returns the output once the process has ended. An exit code other than zero is not looked at
// here: the status inside the answer tells of an error, and CheckHeader raises it.
QByteArray RunHelper(const QStringList& args, int timeoutMs,
                     const TJetReader::TKeepGoing& keepGoing) {
    QProcess helper;
    helper.setProgram(TJetReader::HelperProgram());
    helper.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MDBICONV"));  // texts must come as UTF-8
    helper.setProcessEnvironment(env);
    helper.start();
    if (!helper.waitForStarted(10000))
        throw EJetError(
            UserText("The Access file reader (%1) could not be started: %2.")
                .arg(QDir::toNativeSeparators(TJetReader::HelperProgram()), helper.errorString()));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (helper.state() != QProcess::NotRunning) {
        // The limit covers the whole run, not each wait, and counts from after the start.
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0) {
            helper.kill();
            helper.waitForFinished(5000);
            throw EJetError(
                UserText("'%1' could not be read within %2 seconds: the file is damaged, or far "
                         "larger than a catalogue.")
                    .arg(QDir::toNativeSeparators(args.value(0)))
                    .arg(timeoutMs / 1000));
        }
        // Waits 200 ms at most, so a silent helper still lets the time limit and keepGoing be
        // looked at about five times a second; with 50 ms left it waits only 50.
        helper.waitForReadyRead(std::min(left, 200));
        out += helper.readAllStandardOutput();
        const QString shown = QDir::toNativeSeparators(args.value(0));
        if (keepGoing && !keepGoing()) {
            helper.kill();
            helper.waitForFinished(5000);
            throw EJetError(UserText("The reading of '%1' was cancelled.").arg(shown));
        }
        // Measured after each read, so a runaway answer is stopped while it grows rather than once
        // it is complete.
        if (out.size() > TJetReader::MaxAnswerBytes) {
            helper.kill();
            helper.waitForFinished(5000);
            throw EJetError(UserText("'%1' gave far more data than a catalogue holds (over %2 MB); "
                                     "it was not read.")
                                .arg(shown)
                                .arg(TJetReader::MaxAnswerBytes / (1024 * 1024)));
        }
    }
    // Output that came between the last read and the process's end is still buffered; without this
    // the answer could lose its tail.
    out += helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit)
        throw EJetError(
            UserText(
                "Reading '%1' failed: the reader stopped (the file is damaged, or it needed more "
                "memory than allowed).")
                .arg(QDir::toNativeSeparators(args.value(0))));
    return out;
}

// Leaves the stream just past the status, where the decoders go on with their own data.
void CheckHeader(QDataStream& in) {
    quint32 magic = 0;
    qint32 status = -1;
    in >> magic >> status;
    if (in.status() != QDataStream::Ok || magic != Magic)
        throw EJetError(UserText("The Access file reader gave no usable answer."));
    // After a status other than zero the only thing that follows is the message, as EncodeError
    // writes it.
    if (status != 0) {
        QString message;
        in >> message;
        throw EJetError(message);
    }
}
}  // namespace

int TJetTable::ColumnIndex(const QString& name) const {
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The path beside the program is also the answer when neither file exists, so the error about
// starting names that one.
QString TJetReader::HelperProgram() {
    // Beside the program in a build or a portable copy; in libexec once installed.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/pelidor-jet-reader");
    const QString installed = folder + QStringLiteral("/../libexec/pelidor/pelidor-jet-reader");
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed)
               ? beside
               : QFileInfo(installed).canonicalFilePath();
}

QStringList TJetReader::ListTables(const QString& path, int timeoutMs,
                                   const TKeepGoing& keepGoing) {
    return JetWire::DecodeTables(RunHelper({path}, timeoutMs, keepGoing));
}

TJetTable TJetReader::ReadTable(const QString& path, const QString& table, int timeoutMs,
                                const TKeepGoing& keepGoing) {
    return JetWire::DecodeTable(RunHelper({path, table}, timeoutMs, keepGoing));
}

QByteArray JetWire::EncodeError(const QString& message) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Magic << qint32(1) << message;
    return bytes;
}

QByteArray JetWire::EncodeTables(const QStringList& tables) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Magic << qint32(0) << tables;
    return bytes;
}

QByteArray JetWire::EncodeTable(const TJetTable& t) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The row count goes ahead of the rows because DecodeTable needs it to know how many to read.
    out << Magic << qint32(0) << t.Name << t.Columns << t.Types << qint32(t.Rows.size());
    for (const QVariantList& row : t.Rows) out << row;
    return bytes;
}

QStringList JetWire::DecodeTables(const QByteArray& bytes) {
    QDataStream in(bytes);
    CheckHeader(in);
    QStringList tables;
    in >> tables;
    if (in.status() != QDataStream::Ok)
        throw EJetError(UserText("The Access file reader's answer is cut short."));
    return tables;
}

TJetTable JetWire::DecodeTable(const QByteArray& bytes) {
    QDataStream in(bytes);
    CheckHeader(in);
    TJetTable t;
    qint32 rows = 0;
    in >> t.Name >> t.Columns >> t.Types >> rows;
    // Stops at the first failed read: an answer that promises 1000 rows but holds 10 ends at the
    // eleventh, and the status then raises the error below.
    for (qint32 i = 0; i < rows && in.status() == QDataStream::Ok; ++i) {
        QVariantList row;
        in >> row;
        t.Rows.append(row);
    }
    if (in.status() != QDataStream::Ok || t.Rows.size() != rows)
        throw EJetError(UserText("The Access file reader's answer is cut short."));
    return t;
}
