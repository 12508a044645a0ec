#pragma once

#include <QString>
#include <functional>

#include "platform/jet/JetReader.h"

// At start-up, a catalogue still in the older Access format is offered for conversion.
// True: the catalogue beside the program is now ours, start normally; false: end the program.
bool OfferLegacyConversion(const QString& path);

// Where the old table's rows come from: the Access reader by default; tests give their own.
extern std::function<TJetTable(const QString& path)> LegacyTableSource;
