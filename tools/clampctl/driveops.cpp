/*
 * Implements the single-unit clampctl actions on DriveLink and AXOProtocol. Each action reads a
 * register block and lets protocolAnalysis decode it into the protocol's region records. The
 * fields are then turned into UnitResult lines and a JSON object. readInto is the shared step.
 * info reads two blocks into the same AXOProtocol, so both region records are filled when it
 * formats them. A failed read or write returns DriveFailed with the link's message. write also
 * reads back the written range and returns NotVerified when that read-back fails.
 */
#include "driveops.h"

#include "axoprotocol.h"
#include "console.h"
#include "drivelink.h"
#include "parametertable.h"
#include "registermap.h"

#include <QJsonArray>

namespace DriveOps {

namespace {

QString hex(int value)
{
    // Four hex digits padded with zeros: 10 gives 0x000a.
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString textAt(const AXORegionData08 &identity, int address, int words)
{
    // RegisterMap::offsetOf turns the register address into a position in the region's word array.
    // The words from there are decoded as text.
    return Parameters::decodeText(&identity.words[RegisterMap::offsetOf(address)], words);
}

QString row(const QString &name, const QString &value)
{
    // The name and its colon are padded on the right to 22 columns (the negative field width), so
    // the values line up in one column.
    return QStringLiteral("  %1 %2").arg(name + QLatin1Char(':'), -22).arg(value);
}

} // namespace

QStringList alarmNames(int flags)
{
    // The array index is the bit number, so flags 0x5 (bits 0 and 2) give over-temperature and
    // over-speed.
    static const char *const names[RegisterMap::Alarm::Count]
        = { "over-temperature",       "locked rotor", "over-speed",
            "initialisation failure", "over-limit",   "falling" };
    QStringList active;
    for (int bit = 0; bit < RegisterMap::Alarm::Count; ++bit) {
        if (flags & (1 << bit))
            active.append(QLatin1String(names[bit]));
    }
    return active;
}

bool readInto(DriveLink &link, int unit, int address, int count, AXOProtocol &protocol)
{
    QVector<quint16> words;
    if (!link.read(unit, address, count, words))
        return false;
    // The decoded values land in the protocol's region records, which callers read after this
    // returns.
    protocol.protocolAnalysis(address, count, words.constData());
    return true;
}

bool readIdentity(DriveLink &link, int unit, AXOProtocol &protocol, Identity &identity)
{
    if (!readInto(link, unit, RegisterMap::IdentityRead.address, RegisterMap::IdentityRead.count, protocol))
        return false;
    // regionData08 holds what the identity read above just decoded.
    const AXORegionData08 &region = *protocol.regionData08;
    identity.model = textAt(region, RegisterMap::ProductModel, RegisterMap::ProductModelWords);
    identity.driverVersion = textAt(region, RegisterMap::DriverVersion, RegisterMap::DriverVersionWords);
    identity.hardwareVersion
        = textAt(region, RegisterMap::HardwareVersion, RegisterMap::HardwareVersionWords);
    return true;
}

UnitResult info(DriveLink &link, int unit)
{
    AXOProtocol protocol;
    Identity ids;
    // Region 8 and region 7 are both decoded into one protocol, so both records are valid below.
    // If either read fails, the link's error is returned and nothing is formatted.
    if (!readIdentity(link, unit, protocol, ids)
        || !readInto(link, unit, RegisterMap::SerialRefreshRead.address, RegisterMap::SerialRefreshRead.count,
                     protocol))
        return UnitResult::failure(ExitCode::DriveFailed, link.errorText());

    const AXORegionData08 &identity = *protocol.regionData08;
    const AXORegionData07 &serial = *protocol.regionData07;
    const int baudCode = serial.configBaud;
    const QString &model = ids.model;
    const QString &driverVersion = ids.driverVersion;
    const QString &hardwareVersion = ids.hardwareVersion;
    // A baud code outside BaudRates becomes 0. The line output then shows the raw code in place of
    // a rate, and JSON shows 0.
    const int baud = baudCode >= 0 && baudCode < int(std::size(RegisterMap::BaudRates))
        ? RegisterMap::BaudRates[baudCode]
        : 0;
    UnitResult result;
    result.data = QJsonObject {
        { QStringLiteral("model"), model },
        { QStringLiteral("productId"), QString::fromLatin1(identity.productId) },
        { QStringLiteral("driverVersion"), driverVersion },
        { QStringLiteral("version"), protocol.getVersion() },
        { QStringLiteral("hardwareVersion"), hardwareVersion },
        { QStringLiteral("configuredUnit"), serial.configSlaveId },
        { QStringLiteral("configuredBaud"), baud },
        { QStringLiteral("responseCycle"), serial.configResponseCycle },
    };
    // Texts from the drive go through Console::safe for the terminal, while the JSON above carries
    // them as decoded.
    result.lines
        << row(QStringLiteral("model"), Console::safe(model))
        << row(QStringLiteral("product id"), Console::safe(QString::fromLatin1(identity.productId)))
        << row(QStringLiteral("driver version"),
               QStringLiteral("%1 (%2)").arg(Console::safe(driverVersion)).arg(protocol.getVersion()))
        << row(QStringLiteral("hardware version"), Console::safe(hardwareVersion))
        << row(QStringLiteral("configured unit id"), QString::number(serial.configSlaveId))
        << row(QStringLiteral("configured baud"),
               baud ? QString::number(baud) : QStringLiteral("code %1").arg(baudCode))
        << row(QStringLiteral("response cycle"), QString::number(serial.configResponseCycle));
    return result;
}

UnitResult status(DriveLink &link, int unit)
{
    AXOProtocol protocol;
    if (!readInto(link, unit, RegisterMap::StatusRead.address, RegisterMap::StatusRead.count, protocol))
        return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    const AXORegionData06 &s = *protocol.regionData06;
    const QStringList alarms = alarmNames(s.alarmFlags);
    // The raw stroke is converted to millimetres through the stroke unit.
    const double stroke = Parameters::toDisplay(Parameters::strokeUnit(), s.currentStroke);
    UnitResult result;
    // Temperature comes in tenths of a degree: 253 gives 25.3 °C. The alarm flags are masked to 16
    // bits, so the number stays within one register's range.
    result.data = QJsonObject {
        { QStringLiteral("ready"), s.gripperReady },
        { QStringLiteral("positionReached"), s.positionReached },
        { QStringLiteral("speedReached"), s.speedReached },
        { QStringLiteral("forceReached"), s.forceReached },
        { QStringLiteral("motorPosition"), s.currentPosition },
        { QStringLiteral("strokeMm"), stroke },
        { QStringLiteral("speed"), s.currentSpeed },
        { QStringLiteral("currentMa"), s.currentCurrent },
        { QStringLiteral("temperatureC"), s.currentTemperature / 10.0 },
        { QStringLiteral("cycles"), s.currentCycleNum },
        { QStringLiteral("point"), s.currentSelectNum },
        { QStringLiteral("stored"), s.powerOffStorageState },
        { QStringLiteral("alarmFlags"), s.alarmFlags & 0xFFFF },
        { QStringLiteral("alarms"), QJsonArray::fromStringList(alarms) },
    };
    result.lines << row(QStringLiteral("ready"), yesNo(s.gripperReady))
                 << row(QStringLiteral("position reached"), yesNo(s.positionReached))
                 << row(QStringLiteral("speed reached"), yesNo(s.speedReached))
                 << row(QStringLiteral("force reached"), yesNo(s.forceReached))
                 << row(QStringLiteral("stroke"), QStringLiteral("%1 mm").arg(stroke, 0, 'f', 2))
                 << row(QStringLiteral("motor position"),
                        QStringLiteral("%1 (1/200 rev)").arg(s.currentPosition))
                 << row(QStringLiteral("speed"), QStringLiteral("%1 (1/200 r/s)").arg(s.currentSpeed))
                 << row(QStringLiteral("current"), QStringLiteral("%1 mA").arg(s.currentCurrent))
                 << row(QStringLiteral("temperature"),
                        QStringLiteral("%1 °C").arg(s.currentTemperature / 10.0, 0, 'f', 1))
                 << row(QStringLiteral("cycles / point"),
                        QStringLiteral("%1 / %2").arg(s.currentCycleNum).arg(s.currentSelectNum))
                 << row(QStringLiteral("parameters stored"), yesNo(s.powerOffStorageState))
                 << row(QStringLiteral("alarms"),
                        alarms.isEmpty() ? QStringLiteral("none")
                                         : QStringLiteral("%1 (%2)").arg(alarms.join(QStringLiteral(", ")),
                                                                         hex(s.alarmFlags & 0xFFFF)));
    return result;
}

UnitResult read(DriveLink &link, int unit, int address, int count)
{
    QVector<quint16> words;
    if (!link.read(unit, address, count, words))
        return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    UnitResult result;
    QJsonArray values;
    // Each line shows the address, then the word as unsigned, as signed 16-bit and in hex: 0xFFFF
    // reads 65535, -1 and 0xffff.
    for (int i = 0; i < count; ++i) {
        values.append(words[i]);
        result.lines << QStringLiteral("  %1  %2  %3  %4")
                            .arg(hex(address + i))
                            .arg(words[i], 5)
                            .arg(qint16(words[i]), 6)
                            .arg(hex(words[i]));
    }
    result.data
        = QJsonObject { { QStringLiteral("address"), address }, { QStringLiteral("values"), values } };
    return result;
}

UnitResult write(DriveLink &link, int unit, int address, const QVector<quint16> &values)
{
    if (!link.write(unit, address, values))
        return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    QJsonArray written;
    // The values asked for are kept in the result even when verification cannot be done.
    for (quint16 value : values)
        written.append(value);
    QVector<quint16> back;
    // The read-back covers exactly the written range. Its failure gives NotVerified rather than
    // DriveFailed, because the write itself was accepted.
    if (!link.read(unit, address, values.size(), back)) {
        UnitResult result = UnitResult::failure(
            ExitCode::NotVerified,
            QStringLiteral("written, but the read-back failed, so it is not verified: %1")
                .arg(link.errorText()));
        result.data = QJsonObject { { QStringLiteral("address"), address },
                                    { QStringLiteral("written"), written },
                                    { QStringLiteral("verified"), false } };
        return result;
    }
    UnitResult result;
    QJsonArray readBack;
    for (int i = 0; i < values.size(); ++i) {
        readBack.append(back[i]);
        result.lines
            << QStringLiteral("  %1  wrote %2, reads %3").arg(hex(address + i)).arg(values[i]).arg(back[i]);
    }
    // verified is true only when every word reads back as written. A mismatch is recorded in
    // verified and in the lines; no failure status is set here.
    result.data = QJsonObject { { QStringLiteral("address"), address },
                                { QStringLiteral("written"), written },
                                { QStringLiteral("readBack"), readBack },
                                { QStringLiteral("verified"), back == values } };
    return result;
}

} // namespace DriveOps
