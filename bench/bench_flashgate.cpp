// Firmware transfer to the simulated boot loader on a pseudo-terminal: a
// 64 KiB image from the boot loader's readiness to finished(), as the updater
// window drives it (2 s wait, then every block). The boot loader's protocol
// itself costs blocks x 100 ms + 2 s + 200 ms; a pseudo-terminal adds no line
// time. The figure is the time beyond that floor, against the floor, and
// against the same pauses slept on this machine in the same run (sleeps drift
// with load). Rounds alternate; each figure is the best round.

#include "filesenderthread.h"
#include "simdrive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ImageSize = 64 * 1024;
constexpr int Rounds = 3;
constexpr int ReadyToFirstBlockMs = 2000;
constexpr int PollSpacingMs = 50;

const int Blocks = (ImageSize + FileSenderThread::BlockSize - 1) / FileSenderThread::BlockSize;
const qint64 FloorMs = Blocks * 100 + ReadyToFirstBlockMs + 200;

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// True once signal fired within timeoutMs.
template<typename Signal> bool waitFor(FileSenderThread &sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool fired = false;
    const auto connection = QObject::connect(&sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired;
}

// Milliseconds from readiness to finished(); -1 on failure.
qint64 transfer(SimDrive &sim, const QByteArray &image)
{
    QObject owner;
    FileSenderThread sender(&owner);
    sender.setPortName(sim.bootloaderPath());
    sender.start();
    if (!waitFor(sender, &FileSenderThread::connected, 3000))
        return -1;

    bool ready = false;
    QObject::connect(&sender, &FileSenderThread::readyUpdate, &owner, [&ready] { ready = true; });
    QElapsedTimer polling;
    polling.start();
    while (!ready && polling.elapsed() < 10000) {
        sender.enqueuePoll();
        waitMs(PollSpacingMs);
    }
    if (!ready)
        return -1;

    QElapsedTimer clock;
    clock.start();
    waitMs(ReadyToFirstBlockMs);
    sender.enqueueFirmware(image);
    if (!waitFor(sender, &FileSenderThread::finished, 60000))
        return -1;
    const qint64 elapsed = clock.elapsed();
    sender.stopThread();
    sender.wait(3000);
    return elapsed;
}

// The protocol's pauses alone, slept by a thread of this process now.
qint64 sleptFloor()
{
    QElapsedTimer clock;
    clock.start();
    waitMs(ReadyToFirstBlockMs);
    QThread *thread = QThread::create([] {
        for (int i = 0; i < Blocks; ++i)
            QThread::msleep(100);
        QThread::msleep(200);
    });
    thread->start();
    thread->wait();
    delete thread;
    return clock.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimDrive sim({ QStringLiteral("--bootloader"), QStringLiteral("pty"), QStringLiteral("--quiet"),
                   QStringLiteral("300") });
    if (!sim.start())
        return 1;

    QByteArray image(ImageSize, '\0');
    QRandomGenerator generator(64);
    for (char &c : image)
        c = char(generator.bounded(256));
    const QString expected
        = QStringLiteral("image %1 %2")
              .arg(ImageSize)
              .arg(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));

    qint64 best = -1;
    qint64 bestSlept = -1;
    for (int round = 0; round < Rounds; ++round) {
        const qint64 slept = sleptFloor();
        const qint64 elapsed = transfer(sim, image);
        if (elapsed < 0 || sim.waitForLine(QStringLiteral("image"), 5000) != expected) {
            std::fprintf(stderr, "round %d: the image did not arrive whole\n", round + 1);
            return 1;
        }
        std::printf("round %d: transfer %lld ms, pauses slept %lld ms\n", round + 1,
                    static_cast<long long>(elapsed), static_cast<long long>(slept));
        best = best < 0 ? elapsed : std::min(best, elapsed);
        bestSlept = bestSlept < 0 ? slept : std::min(bestSlept, slept);
    }

    const auto percent = [](qint64 value, qint64 base) {
        return 100.0 * double(value - base) / double(base);
    };
    std::printf("image: %d bytes in %d blocks, arrived whole (same MD5)\n", ImageSize, Blocks);
    std::printf("floor (blocks x 100 ms + 2 s + 200 ms): %lld ms\n", static_cast<long long>(FloorMs));
    std::printf("transfer, best of %d: %lld ms\n", Rounds, static_cast<long long>(best));
    std::printf("overhead beyond the floor: %.2f %% (goal under 2 %%)\n", percent(best, FloorMs));
    std::printf("same pauses slept on this machine now: %lld ms; overhead beyond them: %.2f %%\n",
                static_cast<long long>(bestSlept), percent(best, bestSlept));
    return 0;
}
