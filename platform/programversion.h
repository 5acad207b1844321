#pragma once

#include <QString>

namespace Platform {

// What `--version` prints: the program's own version, then the Qt and
// libmodbus it runs on (and the ones it was built against, where they differ).
QString versionText(const QString &program);

} // namespace Platform
