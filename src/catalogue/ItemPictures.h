#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

class TCatalogueStore;

// An item's further pictures, beyond the one in its own field: in order, each saved at once in
// its own transaction (the item itself is saved before). The table is made with the first one,
// so a catalogue that never had one stays as it was.
struct TFurtherPicture {
    qint64 Key = 0;
    QByteArray Bytes;
};

namespace ItemPictures {

// The catalogue has a table of further pictures (made with the first of them).
bool Exists(TCatalogueStore& store);
// In their order; none where the catalogue has no such table.
QList<TFurtherPicture> Of(TCatalogueStore& store, qint64 item);
// How many each item has that has any.
QHash<qint64, int> Counts(TCatalogueStore& store);
// Each of the operations below raises EDatabaseError, having changed nothing, on a failure.
void Add(TCatalogueStore& store, qint64 item, const QByteArray& bytes);
void Remove(TCatalogueStore& store, qint64 item, qint64 picture);
// Each copy of an item gets the further pictures of the item it copies, in the same order, in
// one transaction; nothing is read into the program. Copies not in the catalogue get none.
void CopyAll(TCatalogueStore& store, const QList<QPair<qint64, qint64>>& fromTo);
// Puts the picture at this place of the item's list (0 first).
void Move(TCatalogueStore& store, qint64 item, qint64 picture, int to);
// The picture becomes the item's own, and the item's own (if any) takes its place in the list:
// nothing is read into the program, and nothing is lost whatever another user did meanwhile.
void MakeMain(TCatalogueStore& store, qint64 item, qint64 picture);

}  // namespace ItemPictures
