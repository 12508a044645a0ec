// A settings file, read key by key as the windows read theirs.

#include "FuzzSupport.h"
#include "platform/controls/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TIniFile ini(WriteInput(data, size, QStringLiteral("settings.ini")));
    for (const char* section : {"MAINFORM", "ABOUTFORM", "Recent", "mainform"}) {
        const QString name = QLatin1String(section);
        if (!ini.SectionExists(name)) continue;
        for (const QString& key : ini.ReadSection(name)) {
            (void)ini.ReadString(name, key, QString());
            (void)ini.ReadInteger(name, key, 0);
        }
    }
    return 0;
}
