/*
 * Works out where the rows of a CSV import belong in the tree and why some cannot be taken. While
 * the rows are read, RowFlaw grades each one and TPathSteps files its path as a chain of steps.
 * MakeMissing then turns steps into parent rows, adding those the file lacks. RefuseTheRest comes
 * last, once ImportCsv has set the levels it can, and settles the rows still at level 0. Both pass
 * their results through rows.Note, then rows.Keep with the column they belong to.
 */
#include "catalogue/CsvImportRows.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "catalogue/CsvImport.h"
#include "catalogue/CsvReader.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

// The first flaw found wins, with 0 for none. RefuseTheRest turns these numbers into messages, so
// the two must change together.
int RowFlaw(bool cut, const QString& name, bool nameCut) {
    if (cut) return 1;
    if (name.trimmed().isEmpty()) return 2;
    return name.size() > ItemSchema::NameLength || nameCut ? 3 : 0;
}

// Made rows are numbered after the listed ones: with 10 listed, the first made is 11. The query's
// upper bound of listed keeps them from being paged in as rows of the file.
int TPathSteps::MakeMissing(qint64 listed, TImportRows& rows) {
    TScratchQuery page(FDb, QStringLiteral("SELECT id, step, line FROM r WHERE id > ? AND "
                                           "id <= ? ORDER BY id LIMIT 4096"));
    TScratchQuery make(FDb, QStringLiteral("INSERT INTO r(id, line, flaw, name, up) "
                                           "VALUES(?, ?, ?, ?, ?)"));
    struct TListed {
        qint64 Id, Step;
        int Line;
    };
    int made = 0;
    qint64 last = 0, lastStep = -1, lastParent = 0;
    for (;;) {
        std::vector<TListed> read;
        page.Bind(1, last).Bind(2, listed);
        while (page.Next()) read.push_back({page.Int(0), page.Int(1), int(page.Int(2))});
        if (read.empty()) break;
        last = read.back().Id;
        for (const TListed& l : read) {
            // Neighbouring rows often share a path, so the last parent found is used again while
            // the step stays the same.
            if (l.Step != lastStep) {
                struct TMissing {
                    qint64 Step;
                    QString Name;
                };
                std::vector<TMissing> missing;
                qint64 at = l.Step, parent = 0;  // 0: the top
                // Climbs until a step has a row standing for it. For A/B/C where only A has one,
                // missing becomes C, B and parent is A's row.
                while (at != 0) {
                    FRead.Bind(1, at);
                    FRead.Next();
                    const qint64 above = FRead.Int(0);
                    const bool stood = !FRead.IsNull(1);
                    parent = stood ? FRead.Int(1) : 0;
                    if (!stood) missing.push_back({at, FRead.Text(2)});
                    FRead.Reset();
                    if (stood) break;
                    at = above;
                }
                // Backwards, so that each parent exists before its child: B is made under A, then
                // C under B. FStand records each one, so that later rows find it instead of making
                // it twice.
                for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
                    const qint64 id = listed + ++made;
                    make.Bind(1, id).Bind(2, l.Line).Bind(3,
                                                          qint64(RowFlaw(false, it->Name, false)));
                    make.Bind(4, it->Name);
                    // At the top, up has to stay NULL, because 0 means a parent that is not in the
                    // file.
                    parent ? make.Bind(5, parent) : make.Bind(5, QString());
                    make.Run();
                    FStand.Bind(1, id).Bind(2, it->Step).Run();
                    parent = id;
                }
                lastStep = l.Step;
                lastParent = parent;
            }
            if (lastParent) rows.Note(l.Id, lastParent);
        }
    }
    rows.Keep(QStringLiteral("up"));
    return made;
}

// Finds or adds the step for a name below another, so equal paths end at one id and A/B and A/C
// share the step of A.
qint64 TPathSteps::Step(qint64 above, const QString& name) {
    FFind.Bind(1, above).Bind(2, name);
    if (FFind.Next()) {
        const qint64 id = FFind.Int(0);
        FFind.Reset();
        return id;
    }
    FAdd.Bind(1, above).Bind(2, name);
    FAdd.Next();
    const qint64 id = FAdd.Int(0);
    FAdd.Reset();
    return id;
}

// Follows each unsettled row's parents up to something already decided, then settles that chain
// from the top down. A settled row ends later walks, so no row is settled twice.
void RefuseTheRest(TImportRows& rows, TCsvImportReport& report) {
    struct TLeft {
        qint64 Id, Up;               // Up -1: the top; 0: not in the file
        int Line, Flaw, AboveLevel;  // AboveLevel: the parent's, where it was taken
        QString Bad;
        // Level is 0 while undecided, -1 once refused, and otherwise the level given.
        int Level = 0, Walk = 0;  // Walk: the walk that last passed it
    };
    std::vector<TLeft> left;
    QHash<qint64, int> at;
    TScratchQuery read(
        rows.Db, QStringLiteral("SELECT r.id, r.up, r.line, r.flaw, p.level, r.bad FROM r LEFT "
                                "JOIN r AS p ON p.id = r.up WHERE r.level = 0 ORDER BY r.id"));
    while (read.Next()) {
        // Holds only rows at level 0, so a parent id missing from this map belongs to a row
        // already taken.
        at.insert(read.Int(0), int(left.size()));
        left.push_back({read.Int(0), read.IsNull(1) ? -1 : read.Int(1), int(read.Int(2)),
                        int(read.Int(3)), int(read.Int(4)), read.Text(5)});
    }
    const auto refuse = [&](TLeft& r, const QString& why) {
        report.Refused << UserText("row %1: %2").arg(r.Line).arg(why);
        r.Level = -1;
    };
    // Negative, so that they cannot be mistaken for an index into left.
    constexpr int PastTheTop = -1, PastATakenRow = -2, PastTheFile = -3;
    for (int i = 0; i < int(left.size()); ++i) {
        std::vector<int> chain;
        int j = i;
        // Walks are numbered from 1, since 0 marks a row not yet passed. Meeting this walk's own
        // number means the parents have come round.
        while (j >= 0 && left[size_t(j)].Level == 0 && left[size_t(j)].Walk != i + 1) {
            left[size_t(j)].Walk = i + 1;
            chain.push_back(j);
            const qint64 up = left[size_t(j)].Up;
            j = up == -1 ? PastTheTop : up == 0 ? PastTheFile : at.value(up, PastATakenRow);
        }
        int level;
        if (j >= 0 && left[size_t(j)].Level == 0) {
            // j is on this walk: from it to the chain's end, the parents go round.
            const auto start = std::find(chain.begin(), chain.end(), j);
            QStringList lines;
            for (auto it = start; it != chain.end(); ++it)
                lines << QString::number(left[size_t(*it)].Line);
            for (auto it = start; it != chain.end(); ++it)
                refuse(left[size_t(*it)], UserText("its parents go round in a cycle (rows %1)")
                                              .arg(lines.join(QStringLiteral(", "))));
            // Rows that merely lead into the cycle stay in the chain. If C's parent is A, and A
            // and B are each other's parent, A and B are refused for the cycle and C because its
            // parent was refused.
            chain.erase(start, chain.end());
            level = -1;
        } else {
            // The level above the chain: 0 at the top, -1 when it was refused or is missing.
            level = j == PastTheTop      ? 0
                    : j == PastATakenRow ? left[size_t(chain.back())].AboveLevel
                    : j == PastTheFile   ? -1
                                         : left[size_t(j)].Level;
        }
        // Here level is that of the row above: below a parent at level 3, the chain gets 4, then
        // 5, until the limit or a flaw stops it. A refusal sets it to -1, which refuses everything
        // further down.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TLeft& r = left[size_t(*it)];
            QString reason = r.Bad;
            if (!reason.isEmpty()) {
                // refused already for what it is (a key another row has)
            } else if (level < 0) {
                reason = r.Up == 0 ? UserText("its parent is not in the file")
                                   : UserText("its parent was refused");
            } else if (level + 1 > ItemSchema::LevelCount) {
                reason = UserText("it would be deeper than %1 levels").arg(ItemSchema::LevelCount);
            } else if (r.Flaw == 1) {
                reason = UserText("one of its fields is longer than %1 MB, more than an item holds")
                             .arg(TCsvReader::MaxField >> 20);
            } else if (r.Flaw == 2) {
                reason = UserText("it has no name");
            } else if (r.Flaw == 3) {
                reason =
                    UserText("its name is longer than %1 characters").arg(ItemSchema::NameLength);
            }
            if (reason.isEmpty()) {
                level = r.Level = level + 1;
                rows.Note(r.Id, qint64(level));
            } else {
                refuse(r, reason);
                level = -1;
            }
        }
    }
    // ImportCsv counts and writes only rows whose level is above 0, so this has to come before it
    // goes on.
    rows.Keep(QStringLiteral("level"));
}
