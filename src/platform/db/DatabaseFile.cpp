/*
 * Tells what kind of file lies at a path from its metadata and first bytes, words that finding for
 * the user, and recognises network file systems. The checks run from the outside in: existence,
 * file type, permission to open, then content. No database engine is involved, and the file is
 * opened for reading only, so inspecting it changes nothing in it.
 */
#include "platform/db/DatabaseFile.h"

#include <sys/vfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "text/UserText.h"

TDatabaseFileKind InspectDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone counts as missing.
    if (!info.exists()) return TDatabaseFileKind::Missing;
    if (!info.isFile()) return TDatabaseFileKind::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return TDatabaseFileKind::Unreadable;
    // Enough for both signatures: the SQLite one takes bytes 0 to 15, the Access one bytes 4 to
    // 18. A shorter file is no error; it simply matches neither and ends as Unknown.
    const QByteArray head = file.read(32);
    if (head.isEmpty()) return TDatabaseFileKind::Empty;
    // The signature is 15 characters and a zero byte. QByteArrayLiteral keeps that zero, so all 16
    // bytes are compared.
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return TDatabaseFileKind::SQLite;
    // Access files carry their engine's name at offset 4.
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB") return TDatabaseFileKind::Jet;
    return TDatabaseFileKind::Unknown;
}

QString DescribeDatabaseFileKind(TDatabaseFileKind kind, const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    switch (kind) {
        case TDatabaseFileKind::Missing:
            return UserText("The catalogue '%1' does not exist.").arg(name);
        case TDatabaseFileKind::NotAFile:
            return UserText("'%1' is a folder or a device, not a catalogue file.").arg(name);
        case TDatabaseFileKind::Unreadable:
            return UserText("The catalogue '%1' cannot be read: permission denied.").arg(name);
        case TDatabaseFileKind::Empty:
            return UserText(
                       "The catalogue '%1' is an empty file (0 bytes): it holds no items. "
                       "Replace it with a catalogue, or delete it and create a new one with "
                       "'pelidor-db create'.")
                .arg(name);
        case TDatabaseFileKind::Jet:
            return UserText(
                       "'%1' is a Microsoft Access (Jet) database, the format of the older "
                       "Windows version. It cannot be opened as it is: it must first be "
                       "converted into a catalogue of this program.")
                .arg(name);
        case TDatabaseFileKind::Unknown:
            return UserText(
                       "'%1' is not a catalogue database: its contents are of an unknown kind "
                       "(a damaged file, or a file of another program).")
                .arg(name);
        // Nothing to complain about: the empty string returned below tells the caller so.
        case TDatabaseFileKind::SQLite:
            break;
    }
    return QString();
}

bool OnNetworkFileSystem(const QString& path) {
    struct statfs info {};
    // The folder is asked rather than the file, so the answer is also available for a file that
    // has yet to be created.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A folder that cannot be queried, for example because it does not exist, counts as local.
    if (statfs(folder.constData(), &info) != 0) return false;
    // The kernel's numbers for these file systems (linux/magic.h).
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
            return true;
        default:
            return false;
    }
}
