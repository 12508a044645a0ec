#pragma once

#include <QLoggingCategory>

// Errors the tree catches and does not show leave a warning here; off unless
// QT_LOGGING_RULES="pelidor.tree.warning=true" turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcTree)
