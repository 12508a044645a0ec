#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/ScratchDatabase.h"

struct TCsvImportReport;

// The rows of a CSV file as its import works them out, in a scratch database on the disk, so that
// what memory holds does not grow with the file.

// What stops a row whatever its place, the first that holds: 1, a field other than its name
// longer than any item holds; 2, no name; 3, a name too long; 0, nothing.
int RowFlaw(bool cut, const QString& name, bool nameCut);

// The rows of the file as the import needs them until they are written, in a scratch database:
// where each record begins (none: an item a path named, by its name), its line, its key and its
// parent's as the file writes them, the row of its parent (none: the top; 0: not in the file),
// its level (0 until known or refused), whether it has dependents, the key it asks for where that
// is a number the catalogue holds, and its key in the catalogue.
// Values worked out a row at a time are noted aside, then kept in one statement.
struct TImportRows {
    TScratchDatabase Db;
    template <class T>
    void Note(qint64 row, const T& value) {
        FNote.Bind(1, row).Bind(2, value).Run();
    }
    void Keep(const QString& column) {
        Db.Exec(QStringLiteral("UPDATE r SET %1 = n.v FROM n WHERE r.id = n.id; DELETE FROM n")
                    .arg(column));
    }

private:
    static bool Made(TScratchDatabase& db) {
        db.Exec(QStringLiteral(
            "CREATE TABLE r(id INTEGER PRIMARY KEY, off INTEGER, line INTEGER NOT NULL, flaw "
            "INTEGER NOT NULL DEFAULT 0, key TEXT, parent TEXT, step INTEGER, up INTEGER, name "
            "TEXT, bad TEXT, level INTEGER NOT NULL DEFAULT 0, kids INTEGER NOT NULL DEFAULT 0, "
            "want INTEGER, pk INTEGER); CREATE TABLE n(id INTEGER PRIMARY KEY, v)"));
        return true;
    }
    bool FMade = Made(Db);
    TScratchQuery FNote{Db, QStringLiteral("INSERT OR REPLACE INTO n VALUES(?, ?)")};
};

// The tree of the names paths give, each step a name below the one before (0: the top), with
// the row that stands for it. A path the row before gave too is not looked up again.
class TPathSteps {
public:
    explicit TPathSteps(TScratchDatabase& db)
        : FDb(Made(db)),
          FFind(db, QStringLiteral("SELECT id FROM s WHERE above = ? AND name = ?")),
          FAdd(db, QStringLiteral("INSERT INTO s(above, name) VALUES(?, ?) RETURNING id")),
          FStand(db, QStringLiteral("UPDATE s SET row = ? WHERE id = ? AND row IS NULL")),
          FRead(db, QStringLiteral("SELECT above, row, name FROM s WHERE id = ?")) {}

    // Where the path ends.
    qint64 Of(const QStringList& parts) {
        qsizetype same = 0;
        while (same < parts.size() && same < FLastParts.size() && parts[same] == FLastParts[same])
            ++same;
        FLastParts = parts;
        FLastSteps.resize(same);
        qint64 at = same ? FLastSteps.last() : 0;
        for (qsizetype i = same; i < parts.size(); ++i) FLastSteps << (at = Step(at, parts[i]));
        return at;
    }
    // The row stands for the step of its name below its path, unless a row before it does.
    void StandFor(qint64 at, const QString& name, qint64 row) {
        FStand.Bind(1, row).Bind(2, Step(at, name)).Run();
    }
    // The rows of the file, up to `listed`, are given their parents: each step of a path that
    // no row stands for, from the lowest up to one that has a row (or the top), made once as an
    // item, from the top down. Gives how many were made.
    int MakeMissing(qint64 listed, TImportRows& rows);

private:
    static TScratchDatabase& Made(TScratchDatabase& db) {
        db.Exec(
            QStringLiteral("CREATE TABLE s(id INTEGER PRIMARY KEY, above INTEGER NOT NULL, "
                           "name TEXT NOT NULL, row INTEGER, UNIQUE(above, name)); INSERT "
                           "INTO s VALUES(0, -1, '', NULL)"));
        return db;
    }
    qint64 Step(qint64 above, const QString& name);  // found, or made
    TScratchDatabase& FDb;
    TScratchQuery FFind, FAdd, FStand, FRead;
    QStringList FLastParts;
    QList<qint64> FLastSteps;
};

// The rows no level was found for, each refused with what stops it: a key another row has, a
// parent not in the file or refused, a place deeper than the last level, or what it is. Rows
// whose parents go round are named together. Only these rows are held, and the report lists
// each of them anyway.
void RefuseTheRest(TImportRows& rows, TCsvImportReport& report);
