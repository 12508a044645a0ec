#pragma once

#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A private database in a file of its own, which the engine deletes when it is closed: room on
// the disk, behind a cache of 2 MB, for a pass over more rows than memory should hold.
// Every failure throws EDatabaseError.
class TScratchDatabase {
public:
    TScratchDatabase();
    ~TScratchDatabase();
    TScratchDatabase(const TScratchDatabase&) = delete;
    TScratchDatabase& operator=(const TScratchDatabase&) = delete;
    void Exec(const QString& sql);

private:
    friend class TScratchQuery;
    [[noreturn]] void Fail() const;
    sqlite3* FDb = nullptr;
};

// One statement, prepared once and run as often as needed.
class TScratchQuery {
public:
    TScratchQuery(TScratchDatabase& db, const QString& sql);
    ~TScratchQuery();
    TScratchQuery(const TScratchQuery&) = delete;
    TScratchQuery& operator=(const TScratchQuery&) = delete;
    TScratchQuery& Bind(int at, qint64 value);
    TScratchQuery& Bind(int at, const QString& value);  // a null string binds NULL
    // The next row of the run; false at its end, the statement then ready for the next run
    // (its bindings kept).
    bool Next();
    void Run();    // the whole run, its rows left unread
    void Reset();  // the run ended where it is (a bind does it too)
    bool IsNull(int column) const;
    qint64 Int(int column) const;
    QString Text(int column) const;

private:
    TScratchDatabase& FDb;
    sqlite3_stmt* FStatement = nullptr;
};
