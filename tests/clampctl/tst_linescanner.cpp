// The scan that clampctl and the window share, against the simulated drive:
// which units it finds, at which baud, what it notes, and where it stops.

#include "linescanner.h"
#include "simdrive.h"

#include <QDir>
#include <QTest>

// Each case starts its own SimDrive, except the missing-line case, runs one LineScanner to
// completion through run(), then inspects found(), notes(), asked(), stopped() and error() or the
// callbacks it set.
class TestLineScanner : public QObject
{
    Q_OBJECT

private slots:
    void findsExactlyTheUnitsThatAnswer();
    void findsASerialDriveOnlyAtItsBaud_data();
    void findsASerialDriveOnlyAtItsBaud();
    void notesAGarbledReplyAsAPossibleDuplicate();
    void cancelStopsBeforeTheNextProbe();
    void aMissingLineEndsTheScanWithTheCause();
};

namespace {

// Builds a TCP line to the loopback address; the port is passed in from sim.tcpPort() after
// start().
LinkSettings tcpLine(quint16 port)
{
    LinkSettings line;
    line.kind = LinkSettings::Tcp;
    line.host = QStringLiteral("127.0.0.1");
    line.port = port;
    return line;
}

// Inclusive on both ends: range(1, 8) gives the eight units 1 to 8, and first greater than last
// gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> units;
    for (int unit = first; unit <= last; ++unit)
        units << unit;
    return units;
}

// Keeps list order, so the comparisons below also check the order in which hits arrive.
QList<int> unitsOf(const QList<LineScanner::Found> &found)
{
    QList<int> units;
    for (const LineScanner::Found &hit : found)
        units << hit.unit;
    return units;
}

} // namespace

void TestLineScanner::findsExactlyTheUnitsThatAnswer()
{
    SimDrive sim({ "--tcp", "0", "--unit-ids", "1,2,4" });
    QVERIFY(sim.start());

    QList<LineScanner::Found> reported;
    QList<int> progress;
    LineScanner scanner({ tcpLine(sim.tcpPort()) }, range(1, 8), 50);
    scanner.foundOne = [&](const LineScanner::Found &hit) {
        reported << hit;
    };
    // A failing QCOMPARE here only returns from the lambda; QTest still records the failure.
    scanner.progress = [&](int done, int total) {
        QCOMPARE(total, 8);
        progress << done;
    };
    QVERIFY(scanner.run());

    QCOMPARE(unitsOf(scanner.found()), (QList<int> { 1, 2, 4 }));
    QCOMPARE(unitsOf(reported), (QList<int> { 1, 2, 4 }));
    QVERIFY(scanner.notes().isEmpty());
    // One progress call per probed unit, with done counting 1 to 8.
    QCOMPARE(progress, range(1, 8));
    QVERIFY(!scanner.stopped());
    // Hits from a TCP line report baud 0, and each must carry an identity with a model and have
    // read the unit's state.
    for (const LineScanner::Found &hit : scanner.found()) {
        QCOMPARE(hit.baud, 0);
        QVERIFY(!hit.identity.value(QStringLiteral("model")).toString().isEmpty());
        QVERIFY(hit.stateRead);
    }
}

void TestLineScanner::findsASerialDriveOnlyAtItsBaud_data()
{
    QTest::addColumn<QList<int>>("bauds");
    QTest::addColumn<QList<int>>("foundAt");

    QTest::newRow("wrong baud") << QList<int> { 9600 } << QList<int> {};
    QTest::newRow("right baud") << QList<int> { 19200 } << QList<int> { 19200 };
    // Three lines on the same device, one per baud: unit 1 is found once, on the 19200 pass only.
    QTest::newRow("both, one pass each") << QList<int> { 9600, 19200, 115200 } << QList<int> { 19200 };
}

void TestLineScanner::findsASerialDriveOnlyAtItsBaud()
{
    QFETCH(QList<int>, bauds);
    QFETCH(QList<int>, foundAt);

    SimDrive sim({ "--rtu", "pty", "--pty-baud", "19200" });
    QVERIFY(sim.start());
    QList<LinkSettings> lines;
    for (int baud : bauds) {
        LinkSettings line;
        line.kind = LinkSettings::Serial;
        line.device = sim.rtuPath();
        line.baud = baud;
        lines << line;
    }
    LineScanner scanner(lines, range(1, 3), 60);
    QVERIFY(scanner.run());

    QList<int> foundBauds;
    for (const LineScanner::Found &hit : scanner.found()) {
        QCOMPARE(hit.unit, 1);
        foundBauds << hit.baud;
    }
    QCOMPARE(foundBauds, foundAt);
    QVERIFY(scanner.notes().isEmpty());
    // Every unit is probed on every line, answered or not: three bauds times units 1 to 3 gives 9.
    QCOMPARE(scanner.asked(), int(bauds.size()) * 3);
}

void TestLineScanner::notesAGarbledReplyAsAPossibleDuplicate()
{
    // With the fault set on unit 2, the scan leaves that unit out of found() and reports a single
    // note for it with garbled set, while units 1 and 3 are found.
    SimDrive sim({ "--rtu", "pty", "--units", "3", "--fault", "badcrc 2" });
    QVERIFY(sim.start());
    LinkSettings line;
    line.kind = LinkSettings::Serial;
    line.device = sim.rtuPath();
    QList<LineScanner::Note> reported;
    LineScanner scanner({ line }, range(1, 3), 60);
    scanner.noted = [&](const LineScanner::Note &note) {
        reported << note;
    };
    QVERIFY(scanner.run());

    QCOMPARE(unitsOf(scanner.found()), (QList<int> { 1, 3 }));
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().unit, 2);
    QVERIFY(reported.first().garbled);
}

void TestLineScanner::cancelStopsBeforeTheNextProbe()
{
    SimDrive sim({ "--tcp", "0", "--unit-ids", "1,2,4" });
    QVERIFY(sim.start());
    bool cancel = false;
    LineScanner scanner({ tcpLine(sim.tcpPort()) }, range(1, 247), 50);
    scanner.progress = [&](int done, int) {
        // The flag turns on once progress reports 3 done, so the scan must stop before probing
        // unit 4: asked() is 3, units 1 and 2 are found, stopped() is set and run() still returns
        // true.
        cancel = done >= 3;
    };
    scanner.cancelled = [&] {
        return cancel;
    };
    QVERIFY(scanner.run());

    QVERIFY(scanner.stopped());
    QCOMPARE(scanner.asked(), 3);
    QCOMPARE(unitsOf(scanner.found()), (QList<int> { 1, 2 }));
}

void TestLineScanner::aMissingLineEndsTheScanWithTheCause()
{
    LinkSettings line;
    line.kind = LinkSettings::Serial;
    // A path in the temp directory that does not exist: run() fails, error() names the device, and
    // asked() still counts all five units.
    line.device = QDir::temp().filePath(QStringLiteral("no-such-serial-port"));
    LineScanner scanner({ line }, range(1, 5), 50);
    QVERIFY(!scanner.run());
    QVERIFY(scanner.found().isEmpty());
    QVERIFY(scanner.error().contains(line.device));
    QCOMPARE(scanner.asked(), 5);
}

QTEST_GUILESS_MAIN(TestLineScanner)
#include "tst_linescanner.moc"
