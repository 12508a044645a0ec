#pragma once

#include <QByteArray>
#include <vector>

#include "catalogue/Branches.h"

class TCatalogueStore;

// The items of a catalogue in the order the tree shows them: each parent before its dependents,
// siblings by key, with their depth (1 at the top). An item whose parent is missing, or that sits
// in a loop, is shown at the top as the tree shows it.
struct TOrderedItem {
    qint64 Key = 0;
    qint64 Parent = 0;  // 0 at the top
};
struct TItemTexts {
    QByteArray Name;  // as stored: UTF-8
    QByteArray Description;
};

struct TPlacedItem {
    const TOrderedItem* Item;
    int Level;  // 1 at the top (of the catalogue, or of the branch asked for)
};

class TTreeOrder {
public:
    // Reads the keys and parents of the whole catalogue, and with texts its items' names and
    // descriptions too (not the pictures): without, what it holds is a few bytes an item.
    explicit TTreeOrder(TCatalogueStore& store, bool texts = true);
    // The items in tree order: all of them, or the branches asked for.
    // Throws EDatabaseError when a branch's key is not an item's.
    std::vector<TPlacedItem> Items(const TBranches& branches = TBranches()) const;
    // The same one at a time, without a list of them all.
    class TCursor {
    public:
        TCursor(const TTreeOrder& order, const TBranches& branches);
        bool Next(TPlacedItem* item);  // false after the last

    private:
        const TTreeOrder& FOrder;
        std::vector<int> FStack, FDepth;
        std::vector<char> FSeen;
    };
    // An item's name and description, when they were read.
    const TItemTexts& Texts(const TPlacedItem& item) const {
        return FTexts[size_t(item.Item - FItems.data())];
    }

private:
    std::vector<TOrderedItem> FItems;  // by key
    std::vector<TItemTexts> FTexts;    // the same, when read
    // Each item's dependents, by key: positions in FItems, FChildren[FFirstChild[i]] on to
    // FChildren[FFirstChild[i + 1]] (one array for all, not a list per item).
    std::vector<int> FFirstChild, FChildren;
    std::vector<char> FDetached;  // shown at the top, out of a loop of parents
    std::vector<int> FRoots;
    int Position(qint64 key) const;  // -1 when no item has it
};
