#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "catalogue/Branches.h"

class TCatalogueStore;

// The items of a catalogue in the order the tree shows them (each parent before its dependents,
// siblings by key), read one at a time by the key index, so that what it holds does not grow
// with the catalogue: only the path from the top to the item it is at. Damaged trees as the tree
// shows them: an item whose parent is missing is shown at the top, and each loop of parents from
// its smallest key (finding those costs a pass over the parents,
// and where a parent has a larger key than its item, the engine's walk over it all; neither
// where the file's last sound check still holds; and a list of keys only of the items so placed).
class TTreeWalk {
public:
    // How far a walk has come: items given of the catalogue's (0 for branches: not counted),
    // told every thousand items and at the start; what it throws ends the walk.
    using TProgress = std::function<void(int done, int total)>;
    // The whole catalogue, or the branches asked for. Throws EDatabaseError when a branch's key
    // is not an item's.
    explicit TTreeWalk(TCatalogueStore& store, const TBranches& branches = TBranches(),
                       TProgress progress = {});
    // On to the next item; false after the last.
    bool Next() {
        if (FProgress && FGiven % 1000 == 0) FProgress(FGiven, FTotal);
        if (!Step()) return false;
        ++FGiven;
        return true;
    }
    qint64 Key() const { return FPath.back(); }
    int Level() const { return int(FPath.size()); }  // 1 at the top (or at the branch)
    // The item above it in the walk; 0 at the top.
    qint64 Parent() const { return FPath.size() > 1 ? FPath[FPath.size() - 2] : 0; }

private:
    bool Step();
    std::optional<qint64> NextChild(qint64 parent, qint64 after);
    std::optional<qint64> ReadChild(qint64 parent, qint64 after);
    std::optional<qint64> NextTop(qint64 after);
    void Restart();
    void FindLoops();
    qint64 ItemCount();  // counted once, where needed

    TCatalogueStore& FStore;
    std::vector<qint64> FBranches;  // the ones asked for, walked one after another
    size_t FBranchAt = 0;
    qint64 FBranch;  // the one walked now; 0 for the whole catalogue
    QString FChildSql, FTopSql;
    std::vector<qint64> FPath;  // the current item last, the walk's top first
    // The children read ahead for each item on the path, so that a step to a sibling asks
    // nothing: a page of them at a time, at most Page.
    struct TAhead {
        qint64 Parent = 0;
        std::vector<qint64> Keys;  // in key order, Next the first not given yet
        size_t Next = 0;
        bool AtEnd = false;  // no children after the last read
    };
    std::vector<TAhead> FAhead;  // by the depth of the children
    static constexpr int Page = 256;
    std::vector<qint64> FDetached;  // sorted: items shown at the top out of a loop
    // sorted: items at the top for a parent that is themselves or not there
    std::vector<qint64> FDamagedTops;
    qint64 FLastTop = 0;
    bool FStarted = false, FDone = false;
    TProgress FProgress;
    int FGiven = 0, FTotal = 0;
    qint64 FItemCount = -1;
};
