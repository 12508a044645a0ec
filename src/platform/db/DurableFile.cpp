#include "platform/db/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/db/DBTypes.h"
#include "text/UserText.h"

namespace {

bool Synced(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, and the caller reports the reason fsync failed.
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced) errno = saved;
    return synced && closed;
}

// The half-written file goes; the message names the copy as the user knows it.
[[noreturn]] void Fail(const QString& written, const QString& final, const QString& what,
                       int error) {
    QFile::remove(written);
    throw EDatabaseError(UserText("The copy '%1' could not be written (%2: %3); nothing was left "
                                  "under its name.")
                             .arg(QDir::toNativeSeparators(final), what,
                                  QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace

QString WritingName(const QString& final) { return final + QStringLiteral(".part"); }

void PutInPlace(const QString& written, const QString& final, TPlacing placing) {
    // A journal the engine left beside a copy it wrote says the copy was not finished cleanly
    // (a write or sync failed on the way, unreported): nothing half-done takes a trusted name.
    for (const QString& journal :
         {written + QStringLiteral("-journal"), written + QStringLiteral("-wal")}) {
        if (!QFileInfo::exists(journal)) continue;
        QFile::remove(journal);
        Fail(written, final, UserText("writing it to the disk"), EIO);
    }
    if (!Synced(written, O_RDONLY)) {
        const int error = errno;
        Fail(written, final, UserText("writing it to the disk"), error);
    }
    // A file already under the final name is replaced only when asked for.
    const QByteArray from = QFile::encodeName(written), to = QFile::encodeName(final);
    int renamed = placing == TPlacing::Replace ? ::rename(from.constData(), to.constData())
                                               : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD,
                                                             to.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && placing == TPlacing::New && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot be asked so (FAT, some network shares).
        if (QFileInfo::exists(final)) Fail(written, final, UserText("giving it its name"), EEXIST);
        renamed = ::rename(from.constData(), to.constData());
    }
    if (renamed != 0) {
        const int error = errno;
        Fail(written, final, UserText("giving it its name"), error);
    }
    const QString folder = QFileInfo(final).absolutePath();
    if (!Synced(folder, O_RDONLY | O_DIRECTORY)) {
        const int error = errno;
        QFile::remove(final);
        Fail(final, final, UserText("writing its folder to the disk"), error);
    }
}
