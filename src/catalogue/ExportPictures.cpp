/*
 * Gives each exported picture an address for the page: the bytes themselves in base64, or a file
 * written into a folder during the call. MoveExportedPictures carries the files of one folder into
 * another. A failure throws EDatabaseError, and the files written or moved before it stay where
 * they are.
 */
#include "catalogue/ExportPictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "platform/controls/PictureFile.h"
#include "platform/db/DBTypes.h"
#include "text/UserText.h"

namespace {
QString Suffix(const QByteArray& format) {
    if (format == "jpeg") return QStringLiteral("jpg");
    if (format == "tiff") return QStringLiteral("tif");
    return QString::fromLatin1(format);
}
}  // namespace

TExportPictures::TExportPictures(const QString& folder, const QString& relative)
    : FFolder(folder), FRelative(relative) {}

QString TExportPictures::Address(qint64 key, const QByteArray& bytes, int n) {
    const QByteArray format = PictureFormatOf(bytes);
    if (format.isEmpty()) return QString();
    if (FFolder.isEmpty())
        return QStringLiteral("data:%1;base64,%2")
            .arg(PictureMimeType(format), QString::fromLatin1(bytes.toBase64()));
    // Item 12 gives 12.jpg for its main picture and 12-2.jpg for n = 2.
    const QString name = (n == 0 ? QString::number(key) : QStringLiteral("%1-%2").arg(key).arg(n)) +
                         u'.' + Suffix(format);
    // QSaveFile puts the file in place only at commit, so a failed write leaves an older file of
    // that name as it was.
    QSaveFile file(FFolder + u'/' + name);
    // The folder is made with the first picture: a catalogue without any leaves none.
    if (!QDir().mkpath(FFolder) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw EDatabaseError(UserText("The export could not be written: %1")
                                 .arg(QDir::toNativeSeparators(file.fileName()) +
                                      QStringLiteral(": ") + file.errorString()));
    // Only the folder's name needs encoding, a space becoming %20; the file's name is made of the
    // key, n and a suffix.
    return QString::fromUtf8(QUrl::toPercentEncoding(FRelative)) + u'/' + name;
}

void MoveExportedPictures(const QString& from, const QString& to) {
    const auto failed = [](const QString& file, const QString& why) {
        return EDatabaseError(
            UserText("The export could not be written: %1")
                .arg(QDir::toNativeSeparators(file) + QStringLiteral(": ") + why));
    };
    // One name at a time: a million pictures are not listed first.
    QDirIterator pictures(from, QDir::Files);
    if (pictures.hasNext() && !QDir().mkpath(to))
        throw failed(to, UserText("the folder cannot be made"));
    while (pictures.hasNext()) {
        QFile file(pictures.next());
        const QString target = to + u'/' + pictures.fileName();
        // QFile::rename does not overwrite, so a file of that name must go first.
        if (QFile::exists(target) && !QFile::remove(target))
            throw failed(target, UserText("the file cannot be replaced"));
        if (!file.rename(target)) throw failed(target, file.errorString());
    }
}
