// A throw-away server for scripts: makes a database holding a catalogue file's items, prints the
// database's address (without the password, which it prints on the next line for PGPASSWORD) and
// keeps the server until its standard input ends.

#include <QCoreApplication>
#include <cstdio>
#include <iostream>

#include "catalogue/CatalogueCopy.h"
#include "platform/db/DBTypes.h"
#include "support/ThrowAwayServer.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelidor-test-server CATALOGUE_FILE\n");
        return 2;
    }
    TThrowAwayServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "pelidor-test-server: %s\n", qPrintable(server.Why()));
        return 1;
    }
    try {
        const QString address = server.NewDatabase(false);
        CopyCatalogue(
            QString::fromLocal8Bit(argv[1]),
            address + QStringLiteral("&password=") + QLatin1String(TThrowAwayServer::Password));
        std::printf("%s\n%s\n", qPrintable(address), TThrowAwayServer::Password);
        std::fflush(stdout);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "pelidor-test-server: %s\n", qPrintable(e.Message()));
        return 1;
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
