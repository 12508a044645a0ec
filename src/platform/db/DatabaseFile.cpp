/*
 * Sorts the thing at a path into a kind by its file type and then by at most its first 32 bytes,
 * words that kind for the user, and asks the kernel whether a path is on a network file system.
 * InspectDatabaseFile goes from the file system's answers to the bytes, which FirstBytes reads;
 * DescribeDatabaseFileKind takes the resulting kind. The functions share no state, so they can be
 * called in any order.
 */
#include "platform/db/DatabaseFile.h"

#include <sqlite3.h>
#include <sys/vfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "text/UserText.h"

namespace {

// Read through SQLite's own file layer: closing a file drops every lock this process holds on it,
// those of its open catalogue too (and another program may then take the catalogue's log away
// from under it); SQLite's layer keeps such a file open until the locks go. Null: not readable.
QByteArray FirstBytes(const QString& path, int count) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return {};
    // Held in a variable because the file layer may keep this pointer until xClose.
    const QByteArray name = QFile::encodeName(path);
    // The layer says how large its file object is, and xOpen builds it in this room. The room
    // starts zeroed, so pMethods stays null unless xOpen sets it.
    std::vector<char> room(size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(room.data());
    int opened = 0;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                   &opened) != SQLITE_OK) {
        // A failed xOpen that has set pMethods still has to be closed.
        if (file->pMethods) file->pMethods->xClose(file);
        return {};
    }
    sqlite3_int64 size = 0;
    QByteArray head;
    if (file->pMethods->xFileSize(file, &size) == SQLITE_OK) {
        // Asking for more than the file holds would be a short read, which SQLite reports as an
        // error: a 10-byte file is read as 10 bytes, a 4096-byte one as 32.
        head = QByteArray(int(std::min<sqlite3_int64>(size, count)), '\0');
        if (!head.isEmpty() &&
            file->pMethods->xRead(file, head.data(), int(head.size()), 0) != SQLITE_OK)
            head = QByteArray();
        else if (head.isEmpty())
            head = QByteArray("");  // empty, not unreadable
    }
    file->pMethods->xClose(file);
    return head;
}

}  // namespace

TDatabaseFileKind InspectDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return TDatabaseFileKind::Missing;
    if (!info.isFile()) return TDatabaseFileKind::NotAFile;
    const QByteArray head = FirstBytes(path, 32);
    // Null is asked first: a null array is also empty, and an unreadable file would otherwise pass
    // for one of 0 bytes.
    if (head.isNull()) return TDatabaseFileKind::Unreadable;
    if (head.isEmpty()) return TDatabaseFileKind::Empty;
    // The literal's closing zero byte counts, so 16 bytes must match.
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return TDatabaseFileKind::SQLite;
    // Access files carry their engine's name at offset 4.
    const QByteArray engine = head.mid(4, 15);
    // Both names are 15 characters, bytes 4 to 18; a shorter file yields a shorter piece that
    // equals neither.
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
        case TDatabaseFileKind::SQLite:
            break;
    }
    return QString();
}

// Asks about the folder, so the file itself need not exist yet. False also covers a folder that
// statfs cannot answer for.
bool OnNetworkFileSystem(const QString& path) {
    struct statfs info {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (statfs(folder.constData(), &info) != 0) return false;
    // The kernel's numbers for these file systems (linux/magic.h).
    switch (static_cast<unsigned long>(info.f_type)) {
        // Where f_type is a signed 32-bit word, the CIFS and SMB2 numbers arrive negative; the
        // cast to unsigned long makes them match again.
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
            return true;
        default:
            return false;
    }
}
