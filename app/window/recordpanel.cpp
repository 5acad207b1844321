#include "recordpanel.h"

#include "applogging.h"
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "framelessmessagebox.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"
#include "wirehub.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>

namespace {

// Fast reads over TCP are held to 100 a second: a gateway or a drive's TCP
// stack must keep room for the operator's commands.
constexpr int fastReadPeriodMs = 10;
constexpr int flushPeriodMs = 1000;
constexpr int labelPeriodMs = 250;

// Reasons written into the file's gap lines; the file is read by tools, so
// they stay in English whatever the window's language.
const QString gapLinkLost = QStringLiteral("link lost");
const QString gapDisconnected = QStringLiteral("disconnected by the operator");
const QString gapReadingStopped = QStringLiteral("status reading stopped");

qint64 monotonicNowMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

} // namespace

RecordPanel::RecordPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                         CommunicationThread *commThread)
    : QObject(window)
    , ui(ui)
    , window(window)
    , statusBar(statusBar)
    , commThread(commThread)
    , readsAllowed([commThread] { return commThread->communicationStatus(); })
{
    pacingTimer.setSingleShot(true);
    pacingTimer.setTimerType(Qt::PreciseTimer);
    connect(&pacingTimer, &QTimer::timeout, this, &RecordPanel::queueFastRead);
    flushTimer.setInterval(flushPeriodMs);
    connect(&flushTimer, &QTimer::timeout, this, &RecordPanel::flush);
    labelTimer.setInterval(labelPeriodMs);
    connect(&labelTimer, &QTimer::timeout, this, &RecordPanel::updateRateLabel);
    connect(ui->btnRecord, &QAbstractButton::clicked, this, &RecordPanel::startOrStop);
    showIdle();
}

RecordPanel::~RecordPanel()
{
    recorder.stop();
}

QString RecordPanel::defaultFileName(const QString &model, int unit, const QDateTime &when)
{
    // The model comes from the drive: keep it to characters every file system takes.
    QString name = model.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("drive");
    return QStringLiteral("%1_unit%2_%3.csv")
        .arg(name)
        .arg(unit)
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void RecordPanel::startOrStop()
{
    if (recorder.isRecording()) {
        // The last lines go out here: a failure is told like any other.
        QString why;
        if (!recorder.stop(&why)) {
            failed(why);
            return;
        }
        showIdle();
        return;
    }
    if (!chooseFileAndStart())
        return;
    rowsOnDisk = 0;
    rate.clear();
    enableWordFresh = false;
    lastStatusRoundTripMs = -1;
    statusReadQueued.invalidate();
    // A fast read of the last recording may still be out: its answer goes on
    // as the first of this one, so no second chain of reads starts.
    linkUp = commThread->communicationStatus();
    showRecording();
    queueFastRead();
}

bool RecordPanel::chooseFileAndStart()
{
    QString folder = AppSettings::instance()->recordFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(folder).filePath(
        defaultFileName(ui->lEditProductModel->text(), unitId(), QDateTime::currentDateTime()));
    const QString path
        = QFileDialog::getSaveFileName(window, tr("Record to File"), proposed, tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return false;

    fast = ui->checkBoxRecordFast->isChecked();
    QString why;
    if (!recorder.start(path, source(fast), &why)) {
        tell(tr("The recording could not start."), why);
        return false;
    }
    AppSettings::instance()->setRecordFolder(QFileInfo(path).absolutePath());
    return true;
}

RecordingSource RecordPanel::source(bool fast) const
{
    RecordingSource source;
    source.model = ui->lEditProductModel->text();
    source.unitId = unitId();
    source.firmwareVersion = ui->lEditDriverVer->text();
    source.hardwareVersion = ui->dclEditHardwareVer->text();
    source.programVersion = QStringLiteral("Clampdesk %1").arg(AXOControlWindow::versionText());
    source.fast = fast;
    return source;
}

int RecordPanel::unitId() const
{
    Wirehub *connection = commThread->getCommunicationHelper()->getCommunication();
    return connection ? connection->getConnectParam()->deviceId : 1;
}

// A serial line sets its own pace; over TCP nothing else would.
bool RecordPanel::pacedLink() const
{
    Wirehub *connection = commThread->getCommunicationHelper()->getCommunication();
    return !connection || connection->getCommunicationType() != TYPE_MODBUS_RTU;
}

void RecordPanel::queueFastRead()
{
    if (!recorder.isRecording() || !fast || fastReadOutstanding || !linkUp)
        return;
    // A restarting drive does not answer; look again a little later.
    if (!readsAllowed()) {
        pacingTimer.start(labelPeriodMs);
        return;
    }
    // The reads keep to a 10 ms grid, so a timer that fires a little late
    // does not lower the rate; one that is a whole period late starts a new grid.
    const qint64 now = monotonicNowMs();
    if (pacedLink()) {
        if (now < nextFastReadMs) {
            pacingTimer.start(int(nextFastReadMs - now));
            return;
        }
        nextFastReadMs = now - nextFastReadMs < fastReadPeriodMs ? nextFastReadMs + fastReadPeriodMs
                                                                 : now + fastReadPeriodMs;
    }
    fastReadOutstanding = true;
    commThread->enqueueCommandInfoRead(this, RecordSample::FastRead.address, RecordSample::FastRead.count);
}

// The enable word costs a round trip of its own. Where the status read
// already fills most of its cycle (a slow serial line) that round trip would
// make every other status read late and halve the rows, so the rows go
// without the enable word until the line has room again: an empty field, not
// a value the drive reported some time before.
void RecordPanel::beforeStatusRead(int periodMs)
{
    if (!recorder.isRecording() || fast)
        return;
    const bool readEnable = lastStatusRoundTripMs < 0
        || lastStatusRoundTripMs < periodMs * (enableReadInRoundTrip ? 8 : 5) / 10;
    statusReadQueued.start();
    enableReadInRoundTrip = readEnable;
    if (readEnable)
        commThread->enqueueCommandInfoRead(this, RegisterMap::Enable, 1);
}

void RecordPanel::takeStatusWords(int address, const QVector<quint16> &words)
{
    if (!recorder.isRecording() || fast || address != RegisterMap::StatusRead.address
        || words.size() < RegisterMap::StatusRead.count)
        return;
    if (statusReadQueued.isValid())
        lastStatusRoundTripMs = statusReadQueued.elapsed();
    RecordSample sample = RecordSample::fromStatusWords(words);
    if (enableWordFresh) {
        sample.hasEnable = true;
        sample.enable = enableWord;
        enableWordFresh = false;
    }
    append(sample);
}

void RecordPanel::takeOwnWords(int address, const QVector<quint16> &words)
{
    if (address == RegisterMap::Enable && !words.isEmpty()) {
        enableWord = words.first();
        enableWordFresh = true;
        return;
    }
    if (address != RecordSample::FastRead.address)
        return;
    fastReadOutstanding = false;
    if (!recorder.isRecording() || !fast || words.size() < RecordSample::FastRead.count)
        return;
    append(RecordSample::fromFastWords(words));
    queueFastRead();
}

// A drive that refuses the fast read would refuse every one after it.
void RecordPanel::ownReadRefused(const RequestRefusal &refusal)
{
    if (refusal.address == RegisterMap::Enable) {
        enableWordFresh = false;
        return;
    }
    if (refusal.address != RecordSample::FastRead.address)
        return;
    fastReadOutstanding = false;
    if (!recorder.isRecording())
        return;
    failed(tr("the drive refused the read of its position, speed and current (exception %1)")
               .arg(refusal.exceptionCode));
}

void RecordPanel::append(RecordSample sample)
{
    sample.time = QDateTime::currentDateTime();
    sample.monotonicMs = monotonicNowMs();
    QString why;
    if (!recorder.append(sample, &why)) {
        failed(why);
        return;
    }
    rate.add(sample.monotonicMs);
}

void RecordPanel::setConnected(bool connected, bool byOperator)
{
    if (connected == linkUp)
        return;
    linkUp = connected;
    fastReadOutstanding = false;
    enableWordFresh = false;
    pacingTimer.stop();
    if (!recorder.isRecording()) {
        ui->btnRecord->setEnabled(connected);
        return;
    }
    if (connected) {
        queueFastRead();
    } else {
        rate.clear();
        markGap(byOperator ? gapDisconnected : gapLinkLost);
    }
    updateRateLabel();
}

void RecordPanel::setStatusReading(bool reading)
{
    if (reading == statusReading)
        return;
    statusReading = reading;
    if (!recorder.isRecording() || fast)
        return;
    if (!reading && linkUp) {
        rate.clear();
        markGap(gapReadingStopped);
    }
    updateRateLabel();
}

void RecordPanel::markGap(const QString &reason)
{
    QString why;
    if (!recorder.markGap(QDateTime::currentDateTime(), reason, &why))
        failed(why);
}

void RecordPanel::flush()
{
    if (!recorder.isRecording())
        return;
    QString why;
    if (recorder.flush(&why))
        rowsOnDisk = recorder.rowsWritten();
    else
        failed(why);
}

// The recorder may have written rows since the last flush of ours, so the
// count told is the least that is on the disk.
void RecordPanel::failed(const QString &why)
{
    const QStringList files = recorder.paths();
    recorder.stop();
    showIdle();
    statusBar->showMessage(tr("Recording stopped: %1").arg(why));
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(file);
    tell(tr("Recording stopped: %1").arg(why),
         tr("At least %1 row(s) written before are kept in %2.")
             .arg(rowsOnDisk)
             .arg(shown.join(QStringLiteral(", "))));
}

void RecordPanel::finish()
{
    QString why;
    if (recorder.isRecording() && !recorder.stop(&why))
        qCWarning(lcWindow).noquote() << "recording: the last lines were not written:" << why;
    showIdle();
}

void RecordPanel::showIdle()
{
    flushTimer.stop();
    labelTimer.stop();
    pacingTimer.stop();
    ui->btnRecord->setText(tr("Record"));
    ui->btnRecord->setEnabled(linkUp);
    ui->checkBoxRecordFast->setEnabled(true);
    ui->labelRecordRate->clear();
}

void RecordPanel::showRecording()
{
    ui->btnRecord->setText(tr("Stop Recording"));
    ui->checkBoxRecordFast->setEnabled(false);
    flushTimer.start();
    labelTimer.start();
    updateRateLabel();
}

void RecordPanel::updateRateLabel()
{
    if (!recorder.isRecording())
        return;
    const QString file = QFileInfo(recorder.currentPath()).fileName();
    QString text;
    if (!linkUp)
        text = tr("Link lost, waiting for the drive · %1").arg(file);
    else if (!fast && !statusReading)
        text = tr("status reading stopped · %1").arg(file);
    else if (rate.perSecond() <= 0)
        text = tr("Starting · %1").arg(file);
    else
        text = tr("%1 samples/s · %2").arg(QString::number(rate.perSecond(), 'f', 1), file);
    if (ui->labelRecordRate->text() != text)
        ui->labelRecordRate->setText(text);
}

void RecordPanel::retranslate()
{
    ui->btnRecord->setText(recorder.isRecording() ? tr("Stop Recording") : tr("Record"));
    updateRateLabel();
}

// Not waited for: a recording that ended must not hold up the reads the
// window goes on with.
void RecordPanel::tell(const QString &text, const QString &detail)
{
    auto *box = new FramelessMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("recordMessage"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr("Error"));
    box->setText(text);
    box->setInformativeText(detail);
    box->open();
}
