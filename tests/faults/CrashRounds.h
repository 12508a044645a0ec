#pragma once

#include <QString>

// Kills a driver that keeps saving (SIGKILL, at random moments) again and again over one file,
// and after each kill checks the file with pelidor-db and compares its items with the driver's
// log. Prints the figures; returns the number of failures.
struct TCrashOptions {
    int Kills = 20;
    quint32 Seed = 1;
    QString Driver;   // this program, run as the driver
    QString Checker;  // pelidor-db
    int MaxDelayMs = 900;
};
int RunCrashRounds(const TCrashOptions& options);

// The driver's side: saves batches to the file until it is killed, logging each state.
int DriveSaves(const QString& path, const QString& logPath, quint32 seed);
