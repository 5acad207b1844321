/*
 * Updates one drive's firmware while keeping its settings: the model read first names a backup
 * file, the exportable configuration is saved there, FirmwareFlash sends the image on the boot
 * device, the drive is polled until it answers again, and the backup file is read back and
 * restored through ConfigRestore. Each step runs only after the one before succeeded. The first
 * failure returns a UnitResult carrying its exit code together with the lines and data gathered so
 * far. Messages after the flash step name the backup path.
 */
#include "flashrack.h"

#include "configbackup.h"
#include "configexport.h"
#include "configfile.h"
#include "configrestore.h"
#include "drivelink.h"
#include "exitcodes.h"
#include "firmwareflash.h"
#include "interrupt.h"
#include "parametertable.h"
#include "registermap.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace FlashRack {

namespace {

// Pause between polls in waitForAnswer; with the 30000 ms default there are at most about 60
// polls, fewer because each failed read also waits out its own timeout.
constexpr int AnswerRetryMs = 500;

// Reads the model's register block and decodes it to trimmed text. On false, model is untouched
// and the reason is in link.errorText().
bool readModel(DriveLink &link, int unit, QString &model)
{
    QVector<quint16> words;
    if (!link.read(unit, RegisterMap::ProductModel, RegisterMap::ProductModelWords, words))
        return false;
    model = Parameters::decodeText(words).trimmed();
    return true;
}

// A drive that restarts into new firmware is silent for a while; the first answer ends the wait.
bool waitForAnswer(DriveLink &link, int unit, int timeoutMs, QString &why)
{
    QElapsedTimer clock;
    clock.start();
    QVector<quint16> words;
    // Any successful one-word read ends the wait. The clock is checked only after a failed read,
    // so the wait can run past timeoutMs by up to one read timeout plus one pause. A stop request
    // also ends it with false.
    while (!link.read(unit, RegisterMap::ProductModel, 1, words)) {
        if (clock.elapsed() >= timeoutMs || Interrupt::requested()) {
            why = link.errorText();
            return false;
        }
        QThread::msleep(AnswerRetryMs);
    }
    return true;
}

// Takes done by value, so the lines and the backup path collected so far go out with the failure.
UnitResult failed(UnitResult done, int code, const QString &why)
{
    done.exitCode = code;
    done.error = why;
    return done;
}

} // namespace

UnitResult run(DriveLink &link, int unit, const Plan &plan)
{
    // Prefixes each stage with the unit, so unit 3 and "restoring x" become "unit 3: restoring x".
    // Does nothing when plan.stage is unset.
    const auto stage = [&](const QString &text) {
        if (plan.stage)
            plan.stage(QStringLiteral("unit %1: %2").arg(unit).arg(text));
    };
    UnitResult done;
    QString model;
    // Fails before anything is written, so this result carries no backup entry.
    if (!readModel(link, unit, model))
        return UnitResult::failure(ExitCode::DriveFailed,
                                   QStringLiteral("no backup, nothing sent: %1").arg(link.errorText()));
    const QString backup
        = QDir(plan.backupDir).absoluteFilePath(updateBackupName(model, unit, QDateTime::currentDateTime()));
    // Recorded before the backup is attempted, so even a failed backup reports where it was going.
    done.data.insert(QStringLiteral("backup"), backup);
    stage(QStringLiteral("backing up to %1").arg(backup));
    const UnitResult saved = ConfigBackup::run(link, unit, exportableRegions(), backup);
    if (!saved.ok())
        return failed(done, saved.exitCode, QStringLiteral("no backup, nothing sent: %1").arg(saved.error));
    done.lines << saved.lines;

    // Only readyTimeoutMs comes from the plan; the stall and settle times keep FirmwareFlash's
    // defaults. The stage lambda captures by reference, which holds because flash.run() finishes
    // inside this function.
    FirmwareFlash flash(plan.bootDevice, plan.image);
    flash.readyTimeoutMs = plan.readyTimeoutMs;
    flash.stage = [&](const QString &text) {
        stage(text);
    };
    flash.progress = plan.progress;
    QString why;
    if (!flash.run(why))
        return failed(done, ExitCode::DriveFailed,
                      QStringLiteral("firmware not sent: %1; the backup is %2").arg(why, backup));
    done.lines << QStringLiteral("  firmware sent: %1 bytes").arg(plan.image.size());

    stage(QStringLiteral("waiting for the drive to answer"));
    if (!waitForAnswer(link, unit, plan.answerTimeoutMs, why))
        return failed(done, ExitCode::DriveFailed,
                      QStringLiteral("firmware sent, but the drive did not answer within %1 ms (%2); "
                                     "not restored; the backup is %3")
                          .arg(plan.answerTimeoutMs)
                          .arg(why, backup));

    stage(QStringLiteral("restoring %1").arg(backup));
    // The backup is read back from disk, so what gets restored is exactly what was written there.
    // A file that cannot be read ends with FileError and only the reader's reason.
    const ConfigFile::Contents file = ConfigFile::readFile(backup);
    if (!file.ok())
        return failed(done, ExitCode::FileError, file.why);
    const UnitResult restored = ConfigRestore(file).run(link, unit, false);
    // The restore's lines and data are kept even when it fails.
    done.lines << restored.lines;
    done.data.insert(QStringLiteral("restore"), restored.data);
    if (!restored.ok())
        return failed(done, restored.exitCode,
                      QStringLiteral("not restored: %1; the backup is %2").arg(restored.error, backup));
    return done;
}

} // namespace FlashRack
