#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace SQLite {
class Database;
}

// The items of a catalogue in the order the tree shows them: each parent before its dependents,
// siblings by key, with their depth (1 at the top). An item whose parent is missing, or that sits
// in a loop, is shown at the top as the tree shows it.
struct TOrderedItem {
    qint64 Key = 0;
    qint64 Parent = 0;  // 0 at the top
    QString Name;
    QString Description;
};

struct TPlacedItem {
    const TOrderedItem* Item;
    int Level;  // 1 at the top (of the catalogue, or of the branch asked for)
};

class TTreeOrder {
public:
    // Reads keys, parents, names and descriptions (not the pictures) of the whole catalogue.
    explicit TTreeOrder(SQLite::Database& db);
    // The items in tree order: all of them, or one branch (the item and everything below it).
    // Throws EDatabaseError when the branch's key is not an item's.
    std::vector<TPlacedItem> Items(qint64 branch = 0) const;

private:
    std::vector<TOrderedItem> FItems;         // by key
    std::vector<std::vector<int>> FChildren;  // positions in FItems, by key
    std::vector<int> FRoots;
    int Position(qint64 key) const;  // -1 when no item has it
};
