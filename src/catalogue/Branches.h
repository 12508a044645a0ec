#pragma once

#include <QtGlobal>
#include <vector>

// What an export or a print takes: the whole catalogue, or the branches of the items named (each
// item and everything below it), one after another in the order given. The caller names no item
// inside another's branch.
struct TBranches {
    TBranches(qint64 one = 0) {  // NOLINT: a single branch, or 0 for all, as callers have given
        if (one != 0) Tops.push_back(one);
    }
    TBranches(std::vector<qint64> tops) : Tops(std::move(tops)) {}  // NOLINT
    bool All() const { return Tops.empty(); }
    std::vector<qint64> Tops;
};
