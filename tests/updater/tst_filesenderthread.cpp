/*
 * Drives FileSenderThread against a simulated boot loader on a pseudo-terminal, which SimDrive
 * starts afresh for each test and which writes what it received to image.bin in a temporary
 * folder. The pure helpers splitIntoBlocks and isReadyAnswer are checked from data tables. The
 * other tests open the thread on the simulator's port, enqueue images or polls, and compare the
 * sender's signals, recorded in order by SignalLog, with the simulator's own report lines such as
 * "image <size> <md5>". open() and close() wrap start and stop with waits on connected and
 * disconnected, so each test brackets its work between them.
 */
#include "filesenderthread.h"
#include "simdrive.h"
#include "threadsignalspy.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The generator is seeded with the size, so two calls with the same size give the same bytes and a
// failing case can be reproduced.
QByteArray randomImage(int size)
{
    QByteArray image(size, '\0');
    QRandomGenerator generator { quint32(size) };
    for (char &c : image)
        c = char(generator.bounded(256));
    return image;
}

// Builds the line the simulator is compared against: the byte count, then the lowercase hex MD5,
// for example "image 2500 " followed by 32 hex digits.
QString imageLine(const QByteArray &image)
{
    return QStringLiteral("image %1 %2")
        .arg(image.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));
}

// Names of the sender's signals in the order they arrived, with their values.
class SignalLog : public QObject
{
public:
    // Each signal appends one entry. Progress values appear as bare numbers with a trailing "c"
    // when cancelled, errors as "error <code>", and failures as "failed <bytes> <reason name>".
    // Signals emitted from the worker thread are queued to this object, so an entry appears only
    // once events are processed.
    explicit SignalLog(FileSenderThread *sender)
    {
        const auto add = [this](const QString &entry) {
            entries << entry;
        };
        connect(sender, &FileSenderThread::connected, this, [add] { add(QStringLiteral("connected")); });
        connect(sender, &FileSenderThread::disconnected, this,
                [add] { add(QStringLiteral("disconnected")); });
        connect(sender, &FileSenderThread::finished, this, [add] { add(QStringLiteral("finished")); });
        connect(sender, &FileSenderThread::readyUpdate, this, [add] { add(QStringLiteral("ready")); });
        connect(sender, &FileSenderThread::errorOccured, this,
                [add](int error) { add(QStringLiteral("error %1").arg(error)); });
        // valueToKey turns the failure number into its enum name, so the checks read "failed 5120
        // Cancelled" rather than a bare number.
        connect(sender, &FileSenderThread::transferFailed, this, [add](qint64 bytesSent, int why) {
            add(QStringLiteral("failed %1 %2")
                    .arg(bytesSent)
                    .arg(QMetaEnum::fromType<FileSenderThread::TransferFailure>().valueToKey(why)));
        });
        connect(sender, &FileSenderThread::progressValueChanged, this, [add](int value, bool cancelled) {
            add(QStringLiteral("%1%2").arg(value).arg(cancelled ? "c" : ""));
        });
    }
    QStringList entries;
};

} // namespace

class TestFileSenderThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitIntoBlocks_data();
    void splitIntoBlocks();
    void isReadyAnswer_data();
    void isReadyAnswer();

    void imageArrivesWhole_data();
    void imageArrivesWhole();
    void emptyImageQueuesNothing();
    void readinessNeedsTenAnswersInARow_data();
    void readinessNeedsTenAnswersInARow();
    void unansweredPollsAreCounted();
    void missingPortReportsDeviceNotFound();
    void bootLoaderGoingAwayEndsTheThread();
    void restartsWithANewPort();
    void cancelDropsTheRest();
    void deafLineFailsTheTransfer();
    void destroyedWhileSending();

private:
    bool open(FileSenderThread &sender);
    bool close(FileSenderThread &sender);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimDrive> sim;
};

// A new folder and simulator for each test keep the simulator's poll count, scripted answers and
// received image from carrying over. The sender's ready-answer count is not reset this way; it
// lasts for the whole process.
void TestFileSenderThread::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The simulator writes its received image to image.bin; its report lines are read back with
    // waitForLine.
    sim = std::make_unique<SimDrive>(QStringList { QStringLiteral("--bootloader"), QStringLiteral("pty"),
                                                   QStringLiteral("--image-out"), dir->filePath("image.bin"),
                                                   QStringLiteral("--quiet"), QStringLiteral("800") });
    QVERIFY(sim->start());
}

void TestFileSenderThread::cleanup()
{
    sim.reset();
    dir.reset();
}

// The spy exists before start(), so a connected signal emitted early is not missed. The function
// returns false if the signal does not arrive within three seconds.
bool TestFileSenderThread::open(FileSenderThread &sender)
{
    ThreadSignalSpy connected(&sender, &FileSenderThread::connected);
    sender.setPortName(sim->bootloaderPath());
    sender.start();
    return connected.waitForSignal(3000);
}

// Success needs both the disconnected signal and the thread's end. The final event pass delivers
// the queued signals to SignalLog before its entries are compared.
bool TestFileSenderThread::close(FileSenderThread &sender)
{
    ThreadSignalSpy disconnected(&sender, &FileSenderThread::disconnected);
    sender.stopThread();
    const bool stopped = disconnected.waitForSignal(3000) && sender.wait(3000);
    QCoreApplication::processEvents(); // what the worker posted before it ended
    return stopped;
}

// Blocks hold at most 1024 bytes, and only the last may be shorter: 2500 splits into 1024 + 1024 +
// 452. An empty image gives no blocks at all.
void TestFileSenderThread::splitIntoBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("one byte") << 1 << QList<int> { 1 };
    QTest::newRow("exactly one block") << 1024 << QList<int> { 1024 };
    QTest::newRow("one byte over") << 1025 << QList<int> { 1024, 1 };
    QTest::newRow("2500") << 2500 << QList<int> { 1024, 1024, 452 };
}

void TestFileSenderThread::splitIntoBlocks()
{
    QFETCH(int, size);
    QFETCH(QList<int>, blocks);
    const QByteArray image = randomImage(size);
    const QList<QByteArray> split = FileSenderThread::splitIntoBlocks(image);
    QList<int> sizes;
    for (const QByteArray &block : split)
        sizes << block.size();
    QCOMPARE(sizes, blocks);
    // Joined back together, the blocks must equal the image byte for byte, so nothing is lost or
    // repeated at block edges.
    QCOMPARE(split.isEmpty() ? QByteArray() : split.join(), image);
}

// Per these rows, an answer is ready when its last byte is 0x7F and only zero bytes come before
// it. A doubled 0x7F, a trailing zero, or the echoed poll byte is not ready.
void TestFileSenderThread::isReadyAnswer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ready");
    QTest::newRow("7F") << QByteArray::fromHex("7f") << true;
    QTest::newRow("00 7F") << QByteArray::fromHex("007f") << true;
    QTest::newRow("00 00 00 7F") << QByteArray::fromHex("0000007f") << true;
    QTest::newRow("7F 7F") << QByteArray::fromHex("7f7f") << false;
    QTest::newRow("7F 00") << QByteArray::fromHex("7f00") << false;
    QTest::newRow("00") << QByteArray::fromHex("00") << false;
    QTest::newRow("poll echoed") << QByteArray::fromHex("f7") << false;
    QTest::newRow("many zeros then 7F") << (QByteArray(20, '\0') + '\x7F') << true;
}

void TestFileSenderThread::isReadyAnswer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ready);
    QCOMPARE(FileSenderThread::isReadyAnswer(bytes), ready);
}

// Progress gives one value per block, so three blocks read 33, 66, 100, and a single block goes
// straight to 100 before finished.
void TestFileSenderThread::imageArrivesWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("signalsAfterConnect");
    QTest::newRow("2500 bytes") << 2500 << QStringList { "33", "66", "100", "finished" };
    QTest::newRow("exactly one block") << 1024 << QStringList { "100", "finished" };
}

void TestFileSenderThread::imageArrivesWhole()
{
    QFETCH(int, size);
    QFETCH(QStringList, signalsAfterConnect);
    FileSenderThread sender(this);
    SignalLog log(&sender);
    QVERIFY(open(sender));
    ThreadSignalSpy finished(&sender, &FileSenderThread::finished);

    const QByteArray image = randomImage(size);
    // The return value is the number of blocks queued, rounded up: (2500 + 1023) / 1024 = 3.
    QCOMPARE(sender.enqueueFirmware(image), (size + 1023) / 1024);
    QVERIFY(finished.waitForSignal(5000));
    // waitForLine blocks until the simulator reports its image. Matching both size and MD5 shows
    // the whole image arrived unchanged.
    QCOMPARE(sim->waitForLine(QStringLiteral("image")), imageLine(image));
    QVERIFY(close(sender));
    QCOMPARE(log.entries, QStringList { "connected" } + signalsAfterConnect + QStringList { "disconnected" });
}

// An empty image queues no block, so neither progress nor finished may appear. The half-second
// wait gives a stray signal time to show up.
void TestFileSenderThread::emptyImageQueuesNothing()
{
    FileSenderThread sender(this);
    SignalLog log(&sender);
    QVERIFY(open(sender));
    QCOMPARE(sender.enqueueFirmware(QByteArray()), 0);
    QTest::qWait(500);
    QVERIFY(close(sender));
    QCOMPARE(log.entries, (QStringList { "connected", "disconnected" }));
}

// readyAtPoll is the poll at which readyUpdate must fire; ten ready answers in a row are needed.
// In "ten in a row", the opening zero is poll 1, so poll 11 completes the run. In "nine then
// 0x00", the zero at poll 11 restarts the count, giving 21. In "two ready bytes read together",
// the double 0x7F at poll 7 is not ready, so polls 8 to 17 complete the run. Polls after the
// script runs out count as ready, as these numbers assume.
void TestFileSenderThread::readinessNeedsTenAnswersInARow_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("readyAtPoll");
    // Every script starts with a non-ready answer: the count is one per process.
    QTest::newRow("ten in a row") << "00" << 11;
    QTest::newRow("nine then 0x00") << "00 7F*9 00" << 21;
    QTest::newRow("two ready bytes read together") << "00 7F*5 7F7F" << 17;
    QTest::newRow("zero bytes before 0x7F") << "00 007F*10" << 11;
}

// The loop stops five polls past the expected one, so a late or missing signal fails on the count
// below instead of looping forever.
void TestFileSenderThread::readinessNeedsTenAnswersInARow()
{
    QFETCH(QString, answers);
    QFETCH(int, readyAtPoll);
    QVERIFY(sim->ok(QStringLiteral("boot answers ") + answers));
    FileSenderThread sender(this);
    QVERIFY(open(sender));
    ThreadSignalSpy ready(&sender, &FileSenderThread::readyUpdate);

    int poll = 0;
    while (ready.isEmpty() && poll < readyAtPoll + 5) {
        ++poll;
        sender.enqueuePoll();
        // One poll at a time: its answer is read before the next one goes out.
        QTRY_COMPARE(sim->command(QStringLiteral("boot polls")), QStringLiteral("ok %1").arg(poll));
        // The unanswered count returning to zero shows the sender has read this poll's answer.
        QTRY_COMPARE(sender.unansweredPolls(), 0);
        QTest::qWait(1); // lets readyUpdate arrive
    }
    QCOMPARE(ready.count(), 1);
    QCOMPARE(poll, readyAtPoll);
    // The simulator's own count confirms that no extra poll went out after readiness.
    QCOMPARE(sim->command(QStringLiteral("boot polls")), QStringLiteral("ok %1").arg(readyAtPoll));
    QVERIFY(close(sender));
}

// Per this script, "-" leaves a poll unanswered, so five silent polls leave five unanswered. The
// sixth poll is answered and brings the count back to zero, not to four.
void TestFileSenderThread::unansweredPollsAreCounted()
{
    QVERIFY(sim->ok(QStringLiteral("boot answers -*5")));
    FileSenderThread sender(this);
    QVERIFY(open(sender));
    for (int i = 0; i < 5; ++i)
        sender.enqueuePoll();
    QTRY_COMPARE(sim->command(QStringLiteral("boot polls")), QStringLiteral("ok 5"));
    QCOMPARE(sender.unansweredPolls(), 5);
    sender.enqueuePoll();
    QTRY_COMPARE(sender.unansweredPolls(), 0);
    QVERIFY(close(sender));
}

// A path that does not exist makes the thread end on its own, with a single DeviceNotFound error
// and neither connected nor disconnected. Later work queued to it goes nowhere.
void TestFileSenderThread::missingPortReportsDeviceNotFound()
{
    FileSenderThread sender(this);
    SignalLog log(&sender);
    sender.setPortName(dir->filePath(QStringLiteral("no-such-port")));
    sender.start();
    QVERIFY(sender.wait(3000));
    QTRY_COMPARE(log.entries,
                 QStringList { QStringLiteral("error %1").arg(QSerialPort::DeviceNotFoundError) });
    sender.enqueuePoll(); // dropped: nothing runs
    QVERIFY(!sender.isRunning());
}

// The simulator's line goes away partway through a ten-block image; the sender must report it once
// and end its thread.
void TestFileSenderThread::bootLoaderGoingAwayEndsTheThread()
{
    QVERIFY(sim->ok(QStringLiteral("boot vanish-after 3000")));
    FileSenderThread sender(this);
    SignalLog log(&sender);
    QVERIFY(open(sender));
    ThreadSignalSpy disconnected(&sender, &FileSenderThread::disconnected);
    QCOMPARE(sender.enqueueFirmware(randomImage(10 * 1024)), 10);
    QVERIFY(!sim->waitForLine(QStringLiteral("vanished")).isEmpty());
    QVERIFY(disconnected.waitForSignal(3000));
    QVERIFY(sender.wait(3000));

    // One error, then the port closed; no success and nothing more written.
    const QStringList errors = log.entries.filter(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // A pseudo-terminal whose far end is gone may read as either a read error or a resource error,
    // so both are accepted.
    QVERIFY2(errors.first() == QStringLiteral("error %1").arg(QSerialPort::ReadError)
                 || errors.first() == QStringLiteral("error %1").arg(QSerialPort::ResourceError),
             qPrintable(errors.first()));
    // The log holds four named entries plus one per progress value: connected, the progress
    // values, the error, the PortFailed failure, and disconnected. The checks below pin the order
    // of the last three.
    QCOMPARE(log.entries.size(), 4 + int(log.entries.filter(QRegularExpression("^[0-9]+$")).size()));
    QCOMPARE(log.entries.at(log.entries.size() - 3), errors.first());
    QVERIFY2(log.entries.at(log.entries.size() - 2).endsWith(QLatin1String(" PortFailed")),
             qPrintable(log.entries.join(',')));
    QCOMPARE(log.entries.last(), QStringLiteral("disconnected"));
    QVERIFY(!log.entries.contains("finished"));
    QVERIFY(!log.entries.contains("100"));
}

// One object can be started again after stopping. An image queued while it is stopped is dropped,
// so the simulator's next image line must be the 1500-byte one.
void TestFileSenderThread::restartsWithANewPort()
{
    FileSenderThread sender(this);
    QVERIFY(open(sender));
    QVERIFY(close(sender));
    sender.enqueueFirmware(randomImage(100)); // dropped while stopped
    QVERIFY(open(sender));
    ThreadSignalSpy finished(&sender, &FileSenderThread::finished);
    const QByteArray image = randomImage(1500);
    sender.enqueueFirmware(image);
    QVERIFY(finished.waitForSignal(5000));
    QCOMPARE(sim->waitForLine(QStringLiteral("image")), imageLine(image));
    QVERIFY(close(sender));
}

void TestFileSenderThread::cancelDropsTheRest()
{
    FileSenderThread sender(this);
    SignalLog log(&sender);
    QVERIFY(open(sender));
    ThreadSignalSpy progress(&sender, &FileSenderThread::progressValueChanged);
    sender.enqueueFirmware(randomImage(20 * 1024));
    QVERIFY(progress.waitForSignal(3000));
    sender.cancel();
    const QString line = sim->waitForLine(QStringLiteral("image"));
    QVERIFY(close(sender));
    // The second space-separated field of "image <size> <md5>" is the number of bytes the boot
    // loader received.
    const int received = line.section(QLatin1Char(' '), 1, 1).toInt();
    QVERIFY2(received >= 1024 && received < 20 * 1024, qPrintable(line));
    QCOMPARE(received % 1024, 0); // a block already begun is written whole
    // There is one progress signal per whole block sent before the cancel; for example, 3072 bytes
    // received means three progress values.
    QCOMPARE(progress.count(), received / 1024);
    QVERIFY(!log.entries.contains("finished"));
    QCOMPARE(log.entries.filter(QStringLiteral("failed")),
             QStringList { QStringLiteral("failed %1 Cancelled").arg(received) });
}

// The simulator stops reading after 4096 bytes. A 300000-byte image, 293 blocks, then fills the
// line, and the sender must give up with LineStalled.
void TestFileSenderThread::deafLineFailsTheTransfer()
{
    QVERIFY(sim->ok(QStringLiteral("boot deaf-after 4096")));
    FileSenderThread sender(this);
    SignalLog log(&sender);
    QVERIFY(open(sender));
    ThreadSignalSpy failed(&sender, &FileSenderThread::transferFailed);
    const QByteArray image = randomImage(300000);
    sender.enqueueFirmware(image);
    QCOMPARE(sim->waitForLine(QStringLiteral("deaf")), QStringLiteral("deaf 4096"));
    QVERIFY(failed.waitForSignal(60000));
    // transferFailed carries the bytes sent first and the failure reason second.
    const qint64 sent = failed.at(0).at(0).toLongLong();
    QCOMPARE(failed.at(0).at(1).toInt(), int(FileSenderThread::LineStalled));
    // The kernel holds a few KiB more than the boot loader read; never the whole image.
    QVERIFY2(sent >= 4096 && sent < image.size(), qPrintable(QString::number(sent)));

    // Later blocks of that image are not written, not even when queued again.
    sender.enqueueData(nullptr, image.mid(290 * 1024, 1024), 291, 293);
    // image.mid(292 * 1024) is the 992-byte tail, the last of the 293 blocks.
    sender.enqueueData(nullptr, image.mid(292 * 1024), 293, 293);
    QTest::qWait(500);
    QVERIFY(close(sender));
    QVERIFY(!log.entries.contains("finished"));
    QVERIFY(!log.entries.contains("100"));
    // Apart from progress, the log holds connected, the single failed entry, and disconnected;
    // that gives the 3 in the count below.
    QCOMPARE(log.entries.filter(QStringLiteral("failed")).size(), 1);
    // Progress only for blocks the line took whole.
    QCOMPARE(log.entries.size(), 3 + int(sent / 1024));
    // The simulator keeps exactly the 4096 bytes it read before going deaf, even though the
    // reported sent count may be higher.
    QCOMPARE(sim->waitForLine(QStringLiteral("image")).section(QLatin1Char(' '), 1, 1),
             QStringLiteral("4096"));
}

// Deleting the sender while a 50-block image is going out must return. The simulator then reports
// fewer than 50 KiB received.
void TestFileSenderThread::destroyedWhileSending()
{
    auto sender = std::make_unique<FileSenderThread>(this);
    QVERIFY(open(*sender));
    ThreadSignalSpy progress(sender.get(), &FileSenderThread::progressValueChanged);
    sender->enqueueFirmware(randomImage(50 * 1024));
    QVERIFY(progress.waitForSignal(3000));
    sender.reset();
    const QString line = sim->waitForLine(QStringLiteral("image"));
    QVERIFY2(line.section(QLatin1Char(' '), 1, 1).toInt() < 50 * 1024, qPrintable(line));
}

QTEST_GUILESS_MAIN(TestFileSenderThread)
#include "tst_filesenderthread.moc"
