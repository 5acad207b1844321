/*
 * Pure helpers with no widget state: they build the seven move-request words, check an address
 * text and a unit range, and list by object name the fields a disconnection resets.
 */
#include "controlpanellogic.h"

#include "axoprotocol.h"
#include "registermap.h"

#include <QRegExp>

namespace ControlPanelLogic {

QList<int> moveBlock(int position, int speed, int force, int acc, int dec)
{
    unsigned short words[2] = {};
    // Fills words[0] and words[1] from the 32-bit position.
    AXOProtocol::setLongABCD(position, words);
    return { words[0], words[1], speed, force, acc, dec, 1 };
}

bool isServerAddress(const QString &text)
{
    static const QRegExp pattern(QStringLiteral("((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}"
                                                "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])"));
    return pattern.exactMatch(text);
}

int firstUnaddressableUnit(int deviceId, int deviceNum, bool serialLine)
{
    constexpr int LastSerialUnit = 247;
    constexpr int AnyUnit = 255;
    // A Device Num of 0 or less gives an empty range and returns -1.
    for (int unit = deviceId; unit < deviceId + deviceNum; ++unit) {
        // A negative unit is never addressable.
        const bool addressable = (unit >= 0 && unit <= LastSerialUnit) || (!serialLine && unit == AnyUnit);
        if (!addressable)
            return unit;
    }
    return -1;
}

QStringList choiceIndicatorsReset()
{
    return { QStringLiteral("statusBoxMotorZeroManual"),
             QStringLiteral("statusBoxMotorZeroAuto"),
             QStringLiteral("statusBoxMotorDirection1"),
             QStringLiteral("statusBoxMotorDirection2"),
             QStringLiteral("statusBoxMovementAbsolute"),
             QStringLiteral("statusBoxMovementIncremental"),
             QStringLiteral("statusBoxLRH1"),
             QStringLiteral("statusBoxLRH2"),
             QStringLiteral("statusBoxLRH3"),
             QStringLiteral("statusBoxMotorZeroModeForce"),
             QStringLiteral("statusBoxMotorZeroModeCondition") };
}

QStringList digitalIoFieldsCleared()
{
    QStringList names = { QStringLiteral("dclEditDIOMode") };
    for (const char *kind : { "FuncDI", "LogicDI", "FuncDO", "LogicDO" }) {
        for (int k = 1; k <= RegisterMap::DigitalChannels; ++k)
            names.append(QStringLiteral("dclEdit%1%2").arg(QLatin1String(kind)).arg(k));
    }
    return names;
}

} // namespace ControlPanelLogic
