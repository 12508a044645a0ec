/*
 * Chooses between the executable's folder and the user's standard folders for settings and
 * catalogue, testing afresh at each call whether the copy is portable.
 */
#include "platform/controls/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/controls/ExeFolder.h"

namespace {

QString UserFolder(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    // Qt only names the location, which may not exist yet, so the folder is created before its
    // path is returned.
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

bool PortableCopy() {
    const QDir beside(ExeFolder());
    return QFileInfo(beside.path()).isWritable() ||
           beside.exists(QLatin1String(CatalogueFileName)) ||
           beside.exists(QStringLiteral("settings.ini"));
}

QString SettingsFolder() {
    return PortableCopy() ? ExeFolder() : UserFolder(QStandardPaths::AppConfigLocation);
}

QString CatalogueFolder() {
    return PortableCopy() ? ExeFolder() : UserFolder(QStandardPaths::AppDataLocation);
}
