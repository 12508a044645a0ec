#pragma once

#include <QLoggingCategory>

// Errors the data layer catches and does not pass on leave a warning here; off unless
// QT_LOGGING_RULES="pelidor.db.warning=true" turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
