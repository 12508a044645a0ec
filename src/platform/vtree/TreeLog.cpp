/*
 * Defines the log category with a critical threshold, so its warnings are dropped by default.
 */
#include "platform/vtree/TreeLog.h"

Q_LOGGING_CATEGORY(lcTree, "pelidor.tree", QtCriticalMsg)
