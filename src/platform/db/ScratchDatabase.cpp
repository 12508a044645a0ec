/*
 * Runs statements against a temporary SQLite database, inside the one transaction its constructor
 * opens. A TScratchQuery prepares its statement on that connection and keeps a reference to the
 * database object, which must therefore outlive it. Values are bound, Next steps through the rows,
 * and the column readers look at the current row; failed calls end in the database's Fail, which
 * throws with the engine's message.
 */
#include "platform/db/ScratchDatabase.h"

#include <sqlite3.h>

#include "platform/db/DBTypes.h"
#include "text/UserText.h"

TScratchDatabase::TScratchDatabase() {
    // An empty name: a file of the engine's own in the temporary folder, gone when closed.
    if (sqlite3_open_v2("", &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        Fail();
    // Nothing in it outlives the process: no journal, no waiting for the disk, and all of the
    // work one transaction, never committed.
    Exec(
        QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                       "PRAGMA temp_store = FILE; PRAGMA cache_size = -2048; BEGIN"));
}

TScratchDatabase::~TScratchDatabase() { sqlite3_close_v2(FDb); }

void TScratchDatabase::Exec(const QString& sql) {
    if (sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
}

// The message is that of the connection's latest failed call, so this must run before another call
// replaces it. Without a handle there is only the out-of-memory text.
void TScratchDatabase::Fail() const {
    throw EDatabaseError(
        UserText("A temporary file for this work could not be written: %1")
            .arg(QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(SQLITE_NOMEM))));
}

TScratchQuery::TScratchQuery(TScratchDatabase& db, const QString& sql) : FDb(db) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(db.FDb, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &FStatement, nullptr) != SQLITE_OK)
        db.Fail();
}

TScratchQuery::~TScratchQuery() { sqlite3_finalize(FStatement); }

// A run left before its end is ended, so that it can be bound again.
void TScratchQuery::Reset() {
    // Next resets a run it takes to its end, so this acts only on one broken off, say after two
    // rows of five. SQLite refuses to bind while a run is under way.
    if (sqlite3_stmt_busy(FStatement)) sqlite3_reset(FStatement);
}

TScratchQuery& TScratchQuery::Bind(int at, qint64 value) {
    Reset();
    if (sqlite3_bind_int64(FStatement, at, value) != SQLITE_OK) FDb.Fail();
    return *this;
}

TScratchQuery& TScratchQuery::Bind(int at, const QString& value) {
    Reset();
    // The length is in bytes: "abc" gives 6. SQLITE_TRANSIENT makes the engine copy the text, so
    // the caller's string may go before the run. An empty string that is not null binds as empty
    // text.
    const int done = value.isNull() ? sqlite3_bind_null(FStatement, at)
                                    : sqlite3_bind_text16(FStatement, at, value.utf16(),
                                                          int(value.size() * sizeof(char16_t)),
                                                          SQLITE_TRANSIENT);
    if (done != SQLITE_OK) FDb.Fail();
    return *this;
}

bool TScratchQuery::Next() {
    const int step = sqlite3_step(FStatement);
    if (step == SQLITE_ROW) return true;
    // Done for an error as well as for the end; the reset reports the failed step's error again,
    // so Fail still finds its message.
    sqlite3_reset(FStatement);
    if (step != SQLITE_DONE) FDb.Fail();
    return false;
}

void TScratchQuery::Run() {
    Reset();
    while (Next()) {
    }
}

// Columns count from 0, parameters from 1. Ask this before Int or Text, whose conversions can
// leave the column's type undefined.
bool TScratchQuery::IsNull(int column) const {
    return sqlite3_column_type(FStatement, column) == SQLITE_NULL;
}

qint64 TScratchQuery::Int(int column) const { return sqlite3_column_int64(FStatement, column); }

QString TScratchQuery::Text(int column) const {
    // The text is fetched first so that the byte count is that of its UTF-16 form: 6 bytes make 3
    // units. The result is a copy, as the engine's pointer does not outlast the next step.
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(FStatement, column));
    return text ? QString::fromUtf16(text, sqlite3_column_bytes16(FStatement, column) / 2)
                : QString();
}
