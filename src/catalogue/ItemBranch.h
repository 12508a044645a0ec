#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

class TADOConnection;

namespace ItemBranch {

// An item and every item below it, as the connection sees them (its unsaved changes too),
// parents before their dependents and siblings by key: the given columns of each, in that
// order, each once. Five levels below the item at most, so that a circle of parents in damaged
// data ends. The first column must be the key.
QList<QVariantList> Read(TADOConnection& connection, qint64 top, const QStringList& columns);

}  // namespace ItemBranch
