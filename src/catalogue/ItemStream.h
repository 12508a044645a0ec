#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "catalogue/Branches.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/TreeWalk.h"

class TCatalogueStore;

// An item as the tree places it: its parent 0 at the top.
struct TOrderedItem {
    qint64 Key = 0;
    qint64 Parent = 0;
};
struct TItemTexts {
    QByteArray Name;  // as stored: UTF-8
    QByteArray Description;
};

// The items in tree order, one at a time: walked by the key index, each item's texts read by its
// key when it is reached, so that what an export holds does not grow with the catalogue.
class TItemStream {
public:
    TItemStream(TCatalogueStore& store, const TBranches& branch,
                const TTreeWalk::TProgress& progress = {});
    bool Next();                            // false after the last
    int Count() const { return int(FAt); }  // items given so far
    const QList<CatalogueFields::TDefinition>& Fields() const { return FValues.Fields(); }
    TOrderedItem Item;
    TItemTexts Texts;
    int Level = 0;
    bool Pictured = false;  // a picture of its own
    int Further = 0;        // further pictures
    QStringList Tags;
    QStringList Values;  // of the catalogue's fields, as kept

private:
    TCatalogueStore& FStore;
    TTreeWalk FWalk;
    QHash<qint64, int> FFurther;
    CatalogueFields::TValueReader FValues;
    QString FRowSql, FTagSql;
    size_t FAt = 0;
};
