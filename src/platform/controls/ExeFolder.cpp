/*
 * Gives the application's folder, or the override while it is not empty, and cuts trailing
 * slashes, so "/opt/app/" becomes "/opt/app" while "/" stays.
 */
#include "platform/controls/ExeFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& Override() {
    static QString folder;
    return folder;
}
}  // namespace

QString ExeFolder() {
    QString folder = Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

void SetExeFolderOverride(const QString& folder) { Override() = folder; }
