#pragma once

#include <QString>
#include <QStringList>

// Builds large catalogues for benchmarks and scale tests. Some branches are the same at every
// size, so their costs compare: a root "Dez" with 10 children, a root "Mil" with 1,000
// children and a root "Fundo" whose items have 3 children each down to the fifth level. Ten more
// roots carry a regular hierarchy whose parents all have keys up to 32767, with the rest of the
// items on the fifth level. Every tenth item has a description and every hundredth a picture.
struct TGeneratedCatalogue {
    QString Path;
    int Items = 0;
    qint64 TenChildrenParent = 1;       // key of "Dez"
    qint64 ThousandChildrenParent = 2;  // key of "Mil"
    qint64 DeepItem = 0;                // a fifth-level item under "Fundo"
    qint64 LastItem = 0;                // the last key
};

// Writes the catalogue to path (replacing a generated file there). About `items` items.
// A catalogue file taken away with the engine's log and shared memory beside it: a log left
// there would be read into the next file of that name.
void RemoveCatalogueFiles(const QString& path);
TGeneratedCatalogue GenerateCatalogue(const QString& path, int items);

// The generated catalogue of that size in folder, made once and reused by later runs.
TGeneratedCatalogue CachedCatalogue(const QString& folder, int items);

// Beginnings of names, in any case and with accents, that caseless partial locates look for.
QStringList NamePrefixes();

class TADOConnection;
class TADOTable;
// Points a connection and a table (its fields declared, still closed) at a catalogue file.
void PrepareItemTable(TADOConnection& connection, TADOTable& table, const QString& path);
