#pragma once

struct sqlite3;

// A catalogue file may come from anyone: every connection to one is opened with the engine's
// defences on. Nothing in the file's schema runs with more than the engine's innocuous functions
// until the schema has been found to be the program's own (TrustSchema), no extension can be
// loaded, the schema itself cannot be written around the engine, and no one value may grow
// past the largest picture the program accepts.
void DefendConnection(sqlite3* db);
void TrustSchema(sqlite3* db);

// The longest text or blob one value (and one row) may be, in bytes: the largest picture the
// program accepts (256 MB) and room for the rest of its item's row.
inline constexpr int MaxValueBytes = 320 * 1024 * 1024;
