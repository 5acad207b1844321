#pragma once

#include <QLoggingCategory>

// The program's log categories. Only warnings show unless more is turned on,
// e.g. QT_LOGGING_RULES="clampdesk.*.debug=true;clampdesk.*.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
