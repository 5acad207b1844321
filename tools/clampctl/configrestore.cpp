/*
 * Restores a configuration file onto one drive unit. run checks the file's model against the
 * drive, reads the registers the file's entries touch, lets ConfigCompare build the rows and the
 * write plan, and reports the differences as text lines or as JSON data. Unless it is a dry run,
 * any refusal stops the whole plan; otherwise the plan is written one setting at a time with a
 * check for interrupts before each write, then the verify blocks are read back and settings that
 * read differently are reported. keepOnly changes the file that run and compare use, so it must be
 * called first to narrow them.
 */
#include "configrestore.h"

#include "console.h"
#include "drivelink.h"
#include "interrupt.h"
#include "parametertable.h"
#include "registermap.h"

#include <QJsonArray>
#include <QVariantList>

#include <algorithm>

namespace {

using Status = ConfigCompare::Status;
using Outcome = ConfigCompare::Outcome;

QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QVariantList toVariant(const QVector<quint16> &words)
{
    QVariantList list;
    for (quint16 word : words)
        list.append(word);
    return list;
}

bool readInto(DriveLink &link, int unit, const QList<ConfigCompare::Block> &blocks,
              ConfigCompare::DriveWords &image)
{
    // Each block's words are stored by register address, so overlapping blocks simply write the
    // same map keys; the first failed read stops the whole read.
    for (const ConfigCompare::Block &block : blocks) {
        QVector<quint16> words;
        if (!link.read(unit, block.address, block.count, words))
            return false;
        for (int i = 0; i < block.count; ++i)
            image.insert(block.address + i, words[i]);
    }
    return true;
}

bool skipped(const ConfigCompare::Row &row)
{
    // Only a read-only row that differs counts as skipped; read-only rows that already agree are
    // neither shown nor counted.
    return row.status == Status::ReadOnly && row.differs;
}

QJsonObject countsOf(const ConfigCompare &compare)
{
    return { { QStringLiteral("changed"), compare.count(Status::Changed) },
             { QStringLiteral("unchanged"), compare.count(Status::Unchanged) },
             { QStringLiteral("readOnly"), compare.count(Status::ReadOnly) },
             { QStringLiteral("notOnDrive"), compare.count(Status::NotOnDrive) },
             { QStringLiteral("outOfRange"), compare.count(Status::OutOfRange) } };
}

} // namespace

ConfigRestore::ConfigRestore(ConfigFile::Contents file)
    : m_file(std::move(file))
{
}

// Only the entries are set; the about data stays empty.
ConfigRestore::ConfigRestore(const QList<ConfigFileEntry> &entries)
{
    m_file.entries = entries;
}

bool ConfigRestore::keepOnly(const QStringList &keys, QString &why)
{
    // An empty key list keeps every entry.
    if (keys.isEmpty())
        return true;
    // The model check goes by the whole file, not by the settings kept.
    const ConfigCompare::Identity whole = ConfigCompare::identityOf(m_file);
    // Storing the whole file's model and hardware in about before the entries shrink keeps them
    // for the model check in run.
    m_file.about.insert(QStringLiteral("Model"), whole.model);
    m_file.about.insert(QStringLiteral("Hardware Version"), whole.hardware);
    QList<ConfigFileEntry> kept;
    // Kept entries follow the order of keys, not file order; an unknown key returns false and
    // leaves the entries as they were.
    for (const QString &key : keys) {
        const auto found = std::find_if(m_file.entries.begin(), m_file.entries.end(),
                                        [&](const ConfigFileEntry &entry) { return entry.key == key; });
        if (found == m_file.entries.end()) {
            why = QStringLiteral("'%1' is not a setting of the file").arg(key);
            return false;
        }
        kept.append(*found);
    }
    m_file.entries = kept;
    return true;
}

QString ConfigRestore::shown(int address, const QVector<quint16> &words)
{
    const Parameters::Parameter *p = Parameters::byAddress(Parameters::Address(address));
    // Text parameters are decoded and shown quoted, whatever their word count.
    if (p && p->encoding == Parameters::Encoding::Text)
        return QLatin1Char('"') + Console::safe(Parameters::decodeText(words)) + QLatin1Char('"');
    // Two words form a signed 32-bit value, high word first: {0x0001, 0x0000} shows 65536,
    // {0xFFFF, 0xFFFE} shows -2.
    if (words.size() == 2)
        return QString::number(qint32((quint32(words[0]) << 16) | words[1]));
    // Any other count shows each word as unsigned decimal, separated by spaces.
    QStringList values;
    for (quint16 word : words)
        values << QString::number(word);
    return values.join(QLatin1Char(' '));
}

bool ConfigRestore::compare(DriveLink &link, int unit, ConfigCompare &compare, QString &why) const
{
    ConfigCompare::DriveWords image;
    // Only the blocks the file's entries need are read; a failed read gives the link's error and
    // leaves compare as it was.
    if (!readInto(link, unit, ConfigCompare::readBlocks(m_file.entries), image)) {
        why = link.errorText();
        return false;
    }
    // m_includeIdentity decides whether identity rows are compared as writable or skipped.
    compare = ConfigCompare::withDrive(m_file, image,
                                       m_includeIdentity ? ConfigCompare::IdentityRows::Written
                                                         : ConfigCompare::IdentityRows::Skipped);
    return true;
}

UnitResult ConfigRestore::run(DriveLink &link, int unit, bool dryRun, Detail detail) const
{
    // The model first: a file for another model is refused before the drive
    // is read any further. The hardware is compared when the file holds it,
    // from the words read anyway.
    const ConfigCompare::Identity file = ConfigCompare::identityOf(m_file);
    QString driveModel;
    // The model registers are read only when the file names a model and m_force is off; a file
    // without a model, or a forced restore, goes straight to the comparison.
    if (!file.model.isEmpty() && !m_force) {
        QVector<quint16> words;
        if (!link.read(unit, RegisterMap::ProductModel, RegisterMap::ProductModelWords, words))
            return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
        driveModel = Parameters::decodeText(words);
        if (driveModel != file.model) {
            UnitResult refused = UnitResult::failure(
                ExitCode::Refused,
                QStringLiteral("the file is for model \"%1\", unit %2 is \"%3\"; nothing "
                               "written (--force restores it anyway)")
                    .arg(Console::safe(file.model))
                    .arg(unit)
                    .arg(Console::safe(driveModel)));
            refused.data.insert(QStringLiteral("fileModel"), file.model);
            refused.data.insert(QStringLiteral("driveModel"), driveModel);
            refused.data.insert(QStringLiteral("written"), 0);
            return refused;
        }
    }
    ConfigCompare compared;
    QString why;
    if (!compare(link, unit, compared, why))
        return UnitResult::failure(ExitCode::DriveFailed, why);
    // The model read above replaces the model in the drive identity, while the hardware found by
    // the comparison is kept.
    if (!driveModel.isEmpty())
        compared.setDriveIdentity({ driveModel, compared.driveIdentity().hardware });

    const QList<ConfigCompare::Row> &rows = compared.rows();
    const QList<ConfigCompare::Write> plan = compared.plan();
    // This counts every differing row, skipped ones included; the dry-run failure and the write
    // loop go by the plan instead.
    const int differing
        = int(std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row.differs; }));
    const int skippedCount = int(std::count_if(rows.begin(), rows.end(), skipped));

    UnitResult result;
    if (detail == Detail::Json) {
        QVariantList diff;
        for (const ConfigCompare::Row &row : rows) {
            if (!row.differs)
                continue;
            diff.append(QVariantMap { { QStringLiteral("key"), row.key },
                                      { QStringLiteral("address"), row.address },
                                      { QStringLiteral("drive"), toVariant(row.drive) },
                                      { QStringLiteral("file"), toVariant(row.file) },
                                      { QStringLiteral("driveShown"), shown(row.address, row.drive) },
                                      { QStringLiteral("fileShown"), shown(row.address, row.file) },
                                      { QStringLiteral("skipped"), skipped(row) } });
        }
        result.data.insert(QStringLiteral("differ"), QJsonArray::fromVariantList(diff));
        result.data.insert(QStringLiteral("counts"), countsOf(compared));
    } else {
        // One line each for the counts, a possible warning, the summary, every differing row and
        // the skipped note.
        result.lines.reserve(differing + 5);
        result.lines << QStringLiteral("  ") + compared.countsLine();
        if (!compared.identityWarning().isEmpty())
            result.lines << QStringLiteral("  warning: ") + compared.identityWarning();
        result.lines << QStringLiteral("  %1 of %2 settings differ%3")
                            .arg(differing)
                            .arg(rows.size())
                            .arg(differing == 0 ? QString()
                                                : QStringLiteral(" (setting, register, drive -> file):"));
        for (const ConfigCompare::Row &row : rows) {
            if (!row.differs)
                continue;
            QString line = QStringLiteral("  ");
            line.reserve(72);
            // Each row reads as key padded to 24, register in hex, drive value right-aligned in
            // 12, then "->" and the file's value.
            line += Console::safe(row.key).leftJustified(24);
            line += QLatin1Char(' ');
            line += hex(row.address);
            line += QLatin1String("  ");
            line += shown(row.address, row.drive).rightJustified(12);
            line += QLatin1String(" -> ");
            line += shown(row.address, row.file);
            if (skipped(row))
                line += QLatin1String("  (skipped)");
            result.lines.append(line);
        }
        if (skippedCount)
            result.lines << QStringLiteral("  %1 identity or communication setting(s) skipped; "
                                           "--include-identity writes them")
                                .arg(skippedCount);
    }
    // written starts at 0, so dry runs, refusals and empty plans all report it.
    result.data.insert(QStringLiteral("settings"), int(rows.size()));
    result.data.insert(QStringLiteral("skipped"), skippedCount);
    result.data.insert(QStringLiteral("written"), 0);
    if (dryRun) {
        // With m_differIsFailure a dry run fails with Differs only when the plan holds writes, and
        // the message counts writes, not differing rows.
        if (m_differIsFailure && !plan.isEmpty()) {
            result.exitCode = ExitCode::Differs;
            result.error
                = QStringLiteral("unit %1 differs from the file in %2 setting(s)").arg(unit).arg(plan.size());
        }
        return result;
    }
    // Refusals are checked before the first write, so a single refused setting leaves the drive
    // untouched.
    const QStringList refused = compared.refusals();
    if (!refused.isEmpty()) {
        result.exitCode = ExitCode::Refused;
        result.error = QStringLiteral("nothing written; the drive must not get:\n  %1")
                           .arg(refused.join(QStringLiteral("\n  ")));
        result.data.insert(QStringLiteral("refused"), QJsonArray::fromStringList(refused));
        return result;
    }
    // Nothing to write ends with success, written 0 and no read-back.
    if (plan.isEmpty())
        return result;

    for (const ConfigCompare::Write &write : plan) {
        // Counted before this write, so it is the number of settings already written when an
        // interrupt or a failed write stops the loop.
        const int written = compared.count(Outcome::Written);
        if (const int signal = Interrupt::requested()) {
            // 128 plus the signal number, as shells report a process ended by a signal; an
            // interrupt by signal 2 gives 130.
            result.exitCode = 128 + signal;
            result.error = QStringLiteral("interrupted: %1 of %2 settings written, not verified")
                               .arg(written)
                               .arg(plan.size());
            result.data.insert(QStringLiteral("written"), written);
            result.data.insert(QStringLiteral("interrupted"), true);
            result.data.insert(QStringLiteral("verified"), false);
            return result;
        }
        const bool ok = link.write(unit, write.address, write.words);
        // The row's outcome is recorded before the check, so the count of written settings only
        // includes writes that succeeded.
        compared.markWritten(write.row, ok);
        if (!ok) {
            result.exitCode = ExitCode::DriveFailed;
            result.error = QStringLiteral("%1 of %2 settings written, then: %3")
                               .arg(written)
                               .arg(plan.size())
                               .arg(link.errorText());
            result.data.insert(QStringLiteral("written"), written);
            result.data.insert(QStringLiteral("verified"), false);
            return result;
        }
    }
    const int written = compared.count(Outcome::Written);
    result.data.insert(QStringLiteral("written"), written);

    // Every verify block must read back; a single failed read ends with NotVerified even though
    // all writes succeeded.
    for (const ConfigCompare::Block &block : compared.verifyBlocks()) {
        QVector<quint16> words;
        if (!link.read(unit, block.address, block.count, words)) {
            result.exitCode = ExitCode::NotVerified;
            result.error = QStringLiteral("%1 settings written, but the read-back failed, so they are not "
                                          "verified: %2")
                               .arg(written)
                               .arg(link.errorText());
            result.data.insert(QStringLiteral("verified"), false);
            return result;
        }
        // The read-back words go to the comparison, whose rows are then checked for VerifyDiffers
        // below.
        compared.takeReadBack(block.address, words);
    }
    QStringList mismatched;
    for (const ConfigCompare::Row &row : compared.rows()) {
        if (row.outcome == Outcome::VerifyDiffers)
            mismatched << QStringLiteral("%1 (%2 reads %3)")
                              .arg(Console::safe(row.key), hex(row.address),
                                   shown(row.address, row.readBack));
    }
    result.data.insert(QStringLiteral("notVerified"), QJsonArray::fromStringList(mismatched));
    result.data.insert(QStringLiteral("verified"), mismatched.isEmpty());
    // A mismatch ends with VerifyFailed and lists every mismatched setting with the value it
    // reads, not just the first.
    if (!mismatched.isEmpty()) {
        result.exitCode = ExitCode::VerifyFailed;
        result.error = QStringLiteral("read-back differs: %1").arg(mismatched.join(QStringLiteral(", ")));
        return result;
    }
    result.lines << QStringLiteral("  %1 settings written and verified").arg(written);
    return result;
}
