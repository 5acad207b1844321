/*
 * Defines the updater's log category that the header declares.
 */
#include "updaterlogging.h"

// Debug and info lines stay off by default; warnings still print.
Q_LOGGING_CATEGORY(lcUpdater, "clampdesk.updater", QtWarningMsg)
