/*
 * Opens the firmware updater, optionally saving the drive's configuration first and offering to
 * restore it after the updater closes. A backup is taken only when connected to a nonzero unit and
 * the operator agrees. Its path is captured by the handler of the updater's destroyed signal,
 * which records the close and, when a backup exists, schedules the restore offer. The offer hands
 * the file to the config import panel once the drive answers again.
 */
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "configimportpanel.h"
#include "configpanel.h"
#include "flashgate.h"
#include "framelessmessagebox.h"
#include "historyrecorder.h"

#include <QStatusBar>
#include <QTimer>

namespace {

bool askQuestion(QWidget *parent, const QString &title, const QString &text, const QString &detail)
{
    FramelessMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(detail);
    // Any result other than Yes, including closing the box, counts as no.
    return box.exec() == QMessageBox::Yes;
}

void warn(QWidget *parent, const QString &text, const QString &detail)
{
    FramelessMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(AXOControlWindow::tr("Warning"));
    box.setText(text);
    box.setInformativeText(detail);
    box.exec();
}

} // namespace

void AXOControlWindow::on_btnFlashgateShow_clicked()
{
    // New firmware may start from its factory values: the settings go to a
    // file first, so they can be put back once the drive answers again.
    QString backup;
    const int unit = connectedUnit();
    if (commThread->communicationStatus() && unit != 0
        && askQuestion(this, tr("Back up"), tr("Back up the drive's configuration before the update?"),
                       tr("The same file as Export goes to %1. After the update it can be compared with the "
                          "drive and restored.")
                           .arg(configPanel->folder()))) {
        QString why;
        backup = configPanel->writeBackup(unit, QStringLiteral("Clampdesk ") + versionText(),
                                          configPanel->folder(), why);
        // An empty path means the backup failed; why then holds the reason shown in the warning.
        if (backup.isEmpty())
            warn(this, tr("The backup was not written."), why);
        else
            statusBar()->showMessage(tr("Backup before the update: %1").arg(backup));
    }

    auto *updater = new Flashgate(this);
    updater->setWindowModality(Qt::WindowModal);
    // WA_DeleteOnClose destroys the updater when it closes, which fires the destroyed connection
    // below.
    updater->setAttribute(Qt::WA_DeleteOnClose);
    updater->show();
    // The updater tells no result of its own; the history notes when it was open.
    historyRecorder->updaterOpened();
    connect(updater, &QObject::destroyed, this, [this, backup] {
        // Closed with the window itself: nothing is left to record or restore.
        if (!historyRecorder)
            return;
        historyRecorder->updaterClosed();
        if (!backup.isEmpty())
            QTimer::singleShot(0, this, [this, backup] { offerRestoreAfterUpdate(backup); });
    });
}

void AXOControlWindow::offerRestoreAfterUpdate(const QString &backup)
{
    if (!askQuestion(this, tr("Restore", "the configuration backed up before an update"),
                     tr("Compare the drive with the backup taken before the update?"),
                     tr("Backup: %1\nThe differences are shown before anything is written; new firmware may "
                        "add or drop parameters.")
                         .arg(backup)))
        return;
    // If the drive does not answer yet, the backup path is shown so the import can be done by hand
    // later.
    if (!commThread->communicationStatus() || connectedUnit() == 0) {
        warn(this, tr("The drive does not answer."),
             tr("Connect to it again, then Import the backup: %1").arg(backup));
        return;
    }
    configImportPanel->importFile(backup, connectedUnit());
}
