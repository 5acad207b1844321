#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "registermap.h"
#include "wirehub.h"

#include <QTest>
#include <QThread>

#include <atomic>

using namespace RegisterMap;

// Many decodes of the live-status region race against a reader in another
// thread. Every sample the drive could send satisfies relations between
// several fields and the words they come from; a torn record breaks them.
namespace {

constexpr int StatusWords = 21; // through PowerOffStorageState

void fillSample(int k, unsigned short *words)
{
    const int position = k * 65537; // high and low word both k
    const int speed = k & 0x7FFF;
    std::fill(words, words + StatusWords, 0);
    AXOProtocol::setLongABCD(position, words + offsetOf(CurrentPosition));
    AXOProtocol::setLongABCD(position, words + offsetOf(CurrentStroke));
    words[offsetOf(CurrentSpeed)] = static_cast<unsigned short>(speed);
    words[offsetOf(CurrentCurrent)] = static_cast<unsigned short>(0x7FFF - speed);
    words[offsetOf(CurrentCycleNum)] = static_cast<unsigned short>(speed);
    words[offsetOf(GripperReady)] = k & 1;
}

// A short busy pause outside the lock. The region lock is not fair: a thread that
// relocks at once keeps the other one waiting, and the two would merely take
// turns in long runs instead of overlapping.
void pause()
{
    static std::atomic_int sink { 0 };
    for (int i = 0; i < 200; ++i)
        sink.fetch_add(1, std::memory_order_relaxed);
}

// Checks one record; the caller holds the region's lock. Returns the sample
// number, or -1 if the record is torn.
int sampleOf(const AXORegionData06 &record)
{
    const int k = record.currentPosition / 65537;
    const bool consistent = record.currentPosition == k * 65537
        && record.currentStroke == record.currentPosition && record.currentSpeed == (k & 0x7FFF)
        && record.currentCurrent == 0x7FFF - record.currentSpeed
        && record.currentCycleNum == record.currentSpeed && record.gripperReady == bool(k & 1)
        && AXOProtocol::getLongABCD(record.words + offsetOf(CurrentPosition)) == record.currentPosition
        && AXOProtocol::getLongABCD(record.words + offsetOf(CurrentStroke)) == record.currentPosition;
    return consistent ? k : -1;
}

// A drive whose live status moves on by one sample with every read.
class CountingHub : public Wirehub
{
public:
    CommunicationType getCommunicationType() override { return TYPE_MODBUS_TCP; }
    bool connect(ConnectParam *) override { return connect(); }
    bool connect() override
    {
        setConnect(true);
        return true;
    }
    bool disconnect() override
    {
        setConnect(false);
        return true;
    }
    int write(int, int, int count, const unsigned short *) override { return count; }
    int write(int, int, unsigned short) override { return 1; }
    int writeAndRead(int, int, int, const unsigned short *, int, int readCount,
                     unsigned short *words) override
    {
        fillSample(++m_sample, words);
        return readCount;
    }
    int read(int, int, int count, unsigned short *words) override
    {
        fillSample(++m_sample, words);
        return count;
    }
    TCPConnectParam *getConnectParam() override { return &m_param; }

private:
    int m_sample = 0; // worker thread only
    TCPConnectParam m_param;
};

class Decoder : public QThread
{
public:
    Decoder(AXOProtocol *protocol, int samples)
        : m_protocol(protocol)
        , m_samples(samples)
    {
    }
    void run() override
    {
        unsigned short words[StatusWords];
        for (int k = 1; k <= m_samples; ++k) {
            fillSample(k, words);
            m_protocol->protocolAnalysis(addressOf(Region::Status, 0), StatusWords, words);
            pause();
        }
        done.store(true, std::memory_order_release);
    }

    std::atomic_bool done { false };

private:
    AXOProtocol *m_protocol;
    int m_samples;
};

// Checks every record handed out, in the receiving thread, as the window does.
class CheckingReceiver : public QObject
{
public:
    explicit CheckingReceiver(CommunicationThread *thread)
        : m_thread(thread)
    {
        connect(thread, &CommunicationThread::readInterfaceResultSignal, this, &CheckingReceiver::check);
    }

    int results = 0;
    int torn = 0;
    int wrongRecord = 0;
    int backwards = 0;

private:
    void check(QObject *, int region, AXORegionData *data)
    {
        ++results;
        AXOProtocol *protocol = m_thread->getProtocol();
        if (region != Region::Status || data != protocol->regionData06) {
            ++wrongRecord;
            return;
        }
        const auto lock = protocol->lockRegion(region);
        const int k = sampleOf(*static_cast<AXORegionData06 *>(data));
        if (k < 0)
            ++torn;
        else if (k < m_last)
            ++backwards;
        else
            m_last = k;
    }

    CommunicationThread *m_thread;
    int m_last = 0;
};

} // namespace

class TestRegionConsistency : public QObject
{
    Q_OBJECT

private slots:
    void samplesAreConsistent();
    void readerAgainstDecoder_data();
    void readerAgainstDecoder();
    void receiverAgainstCommunicationThread();
};

void TestRegionConsistency::samplesAreConsistent()
{
    AXOProtocol protocol;
    unsigned short words[StatusWords];
    for (int k : { 1, 2, 0x7FFF, 30000 }) {
        fillSample(k, words);
        protocol.protocolAnalysis(addressOf(Region::Status, 0), StatusWords, words);
        QCOMPARE(sampleOf(*protocol.regionData06), k);
    }
    // A record holding the fields of two samples is caught.
    protocol.regionData06->currentStroke += 65537;
    QCOMPARE(sampleOf(*protocol.regionData06), -1);
}

void TestRegionConsistency::readerAgainstDecoder_data()
{
    QTest::addColumn<int>("round");
    for (int round = 1; round <= 5; ++round)
        QTest::addRow("round %d", round) << round;
}

void TestRegionConsistency::readerAgainstDecoder()
{
    constexpr int Samples = 30000;
    AXOProtocol protocol;
    unsigned short words[StatusWords];
    fillSample(0, words);
    protocol.protocolAnalysis(addressOf(Region::Status, 0), StatusWords, words);

    Decoder decoder(&protocol, Samples);
    decoder.start();
    int checks = 0;
    int last = 0;
    int distinct = 0;
    int torn = 0;
    int backwards = 0;
    for (bool finished = false; !finished; pause()) {
        finished = decoder.done.load(std::memory_order_acquire);
        const auto lock = protocol.lockRegion(Region::Status);
        const int k = sampleOf(*protocol.regionData06);
        ++checks;
        if (k < 0) {
            ++torn;
            continue;
        }
        backwards += k < last;
        distinct += k != last;
        last = k;
    }
    QVERIFY(decoder.wait(10000));

    QCOMPARE(torn, 0);
    QCOMPARE(backwards, 0);
    QCOMPARE(last, Samples);
    qInfo("%d checks saw %d distinct samples while they were decoded", checks, distinct);
    QVERIFY(distinct > 1);
}

void TestRegionConsistency::receiverAgainstCommunicationThread()
{
    constexpr int Reads = 20000;
    CommunicationThread thread(true);
    thread.getCommunicationHelper()->setCommunication(new CountingHub);
    CheckingReceiver receiver(&thread);
    thread.start();
    QTRY_VERIFY(thread.communicationStatus());

    // All at once, so the worker decodes the next reads while the receiver
    // is still checking earlier ones.
    for (int i = 0; i < Reads; ++i)
        thread.enqueueCommandInfoRead(&receiver, addressOf(Region::Status, 0), StatusWords);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, Reads, 60000);
    thread.stopThread();
    QVERIFY(thread.wait(5000));

    QCOMPARE(receiver.wrongRecord, 0);
    QCOMPARE(receiver.torn, 0);
    QCOMPARE(receiver.backwards, 0);
}

QTEST_GUILESS_MAIN(TestRegionConsistency)
#include "tst_regionconsistency.moc"
