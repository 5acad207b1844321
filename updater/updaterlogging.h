#pragma once

#include <QLoggingCategory>

// The updater's log lines; quiet unless turned on, e.g.
// QT_LOGGING_RULES="clampdesk.updater.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
