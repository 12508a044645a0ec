#pragma once

// What the fuzz targets share: an application object of the kind the target needs (no display
// needed) and a scratch folder for the files an input becomes, both made once per run.

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>

inline QString FuzzFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

template <class TApplication = QGuiApplication>
void FuzzApplication() {
    static int argc = 1;
    static char name[] = "pelidor-fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new TApplication(argc, argv);  // lives for the whole run
}

// The input as a file of this name in the scratch folder, with no side files of an earlier one.
inline QString WriteInput(const uint8_t* data, size_t size, const QString& name) {
    const QString path = FuzzFolder() + QLatin1Char('/') + name;
    for (const char* side : {"-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(side));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        abort();  // the scratch folder itself failed: no input can be tried
    return path;
}
