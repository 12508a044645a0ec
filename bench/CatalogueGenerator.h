#pragma once

#include <QString>

// Builds large catalogues for benchmarks and scale tests. The shape is the same at every size:
// a root "Dez" with 10 children, a root "Mil" with 1,000 children, then a regular hierarchy
// whose parents all have keys up to 32767, with the rest of the items on the fifth level.
// Every tenth item has a description and every hundredth a picture.
struct TGeneratedCatalogue {
    QString Path;
    int Items = 0;
    qint64 TenChildrenParent = 1;       // key of "Dez"
    qint64 ThousandChildrenParent = 2;  // key of "Mil"
    qint64 DeepestItem = 0;             // a fifth-level item, last in key order
};

// Writes the catalogue to path (replacing a generated file there). About `items` items.
TGeneratedCatalogue GenerateCatalogue(const QString& path, int items);

// The generated catalogue of that size in folder, made once and reused by later runs.
TGeneratedCatalogue CachedCatalogue(const QString& folder, int items);
