/*
 * Defines the two categories, enabled by default from critical severity up.
 */
#include "platform/controls/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "pelidor.ui", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSettings, "pelidor.settings", QtCriticalMsg)
