#pragma once

#include <QList>
#include <QString>
#include <functional>

// One text a window shows and can be given (a caption, a hint, a message), under the name the
// settings file keeps it by.
struct TTextTarget {
    QString Key;
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
};
using TTextTargets = QList<TTextTarget>;
