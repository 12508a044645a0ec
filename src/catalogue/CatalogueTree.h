#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "catalogue/MappedVector.h"

class TCatalogueStore;

// The shape of a catalogue's item tree: every item reachable from the top through existing
// parents, no deeper than five levels, with the level flag and the dependents mark that its
// place calls for, and a key the program can hold.
struct TTreeProblem {
    enum TKind { MissingParent, Cycle, TooDeep, WrongLevelFlags, WrongDependentsMark, BadKey };
    TKind Kind;
    qint64 Key;
    QString Text;  // one line, in English, naming the item
};

struct TTreeCheck {
    QList<TTreeProblem> Problems;  // at most MaxListed of them
    qint64 Count = 0;              // all of them
    bool Sound() const { return Count == 0; }
    static constexpr int MaxListed = 50;
};

// Reads the whole table once, in one consistent picture; nothing is written.
TTreeCheck CheckCatalogueTree(TCatalogueStore& store);

// One item's place in the tree as stored, for checking a catalogue read elsewhere (a server's).
struct TTreeRow {
    qint64 Key = 0;
    qint64 Parent = 0;
    bool ParentNull = false;
    qint8 Flags = 0;        // bit i: level flag i+1 reads True
    qint8 Dependents = -1;  // the mark: -1 no value, 0 or 1
};
using TTreeRows = TMappedVector<TTreeRow>;
// The same check over such rows; describe names an item for the problems listed.
TTreeCheck CheckTreeRows(TTreeRows rows, const std::function<QString(qint64)>& describe);

// The items the table holds; *said: what the item counter says (-1: the file keeps none).
qint64 CountItems(TCatalogueStore& store, qint64* said);

struct TTreeRepair {
    QString Backup;       // the copy written before anything changed
    QStringList Changes;  // one line per item changed, capped like the check's
    qint64 ChangedCount = 0;
};

// Mends every problem the check finds, in one transaction, after writing a copy of the file
// beside it: items without a reachable parent (missing or in a loop) become top-level items,
// items below the fifth level are put under their fourth-level ancestor, and the level flags
// and dependents marks are set from the tree. Refuses a file another program has open, and a
// catalogue its server keeps.
// The first free name for the copy a repair keeps of a file: FILE.before-repair, then .1, .2...
QString RepairCopyName(const QString& path);

// removeForeign: what a file holds that the program did not make is taken out too (else it
// stops the repair).
TTreeRepair RepairCatalogueTree(const QString& location, bool removeForeign = false);
