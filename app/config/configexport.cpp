#include "configexport.h"

#include "axoprotocol.h"
#include "registermap.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdint>
#include <iterator>

namespace R = RegisterMap;

namespace {

enum class Kind
{
    Unsigned, // one word, 0..65535
    Signed, // one word, -32768..32767
    Long, // two words high first, shown as a signed 32-bit number
    Text, // words of a text, two characters each, shown as the text
};

struct Field
{
    QString key;
    R::Address address;
    Kind kind;
    int words = 1;
};

QList<Field> motionFields()
{
    QList<Field> fields = {
        { QStringLiteral("MPos Update Mode"), R::MposUpdateMode, Kind::Unsigned },
        { QStringLiteral("MPos Run Mode"), R::MposRunMode, Kind::Unsigned },
        { QStringLiteral("MPos Start Select"), R::MposStartSelect, Kind::Unsigned },
        { QStringLiteral("MPos End Select"), R::MposEndSelect, Kind::Unsigned },
        { QStringLiteral("MPos Resume Mode"), R::MposResumeMode, Kind::Unsigned },
        { QStringLiteral("MPos Run Cycle Num"), R::MposRunCycleNum, Kind::Unsigned },
        { QStringLiteral("MPos Movement Mode"), R::MposMovementMode, Kind::Unsigned },
    };
    for (int point = 0; point < R::PointCount; ++point) {
        const QString pos = QStringLiteral("Pos %1").arg(point + 1);
        fields.append({ pos, R::pointAddress(point, R::PointField::Position), Kind::Long, 2 });
        fields.append(
            { pos + QStringLiteral(" Speed"), R::pointAddress(point, R::PointField::Speed), Kind::Signed });
        fields.append(
            { pos + QStringLiteral(" Force"), R::pointAddress(point, R::PointField::Force), Kind::Signed });
        fields.append(
            { pos + QStringLiteral(" Acc"), R::pointAddress(point, R::PointField::Acc), Kind::Signed });
        fields.append(
            { pos + QStringLiteral(" Dec"), R::pointAddress(point, R::PointField::Dec), Kind::Signed });
        fields.append(
            { pos + QStringLiteral(" Wait"), R::pointAddress(point, R::PointField::Wait), Kind::Unsigned });
    }
    return fields;
}

QList<Field> pidFields()
{
    return { { QStringLiteral("P"), R::PidP, Kind::Signed },
             { QStringLiteral("I"), R::PidI, Kind::Signed },
             { QStringLiteral("D"), R::PidD, Kind::Signed },
             { QStringLiteral("LPF1"), R::PidLpf1, Kind::Signed },
             { QStringLiteral("LPF2"), R::PidLpf2, Kind::Signed },
             { QStringLiteral("Uimax"), R::PidUimax, Kind::Signed },
             { QStringLiteral("Uimin"), R::PidUimin, Kind::Signed } };
}

QList<Field> motorFields()
{
    return {
        { QStringLiteral("Motor Pos Min"), R::MotorPosMin, Kind::Long, 2 },
        { QStringLiteral("Motor Pos Max"), R::MotorPosMax, Kind::Long, 2 },
        { QStringLiteral("Motor Speed Max"), R::MotorSpeedMax, Kind::Signed },
        { QStringLiteral("Motor Current Max"), R::MotorCurrentMax, Kind::Signed },
        { QStringLiteral("Motor Acc Max"), R::MotorAccMax, Kind::Signed },
        { QStringLiteral("Motor Dec Max"), R::MotorDecMax, Kind::Signed },
        { QStringLiteral("Motor Zero Distance"), R::MotorZeroDistance, Kind::Long, 2 },
        { QStringLiteral("Motor Zero Speed"), R::MotorZeroSpeed, Kind::Signed },
        { QStringLiteral("Motor Zero Current"), R::MotorZeroCurrent, Kind::Signed },
        { QStringLiteral("Motor Zero Acc"), R::MotorZeroAcc, Kind::Signed },
        { QStringLiteral("Motor Zero Dec"), R::MotorZeroDec, Kind::Signed },
        { QStringLiteral("Motor Zero Mode"), R::MotorZeroMode, Kind::Signed },
        { QStringLiteral("Motor Zero Auto"), R::MotorZeroAuto, Kind::Signed },
        { QStringLiteral("Motor Direction"), R::MotorDirection, Kind::Signed },
        { QStringLiteral("Motor Movement Mode"), R::MotorMovementMode, Kind::Signed },
        { QStringLiteral("Motor Lock Rotor Mode"), R::MotorLockRotorMode, Kind::Signed },
    };
}

QList<Field> commandFields()
{
    return {
        { QStringLiteral("Stroke Mapping Min"), R::StrokeMappingMin, Kind::Long, 2 },
        { QStringLiteral("Stroke Mapping Max"), R::StrokeMappingMax, Kind::Long, 2 },
        { QStringLiteral("Pos Bias"), R::PosBias, Kind::Signed },
        { QStringLiteral("Force Bias"), R::ForceBias, Kind::Signed },
        { QStringLiteral("Zero Offset"), R::ZeroOffset, Kind::Long, 2 },
        { QStringLiteral("Zero Offset Timeout"), R::ZeroOffsetTimeout, Kind::Signed },
        { QStringLiteral("Overtemp Threshold"), R::OvertempThreshold, Kind::Signed },
        { QStringLiteral("Build-in Auto Run"), R::BuildInAutoRun, Kind::Signed },
        { QStringLiteral("Pos Reached Delay"), R::PosReachedDelay, Kind::Signed },
        { QStringLiteral("Zero Reached Timeout"), R::ZeroReachedTimeout, Kind::Signed },
    };
}

QList<Field> digitalIoFields()
{
    QList<Field> fields = { { QStringLiteral("Digital IO Mode"), R::DigitalIoMode, Kind::Unsigned },
                            { QStringLiteral("DI Win Time"), R::DiWinTime, Kind::Unsigned },
                            { QStringLiteral("DO Win Time"), R::DoWinTime, Kind::Unsigned } };
    for (int k = 0; k < R::DigitalChannels; ++k) {
        fields.append({ QStringLiteral("Func DI %1").arg(k + 1), R::funcDi(k), Kind::Unsigned });
        fields.append({ QStringLiteral("Logic DI %1").arg(k + 1), R::logicDi(k), Kind::Unsigned });
    }
    for (int k = 0; k < R::DigitalChannels; ++k) {
        fields.append({ QStringLiteral("Func DO %1").arg(k + 1), R::funcDo(k), Kind::Unsigned });
        fields.append({ QStringLiteral("Logic DO %1").arg(k + 1), R::logicDo(k), Kind::Unsigned });
    }
    return fields;
}

QList<Field> identityFields()
{
    return { { QStringLiteral("Hardware Version"), R::HardwareVersion, Kind::Text, R::HardwareVersionWords },
             { QStringLiteral("Product Model"), R::ProductModel, Kind::Text, R::ProductModelWords } };
}

QList<Field> fieldsOf(int region)
{
    switch (region) {
    case R::Region::Motion:
        return motionFields();
    case R::Region::Pid:
        return pidFields();
    case R::Region::Motor:
        return motorFields();
    case R::Region::Commands:
        return commandFields();
    case R::Region::DigitalIo:
        return digitalIoFields();
    case R::Region::Identity:
        return identityFields();
    default:
        return {};
    }
}

int previewColumns(int region)
{
    switch (region) {
    case R::Region::Motion:
        return 8;
    case R::Region::DigitalIo:
        return 4;
    case R::Region::Identity:
        return 1;
    default:
        return 2;
    }
}

// Two characters per word, the first in the high byte; the text ends at the first zero byte.
QString wordsText(const QList<int> &words)
{
    QByteArray bytes;
    for (int word : words) {
        bytes.append(char(word >> 8));
        bytes.append(char(word & 0xFF));
    }
    const int end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

ConfigEntry entryOf(const Field &field, const QVector<quint16> &words)
{
    ConfigEntry entry;
    entry.key = field.key;
    entry.address = field.address;
    const int offset = R::offsetOf(field.address);
    for (int k = 0; k < field.words; ++k)
        entry.values.append(words.value(offset + k));
    switch (field.kind) {
    case Kind::Unsigned:
        entry.shown = entry.values.first();
        break;
    case Kind::Signed:
        entry.values.first() = static_cast<std::int16_t>(entry.values.first());
        entry.shown = entry.values.first();
        break;
    case Kind::Long: {
        const unsigned short pair[2] = { static_cast<unsigned short>(entry.values.at(0)),
                                         static_cast<unsigned short>(entry.values.at(1)) };
        entry.shown = AXOProtocol::getLongABCD(pair);
        break;
    }
    case Kind::Text:
        entry.shown = wordsText(entry.values);
        break;
    }
    return entry;
}

template<std::size_t N> QVector<quint16> copyWords(const unsigned short (&words)[N])
{
    return QVector<quint16>(std::begin(words), std::end(words));
}

} // namespace

QList<int> exportableRegions()
{
    return { R::Region::Identity, R::Region::Motion, R::Region::Motor,
             R::Region::Commands, R::Region::Pid,    R::Region::DigitalIo };
}

bool isExportableRegion(int region)
{
    return exportableRegions().contains(region);
}

QList<ConfigEntry> configEntries(int region, const QVector<quint16> &words)
{
    QList<ConfigEntry> entries;
    for (const Field &field : fieldsOf(region))
        entries.append(entryOf(field, words));
    return entries;
}

ConfigExport buildConfigExport(const QList<int> &regions, const ConfigRegionWords &words)
{
    ConfigExport result;
    for (int region : regions) {
        if (!isExportableRegion(region))
            continue;
        ConfigRegionExport part;
        part.region = region;
        part.name = QStringLiteral("Region %1").arg(region);
        part.columns = previewColumns(region);
        part.entries = configEntries(region, words.value(region));

        QJsonObject members;
        for (const ConfigEntry &entry : qAsConst(part.entries)) {
            QJsonArray values;
            for (int value : entry.values)
                values.append(value);
            members.insert(entry.key, QJsonArray { entry.address, values });
        }
        result.document.insert(part.name, members);
        result.regions.append(part);
    }
    return result;
}

QVector<quint16> recordWords(const AXOProtocol &protocol, int region)
{
    const auto lock = protocol.lockRegion(region);
    switch (region) {
    case R::Region::Motion:
        return copyWords(protocol.regionData01->words);
    case R::Region::Pid:
        return copyWords(protocol.regionData02->words);
    case R::Region::Motor:
        return copyWords(protocol.regionData03->words);
    case R::Region::Commands:
        return copyWords(protocol.regionData04->words);
    case R::Region::DigitalIo:
        return copyWords(protocol.regionData05->words);
    case R::Region::Status:
        return copyWords(protocol.regionData06->words);
    case R::Region::Serial:
        return copyWords(protocol.regionData07->words);
    case R::Region::Identity:
        return copyWords(protocol.regionData08->words);
    case R::Region::Flags:
        return copyWords(protocol.regionData20->words);
    default:
        return {};
    }
}

ConfigExport buildConfigExport(const QList<int> &regions, const AXOProtocol &protocol)
{
    ConfigRegionWords words;
    for (int region : regions) {
        if (isExportableRegion(region) && !words.contains(region))
            words.insert(region, recordWords(protocol, region));
    }
    return buildConfigExport(regions, words);
}

QByteArray configFileContents(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

bool writeConfigFile(const QJsonObject &document, const QString &path, QString *error)
{
    // Written beside the old file and renamed over it only when whole: a full
    // disk or a kill mid-write leaves the old file as it was.
    // Unbuffered, a short write is tried again until the system says why it
    // stops (EFBIG, ENOSPC); a buffered flush would only say "Unknown error".
    const QByteArray contents = configFileContents(document);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; ok && done < contents.size();) {
        const qint64 written = file.write(contents.constData() + done, contents.size() - done);
        ok = written > 0;
        done += written;
    }
    ok = ok && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString configFileBaseName(const QDateTime &when)
{
    return QStringLiteral("config_file_") + when.toString(QStringLiteral("yyyyMMddhhmmss"));
}
