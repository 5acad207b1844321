#include "applogging.h"

Q_LOGGING_CATEGORY(lcWindow, "clampdesk.window", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "clampdesk.database", QtInfoMsg)
