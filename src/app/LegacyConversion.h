#pragma once

#include <QString>
#include <functional>

#include "platform/jet/JetReader.h"

// Where the old table's rows come from: the Access reader unless a test gives its own.
// keepGoing turns false when the user cancels.
using TLegacyTableSource =
    std::function<TJetTable(const QString& path, const TJetReader::TKeepGoing& keepGoing)>;
TJetTable ReadLegacyTable(const QString& path, const TJetReader::TKeepGoing& keepGoing);

// At start-up, a catalogue still in the older Access format is offered for conversion.
// True: the catalogue beside the program is now ours, start normally; false: end the program.
bool OfferLegacyConversion(const QString& path, const TLegacyTableSource& source = ReadLegacyTable);

// A conversion stopped between putting the original aside and putting the new catalogue in
// place leaves the whole converted file beside a missing catalogue: puts it in place and says
// so. False when there was nothing to finish.
bool FinishInterruptedConversion(const QString& path);
