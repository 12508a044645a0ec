#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

#include "app/Startup.h"
#include "platform/controls/GuardedApplication.h"
#include "platform/db/store/StoreFactory.h"

int main(int argc, char** argv) {
    // The options are read before the application exists: --help and --version need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pelidor keeps a catalogue of items in a tree up to five levels deep."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The catalogue to open (by default informatica.mdb beside the program, or "
                       "in the user's data folder for an installed program), or a catalogue on a "
                       "PostgreSQL server: postgresql://user@host:port/database (the password "
                       "from ~/.pgpass or PGPASSWORD)."),
        QStringLiteral("[FILE]"));
    // Qt's own options (-platform, -style...) are taken by the application below.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.parse(arguments);
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText().replace(QLatin1String("<executable_name>"),
                                                        QLatin1String("pelidor"))),
                   stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("pelidor %s\n", PELIDOR_VERSION);
        return 0;
    }
    // Qt's own options have one dash; a two-dash one that is not ours is a mistake.
    for (const QString& unknown : parser.unknownOptionNames())
        if (arguments.contains(QStringLiteral("--") + unknown)) {
            std::fprintf(stderr, "pelidor: unknown option --%s; see pelidor --help\n",
                         qPrintable(unknown));
            return 2;
        }
    TGuardedApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELIDOR_VERSION));
    // What is left after Qt took its options: at most one catalogue.
    const QStringList files = QApplication::arguments().mid(1);
    if (files.size() > 1 || (!files.isEmpty() && files[0].startsWith(u'-'))) {
        std::fprintf(stderr, "pelidor: unexpected arguments; see pelidor --help\n");
        return 2;
    }
    TStartOptions options;
    if (!files.isEmpty()) {
        options.Catalogue = AbsoluteLocation(files[0]);
        options.FromArguments = true;
    }
    return RunPelidor(options);
}
