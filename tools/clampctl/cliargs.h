#pragma once

// Numbers and unit lists as an engineer types them on the command line.

#include <QList>
#include <QString>

namespace CliArgs {

// Decimal or hex ("0x0600", "0X600"); a leading minus for decimal values. False on anything else.
bool parseNumber(const QString &text, long long &value);

// "3", "1-8", "1,3,5-7" into unit ids 1..247 in the given order, without repeats.
// False with the reason in why.
bool parseUnitList(const QString &text, QList<int> &units, QString &why);

// "9600,19200" into baud rates; false with why on an unknown rate.
bool parseBaudList(const QString &text, QList<int> &bauds, QString &why);

} // namespace CliArgs
