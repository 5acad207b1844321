#include "configrestore.h"

#include "console.h"
#include "drivelink.h"
#include "interrupt.h"
#include "parametercheck.h"
#include "parametertable.h"
#include "registermap.h"

#include <QHash>
#include <QJsonArray>
#include <QVariantList>

#include <algorithm>
#include <map>

namespace {

QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QVector<quint16> wordsAt(const QHash<int, quint16> &image, const ConfigFileEntry &entry)
{
    QVector<quint16> words;
    for (int i = 0; i < entry.words.size(); ++i)
        words.append(image.value(entry.address + i));
    return words;
}

QVariantList toVariant(const QVector<quint16> &words)
{
    QVariantList list;
    for (quint16 word : words)
        list.append(word);
    return list;
}

} // namespace

ConfigRestore::ConfigRestore(QList<ConfigFileEntry> entries)
    : m_entries(std::move(entries))
{
    for (const ConfigFileEntry &entry : qAsConst(m_entries)) {
        if (entry.address == RegisterMap::ProductModel)
            m_fileModel = Parameters::decodeText(entry.words);
    }
}

bool ConfigRestore::isIdentity(const ConfigFileEntry &entry)
{
    const Parameters::Parameter *p = Parameters::byAddress(Parameters::Address(entry.address));
    return p && (p->group == Parameters::Group::Identity || p->group == Parameters::Group::ModbusConfig);
}

bool ConfigRestore::keepOnly(const QStringList &keys, QString &why)
{
    if (keys.isEmpty())
        return true;
    QList<ConfigFileEntry> kept;
    for (const QString &key : keys) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const ConfigFileEntry &entry) { return entry.key == key; });
        if (found == m_entries.end()) {
            why = QStringLiteral("'%1' is not a setting of the file").arg(key);
            return false;
        }
        kept.append(*found);
    }
    m_entries = kept;
    return true;
}

namespace {

// The parameter table's objections to an entry's words, each led by the file's key.
QStringList refusalsOf(const ConfigFileEntry &entry)
{
    QStringList lines;
    for (const QString &line : ParameterCheck::refusals(entry.address, entry.words))
        lines << (line.startsWith(entry.key + QLatin1Char(' ')) ? line
                                                                : entry.key + QLatin1String(": ") + line);
    return lines;
}

} // namespace

QString ConfigRestore::shown(const ConfigFileEntry &entry, const QVector<quint16> &words)
{
    const Parameters::Parameter *p = Parameters::byAddress(Parameters::Address(entry.address));
    if (p && p->encoding == Parameters::Encoding::Text)
        return QLatin1Char('"') + Console::safe(Parameters::decodeText(words)) + QLatin1Char('"');
    if (words.size() == 2)
        return QString::number(qint32((quint32(words[0]) << 16) | words[1]));
    QStringList values;
    for (quint16 word : words)
        values << QString::number(word);
    return values.join(QLatin1Char(' '));
}

QList<ConfigRestore::Block> ConfigRestore::blocksFor(const QList<ConfigFileEntry> &entries) const
{
    // One read per region, from its first to its last setting: fewer requests
    // than one per setting, and a region's settings lie close together.
    std::map<int, std::pair<int, int>> extent;
    for (const ConfigFileEntry &entry : entries) {
        const int region = RegisterMap::regionOf(entry.address);
        const int last = entry.address + int(entry.words.size()) - 1;
        auto found = extent.find(region);
        if (found == extent.end())
            extent[region] = { entry.address, last };
        else
            found->second
                = { std::min(found->second.first, entry.address), std::max(found->second.second, last) };
    }
    QList<Block> blocks;
    for (const auto &[region, range] : extent)
        blocks.append({ range.first, range.second - range.first + 1 });
    return blocks;
}

bool ConfigRestore::readBlocks(DriveLink &link, int unit, const QList<ConfigFileEntry> &entries,
                               QHash<int, quint16> &image) const
{
    for (const Block &block : blocksFor(entries)) {
        QVector<quint16> words;
        if (!link.read(unit, block.address, block.count, words))
            return false;
        for (int i = 0; i < block.count; ++i)
            image.insert(block.address + i, words[i]);
    }
    return true;
}

bool ConfigRestore::differences(DriveLink &link, int unit, QList<Change> &changes, QString &why) const
{
    changes.clear();
    QHash<int, quint16> image;
    if (!readBlocks(link, unit, m_entries, image)) {
        why = link.errorText();
        return false;
    }
    for (const ConfigFileEntry &entry : m_entries) {
        const QVector<quint16> drive = wordsAt(image, entry);
        if (drive != entry.words)
            changes.append({ entry, drive });
    }
    return true;
}

UnitResult ConfigRestore::run(DriveLink &link, int unit, bool dryRun, Detail detail) const
{
    if (!m_fileModel.isEmpty() && !m_force) {
        QVector<quint16> words;
        if (!link.read(unit, RegisterMap::ProductModel, RegisterMap::ProductModelWords, words))
            return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
        const QString driveModel = Parameters::decodeText(words);
        if (driveModel != m_fileModel) {
            UnitResult refused = UnitResult::failure(
                ExitCode::Refused,
                QStringLiteral("the file is for model \"%1\", unit %2 is \"%3\"; nothing "
                               "written (--force restores it anyway)")
                    .arg(Console::safe(m_fileModel))
                    .arg(unit)
                    .arg(Console::safe(driveModel)));
            refused.data.insert(QStringLiteral("fileModel"), m_fileModel);
            refused.data.insert(QStringLiteral("driveModel"), driveModel);
            refused.data.insert(QStringLiteral("written"), 0);
            return refused;
        }
    }

    QList<Change> changes;
    QString why;
    if (!differences(link, unit, changes, why))
        return UnitResult::failure(ExitCode::DriveFailed, why);
    QList<ConfigFileEntry> toWrite;
    int skipped = 0;
    for (const Change &change : qAsConst(changes)) {
        if (m_includeIdentity || !isIdentity(change.entry))
            toWrite.append(change.entry);
        else
            ++skipped;
    }

    UnitResult result;
    if (detail == Detail::Json) {
        QVariantList diff;
        for (const Change &change : changes) {
            diff.append(QVariantMap {
                { QStringLiteral("key"), change.entry.key },
                { QStringLiteral("address"), change.entry.address },
                { QStringLiteral("drive"), toVariant(change.drive) },
                { QStringLiteral("file"), toVariant(change.entry.words) },
                { QStringLiteral("driveShown"), shown(change.entry, change.drive) },
                { QStringLiteral("fileShown"), shown(change.entry, change.entry.words) },
                { QStringLiteral("skipped"), !m_includeIdentity && isIdentity(change.entry) } });
        }
        result.data.insert(QStringLiteral("differ"), QJsonArray::fromVariantList(diff));
    } else {
        result.lines.reserve(int(changes.size()) + 3);
        result.lines << QStringLiteral("  %1 of %2 settings differ%3")
                            .arg(changes.size())
                            .arg(m_entries.size())
                            .arg(changes.isEmpty() ? QString()
                                                   : QStringLiteral(" (setting, register, drive -> file):"));
        for (const Change &change : changes) {
            QString line = QStringLiteral("  ");
            line.reserve(72);
            line += Console::safe(change.entry.key).leftJustified(24);
            line += QLatin1Char(' ');
            line += hex(change.entry.address);
            line += QLatin1String("  ");
            line += shown(change.entry, change.drive).rightJustified(12);
            line += QLatin1String(" -> ");
            line += shown(change.entry, change.entry.words);
            if (!m_includeIdentity && isIdentity(change.entry))
                line += QLatin1String("  (skipped)");
            result.lines.append(line);
        }
        if (skipped)
            result.lines << QStringLiteral("  %1 identity or communication setting(s) skipped; "
                                           "--include-identity writes them")
                                .arg(skipped);
    }
    result.data.insert(QStringLiteral("settings"), int(m_entries.size()));
    result.data.insert(QStringLiteral("skipped"), skipped);
    result.data.insert(QStringLiteral("written"), 0);
    if (dryRun) {
        if (m_differIsFailure && !toWrite.isEmpty()) {
            result.exitCode = ExitCode::Differs;
            result.error = QStringLiteral("unit %1 differs from the file in %2 setting(s)")
                               .arg(unit)
                               .arg(toWrite.size());
        }
        return result;
    }
    if (toWrite.isEmpty())
        return result;

    // Only what would be written is checked: a file holds read-only settings
    // too, and a drive may already hold a value the table would not accept.
    QStringList refused;
    for (const ConfigFileEntry &entry : qAsConst(toWrite))
        refused << refusalsOf(entry);
    if (!refused.isEmpty()) {
        result.exitCode = ExitCode::Refused;
        result.error = QStringLiteral("nothing written; the drive must not get:\n  %1")
                           .arg(refused.join(QStringLiteral("\n  ")));
        result.data.insert(QStringLiteral("refused"), QJsonArray::fromStringList(refused));
        return result;
    }

    QList<ConfigFileEntry> written;
    for (const ConfigFileEntry &entry : qAsConst(toWrite)) {
        if (const int signal = Interrupt::requested()) {
            result.exitCode = 128 + signal;
            result.error = QStringLiteral("interrupted: %1 of %2 settings written, not verified")
                               .arg(written.size())
                               .arg(toWrite.size());
            result.data.insert(QStringLiteral("written"), int(written.size()));
            result.data.insert(QStringLiteral("interrupted"), true);
            result.data.insert(QStringLiteral("verified"), false);
            return result;
        }
        if (!link.write(unit, entry.address, entry.words)) {
            result.exitCode = ExitCode::DriveFailed;
            result.error = QStringLiteral("%1 of %2 settings written, then: %3")
                               .arg(written.size())
                               .arg(toWrite.size())
                               .arg(link.errorText());
            result.data.insert(QStringLiteral("written"), int(written.size()));
            result.data.insert(QStringLiteral("verified"), false);
            return result;
        }
        written.append(entry);
    }
    result.data.insert(QStringLiteral("written"), int(written.size()));

    QHash<int, quint16> image;
    if (!readBlocks(link, unit, written, image)) {
        result.exitCode = ExitCode::NotVerified;
        result.error = QStringLiteral("%1 settings written, but the read-back failed, so they are not "
                                      "verified: %2")
                           .arg(written.size())
                           .arg(link.errorText());
        result.data.insert(QStringLiteral("verified"), false);
        return result;
    }
    QStringList mismatched;
    for (const ConfigFileEntry &entry : written) {
        const QVector<quint16> back = wordsAt(image, entry);
        if (back != entry.words)
            mismatched << QStringLiteral("%1 (%2 reads %3)")
                              .arg(Console::safe(entry.key), hex(entry.address), shown(entry, back));
    }
    result.data.insert(QStringLiteral("notVerified"), QJsonArray::fromStringList(mismatched));
    result.data.insert(QStringLiteral("verified"), mismatched.isEmpty());
    if (!mismatched.isEmpty()) {
        result.exitCode = ExitCode::VerifyFailed;
        result.error = QStringLiteral("read-back differs: %1").arg(mismatched.join(QStringLiteral(", ")));
        return result;
    }
    result.lines << QStringLiteral("  %1 settings written and verified").arg(written.size());
    return result;
}
