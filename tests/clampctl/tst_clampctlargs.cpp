/*
 * Table-driven checks of how clampctl parses its arguments: unit lists, plain numbers, a TCP host
 * and port, and the map of serial-port names. Each _data function lists input text with the result
 * it expects. The matching slot feeds that text to CliArgs, LinkSettings or PortList and compares
 * the result. In the unit-list table an empty list marks input that must be refused, while the
 * other tables carry an ok flag. The last test builds a small device folder with links inside a
 * temporary directory.
 */
#include "cliargs.h"
#include "linksettings.h"
#include "portlist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestClampCtlArgs : public QObject
{
    Q_OBJECT

private slots:
    void unitList_data();
    void unitList();
    void numbers_data();
    void numbers();
    void hostPort_data();
    void hostPort();
    void portsByTheirStableNames();
};

void TestClampCtlArgs::unitList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("units"); // empty: refused

    QTest::newRow("one") << "3" << QList<int> { 3 };
    QTest::newRow("range") << "1-4" << QList<int> { 1, 2, 3, 4 };
    // Items are not sorted: "7,2,4-5" gives 7, 2, 4, 5 in that order. Hex text is accepted for
    // units as it is for numbers.
    QTest::newRow("list keeps its order") << "7,2,4-5" << QList<int> { 7, 2, 4, 5 };
    QTest::newRow("hex") << "0x10" << QList<int> { 16 };
    QTest::newRow("whole line") << "247-247" << QList<int> { 247 };
    // Accepted units run from 1 to 247 inclusive. A range that touches 0 or 248 is refused as a
    // whole, not trimmed to the valid part.
    QTest::newRow("unit 0 is a broadcast") << "0-3" << QList<int> {};
    QTest::newRow("past 247") << "240-248" << QList<int> {};
    QTest::newRow("backwards") << "5-2" << QList<int> {};
    // A unit named twice is refused even when one of the mentions comes from a range, as 2 does
    // here inside 1-3.
    QTest::newRow("twice") << "1-3,2" << QList<int> {};
    QTest::newRow("empty item") << "1,,2" << QList<int> {};
    QTest::newRow("words") << "all" << QList<int> {};
    QTest::newRow("double range") << "1-2-3" << QList<int> {};
}

void TestClampCtlArgs::unitList()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, units);
    QList<int> parsed;
    QString why;
    // The parser's return value must match whether units were expected. On refusal the test only
    // requires a non-empty reason and does not look at what was left in parsed.
    QCOMPARE(CliArgs::parseUnitList(text, parsed, why), !units.isEmpty());
    if (units.isEmpty())
        QVERIFY(!why.isEmpty());
    else
        QCOMPARE(parsed, units);
}

void TestClampCtlArgs::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("value");

    QTest::newRow("decimal") << "1536" << true << 1536LL;
    QTest::newRow("negative") << "-200" << true << -200LL;
    QTest::newRow("hex") << "0x0600" << true << 0x600LL;
    QTest::newRow("upper hex") << "0XFE0C" << true << 0xFE0CLL;
    // Hex needs the 0x or 0X prefix and takes no sign. Only decimal text may be negative, and any
    // text after the digits is refused.
    QTest::newRow("signed hex") << "0x-5" << false << 0LL;
    QTest::newRow("hex digits without prefix") << "FE0C" << false << 0LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("trailing text") << "12mm" << false << 0LL;
}

void TestClampCtlArgs::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qlonglong, value);
    long long parsed = 0;
    QCOMPARE(CliArgs::parseNumber(text, parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

void TestClampCtlArgs::hostPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("endpoint");

    // Without a port the endpoint gets 502. Port 0, port 70000 and an empty host are all refused.
    QTest::newRow("host only keeps 502") << "192.168.1.20" << true << "192.168.1.20:502";
    QTest::newRow("with port") << "127.0.0.1:5020" << true << "127.0.0.1:5020";
    QTest::newRow("port 0") << "127.0.0.1:0" << false << "";
    QTest::newRow("port too big") << "127.0.0.1:70000" << false << "";
    QTest::newRow("no host") << ":502" << false << "";
}

void TestClampCtlArgs::hostPort()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, endpoint);
    LinkSettings settings;
    settings.kind = LinkSettings::Tcp;
    QCOMPARE(settings.setHostPort(text), ok);
    if (ok)
        QCOMPARE(settings.endpoint(), endpoint);
}

void TestClampCtlArgs::portsByTheirStableNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("by-id"));
    QFile device(dir.filePath("ttyUSB7"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    // Both links are relative to the by-id folder. The second one points at a ttyUSB9 that was
    // never created, so it dangles.
    const QString link = dir.filePath("by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    QVERIFY(QFile::link("../ttyUSB7", link));
    QVERIFY(QFile::link("../ttyUSB9", dir.filePath("by-id/usb-unplugged-if00-port0")));

    // The map is keyed by the device's canonical path and holds the link path as the value. The
    // dangling link must be left out, so exactly one entry remains.
    const QMap<QString, QString> names = PortList::byIdNames(dir.filePath("by-id"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.value(QFileInfo(device).canonicalFilePath()), link);
}

QTEST_APPLESS_MAIN(TestClampCtlArgs)
#include "tst_clampctlargs.moc"
