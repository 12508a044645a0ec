#include "platform/db/store/FileDefenses.h"

#include <sqlite3.h>

void DefendConnection(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
}

// The word index's triggers write to a virtual table, which this engine does not count as
// innocuous: they run only once the schema is known to hold nothing but the program's own.
void TrustSchema(sqlite3* db) { sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr); }
