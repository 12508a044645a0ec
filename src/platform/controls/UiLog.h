#pragma once

#include <QLoggingCategory>

// Errors the controls and windows catch and do not show, and settings-file failures after the
// first one was shown, leave a warning here; off unless QT_LOGGING_RULES turns them on
// ("pelidor.ui.warning=true", "pelidor.settings.warning=true").
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
