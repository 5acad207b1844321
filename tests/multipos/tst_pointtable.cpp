// What the point table writes for an edit, a teach and a "Go", and what a row
// shows of the region-1 words.
#include "axoregiondata.h"
#include "pointtable.h"
#include "registermap.h"

#include <QtTest>

class TestPointTable : public QObject
{
    Q_OBJECT

private slots:
    // Row 12.34: 12.34 is stored just below its value, so × 100 gives 1233.99…, and the expected
    // 1234 shows that toHundredths rounds rather than truncates. The same holds for 0.29f, whose ×
    // 100 is 28.99…. The words are the high 16 bits first, then the low 16 bits.
    void hundredths_data();
    void hundredths();
    void cellWrites_data();
    void cellWrites();
    void teachGoesToThePointStart();
    void goWritesTheMoveBlock();
    void rowsFromTheRecordWords();
};

void TestPointTable::hundredths_data()
{
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("12.34, just below in binary") << 12.34 << 1234 << QList<int> { 0, 1234 };
    QTest::newRow("0.29 from a float") << double(0.29f) << 29 << QList<int> { 0, 29 };
    // 123457 = 1 × 65536 + 57921, so the high word is 1 and the low word is 57921.
    QTest::newRow("1234.57 from a float") << double(1234.57f) << 123457 << QList<int> { 1, 123457 - 65536 };
    // -1 hundredth fills both words with all-ones two's complement.
    QTest::newRow("-0.01") << -0.01 << -1 << QList<int> { 0xFFFF, 0xFFFF };
    QTest::newRow("zero") << 0.0 << 0 << QList<int> { 0, 0 };
}

void TestPointTable::hundredths()
{
    QFETCH(double, millimetres);
    QFETCH(int, hundredths);
    QFETCH(QList<int>, words);
    QCOMPARE(PointTable::toHundredths(millimetres), hundredths);
    QCOMPARE(PointTable::positionWords(millimetres), words);
}

void TestPointTable::cellWrites_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");
    // Point n's seven words start at 0x0119 + 7n and hold a two-word position, then speed, force,
    // acc, dec and wait; row 2's position is at 0x0119 + 14 = 0x0127.
    QTest::newRow("point 3 position") << 2 << 0 << 12.34 << 0x0127 << QList<int> { 0, 1234 };
    QTest::newRow("point 1 speed") << 0 << 1 << 55.0 << 0x011B << QList<int> { 55 };
    QTest::newRow("point 1 force") << 0 << 2 << 30.0 << 0x011C << QList<int> { 30 };
    QTest::newRow("point 2 acc") << 1 << 3 << 20.0 << 0x0124 << QList<int> { 20 };
    QTest::newRow("point 2 dec") << 1 << 4 << 10.0 << 0x0125 << QList<int> { 10 };
    // Row 15's wait is at 0x0119 + 105 + 6 = 0x0188, and 65535 still fits in one unsigned word.
    QTest::newRow("point 16 wait") << 15 << 5 << 65535.0 << 0x0188 << QList<int> { 65535 };
}

void TestPointTable::cellWrites()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(int, address);
    QFETCH(QList<int>, words);
    const PointTable::Write write = PointTable::cellWrite(row, column, value);
    QCOMPARE(write.address, address);
    QCOMPARE(write.words, words);
}

void TestPointTable::teachGoesToThePointStart()
{
    const QList<int> taught = { 0, 1500, 10, 20, 30, 40 };
    const PointTable::Write write = PointTable::teachWrite(4, taught);
    // Point 4 starts at 0x0119 + 28; the six taught words cover position through dec and stop
    // short of the seventh word, the wait.
    QCOMPARE(write.address, 0x0119 + 7 * 4);
    QCOMPARE(write.words, taught); // six words: the point's wait stays as it is
}

void TestPointTable::goWritesTheMoveBlock()
{
    PointTable::Point point;
    point.position = 12.34f;
    point.speed = 40;
    point.force = 50;
    point.acc = 60;
    point.dec = 70;
    point.wait = 900;
    const PointTable::Write write = PointTable::goWrite(point);
    QCOMPARE(write.address, 0x0102);
    // The move block at 0x0102 holds the position in hundredths over two words, then speed, force,
    // acc and dec, then a final 1; the point's wait of 900 is not written.
    QCOMPARE(write.words, QList<int>({ 0, 1234, 40, 50, 60, 70, 1 }));
}

void TestPointTable::rowsFromTheRecordWords()
{
    AXORegionData01 motion;
    const int at = RegisterMap::offsetOf(RegisterMap::pointAddress(15));
    // 0xFFFF and 0xFF38 joined into a signed 32-bit value give -200 hundredths, which is -2.0; the
    // next five words are speed, force, acc, dec and wait.
    const unsigned short words[] = { 0xFFFF, 0xFF38, 0xFFFF, 100, 1, 0, 65535 };
    std::copy(std::begin(words), std::end(words), motion.words + at);
    motion.targetPosition = 99999; // the motion command plays no part in the rows

    const PointTable::Point last = PointTable::pointOf(motion, 15);
    QCOMPARE(last.position, -2.0f);
    QCOMPARE(last.speed, -1); // signed
    QCOMPARE(last.force, 100);
    QCOMPARE(last.acc, 1);
    QCOMPARE(last.dec, 0);
    QCOMPARE(last.wait, 65535); // unsigned
    // The neighbouring point must not pick up any of point 15's words.
    QCOMPARE(PointTable::pointOf(motion, 14).position, 0.0f);
}

QTEST_GUILESS_MAIN(TestPointTable)
#include "tst_pointtable.moc"
