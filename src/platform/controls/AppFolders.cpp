#include "platform/controls/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/controls/ExeFolder.h"

namespace {

QString UserFolder(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

bool PortableCopy() { return QFileInfo(ExeFolder()).isWritable(); }

QString SettingsFolder() {
    return PortableCopy() ? ExeFolder() : UserFolder(QStandardPaths::AppConfigLocation);
}

QString CatalogueFolder() {
    return PortableCopy() ? ExeFolder() : UserFolder(QStandardPaths::AppDataLocation);
}
