#include "flashgate.h"

#include "filesenderthread.h"
#include "firmwareimage.h"
#include "framelesshelper.h"
#include "framelessmessagebox.h"
#include "framelessprogressdialog.h"
#include "serialaccess.h"
#include "serialdevice.h"
#include "serialportbox.h"
#include "serialporterrors.h"
#include "serialportlist.h"
#include "ui_flashgate.h"
#include "updaterlogging.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr int MessageMs = 1000;
constexpr int ErrorMessageMs = 2000;
constexpr int PollSpacingMs = 50;
constexpr int ReadyToFirstBlockMs = 2000;
constexpr int PulseMs = 1000;
// A boot loader answers a poll within a few ms; an idle drive not at all.
constexpr int ProbeMs = 500;
// One poll may be on its way; more than this unanswered means nobody answers.
constexpr int SilentPollsShown = 3;

enum LEDStyle
{
    LEDOff = 0,
    LEDOn = 1,
    LEDActive = 2,
    LEDFailure = 3
};

QString readTextResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Runs a local event loop for ms; false when the window went away meanwhile.
bool waitAlive(QObject *window, int ms)
{
    QPointer<QObject> alive(window);
    QEventLoop loop;
    // A coarse timer may end a 2 s wait 100 ms early; the boot loader is owed all of it.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return !alive.isNull();
}
} // namespace

Flashgate::Flashgate(QWidget *parent)
    : FramelessWindow(parent)
    , ui(new Ui::Flashgate)
    , tickTimer(new QTimer)
    , senderThread(new FileSenderThread(this))
{
    ui->setupUi(this);
    framelessHelper()->setWidgetResizable(false);
    updateWindowFlag(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    initUI();
}

Flashgate::~Flashgate()
{
    tickTimer->stop();
    checking.store(false);
    pollTask.waitForFinished();
    delete senderThread;
    delete tickTimer;
    qCDebug(lcUpdater) << "~Flashgate";
    delete ui;
}

void Flashgate::initUI()
{
    setWindowTitle(QStringLiteral("Flashgate"));
    setVersion(QStringLiteral("1.0.0.0"));
    framelessHelper()->setWidgetResizable(false);
    ui->btnUpdate->setEnabled(false);
    Platform::allowTypedPortPath(ui->cBoxDevicePort);

    connect(this, &Flashgate::showMessage, this,
            [this](const QString &msg) { ui->statusbar->showMessage(msg, MessageMs); });
    connect(ui->widget, &MD5Widget::showMessage, this,
            [this](const QString &msg) { ui->statusbar->showMessage(msg, ErrorMessageMs); });
    connect(ui->widget, &MD5Widget::MD5TextChanged, this, &Flashgate::updateUpdateButton);
    connect(ui->widget, &MD5Widget::imageChanged, this, &Flashgate::updateUpdateButton);
    connect(ui->widget, &MD5Widget::imageChanged, this, &Flashgate::tellChecksumRefusal);
    connect(senderThread, &FileSenderThread::finished, this, &Flashgate::showFinished);
    connect(senderThread, &FileSenderThread::finished, this, [this] { pulseCheckLED(LEDOn); });
    connect(senderThread, &FileSenderThread::transferFailed, this, &Flashgate::showTransferFailure);
    connect(senderThread, &FileSenderThread::errorOccured, this, [this](int error) {
        lastPortError = error;
        ui->statusbar->showMessage(getSerialPortErrorMsg(QSerialPort::SerialPortError(error)),
                                   ErrorMessageMs);
        if (error == QSerialPort::PermissionError)
            showSerialAccessAdvice();
    });
    connect(senderThread, &FileSenderThread::connected, this, &Flashgate::on_connect);
    connect(senderThread, &FileSenderThread::disconnected, this, &Flashgate::on_disconnect);
    connect(senderThread, &FileSenderThread::readyUpdate, this, &Flashgate::readyToUpdate);
    connect(senderThread, &FileSenderThread::bootLoaderAnswered, this, [this] {
        if (!probing)
            return;
        probing = false;
        offerRecovery();
    });
    connect(tickTimer, &QTimer::timeout, this, &Flashgate::onTick);
    tickTimer->start(tickInterval);
}

void Flashgate::setVersion(const QString &version)
{
    auto *label = new QLabel(tr("Version: %1 ").arg(version), this);
    label->setFrameShape(QFrame::NoFrame);
    QFont font = label->font();
    font.setFamily(QString::fromUtf8("微软雅黑"));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(143, 143, 143));
    label->setPalette(palette);
    ui->statusbar->setSizeGripEnabled(false);
    ui->statusbar->addPermanentWidget(label);
}

void Flashgate::setStyle()
{
    QString sheet;
    for (const QString &path : { QStringLiteral(":/qss/Resource/qss/CustomComponent.qss"),
                                 QStringLiteral(":/qss/Resource/qss/FramelessWindow.qss") })
        sheet += readTextResource(path);
    sheet += getMainStyleSheet();
    setStyleSheet(sheet);
}

QString Flashgate::getMainStyleSheet()
{
    return readTextResource(QStringLiteral(":/qss/Resource/qss/main.qss"));
}

QString Flashgate::getSerialPortErrorMsg(QSerialPort::SerialPortError error)
{
    return serialPortErrorText(error);
}

void Flashgate::onTick()
{
    ++scanCounter;
    const int scanTicks = scanPeriod / tickInterval;
    if (scanCounter == scanTicks)
        searchRTUPort();
    else if (scanCounter > scanTicks)
        scanCounter = 0;
}

void Flashgate::searchRTUPort()
{
    Platform::refreshPortBox(ui->cBoxDevicePort, Platform::availableSerialPorts());
}

void Flashgate::on_btnOpen_clicked()
{
    if (senderThread->isRunning()) {
        senderThread->stopThread();
        return;
    }
    senderThread->setPortName(Platform::serialDevicePath(ui->cBoxDevicePort->currentText().trimmed()));
    senderThread->start();
}

void Flashgate::on_connect()
{
    ui->btnOpen->setText(tr("Close"));
    ui->LEDConnect->setLEDStatusStyle(LEDOn);
    updateUpdateButton();
    ui->statusbar->showMessage(QStringLiteral("Serial port connected"), MessageMs);
    probeBootLoader();
}

// A drive whose last update failed waits in its boot loader, and says so only when polled.
void Flashgate::probeBootLoader()
{
    if (sending || checking.load())
        return;
    probing = true;
    senderThread->enqueuePoll();
    QTimer::singleShot(ProbeMs, this, [this] { probing = false; });
}

// Not modal: the engineer may first want to load the right file or look at the port.
void Flashgate::offerRecovery()
{
    const bool haveImage = ui->widget->image().canBeSent();
    auto *box = new FramelessMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(tr("Boot mode"));
    box->setText(tr("The drive is in boot mode"));
    box->setInformativeText(tr("The boot loader on %1 answers: the drive waits for firmware, perhaps after "
                               "an update that did not "
                               "complete.")
                                .arg(ui->cBoxDevicePort->currentText().trimmed())
                            + QLatin1Char('\n')
                            + (haveImage ? tr("Ok sends the loaded firmware now.")
                                         : tr("Ok asks for the firmware file, then sends it.")));
    connect(box, &QDialog::finished, this, [this](int result) {
        if (result == QMessageBox::Yes)
            sendRecoveryImage();
    });
    ui->statusbar->showMessage(QStringLiteral("Boot loader answers: the drive is in boot mode"),
                               ErrorMessageMs);
    box->show();
}

void Flashgate::sendRecoveryImage()
{
    if (!ui->widget->image().canBeSent()) {
        if (auto *load = ui->widget->findChild<QPushButton *>(QStringLiteral("btnLoad")))
            load->click();
    }
    // The file chosen may be refused: the hint tells why, and nothing is sent.
    if (ui->btnUpdate->isEnabled() && !checking.load() && !sending)
        on_btnUpdate_clicked();
}

void Flashgate::on_disconnect()
{
    // Nobody could stop a polling left running: the button that does is disabled.
    checking.store(false);
    if (sending)
        pulseCheckLED(LEDFailure);
    ui->btnOpen->setText(tr("Open"));
    ui->LEDConnect->setLEDStatusStyle(LEDOff);
    ui->btnUpdate->setEnabled(false);
    ui->statusbar->showMessage(QStringLiteral("Serial port disconnected"), MessageMs);
}

void Flashgate::updateUpdateButton()
{
    const FirmwareImage &image = ui->widget->image();
    const bool enabled = senderThread->isRunning() && image.canBeSent() && !ui->widget->md5Text().isEmpty();
    ui->btnUpdate->setEnabled(enabled);
    // Why it stays disabled, when the file is the reason; else what will be sent.
    // The file's own MD5 is in the line above; a short problem leaves the rest to the tooltip.
    const QString problem = image.shortProblem.isEmpty() ? image.problem : image.shortProblem;
    ui->labelUpdateHint->setText(image.problem.isEmpty() ? imageSummary(image) : problem);
    ui->labelUpdateHint->setToolTip(image.problem);
    ui->btnUpdate->setToolTip(image.problem);
    // Nobody could stop a polling left running: the button that does is disabled.
    if (!enabled)
        checking.store(false);
}

// Both sums are too long for the hint line; the engineer must see them to tell
// a damaged download from a checksum file of another version.
void Flashgate::tellChecksumRefusal()
{
    const FirmwareImage &image = ui->widget->image();
    const bool refused = !image.md5File.isEmpty() && !image.problem.isEmpty();
    if (!refused) {
        if (checksumBox)
            checksumBox->close();
        return;
    }
    if (!checksumBox) {
        checksumBox = new FramelessMessageBox(this);
        checksumBox->setObjectName(QStringLiteral("md5MismatchBox"));
        checksumBox->setAttribute(Qt::WA_DeleteOnClose);
        checksumBox->setWindowModality(Qt::NonModal);
        checksumBox->setIcon(QMessageBox::Warning);
        checksumBox->setWindowTitle(tr("Warning"));
        checksumBox->setText(tr("This firmware is not sent"));
    }
    checksumBox->setInformativeText(image.problem);
    checksumBox->show();
}

QString Flashgate::imageSummary(const FirmwareImage &image)
{
    if (!image.canBeSent())
        return QString();
    if (image.md5File.isEmpty())
        return tr("%1 bytes").arg(image.bytes.size());
    return tr("%1 bytes, MD5 matches %2").arg(image.bytes.size()).arg(QFileInfo(image.md5File).fileName());
}

void Flashgate::on_btnUpdate_clicked()
{
    setCheckLED(LEDOff);
    if (checking.exchange(!checking.load()))
        return;
    // The task of an earlier click ends within one pass; two must not poll at once.
    pollTask.waitForFinished();
    pollTask = QtConcurrent::run([this] { pollBootLoader(); });
}

void Flashgate::pollBootLoader()
{
    bool lit = false;
    while (checking.load()) {
        lit = !lit;
        // Posted: it may arrive after the polling was stopped, and must not light the LED then.
        QMetaObject::invokeMethod(
            this,
            [this, lit] {
                if (checking.load())
                    setCheckLED(lit ? LEDActive : LEDOff);
            },
            Qt::QueuedConnection);
        senderThread->enqueuePoll();
        QThread::msleep(PollSpacingMs);
        const int silent = senderThread->unansweredPolls();
        emit showMessage(silent > SilentPollsShown
                             ? QStringLiteral("Checking: no answer to %1 polls").arg(silent)
                             : QStringLiteral("Checking"));
    }
}

void Flashgate::readyToUpdate()
{
    // The ready count is kept for the whole process, and the look at the boot
    // loader on every opening adds to it: only an update asked for may send.
    if (sending || !checking.load())
        return;
    checking.store(false);
    qCDebug(lcUpdater) << "readyUpdate";
    ui->statusbar->showMessage(QStringLiteral("Ready for update"), MessageMs);
    if (!waitAlive(this, ReadyToFirstBlockMs))
        return;
    sendFile(ui->widget->image().bytes);
}

void Flashgate::sendFile(const QByteArray &image)
{
    // What the panel read and hashed is what goes out, whatever became of the file since.
    if (image.isEmpty()) {
        qCDebug(lcUpdater) << "Can't open the file!";
        senderThread->cancel();
        pulseCheckLED(LEDFailure);
        return;
    }
    qCDebug(lcUpdater) << "Firmware size:" << image.size();

    QPointer<Flashgate> alive(this);
    QPointer<FramelessProgressDialog> dialog = new FramelessProgressDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Update"));
    dialog->setLabelText(tr("Program Updating..."));
    connect(senderThread, &FileSenderThread::progressValueChanged, dialog,
            &FramelessProgressDialog::setValue);
    connect(dialog, &FramelessProgressDialog::canceled, this, &Flashgate::cancelUpdate);
    // A port that fails mid-transfer ends the transfer; it was not the operator's doing.
    connect(senderThread, &FileSenderThread::disconnected, dialog,
            [dialog] { dialog->done(QDialog::Rejected); });

    lastPortError = QSerialPort::NoError;
    sendingBytes = image.size();
    senderThread->enqueueFirmware(image);
    setCheckLED(LEDActive);
    sending = true;
    progressDialog = dialog;
    dialog->exec();
    if (alive)
        sending = false;
}

void Flashgate::cancelUpdate()
{
    senderThread->cancel();
    qCDebug(lcUpdater) << "cancel";
    ui->statusbar->showMessage(QStringLiteral("Cancelled by user"), MessageMs);
    pulseCheckLED(LEDFailure);
}

// No permission, or a port held by another program: which, and what to do. The
// advice is longer than this small window's status bar holds.
void Flashgate::showSerialAccessAdvice()
{
    const QString advice = Platform::serialAccessAdvice(
        Platform::serialDevicePath(ui->cBoxDevicePort->currentText().trimmed()));
    if (advice.isEmpty())
        return;
    FramelessMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Warning"));
    box.setText(advice);
    box.exec();
}

void Flashgate::showFinished()
{
    FramelessMessageBox box(this);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(tr("Tip"));
    box.setText(tr("Finished"));
    box.setInformativeText(tr("Remote update succeeded!"));
    box.exec();
}

// Stays until the engineer closes it: the drive may now hold part of a firmware.
void Flashgate::showTransferFailure(qint64 bytesSent, int why)
{
    if (progressDialog)
        progressDialog->done(QDialog::Rejected);
    pulseCheckLED(LEDFailure);

    QString cause;
    switch (why) {
    case FileSenderThread::LineStalled:
        cause = tr("The serial line stopped taking data.");
        break;
    case FileSenderThread::PortFailed:
        cause = lastPortError == QSerialPort::ResourceError
            ? tr("The serial line went away.")
            : tr("The serial port failed: %1.")
                  .arg(getSerialPortErrorMsg(QSerialPort::SerialPortError(lastPortError)));
        break;
    case FileSenderThread::Cancelled:
        cause = tr("The update was cancelled.");
        break;
    default:
        cause = tr("The transfer was stopped.");
        break;
    }
    FramelessMessageBox box(this);
    box.setIcon(why == FileSenderThread::Cancelled ? QMessageBox::Warning : QMessageBox::Critical);
    box.setWindowTitle(why == FileSenderThread::Cancelled ? tr("Warning") : tr("Error"));
    box.setText(tr("Update not completed"));
    box.setInformativeText(cause + QLatin1Char('\n')
                           + tr("%1 of %2 bytes sent.").arg(bytesSent).arg(sendingBytes) + QLatin1Char('\n')
                           + tr("The drive did not get the whole firmware."));
    box.exec();
}

void Flashgate::pulseCheckLED(int style)
{
    setCheckLED(style);
    QTimer::singleShot(PulseMs, ui->LEDCheck, [this] { setCheckLED(LEDOff); });
}

void Flashgate::setCheckLED(int style)
{
    ui->LEDCheck->setLEDStatusStyle(style);
}

void Flashgate::closeEvent(QCloseEvent *event)
{
    checking.store(false);
    if (senderThread->isRunning())
        senderThread->stopThread();
    event->accept();
}
