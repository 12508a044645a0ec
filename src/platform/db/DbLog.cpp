/*
 * Defines the data layer's log category, silent below critical level by default.
 */
#include "platform/db/DbLog.h"

Q_LOGGING_CATEGORY(lcDb, "pelidor.db", QtCriticalMsg)
