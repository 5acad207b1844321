/*
 * Builds the version text from the program name, the CLAMPDESK_VERSION macro, the runtime and
 * compile-time Qt versions and the linked and compile-time libmodbus versions.
 */
#include "programversion.h"

#include <QtGlobal>

#include <modbus.h>

namespace Platform {

namespace {

QString withBuildVersion(const QString &running, const QString &built)
{
    // Equal versions print once; otherwise, for example, "6.5.3 (built against 6.5.1)".
    if (running == built)
        return running;
    return QStringLiteral("%1 (built against %2)").arg(running, built);
}

} // namespace

QString versionText(const QString &program)
{
    // libmodbus_version_* are values of the linked library, while LIBMODBUS_VERSION_STRING is
    // fixed at compile time.
    const QString modbus = QStringLiteral("%1.%2.%3")
                               .arg(libmodbus_version_major)
                               .arg(libmodbus_version_minor)
                               .arg(libmodbus_version_micro);
    return QStringLiteral("%1 %2\nQt %3\nlibmodbus %4\n")
        .arg(program, QStringLiteral(CLAMPDESK_VERSION),
             withBuildVersion(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)),
             withBuildVersion(modbus, QStringLiteral(LIBMODBUS_VERSION_STRING)));
}

} // namespace Platform
