#pragma once

#include <QLoggingCategory>

// Wirehub's log lines. Debug lines are off unless turned on, e.g.
// QT_LOGGING_RULES="wirehub.*.debug=true"; warnings always show.
Q_DECLARE_LOGGING_CATEGORY(lcComm)
