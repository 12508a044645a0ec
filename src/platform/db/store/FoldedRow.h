#pragma once

#include <QVariantList>

#include "platform/db/store/CatalogueStore.h"
#include "text/SearchFolding.h"

// A new catalogue's row as its builder writes it: the schema's columns, then the folded name,
// which is made here from the row's name, as the searches fold names now, whatever the row was
// copied from (a file folded the older way, an archive, a salvage).
class TFoldedRow {
public:
    explicit TFoldedRow(const TTableSchema& schema)
        : FSource(schema.FoldedColumn.isEmpty()
                      ? -1
                      : schema.ColumnNames().indexOf(schema.FoldedSource)),
          FColumns(schema.Columns.size()) {}
    void Apply(QVariantList& row) const {
        if (FSource < 0 || row.size() <= FColumns) return;
        row.last() =
            row[FSource].isNull() ? QVariant() : QVariant(FoldedForSearch(row[FSource].toString()));
    }

private:
    qsizetype FSource;
    qsizetype FColumns;
};
