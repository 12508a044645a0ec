#pragma once

#include <QString>

// Writes a believable catalogue of computing products, in Portuguese, over all five levels.
// Returns the number of items written.
int WriteSampleCatalogue(const QString& path);
