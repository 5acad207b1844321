/*
 * Carries one import through the Phase states: Reading fills driveWords from queued block reads,
 * the compare dialog then runs modally, Writing sends each planned setting followed by a one-word
 * read at its address, and Verifying reads the written blocks back before the outcome is summed up
 * and the parameter pages refreshed. Each request goes through commThread with this panel as
 * requester; answers return through takeOwnWords and ownRequestRefused and are matched in order
 * against reads, oldest first. A lost link or a refusal ends a phase early, and isBusy keeps a
 * second import out while any phase runs.
 */
#include "configimportpanel.h"

#include "applogging.h"
#include "communicationthread.h"
#include "configcomparedialog.h"
#include "framelessmessagebox.h"
#include "parameterpanel.h"
#include "refusalnotice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

using Outcome = ConfigCompare::Outcome;

ConfigImportPanel::ConfigImportPanel(QWidget *window, QStatusBar *statusBar, CommunicationThread *commThread,
                                     ParameterPanel *parameterPanel)
    : QObject(window)
    , window(window)
    , statusBar(statusBar)
    , commThread(commThread)
    , parameterPanel(parameterPanel)
    , chooseFile([](QWidget *parent, const QString &folder) {
        QFileDialog chooser(parent, tr("Import Configuration"), folder,
                            tr("Configuration (*.cfg *.json);;All files (*)"));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return QString();
        return chooser.selectedFiles().constFirst();
    })
{
}

void ConfigImportPanel::tell(const QString &text, const QString &detail)
{
    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Import"));
    box.setText(text);
    box.setInformativeText(detail);
    box.exec();
}

void ConfigImportPanel::importConfig(const QString &folder, int unit)
{
    if (isBusy()) {
        statusBar->showMessage(tr("Import is still busy with the drive."));
        return;
    }
    const QString chosen = chooseFile(window, folder);
    if (chosen.isEmpty())
        return;
    importFile(chosen, unit);
}

void ConfigImportPanel::importFile(const QString &chosen, int unit)
{
    if (isBusy()) {
        statusBar->showMessage(tr("Import is still busy with the drive."));
        return;
    }
    // The file is checked before link and unit, so a bad file is reported even with no drive
    // connected.
    ConfigFile::Contents contents = ConfigFile::readFile(chosen);
    if (!contents.ok()) {
        tell(tr("The file was not imported; nothing was written."), contents.why);
        return;
    }
    if (!commThread->communicationStatus()) {
        tell(tr("Not connected to a drive."),
             tr("Import compares the file with what the drive holds: connect first."));
        return;
    }
    if (unit == 0) {
        tell(tr("Unit 0 reaches every drive and none of them answers."),
             tr("Import compares the file with what one drive holds: connect to its own unit id."));
        return;
    }
    // All state of an earlier import is dropped, and phase is set before the first read goes out
    // so its answers are taken as Reading.
    path = chosen;
    file = contents;
    driveWords.clear();
    reads.clear();
    readsQueued = 0;
    phase = Phase::Reading;
    for (const ConfigCompare::Block &block : ConfigCompare::readBlocks(file.entries))
        queueRead(block.address, block.count);
    // The identity blocks are read as well, whatever settings the file holds.
    for (const ConfigCompare::Block &block : ConfigCompare::identityBlocks())
        queueRead(block.address, block.count);
    statusBar->showMessage(tr("Reading the drive's configuration: 0 of %1 blocks …").arg(readsQueued));
}

// Recorded before the request goes out, so its answer finds an entry in reads.
void ConfigImportPanel::queueRead(int address, int count)
{
    reads.append({ address, count });
    ++readsQueued;
    commThread->enqueueCommandInfoRead(this, address, count);
}

bool ConfigImportPanel::answerRead(int address, int count)
{
    // Answers below the oldest pending address are dropped. One at or above it counts toward that
    // read: a 150-word read answered as 100 and then 50 words leaves remaining at 50, then 0, and
    // only then is it removed.
    if (reads.isEmpty() || address < reads.first().address)
        return false;
    reads.first().remaining -= count;
    if (reads.first().remaining <= 0)
        reads.removeFirst();
    return true;
}

void ConfigImportPanel::takeOwnWords(int address, const QVector<quint16> &words)
{
    // Words that match no pending read are ignored in every phase.
    if (!answerRead(address, words.size()))
        return;
    switch (phase) {
    case Phase::Reading:
        for (int k = 0; k < words.size(); ++k)
            driveWords.insert(address + k, words.at(k));
        // Counts finished reads, e.g. 7 queued with 3 still out shows "4 of 7".
        statusBar->showMessage(tr("Reading the drive's configuration: %1 of %2 blocks …")
                                   .arg(readsQueued - reads.size())
                                   .arg(readsQueued));
        if (reads.isEmpty())
            readingDone();
        break;
    case Phase::Writing:
        // The thread tells of no write that went through: the read queued
        // behind it is answered only once the write was.
        if (nextWrite < writes.size() && address == writes.at(nextWrite).address && dialog) {
            dialog->compare().markWritten(writes.at(nextWrite).row, true);
            ++nextWrite;
            writeNext();
        }
        break;
    case Phase::Verifying:
        if (dialog)
            dialog->compare().takeReadBack(address, words);
        if (reads.isEmpty())
            finishWriting();
        break;
    case Phase::Idle:
        break;
    }
}

void ConfigImportPanel::ownRequestRefused(const RequestRefusal &refusal)
{
    const QString why = RefusalNotice::message(refusal, false);
    // Any function code other than 0x03 is handled as a write refusal and consumes no pending
    // read; the marker read behind it is answered on its own.
    if (refusal.function != 0x03) {
        // A write refused: the drive took nothing of that setting. Its
        // marker read still comes and is passed over.
        if (dialog && phase == Phase::Writing && nextWrite < writes.size()
            && refusal.address == writes.at(nextWrite).address)
            stopWriting(
                tr("Stopped at %1: %2").arg(dialog->compare().rows().at(writes.at(nextWrite).row).key, why));
        return;
    }
    if (!answerRead(refusal.address, refusal.count))
        return;
    switch (phase) {
    case Phase::Reading:
        // A refused read ends the import; the message box opens from the event loop, not inside
        // this handler.
        phase = Phase::Idle;
        reads.clear();
        statusBar->clearMessage();
        QTimer::singleShot(0, this, [this, why] {
            tell(tr("The drive's configuration could not be read; nothing was compared."), why);
        });
        break;
    case Phase::Writing:
        // A refused read still says the write ahead of it went through.
        if (nextWrite < writes.size() && refusal.address == writes.at(nextWrite).address && dialog) {
            dialog->compare().markWritten(writes.at(nextWrite).row, true);
            ++nextWrite;
            writeNext();
        }
        break;
    case Phase::Verifying:
        // Only the first reason is kept; later answers still consume their reads until the last
        // one ends the write.
        if (stoppedBecause.isEmpty())
            stoppedBecause = tr("Reading back was refused: %1").arg(why);
        if (reads.isEmpty())
            finishWriting();
        break;
    case Phase::Idle:
        break;
    }
}

void ConfigImportPanel::linkLost()
{
    const Phase was = phase;
    // Pending reads are dropped in every phase, Idle included.
    reads.clear();
    if (was == Phase::Idle)
        return;
    if (was == Phase::Reading) {
        phase = Phase::Idle;
        statusBar->clearMessage();
        QTimer::singleShot(0, this, [this] {
            tell(tr("The link to the drive was lost while its configuration was read; nothing was compared."),
                 QString());
        });
        return;
    }
    // The write out when the link went may or may not have reached the drive.
    if (was == Phase::Writing && dialog && nextWrite < writes.size())
        dialog->compare().markUnanswered(writes.at(nextWrite).row);
    if (stoppedBecause.isEmpty())
        stoppedBecause = was == Phase::Writing ? tr("The link to the drive was lost while writing.")
                                               : tr("The link to the drive was lost while reading back.");
    finishWriting();
}

void ConfigImportPanel::readingDone()
{
    phase = Phase::Idle;
    statusBar->showMessage(tr("The drive's configuration was read."), 5000);
    // From a clean stack: the dialog runs an event loop of its own.
    QTimer::singleShot(0, this, &ConfigImportPanel::showDialog);
}

void ConfigImportPanel::showDialog()
{
    // The dialog lives on this stack frame for the length of exec(); dialog points at it only
    // meanwhile, and being a QPointer it also clears if the dialog is destroyed.
    ConfigCompareDialog compareDialog(file, path, ConfigCompare::withDrive(file, driveWords), window);
    compareDialog.setFileChooser(
        [this](QWidget *parent) { return chooseFile(parent, QFileInfo(path).absolutePath()); });
    connect(&compareDialog, &ConfigCompareDialog::writeRequested, this, &ConfigImportPanel::writeChecked);
    dialog = &compareDialog;
    compareDialog.exec();
    dialog = nullptr;
}

void ConfigImportPanel::writeChecked()
{
    if (!dialog || isBusy())
        return;
    // The ticked plan is taken at this moment; nextWrite indexes into this list from here on.
    writes = dialog->compare().plan();
    nextWrite = 0;
    stoppedBecause.clear();
    phase = Phase::Writing;
    qCDebug(lcWindow, "Import writes %d settings", int(writes.size()));
    writeNext();
}

void ConfigImportPanel::writeNext()
{
    if (!dialog) {
        phase = Phase::Idle;
        return;
    }
    // Shown before the end check, so after the last of 3 writes it still reads "Writing 3 of 3",
    // not 4.
    dialog->showWriteProgress(
        tr("Writing %1 of %2 …").arg(qMin(nextWrite + 1, int(writes.size()))).arg(writes.size()));
    if (nextWrite >= writes.size()) {
        verify();
        return;
    }
    // Checked before every write, so a link lost between writes stops the run with its reason.
    if (!commThread->communicationStatus()) {
        stoppedBecause = tr("The link to the drive was lost while writing.");
        finishWriting();
        return;
    }
    const ConfigCompare::Write &write = writes.at(nextWrite);
    QList<int> values;
    for (quint16 word : write.words)
        values.append(word);
    // Only the marker read after the write is put in reads; its answer, or its refusal, moves on
    // to the next write.
    commThread->enqueueCommandInfoWriteMultiple(this, write.address, values);
    reads.append({ write.address, 1 });
    commThread->enqueueCommandInfoRead(this, write.address, 1);
}

void ConfigImportPanel::stopWriting(const QString &why)
{
    // Callers ensure dialog is set and nextWrite indexes a write; the refused row is marked as not
    // written.
    dialog->compare().markWritten(writes.at(nextWrite).row, false);
    stoppedBecause = why;
    // Past the end, the marker read still to come matches no write, and reading back covers what
    // was written so far.
    nextWrite = writes.size();
    verify();
}

void ConfigImportPanel::verify()
{
    const QList<ConfigCompare::Block> blocks = dialog->compare().verifyBlocks();
    // Nothing to read back ends the write at once.
    if (blocks.isEmpty()) {
        finishWriting();
        return;
    }
    phase = Phase::Verifying;
    dialog->showWriteProgress(tr("Reading back …"));
    // A marker read of a refused write may still be out; it is answered first.
    for (const ConfigCompare::Block &block : blocks) {
        reads.append({ block.address, block.count });
        commThread->enqueueCommandInfoRead(this, block.address, block.count);
    }
}

void ConfigImportPanel::finishWriting()
{
    phase = Phase::Idle;
    // Reads still out are forgotten, so their late answers fail to match in answerRead.
    reads.clear();
    if (!dialog)
        return;
    const QString outcome = outcomeLine();
    // A stop reason, when there is one, stands above the counts.
    dialog->writeFinished(stoppedBecause.isEmpty() ? outcome : stoppedBecause + QLatin1Char('\n') + outcome);
    refreshPages();
}

QString ConfigImportPanel::outcomeLine() const
{
    int counts[ConfigCompare::OutcomeCount] = {};
    for (const ConfigCompare::Write &write : writes)
        ++counts[int(dialog->compare().rows().at(write.row).outcome)];
    const int verified = counts[int(Outcome::Verified)];
    // E.g. 5 writes all verified give the short line; 4 verified and 1 failed give the full
    // breakdown ending "write failed: 1 … (of 5)".
    if (verified == writes.size())
        return tr("All %1 values written and verified.").arg(verified);
    return tr("Written and verified: %1 · verify differs: %2 · written, not verified: %3 · write failed: %4 "
              "· no answer: %5 · not attempted: %6 (of %7).")
        .arg(verified)
        .arg(counts[int(Outcome::VerifyDiffers)])
        .arg(counts[int(Outcome::Written)])
        .arg(counts[int(Outcome::WriteFailed)])
        .arg(counts[int(Outcome::Unanswered)])
        .arg(counts[int(Outcome::NotAttempted)])
        .arg(writes.size());
}

void ConfigImportPanel::refreshPages()
{
    // The pages read what the drive now holds, the block of each group written.
    QSet<int> groups;
    for (const ConfigCompare::Write &write : writes) {
        const ConfigCompare::Row &row = dialog->compare().rows().at(write.row);
        // Rows not attempted or whose write failed left the drive as it was, so their groups are
        // not reread.
        if (row.outcome != Outcome::NotAttempted && row.outcome != Outcome::WriteFailed)
            groups.insert(int(row.parameter->group));
    }
    for (int group : groups) {
        // Groups with no read block have nothing to refresh.
        if (Parameters::blockOf(Parameters::Group(group)).read.count > 0)
            parameterPanel->refresh(Parameters::Group(group));
    }
}
