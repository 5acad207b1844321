// The servers of drivesim_core run in-process: a test owns the loop's thread.

#include "registermap.h"
#include "simserver.h"

#include <QtTest>

#include <modbus.h>
#include <thread>

using namespace RegisterMap;

class TestDriveSimServer : public QObject
{
    Q_OBJECT

private slots:
    void servesInProcessUntilAskedToQuit();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void controlCommands_data();
    void controlCommands();
};

// The server is driven in-process. start() reports lines through the output callback and must end
// with "ready". The first line's third field is the TCP port.
void TestDriveSimServer::servesInProcessUntilAskedToQuit()
{
    DriveSim::Options options;
    std::string why;
    QVERIFY(DriveSim::parseOptions({ "--tcp", "0", "--no-stdin", "--units", "2" }, options, why));
    DriveSim::Server server(options);
    QStringList lines;
    server.output = [&lines](const std::string &line) {
        lines.append(QString::fromStdString(line));
    };
    QVERIFY2(server.start(why), why.c_str());
    QCOMPARE(lines.last(), QStringLiteral("ready"));
    const QStringList tcp = lines.first().split(QLatin1Char(' '));
    QCOMPARE(tcp.value(0), QStringLiteral("tcp"));

    int exitCode = -1;
    // run() blocks, so the loop gets its own thread while this thread plays the Modbus master.
    // exitCode is read only after join.
    std::thread loop([&] { exitCode = server.run(); });
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", tcp.value(2).toInt());
    QVERIFY(ctx);
    QCOMPARE(modbus_connect(ctx), 0);
    modbus_set_slave(ctx, 2);
    const uint16_t value[] = { 1 };
    // The write returns once the reply has arrived, so the request has been served before
    // requestQuit.
    const int written = modbus_write_registers(ctx, PidP, 1, value);
    modbus_close(ctx);
    modbus_free(ctx);
    server.requestQuit();
    loop.join();

    QCOMPARE(written, 1);
    QCOMPARE(exitCode, 0);
    // The register checks and the command run after join, when the loop thread no longer touches
    // the server.
    QCOMPARE(int(server.unit(2)->reg(PidP)), 1);
    QCOMPARE(int(server.unit(1)->reg(PidP)), 120);
    QCOMPARE(server.command("requests"), std::string("ok 10:0x0200:1:2"));
}

void TestDriveSimServer::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--serial") };
    QTest::newRow("missing value") << QStringList { QStringLiteral("--tcp") };
    QTest::newRow("port out of range")
        << QStringList { QStringLiteral("--control-port"), QStringLiteral("70000") };
    // Ten units from 240 would run up to 249, past the highest unit 247.
    QTest::newRow("units past 247") << QStringList { QStringLiteral("--units"), QStringLiteral("10"),
                                                     QStringLiteral("--first-unit"), QStringLiteral("240") };
    QTest::newRow("odd baud rate") << QStringList { QStringLiteral("--baud"), QStringLiteral("12345") };
    QTest::newRow("alarm cycle without times")
        << QStringList { QStringLiteral("--alarm-cycle"), QStringLiteral("0x21") };
    QTest::newRow("alarm cycle of no bits")
        << QStringList { QStringLiteral("--alarm-cycle"), QStringLiteral("0,100,100") };
}

void TestDriveSimServer::refusesBadOptions()
{
    QFETCH(QStringList, args);
    std::vector<std::string> words;
    for (const QString &arg : args)
        words.push_back(arg.toStdString());
    DriveSim::Options options;
    std::string why;
    // Each bad option must make parseOptions fail and fill in a reason.
    QVERIFY(!DriveSim::parseOptions(words, options, why));
    QVERIFY(!why.empty());
}

void TestDriveSimServer::controlCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply"); // a prefix of the expected reply
    QTest::newRow("get") << "get 0x0200 1"
                         << "ok 120";
    QTest::newRow("get, unit given") << "get 0x0200 1 2"
                                     << "ok 120";
    // 9223372036854775807 is the largest signed 64-bit value. Adding a count or stepping past it
    // must give an error, not wrap around.
    QTest::newRow("get, count overflows the address") << "get 1 9223372036854775807"
                                                      << "error";
    QTest::newRow("get, count past the end") << "get 0x2000 100"
                                             << "error";
    QTest::newRow("get, address past the end") << "get 9223372036854775807"
                                               << "error";
    // 4294967297 is 2^32 + 1, which becomes 1 if kept in 32 bits. Unit 1 exists, so the expected
    // "no unit" shows that no such narrowing happened.
    QTest::newRow("get, unit id truncated to 1") << "get 0x0200 1 4294967297"
                                                 << "error no unit";
    QTest::newRow("get, negative unit") << "get 0x0200 1 -1"
                                        << "error no unit";
    QTest::newRow("put, address overflows") << "put 9223372036854775807 1 2"
                                            << "error";
    QTest::newRow("put, unit id truncated to 1") << "put 0x0200 5 unit=4294967297"
                                                 << "error no unit";
    QTest::newRow("number too large for a long") << "get 99999999999999999999"
                                                 << "error bad number";
    QTest::newRow("wrongunit 0 is the broadcast address") << "fault wrongunit 0"
                                                          << "error";
    QTest::newRow("wrongunit 9") << "fault wrongunit 9"
                                 << "ok";
}

void TestDriveSimServer::controlCommands()
{
    QFETCH(QString, line);
    QFETCH(QString, reply);
    DriveSim::Options options;
    std::string why;
    // Each row gets a fresh server. command() is called straight after start() with no loop thread
    // running.
    QVERIFY(DriveSim::parseOptions({ "--tcp", "0", "--no-stdin", "--units", "2" }, options, why));
    DriveSim::Server server(options);
    server.output = [](const std::string &) {
    };
    QVERIFY2(server.start(why), why.c_str());
    const QString answer = QString::fromStdString(server.command(line.toStdString()));
    QVERIFY2(answer.startsWith(reply), qPrintable(answer));
    // Nothing was written through a truncated unit id.
    QCOMPARE(int(server.unit(1)->reg(0x0200)), 120);
}

QTEST_GUILESS_MAIN(TestDriveSimServer)
#include "tst_drivesimserver.moc"
