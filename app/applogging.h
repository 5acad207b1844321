#pragma once

#include <QLoggingCategory>

// The program's log categories. Debug lines are off unless turned on, e.g.
// QT_LOGGING_RULES="clampdesk.*.debug=true"; warnings always show.
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
