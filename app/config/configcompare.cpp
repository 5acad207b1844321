/*
 * Sets a configuration file beside another source and follows the write and verify cycle for it.
 * The three with* factories each hand build a lookup that fills a row's other-side words; build
 * walks Parameters::all() in table order, keeps only keys the file has, and fixes each row's
 * status and default tick. Callers then take plan() for the writes, report each answer through
 * markWritten or markUnanswered, read verifyBlocks() and feed the words to takeReadBack, which
 * moves Written rows to Verified or VerifyDiffers.
 */
#include "configcompare.h"

#include "registermap.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

namespace R = RegisterMap;

const QString AboutModel = QStringLiteral("Model");
const QString AboutHardware = QStringLiteral("Hardware Version");

// Identity and Modbus communication settings are held back from writing unless the comparison was
// built with identity rows written.
bool isIdentity(const Parameters::Parameter &parameter)
{
    return parameter.group == Parameters::Group::Identity
        || parameter.group == Parameters::Group::ModbusConfig;
}

// Text settings and read-only ones are never refused; the rest are decoded and checked with the
// table's accepts. fromWords is handed only the data pointer, not the count.
bool accepted(const Parameters::Parameter &parameter, const QVector<quint16> &words)
{
    if (parameter.encoding == Parameters::Encoding::Text || !parameter.writable)
        return true;
    return Parameters::accepts(parameter, Parameters::fromWords(parameter, words.constData()));
}

// Four zero-padded hex digits: address 512 gives "0x0200".
QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

// A coded parameter gets the "not one of its codes" line, any other the min..max line, with the
// table's unit appended when its C string is not empty.
QString outOfRange(const Parameters::Parameter &p, const QVector<quint16> &words)
{
    const int value = Parameters::fromWords(p, words.constData());
    if (p.codes != Parameters::CodeList::None)
        return ConfigCompare::tr("%1 (%2): %3 is not one of its codes").arg(p.key, hex(p.address)).arg(value);
    QString text = ConfigCompare::tr("%1 (%2): %3 is outside %4..%5")
                       .arg(p.key, hex(p.address))
                       .arg(value)
                       .arg(p.minimum)
                       .arg(p.maximum);
    if (*p.unit)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(p.unit));
    return text;
}

// The first entry at that address wins; an empty string when the file has none there.
QString textAt(const QList<ConfigFileEntry> &entries, int address)
{
    for (const ConfigFileEntry &entry : entries) {
        if (entry.address == address)
            return Parameters::decodeText(entry.words);
    }
    return QString();
}

// One register of the range missing gives an empty string rather than a partial text, so the drive
// counts as not saying.
QString textAt(const ConfigCompare::DriveWords &words, int address, int count)
{
    QVector<quint16> text;
    for (int a = address; a < address + count; ++a) {
        if (!words.contains(a))
            return QString();
        text.append(words.value(a));
    }
    return Parameters::decodeText(text);
}

// The unit of the value as shown: a register in 0.01 mm shown in mm reads "mm".
QString shownUnit(const Parameters::Parameter &parameter)
{
    // A scaled register keeps everything after the first space of its unit: "0.01 mm" with scale
    // 100 gives "mm". An unscaled one keeps the unit whole.
    const QString unit = QString::fromUtf8(parameter.unit);
    if (parameter.scale > 1 && unit.contains(QLatin1Char(' ')))
        return unit.section(QLatin1Char(' '), 1);
    return unit;
}

// Decimal places for a power-of-ten scale: 100 gives 2, 10 gives 1, 1 or less gives 0.
int decimalsOf(int scale)
{
    int decimals = 0;
    for (int s = scale; s > 1; s /= 10)
        ++decimals;
    return decimals;
}

} // namespace

// Text factory values are encoded into parameter.words registers, others through the table's
// encode of the integer; each int is narrowed to a 16-bit word.
QVector<quint16> ConfigCompare::factoryWords(const Parameters::Parameter &parameter)
{
    const QList<int> words = parameter.encoding == Parameters::Encoding::Text
        ? Parameters::encodeText(parameter.factory.toString(), parameter.words)
        : Parameters::encode(parameter, parameter.factory.toInt());
    QVector<quint16> result;
    for (int word : words)
        result.append(quint16(word));
    return result;
}

QString ConfigCompare::shown(const Parameters::Parameter &parameter, const QVector<quint16> &words,
                             Texts texts)
{
    // Any other word count, including the empty drive side of a NotOnDrive row, shows as an empty
    // string.
    if (words.size() != parameter.words)
        return QString();
    if (parameter.encoding == Parameters::Encoding::Text)
        return ConfigFile::printable(Parameters::decodeText(words));
    const int value = Parameters::fromWords(parameter, words.constData());
    if (parameter.codes != Parameters::CodeList::None) {
        if (const Parameters::Code *code = Parameters::findCode(parameter.codes, value))
            return texts == Texts::Translated
                ? QCoreApplication::translate("AXOControlWindow", code->text, code->disambiguation)
                : QString::fromUtf8(code->text);
        // A value missing from the code list falls back to its number.
        return QString::number(value);
    }
    // The decimals follow the scale, so a scale of 100 prints two places, as in "12.50 mm".
    QString text = QString::number(Parameters::toDisplay(parameter, value), 'f', decimalsOf(parameter.scale));
    const QString unit = shownUnit(parameter);
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

QString ConfigCompare::groupName(Parameters::Group group)
{
    using G = Parameters::Group;
    // The titles of the window's own group boxes, translated where they are.
    const auto window = [](const char *title) {
        return QCoreApplication::translate("AXOControlWindow", title);
    };
    // Points shares the Multi Position title and both digital IO groups share one; Identity takes
    // its title from the ConfigManagerDialog context.
    switch (group) {
    case G::MultiPos:
    case G::Points:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Multi Position Settings"));
    case G::Pid:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "PID"));
    case G::MotorLimits:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Motor Parameters"));
    case G::Homing:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Zero Parameters"));
    case G::ZeroMode:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Zero Mode"));
    case G::ZeroAuto:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Auto Return Zero"));
    case G::MotorDirection:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Motor Direction"));
    case G::MovementMode:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Movement Mode"));
    case G::LockRotorMode:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Lock Rotor Mode"));
    case G::StrokeMapping:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Stroke Mapping"));
    case G::ErrorPrecision:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Error Precision"));
    case G::OffsetCompensation:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Offset Compensation"));
    case G::DeviceParameters:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Device Parameters"));
    case G::BuiltInDemo:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Built-in Demo"));
    case G::OtherParameters:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Other Parameters"));
    case G::DigitalIoTiming:
    case G::DigitalIoCodes:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Digital IO Parameters"));
    case G::ModbusConfig:
        return window(QT_TRANSLATE_NOOP("AXOControlWindow", "Modbus Config"));
    case G::Identity:
        return QCoreApplication::translate("ConfigManagerDialog",
                                           QT_TRANSLATE_NOOP("ConfigManagerDialog", "Device Info"));
    }
    return QString();
}

QString ConfigCompare::statusName(Status status)
{
    switch (status) {
    case Status::Changed:
        return tr("changed");
    case Status::Unchanged:
        return tr("unchanged");
    case Status::ReadOnly:
        return tr("read-only");
    case Status::NotOnDrive:
        return tr("not on this drive");
    case Status::OutOfRange:
        return tr("out of range");
    }
    return QString();
}

QString ConfigCompare::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NotAttempted:
        return tr("not attempted");
    case Outcome::Written:
        return tr("written, not verified");
    case Outcome::WriteFailed:
        return tr("write failed");
    case Outcome::Verified:
        return tr("written and verified");
    case Outcome::VerifyDiffers:
        return tr("verify differs");
    case Outcome::Unanswered:
        return tr("no answer, may have been written");
    }
    return QString();
}

// A read-only parameter is never written by default; identity and communication ones only when
// identityWritten was set.
bool ConfigCompare::writtenByDefault(const Parameters::Parameter &parameter) const
{
    return parameter.writable && (m_identityWritten || !isIdentity(parameter));
}

// other fills a row's drive words and answers whether that side has the setting; rows come out in
// Parameters::all() order, skipping every parameter the file lacks.
ConfigCompare
ConfigCompare::build(const ConfigFile::Contents &file,
                     const std::function<bool(const ConfigFileEntry &, QVector<quint16> &)> &other,
                     bool identityWritten)
{
    ConfigCompare compare;
    compare.m_identityWritten = identityWritten;
    compare.m_fileIdentity = identityOf(file);

    // Rows in the table's order, which is also the order they are written in.
    QHash<QString, const ConfigFileEntry *> byKey;
    for (const ConfigFileEntry &entry : file.entries)
        byKey.insert(entry.key, &entry);
    for (const Parameters::Parameter &parameter : Parameters::all()) {
        const ConfigFileEntry *entry = byKey.value(parameter.key);
        if (!entry)
            continue;
        Row row;
        row.parameter = &parameter;
        row.key = entry->key;
        row.address = entry->address;
        row.file = entry->words;
        row.fileShown = shown(parameter, row.file);
        const bool present = other(*entry, row.drive);
        // withDrive's lookup appends word by word, so a register missing halfway leaves a partial
        // range; clearing it keeps a missing side an empty vector.
        if (!present)
            row.drive.clear();
        row.driveShown = shown(parameter, row.drive);
        // A missing side never counts as differing.
        row.differs = present && row.drive != row.file;
        // Out of range only counts for a value that would be written: the
        // drive the file was saved from may well hold what the table refuses.
        if (!present)
            row.status = Status::NotOnDrive;
        else if (!compare.writtenByDefault(parameter))
            row.status = Status::ReadOnly;
        else if (!row.differs)
            row.status = Status::Unchanged;
        else
            row.status = accepted(parameter, row.file) ? Status::Changed : Status::OutOfRange;
        // Only Changed rows start ticked; a differing ReadOnly row can still be ticked by hand
        // through setChecked.
        row.checked = row.status == Status::Changed;
        compare.m_rows.append(row);
    }
    return compare;
}

ConfigCompare ConfigCompare::withDrive(const ConfigFile::Contents &file, const DriveWords &drive,
                                       IdentityRows identity)
{
    ConfigCompare compare = build(
        file,
        [&](const ConfigFileEntry &entry, QVector<quint16> &words) {
            // The drive side is the run of registers from the entry's address, as many as the file
            // entry has words.
            for (int a = entry.address; a < entry.address + entry.words.size(); ++a) {
                if (!drive.contains(a))
                    return false;
                words.append(drive.value(a));
            }
            return true;
        },
        identity == IdentityRows::Written);
    // Empty texts when the identity registers were not among the drive words.
    compare.m_driveIdentity = identityOf(drive);
    return compare;
}

ConfigCompare ConfigCompare::withFile(const ConfigFile::Contents &file, const ConfigFile::Contents &other)
{
    // A key the other file holds twice keeps its later words.
    QHash<QString, QVector<quint16>> words;
    for (const ConfigFileEntry &entry : other.entries)
        words.insert(entry.key, entry.words);
    ConfigCompare compare = build(
        file,
        [&](const ConfigFileEntry &entry, QVector<quint16> &found) {
            found = words.value(entry.key);
            return words.contains(entry.key);
        },
        false);
    compare.m_driveIdentity = identityOf(other);
    return compare;
}

ConfigCompare ConfigCompare::withFactory(const ConfigFile::Contents &file)
{
    // Each row gets a factory value, so none is NotOnDrive; no drive identity is set, so
    // modelDiffers and hardwareDiffers stay false unless setDriveIdentity supplies one.
    return build(
        file,
        [](const ConfigFileEntry &entry, QVector<quint16> &words) {
            words = factoryWords(*Parameters::byKey(entry.key));
            return true;
        },
        false);
}

QList<ConfigCompare::Block> ConfigCompare::readBlocks(const QList<ConfigFileEntry> &entries)
{
    // One read per region, from its first to its last setting: fewer requests
    // than one per setting, and a region's settings lie close together.
    std::map<int, std::pair<int, int>> extent;
    // Example: entries at 0x0200 (one word) and 0x0205 (two words) in one region give the block
    // {0x0200, 7}, which also reads the registers between them.
    for (const ConfigFileEntry &entry : entries) {
        const int region = R::regionOf(entry.address);
        const int last = entry.address + int(entry.words.size()) - 1;
        auto found = extent.find(region);
        if (found == extent.end())
            extent[region] = { entry.address, last };
        else
            found->second
                = { std::min(found->second.first, entry.address), std::max(found->second.second, last) };
    }
    QList<Block> blocks;
    // std::map iterates by region number, so the blocks come out in region order.
    for (const auto &[region, range] : extent)
        blocks.append({ range.first, range.second - range.first + 1 });
    return blocks;
}

ConfigCompare::DriveWords ConfigCompare::wordsOfRegions(const QMap<int, QVector<quint16>> &regions)
{
    DriveWords words;
    for (auto region = regions.begin(); region != regions.end(); ++region) {
        // The word at offset i of a region becomes register R::addressOf(region, i).
        for (int offset = 0; offset < region.value().size(); ++offset)
            words.insert(R::addressOf(region.key(), offset), region.value().at(offset));
    }
    return words;
}

QList<ConfigCompare::Block> ConfigCompare::identityBlocks()
{
    return { { R::ProductModel, R::ProductModelWords }, { R::HardwareVersion, R::HardwareVersionWords } };
}

ConfigCompare::Identity ConfigCompare::identityOf(const DriveWords &words)
{
    return { textAt(words, R::ProductModel, R::ProductModelWords),
             textAt(words, R::HardwareVersion, R::HardwareVersionWords) };
}

ConfigCompare::Identity ConfigCompare::identityOf(const ConfigFile::Contents &file)
{
    // The settings the file would write win over what "About" says of the
    // drive it was saved from: they are what a restore would put in.
    Identity identity { textAt(file.entries, R::ProductModel), textAt(file.entries, R::HardwareVersion) };
    // Empty when the file has no such entry or it decodes to nothing; then the "About" member
    // fills in.
    if (identity.model.isEmpty())
        identity.model = file.about.value(AboutModel).toString();
    if (identity.hardware.isEmpty())
        identity.hardware = file.about.value(AboutHardware).toString();
    return identity;
}

int ConfigCompare::count(Status status) const
{
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.status == status; }));
}

QString ConfigCompare::countsLine() const
{
    return tr("changed %1, unchanged %2, read-only %3, not on this drive %4, out of range %5")
        .arg(count(Status::Changed))
        .arg(count(Status::Unchanged))
        .arg(count(Status::ReadOnly))
        .arg(count(Status::NotOnDrive))
        .arg(count(Status::OutOfRange));
}

bool ConfigCompare::isCheckable(int row) const
{
    // Besides a writable parameter and acceptable file words, the row must differ and be Changed
    // or ReadOnly, so a differing identity row can be ticked by hand while Unchanged, NotOnDrive
    // and OutOfRange rows cannot.
    if (row < 0 || row >= m_rows.size())
        return false;
    const Row &r = m_rows.at(row);
    return r.parameter->writable && r.differs && accepted(*r.parameter, r.file)
        && (r.status == Status::Changed || r.status == Status::ReadOnly);
}

bool ConfigCompare::setChecked(int row, bool checked)
{
    // Unticking skips isCheckable and is allowed for any row in range.
    if (checked && !isCheckable(row))
        return false;
    if (row < 0 || row >= m_rows.size())
        return false;
    m_rows[row].checked = checked;
    return true;
}

bool ConfigCompare::modelDiffers() const
{
    // Both sides must name a model: an empty side means unknown, not a mismatch.
    return !m_fileIdentity.model.isEmpty() && !m_driveIdentity.model.isEmpty()
        && m_fileIdentity.model != m_driveIdentity.model;
}

bool ConfigCompare::hardwareDiffers() const
{
    return !m_fileIdentity.hardware.isEmpty() && !m_driveIdentity.hardware.isEmpty()
        && m_fileIdentity.hardware != m_driveIdentity.hardware;
}

QString ConfigCompare::identityWarning() const
{
    const auto quoted = [](const QString &text) {
        return QLatin1Char('"') + ConfigFile::printable(text) + QLatin1Char('"');
    };
    // A model mismatch takes precedence: the hardware warning comes only when the models agree or
    // one is unknown.
    if (modelDiffers())
        return tr("The file was made on model %1; this drive is model %2.")
            .arg(quoted(m_fileIdentity.model), quoted(m_driveIdentity.model));
    if (hardwareDiffers())
        return tr("The file was made on hardware %1; this drive has hardware %2.")
            .arg(quoted(m_fileIdentity.hardware), quoted(m_driveIdentity.hardware));
    return QString();
}

QStringList ConfigCompare::refusals() const
{
    QStringList refused;
    for (const Row &row : m_rows) {
        // OutOfRange rows are never ticked, yet each one still refuses the whole write.
        if (row.status == Status::OutOfRange)
            refused << outOfRange(*row.parameter, row.file);
    }
    return refused;
}

QList<ConfigCompare::Write> ConfigCompare::plan() const
{
    QList<Write> writes;
    // One value out of range empties the whole plan rather than writing the rest.
    if (!refusals().isEmpty())
        return writes;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.checked)
            writes.append({ i, row.address, row.file });
    }
    return writes;
}

void ConfigCompare::markWritten(int row, bool ok)
{
    // An index outside the rows is ignored.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].outcome = ok ? Outcome::Written : Outcome::WriteFailed;
}

void ConfigCompare::markUnanswered(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].outcome = Outcome::Unanswered;
}

QList<ConfigCompare::Block> ConfigCompare::verifyBlocks() const
{
    QList<ConfigFileEntry> written;
    for (const Row &row : m_rows) {
        // Only rows the drive took are read back; WriteFailed and Unanswered rows are left out,
        // grouped by region as readBlocks does.
        if (row.outcome == Outcome::Written)
            written.append({ QString(), row.key, row.address, row.file });
    }
    return readBlocks(written);
}

void ConfigCompare::takeReadBack(int address, const QVector<quint16> &words)
{
    const int end = address + int(words.size());
    for (Row &row : m_rows) {
        // A row counts only when its whole range lies inside the words read: with 7 words from
        // 0x0200, a two-word row at 0x0205 ends at 0x0207, not past it, and takes words 5 and 6.
        // Rows already verified are skipped, so a second read of the block leaves them as they
        // are.
        if (row.outcome != Outcome::Written || row.address < address || row.address + row.file.size() > end)
            continue;
        row.readBack = words.mid(row.address - address, row.file.size());
        row.outcome = row.readBack == row.file ? Outcome::Verified : Outcome::VerifyDiffers;
    }
}

int ConfigCompare::count(Outcome outcome) const
{
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.outcome == outcome; }));
}
