/*
 * Sends a firmware image to a boot loader over a serial line by driving a FileSenderThread from a
 * local event loop. Its signals end in either success or one failure text. Once the thread
 * connects, a 50 ms poll timer asks for readiness. The first ready answer stops polling and starts
 * the image settleMs later. Each progress signal counts a block and rearms the watchdog, and
 * finished ends the loop. fail() keeps only the first reason, stops both timers, cancels the
 * sender and quits the loop.
 */
#include "firmwareflash.h"

#include "filesenderthread.h"
#include "firmwareimage.h"
#include "serialaccess.h"
#include "serialdevice.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace {

QString portErrorText(int error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("no such device");
    case QSerialPort::PermissionError:
        return QStringLiteral("permission denied, or another program has it open");
    case QSerialPort::OpenError:
        return QStringLiteral("already open");
    case QSerialPort::ResourceError:
        return QStringLiteral("the device went away");
    case QSerialPort::WriteError:
        return QStringLiteral("write error");
    case QSerialPort::ReadError:
        return QStringLiteral("read error");
    default:
        return QStringLiteral("serial port error %1").arg(error);
    }
}

} // namespace

FirmwareFlash::FirmwareFlash(QString device, QByteArray image)
    : m_device(std::move(device))
    , m_image(std::move(image))
{
}

QString FirmwareFlash::md5Of(const QByteArray &image)
{
    return FirmwareImage::md5Of(image);
}

bool FirmwareFlash::run(QString &why)
{
    // An image of unacceptable size is refused before any port is opened.
    const QString sizeProblem = FirmwareImage::sizeProblem(m_image.size());
    if (!sizeProblem.isEmpty()) {
        why = sizeProblem;
        return false;
    }
    QEventLoop loop;
    FileSenderThread sender(&loop);
    sender.setPortName(Platform::serialDevicePath(m_device));
    QTimer poll;
    poll.setInterval(50);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool done = false;
    bool sending = false;
    int polls = 0;
    // Blocks go out in order and progress is told only for a block the line took whole.
    int blocksOut = 0;
    int portError = QSerialPort::NoError;

    const auto bytesSent = [&] {
        // Bytes are estimated from the whole blocks reported, capped at the image size since the
        // last block may be short. With a block size of 1000, 3 blocks of a 2500-byte image give
        // 2500.
        return qMin<qint64>(qint64(blocksOut) * FileSenderThread::BlockSize, m_image.size());
    };
    const auto fail = [&](const QString &text) {
        // Once a reason or success is recorded, later signals such as the thread ending after a
        // cancel cannot overwrite it.
        if (done)
            return;
        done = true;
        why = text;
        poll.stop();
        watchdog.stop();
        sender.cancel();
        loop.quit();
    };
    const auto sentSoFar = [&](qint64 bytes) {
        return QStringLiteral("%1 of %2 bytes sent").arg(bytes).arg(m_image.size());
    };
    QObject::connect(&sender, &FileSenderThread::errorOccured, &loop, [&](int error) {
        portError = error;
        // What went out comes with transferFailed, right behind.
        if (sending)
            return;
        // A permission error gets the platform's advice in place of the plain text when there is
        // advice to give.
        const QString advice = error == QSerialPort::PermissionError
            ? Platform::serialAccessAdvice(Platform::serialDevicePath(m_device))
            : QString();
        fail(advice.isEmpty() ? QStringLiteral("%1: %2").arg(m_device, portErrorText(error)) : advice);
    });
    QObject::connect(&sender, &FileSenderThread::transferFailed, &loop, [&](qint64 bytes, int reason) {
        switch (reason) {
        case FileSenderThread::LineStalled:
            fail(QStringLiteral("the boot loader on %1 stopped taking the image: %2")
                     .arg(m_device, sentSoFar(bytes)));
            break;
        case FileSenderThread::PortFailed:
            fail(QStringLiteral("%1: %2 during the transfer: %3")
                     .arg(m_device, portErrorText(portError), sentSoFar(bytes)));
            break;
        default:
            fail(QStringLiteral("the transfer on %1 stopped: %2").arg(m_device, sentSoFar(bytes)));
            break;
        }
    });
    QObject::connect(&sender, &FileSenderThread::connected, &loop, [&] {
        if (stage)
            stage(QStringLiteral("waiting for the boot loader on %1").arg(m_device));
        poll.start();
        watchdog.start(readyTimeoutMs);
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        ++polls;
        sender.enqueuePoll();
    });
    QObject::connect(&sender, &FileSenderThread::readyUpdate, &loop, [&] {
        if (done || !poll.isActive())
            return;
        poll.stop();
        // Between ready and the first block, the watchdog allows the settle pause plus one stall
        // period.
        watchdog.start(settleMs + stallTimeoutMs);
        if (stage)
            stage(QStringLiteral("boot loader ready; sending %1 bytes").arg(m_image.size()));
        // The image goes out settleMs after ready, unless the run failed in the meantime.
        QTimer::singleShot(settleMs, &loop, [&] {
            if (done)
                return;
            sending = true;
            sender.enqueueFirmware(m_image);
        });
    });
    QObject::connect(&sender, &FileSenderThread::progressValueChanged, &loop, [&](int value) {
        ++blocksOut;
        // Each block restarts the watchdog, so only a gap longer than stallTimeoutMs between
        // blocks fails the run.
        watchdog.start(stallTimeoutMs);
        if (progress)
            progress(value);
    });
    QObject::connect(&sender, &FileSenderThread::finished, &loop, [&] {
        if (done)
            return;
        done = true;
        watchdog.stop();
        loop.quit();
    });
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        // If polling is still running, the boot loader never answered ready; otherwise the blocks
        // stopped going out.
        if (poll.isActive())
            fail(QStringLiteral("the boot loader on %1 did not answer ready within %2 ms (%3 polls sent)")
                     .arg(m_device)
                     .arg(readyTimeoutMs)
                     .arg(polls));
        else
            fail(QStringLiteral("the line %1 stopped taking blocks for %2 ms: %3")
                     .arg(m_device)
                     .arg(stallTimeoutMs)
                     .arg(sentSoFar(bytesSent())));
    });
    QObject::connect(&sender, &QThread::finished, &loop, [&] {
        // The thread ending reports a closed line, but fail ignores this once a result is already
        // recorded.
        fail(sending ? QStringLiteral("%1: the line closed during the transfer: %2")
                           .arg(m_device, sentSoFar(bytesSent()))
                     : QStringLiteral("%1: the line closed").arg(m_device));
    });

    sender.start();
    loop.exec();
    // The thread is stopped and joined before the sender, the timers and the captured locals go
    // out of scope.
    sender.stopThread();
    sender.wait();
    // Success is judged by why being empty, so a caller's why must start out empty.
    return why.isEmpty();
}
