#include "configrestore.h"

#include "drivelink.h"
#include "parametercheck.h"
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
    if (words.size() == 2)
        return QString::number(qint32((quint32(words[0]) << 16) | words[1]));
    QStringList values;
    for (quint16 word : words)
        values << QString::number(word);
    return values.join(QLatin1Char(' '));
    Q_UNUSED(entry)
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
    QList<Change> changes;
    QString why;
    if (!differences(link, unit, changes, why))
        return UnitResult::failure(ExitCode::DriveFailed, why);

    UnitResult result;
    if (detail == Detail::Json) {
        QVariantList diff;
        for (const Change &change : changes) {
            diff.append(
                QVariantMap { { QStringLiteral("key"), change.entry.key },
                              { QStringLiteral("address"), change.entry.address },
                              { QStringLiteral("drive"), toVariant(change.drive) },
                              { QStringLiteral("file"), toVariant(change.entry.words) },
                              { QStringLiteral("driveShown"), shown(change.entry, change.drive) },
                              { QStringLiteral("fileShown"), shown(change.entry, change.entry.words) } });
        }
        result.data.insert(QStringLiteral("differ"), QJsonArray::fromVariantList(diff));
    } else {
        result.lines.reserve(int(changes.size()) + 2);
        result.lines << QStringLiteral("  %1 of %2 settings differ%3")
                            .arg(changes.size())
                            .arg(m_entries.size())
                            .arg(changes.isEmpty() ? QString()
                                                   : QStringLiteral(" (setting, register, drive -> file):"));
        for (const Change &change : changes) {
            QString line = QStringLiteral("  ");
            line.reserve(72);
            line += change.entry.key.leftJustified(24);
            line += QLatin1Char(' ');
            line += hex(change.entry.address);
            line += QLatin1String("  ");
            line += shown(change.entry, change.drive).rightJustified(12);
            line += QLatin1String(" -> ");
            line += shown(change.entry, change.entry.words);
            result.lines.append(line);
        }
    }
    result.data.insert(QStringLiteral("settings"), int(m_entries.size()));
    if (dryRun || changes.isEmpty()) {
        result.data.insert(QStringLiteral("written"), 0);
        return result;
    }

    // Only what would be written is checked: a file holds read-only settings
    // too, and a drive may already hold a value the table would not accept.
    QStringList refused;
    for (const Change &change : changes)
        refused << refusalsOf(change.entry);
    if (!refused.isEmpty()) {
        result.exitCode = ExitCode::Refused;
        result.error = QStringLiteral("nothing written; the drive must not get:\n  %1")
                           .arg(refused.join(QStringLiteral("\n  ")));
        result.data.insert(QStringLiteral("written"), 0);
        result.data.insert(QStringLiteral("refused"), QJsonArray::fromStringList(refused));
        return result;
    }

    QList<ConfigFileEntry> written;
    for (const Change &change : changes) {
        if (!link.write(unit, change.entry.address, change.entry.words)) {
            result.exitCode = ExitCode::DriveFailed;
            result.error
                = QStringLiteral("%1 (%2 settings written before)").arg(link.errorText()).arg(written.size());
            result.data.insert(QStringLiteral("written"), int(written.size()));
            return result;
        }
        written.append(change.entry);
    }
    result.data.insert(QStringLiteral("written"), int(written.size()));

    QHash<int, quint16> image;
    if (!readBlocks(link, unit, written, image))
        return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    QStringList mismatched;
    for (const ConfigFileEntry &entry : written) {
        const QVector<quint16> back = wordsAt(image, entry);
        if (back != entry.words)
            mismatched
                << QStringLiteral("%1 (%2 reads %3)").arg(entry.key, hex(entry.address), shown(entry, back));
    }
    result.data.insert(QStringLiteral("notVerified"), QJsonArray::fromStringList(mismatched));
    if (!mismatched.isEmpty()) {
        result.exitCode = ExitCode::VerifyFailed;
        result.error = QStringLiteral("read-back differs: %1").arg(mismatched.join(QStringLiteral(", ")));
        return result;
    }
    result.lines << QStringLiteral("  %1 settings written and verified").arg(written.size());
    return result;
}
