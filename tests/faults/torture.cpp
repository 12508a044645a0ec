// pelidor-torture: proves that saving survives a killed program and a power cut.
//   pelidor-torture crash [KILLS] [SEED]   kill a saving driver KILLS times, check after each
//   pelidor-torture power [CUTS] [SEED]    rebuild the files at CUTS power cuts, check each
//   pelidor-torture outage [ROUNDS] [SEED] fail a throw-away server under saves ROUNDS times
//   pelidor-torture drive FILE LOG SEED    the driver the crash rounds kill

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "faults/CrashRounds.h"
#include "faults/PowerCuts.h"
#include "faults/ServerOutages.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const auto number = [&](int i, int fallback) {
        bool ok = false;
        const int n = args.value(i).toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    try {
        if (mode == QLatin1String("drive") && args.size() == 4)
            return DriveSaves(args[1], args[2], args[3].toUInt());
        if (mode == QLatin1String("crash")) {
            TCrashOptions options;
            options.Kills = number(1, options.Kills);
            options.Seed = quint32(number(2, int(options.Seed)));
            options.Driver = QCoreApplication::applicationFilePath();
            options.Checker = qEnvironmentVariable("PELIDOR_DB", QStringLiteral(PELIDOR_DB_BINARY));
            return RunCrashRounds(options) == 0 ? 0 : 1;
        }
        if (mode == QLatin1String("power")) {
            TPowerOptions options;
            options.Cuts = number(1, options.Cuts);
            options.Seed = quint32(number(2, int(options.Seed)));
            return RunPowerCuts(options) == 0 ? 0 : 1;
        }
        if (mode == QLatin1String("outage")) {
            TOutageOptions options;
            options.Rounds = number(1, options.Rounds);
            options.Seed = quint32(number(2, int(options.Seed)));
            return RunServerOutages(options) == 0 ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelidor-torture: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: pelidor-torture crash [KILLS] [SEED] | power [CUTS] [SEED] | outage "
                 "[ROUNDS] [SEED]\n");
    return 2;
}
