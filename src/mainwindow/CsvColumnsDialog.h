#pragma once

#include <QList>
#include <optional>

#include "catalogue/CsvImport.h"

class QWidget;

// Before a CSV is imported: what each of its columns becomes (the items' names, descriptions,
// keys, parents, paths or tags, a new field of the catalogue of a kind, or nothing), proposed
// from the header and the first rows. None when the user gives up.
std::optional<QList<TCsvColumn>> AskCsvColumns(QWidget* owner, const QList<TCsvColumn>& proposed);
