#pragma once

#include <QList>
#include <QString>

#include "platform/db/DBTypes.h"

// A filter text of the form the tree builds: conditions "(FIELD=value)" joined by AND,
// optionally nested in parentheses, values bare or in single quotes. Anything else is refused.
struct TFilterCondition {
    QString FieldName;
    QString Value;
};

// Raises EDatabaseError naming the filter and what is wrong with it.
QList<TFilterCondition> ParseFilterText(const QString& text);
