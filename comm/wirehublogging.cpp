/*
 * Defines the wirehub.comm log category, showing only warnings and worse by default.
 */
#include "wirehublogging.h"

Q_LOGGING_CATEGORY(lcComm, "wirehub.comm", QtWarningMsg)
