/*
 * Turns register words into export entries and JSON, and writes the file. buildConfigExport keeps
 * only the exportable regions it is given, asks configEntries for each region's exported
 * parameters, and stores each one as a "Region N" member of [address, [values]]. The protocol
 * overload first copies each region's words out of the protocol's records through recordWords.
 * aboutMember and identityAbout build the optional "About" object from the same entries, and
 * configFileContents splices it in after the regions before writeConfigFile saves the bytes
 * through QSaveFile.
 */
#include "configexport.h"

#include "axoprotocol.h"
#include "configcompare.h"
#include "parametertable.h"
#include "registermap.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdint>
#include <iterator>

namespace R = RegisterMap;

namespace {

// Grid columns of a region's preview page; any region without its own case gets 2.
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

// The file keeps the registers' words as they are, a one-word number the
// table reads signed written signed; the preview shows what the table reads.
ConfigEntry entryOf(const Parameters::Parameter &parameter, const QVector<quint16> &words)
{
    ConfigEntry entry;
    entry.key = parameter.key;
    entry.address = parameter.address;
    // A separate unsigned buffer, because entry.values may be turned into a signed number below
    // while the decoders need the raw words.
    QVector<unsigned short> own(parameter.words, 0);
    const int offset = R::offsetOf(parameter.address);
    for (int k = 0; k < parameter.words; ++k) {
        // value() returns 0 past the end of words, so a short or empty region vector yields zero
        // words instead of a read out of range.
        own[k] = words.value(offset + k);
        entry.values.append(own.at(k));
    }
    // Text keeps its values unsigned and skips the signed conversion.
    if (parameter.encoding == Parameters::Encoding::Text) {
        entry.shown = Parameters::decodeText(own.constData(), own.size());
        return entry;
    }
    // Only the stored value changes: raw 0xFFFE is written as -2, while shown still decodes from
    // own, the unsigned words.
    if (parameter.encoding == Parameters::Encoding::Int16)
        entry.values.first() = static_cast<std::int16_t>(own.first());
    entry.shown = Parameters::fromWords(parameter, own.constData());
    return entry;
}

// N is deduced from the record's array, so the vector always holds the record's full word count.
template<std::size_t N> QVector<quint16> copyWords(const unsigned short (&words)[N])
{
    return QVector<quint16>(std::begin(words), std::end(words));
}

} // namespace

// Status, Serial and Flags have records in recordWords but are not in this list, so they never
// reach an export.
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
    if (!isExportableRegion(region))
        return entries;
    // Entries follow the order of Parameters::all(), filtered to parameters marked exported whose
    // address falls in the region.
    for (const Parameters::Parameter &parameter : Parameters::all()) {
        if (parameter.exported && R::regionOf(parameter.address) == region)
            entries.append(entryOf(parameter, words));
    }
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
        // The same "Region %1" form that ConfigFile's disagreement check builds, so an exported
        // file reads back.
        part.name = QStringLiteral("Region %1").arg(region);
        part.columns = previewColumns(region);
        // A region missing from words gets an empty vector, so all its entries read 0.
        part.entries = configEntries(region, words.value(region));

        QJsonObject members;
        for (const ConfigEntry &entry : qAsConst(part.entries)) {
            QJsonArray values;
            for (int value : entry.values)
                values.append(value);
            // Each member is [address, [values]]; a two-word setting at 0x0100 becomes [256, [v0,
            // v1]].
            members.insert(entry.key, QJsonArray { entry.address, values });
        }
        // QJsonObject keeps members sorted by name, so the document is ordered by name while
        // result.regions keeps selection order; a region listed twice is appended twice to regions
        // but leaves one member in the document.
        result.document.insert(part.name, members);
        result.regions.append(part);
    }
    return result;
}

QVector<quint16> recordWords(const AXOProtocol &protocol, int region)
{
    // The lock stays in scope until the returned copy has been made, so the words are copied under
    // it.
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
    // Regions without a record give an empty vector.
    default:
        return {};
    }
}

ConfigExport buildConfigExport(const QList<int> &regions, const AXOProtocol &protocol)
{
    ConfigRegionWords words;
    for (int region : regions) {
        // Each region is copied once even when listed twice, and regions that are not exportable
        // are not copied at all.
        if (isExportableRegion(region) && !words.contains(region))
            words.insert(region, recordWords(protocol, region));
    }
    return buildConfigExport(regions, words);
}

ConfigAbout identityAbout(const QVector<quint16> &identityWords)
{
    const auto text = [&](int address, int count) {
        // mid() clips at the end of the vector, so fewer identity words give a shorter text rather
        // than an error.
        return Parameters::decodeText(identityWords.mid(R::offsetOf(address), count));
    };
    ConfigAbout about;
    about.model = text(R::ProductModel, R::ProductModelWords);
    about.hardwareVersion = text(R::HardwareVersion, R::HardwareVersionWords);
    about.firmwareVersion = text(R::DriverVersion, R::DriverVersionWords);
    return about;
}

QJsonObject aboutMember(const ConfigAbout &about, const ConfigExport &exported)
{
    QJsonObject values;
    for (const ConfigRegionExport &region : exported.regions) {
        for (const ConfigEntry &entry : region.entries) {
            const Parameters::Parameter *parameter = Parameters::byKey(entry.key);
            QVector<quint16> words;
            // Casting back to quint16 undoes the signed form: -2 becomes 0xFFFE again, the raw
            // word.
            for (int value : entry.values)
                words.append(quint16(value));
            // Keys from all regions share one object; a later equal key replaces the earlier one.
            values.insert(entry.key, ConfigCompare::shown(*parameter, words, ConfigCompare::Texts::Source));
        }
    }
    // With its offset, so that files from sites in other time zones compare.
    const QDateTime when = about.exported.toOffsetFromUtc(about.exported.offsetFromUtc());
    return { { QStringLiteral("Model"), about.model },
             { QStringLiteral("Hardware Version"), about.hardwareVersion },
             { QStringLiteral("Firmware Version"), about.firmwareVersion },
             { QStringLiteral("Unit Id"), about.unitId },
             { QStringLiteral("Exported"), when.toString(Qt::ISODate) },
             { QStringLiteral("Program Version"), about.programVersion },
             { QStringLiteral("Values"), values } };
}

QByteArray configFileContents(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QByteArray configFileContents(const ConfigExport &exported)
{
    QByteArray contents = configFileContents(exported.document);
    if (exported.about.isEmpty())
        return contents;
    // Qt orders an object's members by name, which would put "About" first;
    // its text goes in after the last region instead: "{\n" ... "\n}\n".
    QByteArray about = configFileContents(QJsonObject { { QStringLiteral("About"), exported.about } });
    // about starts as "{\n    \"About\": {...}\n}\n"; mid(2, size - 4) drops the leading "{\n" and
    // the trailing "}\n", leaving "    \"About\": {...}\n".
    about = about.mid(2, about.size() - 4);
    // chop(2) removes the document's closing "}\n", leaving its last member ending in "\n", and
    // the comma goes in before that newline; an empty document leaves only "{\n", so no comma is
    // added.
    contents.chop(2);
    if (contents.size() > 2)
        contents.insert(contents.size() - 1, ',');
    // The final "}\n" closes the object again, so the result is still indented JSON.
    return contents + about + "}\n";
}

bool writeConfigFile(const QJsonObject &document, const QString &path, QString *error)
{
    ConfigExport exported;
    // The about member stays empty, so no "About" member is written.
    exported.document = document;
    return writeConfigFile(exported, path, error);
}

bool writeConfigFile(const ConfigExport &exported, const QString &path, QString *error)
{
    // Written beside the old file and renamed over it only when whole: a full
    // disk or a kill mid-write leaves the old file as it was.
    // Unbuffered, a short write is tried again until the system says why it
    // stops (EFBIG, ENOSPC); a buffered flush would only say "Unknown error".
    const QByteArray contents = configFileContents(exported);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A failed write returns -1, which ends the loop through ok; adding it to done no longer
    // matters.
    for (qint64 done = 0; ok && done < contents.size();) {
        const qint64 written = file.write(contents.constData() + done, contents.size() - done);
        ok = written > 0;
        done += written;
    }
    // Without commit the temporary file is discarded and path keeps its old contents.
    ok = ok && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString configFileBaseName(const QDateTime &when)
{
    return QStringLiteral("config_file_") + when.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString updateBackupName(const QString &model, int unit, const QDateTime &when)
{
    QString name = model;
    // Each run of other characters becomes a single underscore: "AX 200/B" becomes "AX_200_B".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    // The prefix keeps the name from being empty or starting with a dot: "" gives "drive" and ".x"
    // gives "drive.x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("drive"));
    return QStringLiteral("%1-unit%2-%3.cfg")
        .arg(name)
        .arg(unit)
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString withConfigSuffix(const QString &path)
{
    // Only the extension of the last path component counts: "backup" becomes "backup.cfg", while
    // "backup.json" and an empty path stay as they are.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".cfg");
}
