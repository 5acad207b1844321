#include "applogging.h"

// Defines the log categories; by default each shows only warnings and worse.
Q_LOGGING_CATEGORY(lcWindow, "clampdesk.window", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDatabase, "clampdesk.database", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "clampdesk.settings", QtWarningMsg)
