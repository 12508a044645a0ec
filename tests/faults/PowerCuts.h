#pragma once

#include <QtGlobal>

// Records every write, sync, truncate, creation and deletion of a catalogue's files while a
// driver saves batches, then rebuilds the files as a power cut at random points would leave
// them (four ways each) and checks every image against the saves reported before the cut.
// Prints the figures; returns the number of failures.
struct TPowerOptions {
    int Cuts = 40;
    int Batches = 60;
    quint32 Seed = 1;
};
int RunPowerCuts(const TPowerOptions& options);
