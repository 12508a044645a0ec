#include "TreeLog.h"

Q_LOGGING_CATEGORY(lcTree, "pelidor.tree", QtCriticalMsg)
