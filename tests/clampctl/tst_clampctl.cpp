/*
 * Runs clampctl end to end through ClampCtlRun against one simulated drive that initTestCase
 * starts for all tests. Each run is judged by its exit code, its printed text or --json result,
 * and what the simulator logged or holds afterwards. The simulator outlives each test, so tests
 * clear its request log before counting writes, and several put back registers they changed. Exit
 * codes checked: 0 success, 1 link, unit or flash failure or a difference found by check, 2 bad
 * usage, 3 refused value or model, 4 bad file or trace, 6 written but unverified, 11 a unit list
 * with failures. Flash tests start their own simulator.
 */
#include "clampctlrun.h"
#include "pcapngreader.h"
#include "simdrive.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// One simulated drive with units 1, 3 and 4 on TCP, a gateway and a pty;
// unit 4 answers RTU requests with a wrong CRC, unit 2 is not there.
class TestClampCtl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scanFindsAnsweringUnits();
    void failuresInPlainWords_data();
    void failuresInPlainWords();
    void unitListSummary();
    void stopOnError();
    void readWrite();
    void writeRefusals_data();
    void writeRefusals();
    void statusNamesAlarms();
    void backupEqualsTheWindowsExport();
    void backupPerUnit();
    void restoreWritesOnlyWhatDiffers();
    void restoreDryRunWritesNothing();
    void restoreDryRunCounts();
    void oldFileOfAnotherModel();
    void restoreRefusals_data();
    void restoreRefusals();
    void restoreFileProblems_data();
    void restoreFileProblems();
    void restoreIdentity_data();
    void restoreIdentity();
    void partialResultsSayPartial_data();
    void partialResultsSayPartial();
    void checkExitCode_data();
    void checkExitCode();
    void standardInputAndOutput();
    void hostNames_data();
    void hostNames();
    void driveTextsEscaped();
    void version();
    void flashDeliversTheImage();
    void flashFailures_data();
    void flashFailures();
    void flashToADeafBootLoaderFails();
    void flashRackBacksUpAndRestoresEachUnit();
    void flashRackKeepsTheBackupWhenTheUpdateFails();
    void helpPerCommand_data();
    void helpPerCommand();
    void traceHoldsEveryFrame();
    void traceThatCannotBeWrittenStopsFirst();

private:
    // Replaces {tcp}, {gw} and {pty} in every argument with the simulator's TCP port, gateway port
    // and pty path, which are known only once initTestCase has started it.
    QStringList expand(const QStringList &args) const;
    // Arguments for a direct TCP link to the simulator. Runs without --unit address unit 1, as the
    // 'Unit Id' of 1 in the backup's About shows.
    QStringList tcp() const
    {
        return { QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(sim->tcpPort()) };
    }

    // A backup of unit 1 with some settings' words changed in the file.
    QString backupWith(const QMap<QString, QList<int>> &changed);
    // Keeps only logged requests with function code 0x10 (write multiple registers) or 0x06 (write
    // single register), so reads around a restore do not count. Each entry starts with the
    // function code, then the address and register count, as in '10:0x0200:2:1'.
    QStringList writes();

    // Shared by every test. cleanupTestCase stops it by resetting the pointer.
    std::unique_ptr<SimDrive> sim;
    // One folder for the whole run. Backups named per call or per data tag keep tests from reading
    // each other's files.
    QTemporaryDir dir;
};

void TestClampCtl::initTestCase()
{
    // TCP and the gateway are given port 0, and the ports actually used are read back through
    // tcpPort() and gatewayPort(). Units 1, 3 and 4 answer, and the badcrc fault garbles unit 4's
    // RTU replies.
    sim = std::make_unique<SimDrive>(QStringList { "--tcp", "0", "--gateway", "0", "--rtu", "pty",
                                                   "--unit-ids", "1,3,4", "--fault", "badcrc 4" });
    QVERIFY(sim->start());
}

void TestClampCtl::cleanupTestCase()
{
    sim.reset();
}

QStringList TestClampCtl::expand(const QStringList &args) const
{
    QStringList out;
    for (QString arg : args) {
        arg.replace(QLatin1String("{tcp}"), QString::number(sim->tcpPort()));
        arg.replace(QLatin1String("{gw}"), QString::number(sim->gatewayPort()));
        arg.replace(QLatin1String("{pty}"), sim->rtuPath());
        out << arg;
    }
    return out;
}

void TestClampCtl::scanFindsAnsweringUnits()
{
    // Sweeps units 1 to 6 at one baud rate with a 40 ms timeout. Units 1 and 3 answer, unit 4
    // replies with a bad CRC and is listed as skipped rather than found, and 2, 5 and 6 stay
    // silent. 'asked' counts all six.
    const ClampCtlRun run = ClampCtlRun::start(expand(
        { "scan", "--rtu", "{pty}", "--bauds", "115200", "--units", "1-6", "--timeout", "40", "--json" }));
    QCOMPARE(run.exitCode, 0);
    const QJsonObject result = run.json();
    QList<int> found;
    for (const QJsonValue &hit : result.value("found").toArray()) {
        found << hit.toObject().value("unit").toInt();
        QCOMPARE(hit.toObject().value("baud").toInt(), 115200);
        QVERIFY(!hit.toObject().value("productId").toString().isEmpty());
    }
    QCOMPARE(found, (QList<int> { 1, 3 }));
    const QJsonArray skipped = result.value("skipped").toArray();
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.at(0).toObject().value("unit").toInt(), 4);
    QVERIFY(skipped.at(0).toObject().value("note").toString().contains("bad CRC"));
    QCOMPARE(result.value("asked").toInt(), 6);
    QVERIFY(result.value("sweepMs").toInt() > 0);

    // Piped, the words carry no progress bar.
    const ClampCtlRun words = ClampCtlRun::start(
        expand({ "scan", "--rtu", "{pty}", "--bauds", "115200", "--units", "3-4", "--timeout", "40" }));
    // Of units 3 and 4 only unit 3 counts as found, and unit 4 is reported skipped with the words
    // for its bad reply.
    QCOMPARE(words.exitCode, 0);
    QVERIFY(words.out.contains("unit 4 skipped: garbled reply"));
    QVERIFY(words.out.contains("1 drive(s) found; asked 2 unit(s) on 1 line(s)"));
    QVERIFY(!words.err.contains('\r'));
}

void TestClampCtl::failuresInPlainWords_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Exit 1 when the link or the unit fails; exit 2 when the arguments are wrong. Placeholders in
    // the messages are expanded like those in the arguments.
    QTest::newRow("no listener") << QStringList { "status", "--tcp", "127.0.0.1:1" } << 1
                                 << "cannot connect to 127.0.0.1:1: Connection refused";
    QTest::newRow("no serial device") << QStringList { "info", "--rtu", "/dev/no-such-line" } << 1
                                      << "cannot open /dev/no-such-line: No such file or directory";
    QTest::newRow("rtu, unit not there")
        << QStringList { "status", "--rtu", "{pty}", "--unit", "9", "--timeout", "100" } << 1
        << "no answer from unit 9 at 115200 baud on {pty} after 100 ms";
    QTest::newRow("gateway, unit not there")
        << QStringList { "status", "--rtu-tcp", "127.0.0.1:{gw}", "--unit", "9", "--timeout", "100" } << 1
        << "no answer from unit 9 behind the gateway 127.0.0.1:{gw} after 100 ms";
    QTest::newRow("rtu, garbled unit") << QStringList { "status", "--rtu", "{pty}", "--unit", "4" } << 1
                                       << "garbled reply from unit 4 at 115200 baud on {pty} (bad CRC)";
    QTest::newRow("gateway, garbled unit")
        << QStringList { "status", "--rtu-tcp", "127.0.0.1:{gw}", "--unit", "4" } << 1
        << "garbled reply from unit 4 behind the gateway 127.0.0.1:{gw} (bad CRC)";
    QTest::newRow("tcp, register not there")
        << QStringList { "read", "0x0900", "--tcp", "127.0.0.1:{tcp}" } << 1
        << "unit 1 at 127.0.0.1:{tcp} refused registers 0x0900: Illegal data address";
    // Through the gateway the same refusal names the two-register range as first..last address.
    QTest::newRow("gateway, register not there")
        << QStringList { "read", "0x0900", "2", "--rtu-tcp", "127.0.0.1:{gw}" } << 1
        << "refused registers 0x0900..0x0901: Illegal data address";
    QTest::newRow("no connection") << QStringList { "status" } << 2 << "no connection given";
    QTest::newRow("two connections") << QStringList { "status", "--tcp", "127.0.0.1", "--rtu", "{pty}" } << 2
                                     << "give one kind of connection";
    QTest::newRow("address too big") << QStringList { "read", "0x10000", "--tcp", "127.0.0.1:{tcp}" } << 2
                                     << "'0x10000' is not a register address";
    // Two registers from 0xFFFF would run past the last register address, so the count is refused.
    QTest::newRow("count past the end")
        << QStringList { "read", "0xFFFF", "2", "--tcp", "127.0.0.1:{tcp}" } << 2 << "not a register count";
    QTest::newRow("value too big") << QStringList { "write", "0x0200", "65536", "--tcp", "127.0.0.1:{tcp}" }
                                   << 2 << "'65536' is not a register value";
    QTest::newRow("unknown command") << QStringList { "erase", "--tcp", "127.0.0.1" } << 2
                                     << "'erase' is not a command";
    QTest::newRow("unit and units") << QStringList { "status", "--tcp",   "127.0.0.1", "--unit",
                                                     "1",      "--units", "1-2" }
                                    << 2 << "give --unit or --units";
}

void TestClampCtl::failuresInPlainWords()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const ClampCtlRun run = ClampCtlRun::start(expand(args));
    QCOMPARE(run.exitCode, exitCode);
    // The expected message goes through expand() too, so its {pty}, {gw} and {tcp} match the
    // actual path and ports.
    QVERIFY2(run.err.contains(expand({ message }).first().toUtf8()), run.err.constData());
    // The libraries' own diagnostics stay out of the way.
    QVERIFY2(!run.err.contains("Read error") && !run.err.contains("disconnect"), run.err.constData());
}

void TestClampCtl::unitListSummary()
{
    const ClampCtlRun words = ClampCtlRun::start(QStringList { "status", "--units", "1-3" } + tcp());
    // Some units done, one not answering: 10 + 1.
    QCOMPARE(words.exitCode, 11);
    // Units 1 and 3 answer over TCP and unit 2 does not exist. The text ends with a line per unit
    // and a count of units done.
    QVERIFY(words.out.contains("  result of unit 2: FAILED ("));
    QVERIFY(words.out.contains("\n   1  done"));
    QVERIFY(words.out.contains("\n   2  FAILED"));
    QVERIFY(words.out.contains("\n   3  done"));
    QVERIFY(words.out.contains("2 of 3 units done"));

    const ClampCtlRun json = ClampCtlRun::start(QStringList { "status", "--units", "1-3", "--json" } + tcp());
    QCOMPARE(json.exitCode, 11);
    const QJsonObject result = json.json();
    // The JSON result carries schema 1, the same exit code, and one entry per unit in the order
    // asked. The failed entry has an error that names its unit.
    QCOMPARE(result.value("schema").toInt(), 1);
    QCOMPARE(result.value("exitCode").toInt(), 11);
    QCOMPARE(result.value("done").toInt(), 2);
    const QJsonArray units = result.value("units").toArray();
    QCOMPARE(units.size(), 3);
    QCOMPARE(units.at(0).toObject().value("ok").toBool(), true);
    QCOMPARE(units.at(1).toObject().value("ok").toBool(), false);
    QVERIFY(units.at(1).toObject().value("error").toString().contains("unit 2"));
    QCOMPARE(units.at(2).toObject().value("ok").toBool(), true);
    QVERIFY(units.at(2).toObject().contains("alarms"));
}

void TestClampCtl::stopOnError()
{
    // Unit 2 fails first, so --stop-on-error leaves unit 3 unasked but still listed as skipped.
    // The exit code is the plain failure 1 rather than 11.
    const ClampCtlRun run
        = ClampCtlRun::start(QStringList { "status", "--units", "2,3", "--stop-on-error", "--json" } + tcp());
    QCOMPARE(run.exitCode, 1);
    const QJsonArray units = run.json().value("units").toArray();
    QCOMPARE(units.size(), 2);
    QCOMPARE(units.at(1).toObject().value("skipped").toBool(), true);
}

void TestClampCtl::readWrite()
{
    // Clearing the log makes the write the first request, which must be one function-0x10 write of
    // both registers at 0x0200.
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun write = ClampCtlRun::start(QStringList { "write", "0x0200", "120", "7" } + tcp());
    QCOMPARE(write.exitCode, 0);
    QCOMPARE(sim->get(0x0200, 2), (QList<int> { 120, 7 }));
    QCOMPARE(sim->requests().first(), QStringLiteral("10:0x0200:2:1"));

    // The address may be given in decimal: 512 is 0x0200.
    const ClampCtlRun read = ClampCtlRun::start(QStringList { "read", "512", "2", "--json" } + tcp());
    QCOMPARE(read.exitCode, 0);
    const QJsonObject unit = read.json().value("units").toArray().first().toObject();
    QCOMPARE(unit.value("address").toInt(), 0x0200);
    QCOMPARE(unit.value("values").toArray(), (QJsonArray { 120, 7 }));
}

void TestClampCtl::writeRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // The words 4 and 0 for the long at 0x0406, high word first, make 4 × 65536 = 262144, outside
    // its range.
    QTest::newRow("long out of range") << QStringList { "0x0406", "4", "0" }
                                       << "Stroke Mapping Max (0x0406): 262144 is outside -200000..200000";
    QTest::newRow("word above range")
        << QStringList { "0x0200", "1001" } << "P (0x0200): 1001 is outside 0..1000";
    QTest::newRow("code outside its list")
        << QStringList { "0x0500", "9" } << "Digital IO Mode (0x0500): 9 is not one of its codes";
    // 0x0407 is the second register of the two-register setting at 0x0406.
    QTest::newRow("half a long") << QStringList { "0x0407", "5" }
                                 << "all of its 2 registers must be written together";
    QTest::newRow("not writable") << QStringList { "0x0704", "100" }
                                  << "Response Cycle (0x0704): not writable";
    QTest::newRow("reserved register")
        << QStringList { "0x0423", "1" } << "0x0423: reserved, only 0 may be written";
    QTest::newRow("not a parameter") << QStringList { "0x2001", "1" } << "0x2001: not a settable parameter";
    // 5000 lands in the third register, 0x0202. One bad value refuses the whole write, including
    // the valid 120 and 7.
    QTest::newRow("one bad among good") << QStringList { "0x0200", "120", "7", "5000" } << "outside";
}

void TestClampCtl::writeRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "write" } + args + tcp());
    // Exit 3 marks a value refused by the program's own checks.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // Refused before the drive was even asked.
    QVERIFY(sim->requests().isEmpty());
}

void TestClampCtl::statusNamesAlarms()
{
    // 0x22 sets alarm bits 1 and 5, which the status names 'locked rotor' and 'falling', in bit
    // order.
    QVERIFY(sim->ok("set alarm 0x22"));
    const ClampCtlRun json = ClampCtlRun::start(QStringList { "status", "--json", "--unit", "3" } + tcp());
    const ClampCtlRun words = ClampCtlRun::start(QStringList { "status" } + tcp());
    // The alarm is cleared, and 0x0403 (the address the file tests call 'Alarm Reset') is written
    // with --raw, before any comparison runs. A failing QCOMPARE returns at once and would
    // otherwise leave the shared simulator changed.
    QVERIFY(sim->ok("set alarm 0"));
    QCOMPARE(ClampCtlRun::start(QStringList { "write", "0x0403", "1", "--raw" } + tcp()).exitCode, 0);

    QCOMPARE(json.exitCode, 0);
    const QJsonObject unit = json.json().value("units").toArray().first().toObject();
    QCOMPARE(unit.value("unit").toInt(), 3);
    QCOMPARE(unit.value("alarms").toArray(), (QJsonArray { "locked rotor", "falling" }));
    QCOMPARE(unit.value("alarmFlags").toInt(), 0x22);
    QVERIFY(words.out.contains("locked rotor, falling (0x0022)"));
}

QString TestClampCtl::backupWith(const QMap<QString, QList<int>> &changed)
{
    // The millisecond timestamp gives each call its own file name in the shared folder.
    const QString path
        = dir.filePath(QStringLiteral("backup_%1.cfg").arg(QDateTime::currentMSecsSinceEpoch()));
    // A failed backup or open returns an empty path, which callers check before using it.
    if (ClampCtlRun::start(QStringList { "backup", path } + tcp()).exitCode != 0)
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QString();
    QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    // Every member is [address, words]. For each named setting the address is kept and the words
    // are replaced, in whichever region the setting sits.
    for (auto region = document.begin(); region != document.end(); ++region) {
        QJsonObject members = region.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            if (changed.contains(member.key())) {
                QJsonArray words;
                for (int word : changed.value(member.key()))
                    words.append(word);
                member.value() = QJsonArray { member.value().toArray().first(), words };
            }
        }
        region.value() = members;
    }
    // The file was read through the same handle, so it is truncated before the edited JSON is
    // written back.
    file.resize(0);
    file.write(QJsonDocument(document).toJson());
    return path;
}

QStringList TestClampCtl::writes()
{
    QStringList found;
    for (const QString &entry : sim->requests()) {
        if (entry.startsWith(QLatin1String("10:")) || entry.startsWith(QLatin1String("06:")))
            found << entry;
    }
    return found;
}

void TestClampCtl::backupEqualsTheWindowsExport()
{
    // The drive state of the export library's hand-written file.
    QVERIFY(sim->ok("put 0x0200 120 0xFFFB 3 0x8000 32767 1000 0xFC18"));
    QVERIFY(sim->ok("put 0x0404 0xFFFF 0xFFFF 3 3392 7 5 0xFFFF 0 0 1 0 3000 0 80"));
    QVERIFY(sim->ok("put 0x0420 1 0 100 9 5000"));
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D33 0 0 0 0 0 0 0 0"));
    QVERIFY(sim->ok("put 0x0820 0x4857 0x2D31 0x2E32 0 0"));
    const QString path = dir.filePath("known.cfg");
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "backup", path, "--regions", "8,2,4" } + tcp());
    QCOMPARE(run.exitCode, 0);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QFile expected(QStringLiteral(CONFIG_TEST_DATA "/known_state.cfg"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // The regions byte for byte, then "About" after them.
    const QByteArray contents = written.readAll();
    // Cutting at the comma before About and appending '\n}\n' closes the object the way the stored
    // file ends.
    const int about = contents.indexOf(",\n    \"About\": {");
    QVERIFY(about > 0);
    QCOMPARE(contents.left(about) + "\n}\n", expected.readAll());
    const QJsonObject member = QJsonDocument::fromJson(contents).object().value("About").toObject();
    QCOMPARE(member.value("Model").toString(), QStringLiteral("MA-3"));
    QCOMPARE(member.value("Hardware Version").toString(), QStringLiteral("HW-1.2"));
    QCOMPARE(member.value("Unit Id").toInt(), 1);
    QVERIFY(member.value("Program Version").toString().startsWith("clampctl "));
    const QDateTime when = QDateTime::fromString(member.value("Exported").toString(), Qt::ISODate);
    QVERIFY(when.isValid());
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 3600);
    const QJsonObject values = member.value("Values").toObject();
    QCOMPARE(values.value("Stroke Mapping Max").toString(), QStringLiteral("2000.00 mm"));
    QCOMPARE(values.value("I").toString(), QStringLiteral("-5"));
    QCOMPARE(values.value("Product Model").toString(), QStringLiteral("MA-3"));
}

void TestClampCtl::backupPerUnit()
{
    // With --units, the given name gets a '-unitN' part for each unit. A '%u' in the name is
    // replaced by the unit number instead, as u3.cfg shows.
    const ClampCtlRun run = ClampCtlRun::start(
        QStringList { "backup", dir.filePath("rack.cfg"), "--regions", "2", "--units", "1,3" } + tcp());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(dir.filePath("rack-unit1.cfg")));
    QVERIFY(QFile::exists(dir.filePath("rack-unit3.cfg")));
    QCOMPARE(
        ClampCtlRun::start(QStringList { "backup", dir.filePath("u%u.cfg"), "--unit", "3" } + tcp()).exitCode,
        0);
    QVERIFY(QFile::exists(dir.filePath("u3.cfg")));
    const ClampCtlRun bad
        = ClampCtlRun::start(QStringList { "backup", dir.filePath("x.cfg"), "--regions", "6" } + tcp());
    // An unknown region is bad usage, exit 2.
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.err.contains("'6' is not a region of a configuration file"));
}

void TestClampCtl::restoreWritesOnlyWhatDiffers()
{
    // P is set to 100 so that the file's 105 is sure to differ.
    QVERIFY(sim->ok("put 0x0200 100"));
    const QString path
        = backupWith({ { "P", { 105 } }, { "Uimin", { -200 } }, { "Stroke Mapping Max", { 2, 0x49F0 } } });
    QVERIFY(!path.isEmpty());
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path, "--json" } + tcp());
    QCOMPARE(run.exitCode, 0);
    // Only the three changed settings are written, one write each. The other settings the file
    // holds are read and left alone.
    QCOMPARE(writes(), (QStringList { "10:0x0200:1:1", "10:0x0206:1:1", "10:0x0406:2:1" }));
    QCOMPARE(sim->get(0x0200).first(), 105);
    QCOMPARE(sim->get(0x0206).first(), 0xFF38);
    QCOMPARE(sim->get(0x0406, 2), (QList<int> { 0x0002, 0x49F0 }));
    const QJsonObject unit = run.json().value("units").toArray().first().toObject();
    QCOMPARE(unit.value("written").toInt(), 3);
    QCOMPARE(unit.value("differ").toArray().size(), 3);
    QVERIFY(unit.value("notVerified").toArray().isEmpty());

    // Now the drive holds the file: nothing differs, nothing is written.
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun again = ClampCtlRun::start(QStringList { "restore", path } + tcp());
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains("0 of 173 settings differ"));
    QVERIFY(writes().isEmpty());
}

void TestClampCtl::restoreDryRunWritesNothing()
{
    // The file's D is the current value plus one, so it differs whatever the simulator holds.
    // Stroke Mapping Max as the words 1 and 0 is 65536, the second difference.
    const int d = sim->get(0x0202).first();
    const QString path = backupWith({ { "D", { d + 1 } }, { "Stroke Mapping Max", { 1, 0 } } });
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path, "--dry-run" } + tcp());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(writes().isEmpty());
    QCOMPARE(sim->get(0x0202).first(), d);
    QVERIFY(run.out.contains("2 of 173 settings differ"));
    QVERIFY(run.out.contains("0x0202"));

    QVERIFY(sim->ok("requests clear"));
    // --only D limits the restore to that one setting, so of the two differences only 0x0202 is
    // written.
    const ClampCtlRun only = ClampCtlRun::start(QStringList { "restore", path, "--only", "D" } + tcp());
    QCOMPARE(only.exitCode, 0);
    QCOMPARE(writes(), (QStringList { "10:0x0202:1:1" }));
}

void TestClampCtl::restoreDryRunCounts()
{
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    const QString path = dir.filePath(QStringLiteral("counted.cfg"));
    QCOMPARE(ClampCtlRun::start(QStringList { "backup", path } + tcp()).exitCode, 0);
    const int p = sim->get(0x0200).first();
    // P is moved off its backed-up value, to 101 if it was 100 and to 100 otherwise. With 0x0422
    // set to 77, this gives the two changes the counts expect.
    QVERIFY(sim->ok(QStringLiteral("put 0x0200 %1").arg(p == 100 ? 101 : 100)));
    QVERIFY(sim->ok("put 0x0422 77"));
    QVERIFY(sim->ok("requests clear"));

    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path, "--dry-run" } + tcp());
    QCOMPARE(run.exitCode, 0);
    // The counts add up to the 173 settings: 2 changed + 169 unchanged + 2 read-only.
    QVERIFY2(
        run.out.contains("  changed 2, unchanged 169, read-only 2, not on this drive 0, out of range 0\n"),
        run.out.constData());
    QVERIFY(run.out.contains("2 of 173 settings differ"));
    QVERIFY(run.out.contains("0x0200"));
    QVERIFY(run.out.contains("0x0422"));
    QVERIFY(writes().isEmpty());

    const ClampCtlRun json
        = ClampCtlRun::start(QStringList { "restore", path, "--dry-run", "--json" } + tcp());
    const QJsonObject unit = json.json().value("units").toArray().first().toObject();
    QCOMPARE(unit.value("counts").toObject(),
             (QJsonObject { { "changed", 2 },
                            { "unchanged", 169 },
                            { "readOnly", 2 },
                            { "notOnDrive", 0 },
                            { "outOfRange", 0 } }));
}

// A file saved before "About" existed reads; its model settings give the warning.
void TestClampCtl::oldFileOfAnotherModel()
{
    // The drive is given model words other than the stored file's model, so the restore is refused
    // with exit 3 until --force turns the refusal into a warning.
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    const QStringList args { "restore", QStringLiteral(CONFIG_TEST_DATA "/known_state.cfg"), "--dry-run" };
    const ClampCtlRun refused = ClampCtlRun::start(args + tcp());
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains("the file is for model \"MA-3\", unit 1 is \"MA-2\""),
             refused.err.constData());
    const ClampCtlRun forced = ClampCtlRun::start(args + QStringList { "--force" } + tcp());
    QCOMPARE(forced.exitCode, 0);
    QVERIFY2(
        forced.out.contains("warning: The file was made on model \"MA-3\"; this drive is model \"MA-2\"."),
        forced.out.constData());
    QVERIFY(forced.out.contains(", read-only 2, not on this drive 0,"));
}

void TestClampCtl::restoreRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Each file also changes P, which alone could be written.
    QTest::newRow("out of range")
        << QByteArray(
               R"({"Region 2": {"P": [512, [110]]}, "Region 4": {"Stroke Mapping Max": [1030, [4, 0]]}})")
        << "Stroke Mapping Max (0x0406): 262144 is outside -200000..200000 (0.01 mm)";
    // The Product Model words here differ from the model put at 0x0804 in restoreRefusals, so the
    // model check refuses the file.
    QTest::newRow("another model")
        << QByteArray(R"({"Region 2": {"P": [512, [110]]},
                          "Region 8": {"Product Model": [2052, [19777, 11577, 0, 0, 0, 0, 0, 0, 0, 0]]}})")
        << "the file is for model \"MA-9\", unit 1 is \"MA-2\"; nothing written (--force restores it anyway)";
}

// One refused setting stops the whole restore before anything is written.
void TestClampCtl::restoreRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // P at 100 against the file's 110 makes P a pending change, and it must still be 100
    // afterwards.
    QVERIFY(sim->ok("put 0x0200 100"));
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    // The data tag names the file, so each row writes its own.
    const QString path = dir.filePath(QStringLiteral("refused-%1.cfg").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path } + tcp());
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(writes().isEmpty());
    QCOMPARE(sim->get(0x0200).first(), 100);
}

void TestClampCtl::restoreFileProblems_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing") << QByteArray() << QStringList() << 4 << "No such file";
    QTest::newRow("not json") << QByteArray("P=3\n") << QStringList() << 4 << "not a configuration file";
    QTest::newRow("not a region") << QByteArray(R"({"PID": {"P": [512, [3]]}})") << QStringList() << 4
                                  << "'PID' is not a region";
    QTest::newRow("words not a list") << QByteArray(R"({"Region 2": {"P": [512, 3]}})") << QStringList() << 4
                                      << "'P' in 'Region 2' is not [address, [words]]";
    // 65536 fits neither a 16-bit word nor a register address, so both rows are file errors with
    // exit 4.
    QTest::newRow("word too big") << QByteArray(R"({"Region 2": {"P": [512, [65536]]}})") << QStringList()
                                  << 4 << "'P' in 'Region 2'";
    QTest::newRow("address too big") << QByteArray(R"({"Region 2": {"P": [65536, [1]]}})") << QStringList()
                                     << 4 << "'P' in 'Region 2'";
    QTest::newRow("empty") << QByteArray("{}") << QStringList() << 4 << "holds no settings";
    // A file that does not describe the drive is refused as a whole, before
    // anything is read or written: it is the file's fault, not the drive's.
    QTest::newRow("unknown key")
        << QByteArray(R"({"Region 2": {"P": [512, [110]]}, "Region 4": {"Alarm Reset": [1027, [1]]}})")
        << QStringList() << 4 << "'Alarm Reset' in 'Region 4' is not a setting of the drive; nothing written";
    // 'P' given at 514 (0x0202) is checked against the drive's own address for it, 0x0200.
    QTest::newRow("key at another address")
        << QByteArray(R"({"Region 2": {"I": [513, [20]], "P": [514, [110]]}})") << QStringList() << 4
        << "'P' in 'Region 2' is at 0x0202 with 1 word(s); the drive has it at 0x0200 with 1";
    QTest::newRow("key with another word count")
        << QByteArray(R"({"Region 4": {"Stroke Mapping Max": [1030, [2000]]}})") << QStringList() << 4
        << "'Stroke Mapping Max' in 'Region 4' is at 0x0406 with 1 word(s); the drive has it at 0x0406 with "
           "2";
    QTest::newRow("key in another region") << QByteArray(R"({"Region 3": {"P": [512, [110]]}})")
                                           << QStringList() << 4 << "'P' in 'Region 3' belongs in 'Region 2'";
    QTest::newRow("duplicate key") << QByteArray(R"({"Region 2": {"P": [512, [110]], "P": [512, [100]]}})")
                                   << QStringList() << 4 << "'P' appears twice; nothing written";
    QTest::newRow("duplicate region")
        << QByteArray(R"({"Region 2": {"P": [512, [110]]}, "Region 2": {"I": [513, [10]]}})") << QStringList()
        << 4 << "'Region 2' appears twice";
    // The key holds ESC, '[2J' and a carriage return. The message shows them as \x1b and \x0d
    // escapes, and the test checks that no raw ESC or CR reaches standard error.
    QTest::newRow("control characters in a key")
        << QByteArray("{\"Region 2\": {\"P\\u001b[2J\\r\": [512, [110]]}}") << QStringList() << 4
        << "'P\\x1b[2J\\x0d' in 'Region 2' is not a setting of the drive";
    // An --only name that the file lacks is bad usage (exit 2), not a file error.
    QTest::newRow("only an unknown key")
        << QByteArray(R"({"Region 2": {"P": [512, [3]]}})") << QStringList { "--only", "Q" } << 2
        << "'Q' is not a setting of the file";
}

void TestClampCtl::restoreFileProblems()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString path = dir.filePath(QStringLiteral("%1.cfg").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path } + extra + tcp());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY2(!run.err.contains('\x1b') && !run.err.contains('\r'), run.err.constData());
    QVERIFY(sim->requests().isEmpty());
}

void TestClampCtl::restoreIdentity_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("fileModel"); // words at 0x0804
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("shown");

    // Model words to put in the file at 0x0804, padded to ten words by the test. ma2 matches the
    // words the drive is given; ma9 does not.
    const QList<int> ma2 = { 0x4D41, 0x2D32 };
    const QList<int> ma9 = { 0x4D41, 0x2D39 };
    // By default only P is written. The differing Hardware Version and Config Baud are the two
    // settings skipped.
    QTest::newRow("identity skipped") << QStringList() << ma2 << 0 << QStringList { "10:0x0200:1:1" }
                                      << "2 identity or communication setting(s) skipped";
    QTest::newRow("dry run lists them skipped")
        << QStringList { "--dry-run" } << ma2 << 0 << QStringList() << "\"HW2.1\" -> \"HW9.9\"  (skipped)";
    // --include-identity also writes 0x0702 (Config Baud) and the five words at 0x0820 (Hardware
    // Version).
    QTest::newRow("identity included") << QStringList { "--include-identity" } << ma2 << 0
                                       << QStringList { "10:0x0200:1:1", "10:0x0702:1:1", "10:0x0820:5:1" }
                                       << "3 settings written and verified";
    QTest::newRow("another model refused") << QStringList() << ma9 << 3 << QStringList() << "nothing written";
    QTest::newRow("another model forced")
        << QStringList { "--force" } << ma9 << 0 << QStringList { "10:0x0200:1:1" }
        << "\"MA-2\" -> \"MA-9\"  (skipped)";
    // Both options together also write the ten model words at 0x0804.
    QTest::newRow("another model forced, identity included")
        << QStringList { "--force", "--include-identity" } << ma9 << 0
        << QStringList { "10:0x0200:1:1", "10:0x0702:1:1", "10:0x0820:5:1", "10:0x0804:10:1" }
        << "4 settings written and verified";
}

// Restoring one drive's file into another must not relabel it nor move it
// to another baud rate unless asked for.
void TestClampCtl::restoreIdentity()
{
    QFETCH(QStringList, args);
    QFETCH(QList<int>, fileModel);
    QFETCH(int, exitCode);
    QFETCH(QStringList, written);
    QFETCH(QString, shown);
    QVERIFY(sim->ok("put 0x0200 100"));
    // Known values for P, the baud word at 0x0702, the model at 0x0804 and the hardware version at
    // 0x0820, set before the backup is made.
    QVERIFY(sim->ok("put 0x0702 6"));
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    QVERIFY(sim->ok("put 0x0820 0x4857 0x322E 0x3100 0 0"));
    const QString path
        = backupWith({ { "P", { 150 } },
                       { "Hardware Version", { 0x4857, 0x392E, 0x3900, 0, 0 } },
                       { "Product Model", fileModel + QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 } } });
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    // insert replaces any existing Region 7 with one holding only Config Baud at 0x0702, set to 5
    // against the drive's 6.
    document.insert("Region 7", QJsonObject { { "Config Baud", QJsonArray { 0x0702, QJsonArray { 5 } } } });
    file.resize(0);
    file.write(QJsonDocument(document).toJson());
    file.close();

    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "restore", path } + args + tcp());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(shown.toUtf8()), (run.out + run.err).constData());
    QCOMPARE(writes(), written);
    // Settings that were not written must still hold the drive's own first two words.
    if (!written.contains("10:0x0820:5:1"))
        QCOMPARE(sim->get(0x0820, 2), (QList<int> { 0x4857, 0x322E }));
    if (!written.contains("10:0x0804:10:1"))
        QCOMPARE(sim->get(0x0804, 2), (QList<int> { 0x4D41, 0x2D32 }));
    // The baud and model are put back because the shared simulator serves later tests.
    QVERIFY(sim->ok("put 0x0702 6"));
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
}

void TestClampCtl::partialResultsSayPartial_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("closeAfter"); // requests the connection answers before it closes
    QTest::addColumn<QString>("message");

    // Model, region 2, the write of P, then the read-back fails.
    QTest::newRow("restore") << QStringList { "restore", "{file}", "--only", "P" } << 3
                             << "1 settings written, but the read-back failed, so they are not verified";
    // A write makes one request, which the connection answers before closing. The read-back after
    // it then fails.
    QTest::newRow("write") << QStringList { "write", "0x0200", "130" } << 1
                           << "written, but the read-back failed, so it is not verified";
}

void TestClampCtl::partialResultsSayPartial()
{
    QFETCH(QStringList, args);
    QFETCH(int, closeAfter);
    QFETCH(QString, message);
    QVERIFY(sim->ok("put 0x0200 100"));
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    const QString path = backupWith({ { "P", { 140 } } });
    QVERIFY(!path.isEmpty());
    args.replaceInStrings("{file}", path);

    // Each form runs under its own close-after fault. P is put back to 100 in between, so the
    // second run has something to write again.
    QVERIFY(sim->ok(QStringLiteral("fault close-after %1").arg(closeAfter)));
    const ClampCtlRun words = ClampCtlRun::start(args + tcp());
    QVERIFY(sim->ok("fault none"));
    QVERIFY(sim->ok("put 0x0200 100"));
    QVERIFY(sim->ok(QStringLiteral("fault close-after %1").arg(closeAfter)));
    const ClampCtlRun json = ClampCtlRun::start(args + tcp() + QStringList { "--json" });
    QVERIFY(sim->ok("fault none"));

    QCOMPARE(words.exitCode, 6);
    QVERIFY2(words.err.contains(message.toUtf8()), words.err.constData());
    QCOMPARE(json.exitCode, 6);
    const QJsonObject unit = json.json().value("units").toArray().first().toObject();
    // toBool(true) reads a missing 'verified' key as true, so the check passes only if the key is
    // there and false.
    QCOMPARE(unit.value("verified").toBool(true), false);
    QVERIFY(unit.value("error").toString().contains(message));
    // The write itself landed: the drive holds the new value even though it was never verified.
    QCOMPARE(sim->get(0x0200).first(), args.first() == "write" ? 130 : 140);
}

void TestClampCtl::checkExitCode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("differ");
    QTest::addColumn<int>("exitCode");

    // check exits 1 on a difference. restore --dry-run exits 1 only with --exit-code, and
    // --exit-code without --dry-run is bad usage, exit 2.
    QTest::newRow("check, same") << QStringList { "check" } << false << 0;
    QTest::newRow("check, differs") << QStringList { "check" } << true << 1;
    QTest::newRow("dry run, differs") << QStringList { "restore", "--dry-run" } << true << 0;
    QTest::newRow("dry run with exit code, same")
        << QStringList { "restore", "--dry-run", "--exit-code" } << false << 0;
    QTest::newRow("dry run with exit code, differs")
        << QStringList { "restore", "--dry-run", "--exit-code" } << true << 1;
    QTest::newRow("exit code without dry run") << QStringList { "restore", "--exit-code" } << true << 2;
}

void TestClampCtl::checkExitCode()
{
    QFETCH(QStringList, args);
    QFETCH(bool, differ);
    QFETCH(int, exitCode);
    QVERIFY(sim->ok("put 0x0200 100"));
    // An unchanged backup of the current state with P at 100. For the differing rows P then moves
    // to 101, one setting off.
    const QString path = backupWith({});
    QVERIFY(!path.isEmpty());
    if (differ)
        QVERIFY(sim->ok("put 0x0200 101"));
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun run = ClampCtlRun::start(args + QStringList { path } + tcp());
    QCOMPARE(run.exitCode, exitCode);
    // No form writes anything, not even the refused --exit-code without --dry-run.
    QVERIFY(writes().isEmpty());
    if (exitCode == 1)
        QVERIFY2(run.err.contains("unit 1 differs from the file in 1 setting(s)"), run.err.constData());
}

void TestClampCtl::standardInputAndOutput()
{
    QVERIFY(sim->ok("put 0x0200 123"));
    const QString path = dir.filePath("stdout-twin.cfg");
    QCOMPARE(ClampCtlRun::start(QStringList { "backup", path, "--regions", "2,4" } + tcp()).exitCode, 0);
    // '-' sends the backup to standard output while the note about it goes to standard error, so
    // standard output holds only the file's text.
    const ClampCtlRun out = ClampCtlRun::start(QStringList { "backup", "-", "--regions", "2,4" } + tcp());
    QCOMPARE(out.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The two backups may fall in different seconds: only their time may differ.
    const QRegularExpression exported(QStringLiteral("\"Exported\": \"[^\"]*\""));
    QCOMPARE(QString::fromUtf8(out.out).replace(exported, QString()),
             QString::fromUtf8(file.readAll()).replace(exported, QString()));
    QVERIFY(out.err.contains("written to standard output"));

    QByteArray changed = out.out;
    // P was put at 123, so its word appears as '123' on its own line of the indented JSON, and the
    // replacement changes it to 111.
    changed.replace("                123\n", "                111\n");
    QVERIFY(changed != out.out);
    QVERIFY(sim->ok("requests clear"));
    // '-' reads the file from standard input, which ClampCtlRun feeds and then closes.
    const ClampCtlRun in = ClampCtlRun::start(QStringList { "restore", "-" } + tcp(), 30000, changed);
    QCOMPARE(in.exitCode, 0);
    QCOMPARE(writes(), (QStringList { "10:0x0200:1:1" }));
    QCOMPARE(sim->get(0x0200).first(), 111);

    // Several units cannot share standard output: this is bad usage, and nothing is printed there.
    const ClampCtlRun several = ClampCtlRun::start(QStringList { "backup", "-", "--units", "1,3" } + tcp());
    QCOMPARE(several.exitCode, 2);
    QVERIFY(several.out.isEmpty());
}

void TestClampCtl::hostNames_data()
{
    QTest::addColumn<QStringList>("link");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Host names resolve for both the direct TCP link and the gateway. An empty message is
    // contained in any error text, so those rows check only the exit code.
    QTest::newRow("tcp to localhost") << QStringList { "--tcp", "localhost:{tcp}" } << 0 << "";
    QTest::newRow("gateway at localhost") << QStringList { "--rtu-tcp", "localhost:{gw}" } << 0 << "";
    // Names under the reserved .invalid domain do not resolve, so the lookup fails with exit 1.
    QTest::newRow("a name that does not resolve") << QStringList { "--tcp", "no-such-host.invalid:{tcp}" }
                                                  << 1 << "cannot find the host no-such-host.invalid: ";
}

void TestClampCtl::hostNames()
{
    QFETCH(QStringList, link);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const ClampCtlRun run = ClampCtlRun::start(expand(QStringList { "read", "0x0200" } + link));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
}

void TestClampCtl::driveTextsEscaped()
{
    // A model text of ESC [ 2 J (clear screen) and a carriage return.
    QVERIFY(sim->ok("put 0x0804 0x1B5B 0x324A 0x0D41 0 0 0 0 0 0 0"));
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "info" } + tcp());
    // The model is put back before the checks, since a failing QCOMPARE returns at once.
    QVERIFY(sim->ok("put 0x0804 0x4D41 0x2D32 0 0 0 0 0 0 0 0"));
    QCOMPARE(run.exitCode, 0);
    // The printed model shows ESC and CR as escapes, and the raw bytes never reach standard
    // output.
    QVERIFY2(run.out.contains("model:                 \\x1b[2J\\x0dA\n"), run.out.constData());
    QVERIFY(!run.out.contains('\x1b') && !run.out.contains('\r'));
}

void TestClampCtl::version()
{
    const ClampCtlRun run = ClampCtlRun::start({ "--version" });
    QCOMPARE(run.exitCode, 0);
    // Only the major versions are fixed here.
    QVERIFY2(run.out.startsWith("clampctl 1."), run.out.constData());
    QVERIFY(run.out.contains("\nQt 5."));
    QVERIFY(run.out.contains("\nlibmodbus 3."));
}

void TestClampCtl::flashDeliversTheImage()
{
    // A second simulator that serves only a boot loader on its own pty. 300 is its quiet time, the
    // pause that ends an image as the rack test's comment describes.
    SimDrive bootloader({ "--bootloader", "pty", "--quiet", "300" });
    QVERIFY(bootloader.start());
    QByteArray image;
    // 2148 bytes of a varying pattern, so the MD5 checks real content. The result must report 3
    // blocks.
    for (int i = 0; i < 2 * 1024 + 100; ++i)
        image.append(char((i * 37) ^ (i >> 8)));
    const QString path = dir.filePath("firmware.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    const QByteArray md5 = QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();

    const ClampCtlRun run
        = ClampCtlRun::start({ "flash", path, "--rtu", bootloader.bootloaderPath(), "--json" }, 60000);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject result = run.json();
    QCOMPARE(result.value("md5").toString().toLatin1(), md5);
    QCOMPARE(result.value("blocks").toInt(), 3);
    // The boot loader reports the size and MD5 it received, which must match what was sent.
    QCOMPARE(bootloader.waitForLine("image"),
             QStringLiteral("image %1 %2").arg(image.size()).arg(QString::fromLatin1(md5)));

    // In words the MD5 comes first, before anything goes on the line.
    const ClampCtlRun words
        = ClampCtlRun::start({ "flash", path, "--rtu", bootloader.bootloaderPath() }, 60000);
    QCOMPARE(words.exitCode, 0);
    QVERIFY(words.out.startsWith(QStringLiteral("firmware %1: %2 bytes, MD5 %3\n")
                                     .arg(path)
                                     .arg(image.size())
                                     .arg(QString::fromLatin1(md5))
                                     .toUtf8()));
}

void TestClampCtl::flashFailures_data()
{
    QTest::addColumn<QString>("bootCommand"); // sent to the boot loader first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("silent boot loader") << "boot answers -*100" << QStringList { "--timeout", "600" } << 1
                                        << "did not answer ready within 600 ms";
    // '{boot}' is replaced by the boot loader's path after the run, so this row only needs the
    // message to name the line.
    QTest::newRow("line goes away") << "boot vanish-after 1500" << QStringList() << 1 << "{boot}";
    QTest::newRow("no such device") << "" << QStringList { "--rtu", "/dev/no-such-line" } << 1
                                    << "/dev/no-such-line: no such device";
    // Flashing needs a serial line: over TCP it is bad usage, exit 2.
    QTest::newRow("over tcp") << "" << QStringList { "--tcp", "127.0.0.1" } << 2
                              << "flash needs --rtu DEVICE";
    // Image problems are file errors, exit 4, like bad configuration files.
    QTest::newRow("empty image") << "" << QStringList { "--empty" } << 4
                                 << "The file is empty: there is nothing to send.";
    // 1024 × 1024 + 1 = 1048577 bytes, one more than the 1048576 a drive holds.
    QTest::newRow("image larger than a drive holds")
        << "" << QStringList { "--oversized" } << 4 << "Too large: 1048577 bytes (a drive holds 1048576).";
    QTest::newRow("checksum file names another sum")
        << "" << QStringList { "--bad-md5" } << 4
        << "MD5 mismatch: the file's sum is {md5}, firmware.md5 says 0123456789abcdef0123456789abcdef.";
    QTest::newRow("a configuration export")
        << "" << QStringList { "--config" } << 4
        << "This is a configuration file written by this program, not firmware.";
    QTest::newRow("--units without --backup-restore")
        << "" << QStringList { "--units", "1,2" } << 2 << "--units goes with --backup-restore";
    QTest::newRow("--backup-restore without --boot")
        << "" << QStringList { "--backup-restore", "--units", "1,2" } << 2
        << "--backup-restore needs --boot DEVICE";
}

void TestClampCtl::flashFailures()
{
    QFETCH(QString, bootCommand);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    SimDrive bootloader({ "--bootloader", "pty", "--quiet", "300" });
    QVERIFY(bootloader.start());
    if (!bootCommand.isEmpty())
        QVERIFY(bootloader.ok(bootCommand));
    // These options only choose the image and are removed, so clampctl never sees them.
    const bool empty = args.removeAll("--empty") > 0;
    const bool oversized = args.removeAll("--oversized") > 0;
    const bool config = args.removeAll("--config") > 0;
    const QString path = dir.filePath(empty ? "empty.bin" : "firmware.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // '--config' writes a configuration file as the image. Otherwise the image is 0, 1048577 or
    // 3000 bytes of 'x'.
    const QByteArray contents = config ? QByteArray("{\"Region 2\": {\"Kp\": [1792, [10]]}}")
                                       : QByteArray(empty           ? 0
                                                        : oversized ? 1024 * 1024 + 1
                                                                    : 3000,
                                                    'x');
    file.write(contents);
    file.close();
    QFile sumFile(dir.filePath("firmware.md5"));
    if (args.removeAll("--bad-md5") > 0) {
        QVERIFY(sumFile.open(QIODevice::WriteOnly));
        sumFile.write("0123456789abcdef0123456789abcdef");
        sumFile.close();
    }
    // firmware.md5 sits in the shared folder next to firmware.bin. The guard removes it when the
    // row ends, so a later row never finds a stale sum.
    const auto removeSum = qScopeGuard([&sumFile] { sumFile.remove(); });
    message.replace("{md5}", QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex());
    // Rows that name their own link keep it; the rest are pointed at this boot loader.
    if (!args.contains("--rtu") && !args.contains("--tcp"))
        args << "--rtu" << bootloader.bootloaderPath();
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "flash", path } + args, 60000);
    QCOMPARE(run.exitCode, exitCode);
    message.replace("{boot}", bootloader.bootloaderPath());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
}

void TestClampCtl::flashToADeafBootLoaderFails()
{
    SimDrive bootloader({ "--bootloader", "pty", "--quiet", "300" });
    QVERIFY(bootloader.start());
    // The boot loader takes only the first 4096 bytes of a 300000-byte image, as its report below
    // confirms.
    QVERIFY(bootloader.ok("boot deaf-after 4096"));
    const QString path = dir.filePath("firmware300k.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300000, 'f'));
    file.close();

    const ClampCtlRun run
        = ClampCtlRun::start({ "flash", path, "--rtu", bootloader.bootloaderPath() }, 120000);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.out.contains("sent 300000 bytes"), run.out.constData());
    const QRegularExpressionMatch told
        = QRegularExpression(QStringLiteral("stopped taking the image: (\\d+) of 300000 bytes sent"))
              .match(QString::fromUtf8(run.err));
    QVERIFY2(told.hasMatch(), run.err.constData());
    // What the kernel holds besides the 4 KiB the boot loader read; never the whole image.
    const int sent = told.captured(1).toInt();
    QVERIFY2(sent >= 4096 && sent < 300000, run.err.constData());
    // The boot loader's own report names 4096 bytes received.
    QCOMPARE(bootloader.waitForLine("image").section(' ', 1, 1), QStringLiteral("4096"));
}

namespace {

// Writes a size-byte image of a varying pattern and returns its MD5 as lowercase hex. Returns an
// empty string when the file cannot be written in full.
QString writeImage(const QString &path, int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image.append(char((i * 31) ^ (i >> 7)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
}

} // namespace

void TestClampCtl::flashRackBacksUpAndRestoresEachUnit()
{
    // One block: the boot loader's quiet time ends the image before the
    // next unit's polls, at least 200 ms later, could join it.
    SimDrive rack({ "--tcp", "0", "--unit-ids", "1,2", "--bootloader", "pty", "--quiet", "100" });
    QVERIFY(rack.start());
    // The later checks show each image taking its unit back to factory values and the boot loader
    // reporting 'factory N' for units 1 and 2. P is then moved off factory by 5 and 7, so the
    // restore has something to put back.
    QVERIFY(rack.ok("boot factory-on-image 1 2"));
    const int factoryP = rack.get(0x0200, 1, 1).first();
    QVERIFY(rack.ok(QStringLiteral("put 0x0200 %1 unit=1").arg(factoryP + 5)));
    QVERIFY(rack.ok(QStringLiteral("put 0x0200 %1 unit=2").arg(factoryP + 7)));
    const QString path = dir.filePath("rack.bin");
    const QString md5 = writeImage(path, 1000);
    QFile sum(path + ".md5");
    QVERIFY(sum.open(QIODevice::WriteOnly));
    // The sum file holds the hex MD5, two spaces and the file name, and the output must say the
    // image matches it.
    sum.write(md5.toLatin1() + "  rack.bin\n");
    sum.close();
    const QString backups = dir.filePath("rack-backups");
    QVERIFY(QDir().mkpath(backups));

    const ClampCtlRun run
        = ClampCtlRun::start({ "flash", path, "--boot", rack.bootloaderPath(), "--tcp",
                               QStringLiteral("127.0.0.1:%1").arg(rack.tcpPort()), "--units", "1,2",
                               "--backup-restore", "--backup-dir", backups },
                             120000);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.contains(QStringLiteral("MD5 %1, matches %2.md5").arg(md5, path).toUtf8()),
             run.out.constData());
    // Each image took its unit back to factory values; the restore put the setting back.
    QCOMPARE(rack.waitForLine("factory"), QStringLiteral("factory 1"));
    QCOMPARE(rack.waitForLine("factory"), QStringLiteral("factory 2"));
    // Each unit is back at its own pre-flash P (read here from units 1 and 2), so each was
    // restored from its own backup.
    QCOMPARE(rack.get(0x0200, 1, 1).first(), factoryP + 5);
    QCOMPARE(rack.get(0x0200, 1, 2).first(), factoryP + 7);
    QVERIFY2(run.out.contains("result of unit 1: done"), run.out.constData());
    QVERIFY2(run.out.contains("result of unit 2: done"), run.out.constData());
    const QStringList files = QDir(backups).entryList({ "*.cfg" }, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    // One backup per unit, named with the unit, eight digits, a dash and six digits. Sorted by
    // name, the unit 1 file comes first.
    QVERIFY2(QRegularExpression("^.+-unit1-\\d{8}-\\d{6}\\.cfg$").match(files.first()).hasMatch(),
             qPrintable(files.join(' ')));
}

void TestClampCtl::flashRackKeepsTheBackupWhenTheUpdateFails()
{
    SimDrive rack({ "--tcp", "0", "--bootloader", "pty", "--quiet", "100" });
    QVERIFY(rack.start());
    // The boot loader stays silent, so the update fails before the image is sent. The backup taken
    // first remains, and its path is printed.
    QVERIFY(rack.ok("boot answers -*1000"));
    const QString path = dir.filePath("silent.bin");
    QVERIFY(!writeImage(path, 1500).isEmpty());
    const QString backups = dir.filePath("silent-backups");
    QVERIFY(QDir().mkpath(backups));

    const ClampCtlRun run
        = ClampCtlRun::start({ "flash", path, "--boot", rack.bootloaderPath(), "--tcp",
                               QStringLiteral("127.0.0.1:%1").arg(rack.tcpPort()), "--units", "1",
                               "--backup-restore", "--backup-dir", backups },
                             120000);
    QCOMPARE(run.exitCode, 1);
    const QStringList files = QDir(backups).entryList({ "*.cfg" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(run.out.contains("result of unit 1: FAILED"), run.out.constData());
    QVERIFY2(run.err.contains(QStringLiteral("firmware not sent: the boot loader on %1 did not answer ready")
                                  .arg(rack.bootloaderPath())
                                  .toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.contains(
                 QStringLiteral("the backup is %1").arg(QDir(backups).filePath(files.first())).toUtf8()),
             run.err.constData());
}

void TestClampCtl::helpPerCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("option");
    // Every command's help lists --units, and the rows below check options that belong to one
    // command.
    for (const char *command : { "scan", "info", "status", "read", "write", "backup", "restore", "check" })
        QTest::newRow(command) << command << "--units";
    QTest::newRow("restore identity") << "restore"
                                      << "--include-identity";
    QTest::newRow("restore exit code") << "restore"
                                       << "--exit-code";
    QTest::newRow("ports") << "ports"
                           << "by-id";
    QTest::newRow("scan bauds") << "scan"
                                << "--bauds";
    QTest::newRow("write raw") << "write"
                               << "--raw";
    QTest::newRow("read trace") << "read"
                                << "--trace";
}

void TestClampCtl::helpPerCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, option);
    const ClampCtlRun run = ClampCtlRun::start({ command, "--help" });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(("clampctl " + command).toUtf8()));
    QVERIFY(run.out.contains(option.toUtf8()));
    QVERIFY(run.out.contains("Examples:"));
    QVERIFY(run.out.contains("Exit status:"));
}

void TestClampCtl::traceHoldsEveryFrame()
{
    QVERIFY(sim->ok("requests clear"));
    const QString path = dir.filePath("info.pcapng");
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "info", "--trace", path } + tcp());
    QCOMPARE(run.exitCode, 0);
    const int served = sim->requests().size();
    QVERIFY(served > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PcapngFile trace = PcapngFile::parse(file.readAll());
    QVERIFY2(trace.error.isEmpty(), qPrintable(trace.error));
    // Two packets per served request: the request going out and the reply coming in.
    QCOMPARE(trace.packets.size(), 2 * served);
    for (int i = 0; i < trace.packets.size(); ++i) {
        const PcapngPacket &packet = trace.packets.at(i);
        // Link type 101 in pcapng is raw IP, matching the IPv4 header that the offset below skips.
        QCOMPARE(trace.linkTypes.at(int(packet.interfaceId)), quint16(101));
        // In pcapng packet flags 2 marks outbound and 1 inbound, so even indexes are requests and
        // odd ones replies.
        QCOMPARE(packet.flags, i % 2 ? 1u : 2u); // request out, reply in
        // IPv4 and TCP headers, the MBAP header, then function 0x03 of every read
        QCOMPARE(packet.data.at(40 + 7), char(0x03));
        QVERIFY(packet.comment.isEmpty());
    }

    // As text on standard error, over a serial line, one line a frame.
    QVERIFY(sim->ok("requests clear"));
    const ClampCtlRun text
        = ClampCtlRun::start(expand({ "read", "0x0600", "2", "--rtu", "{pty}", "--trace", "-" }));
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(sim->requests(), QStringList { "03:0x0600:2:1" });
    // The RTU text trace decodes each frame and shows its bytes: 01 03 06 00 00 02 is unit 1,
    // function 3, address 0x0600, count 2.
    QVERIFY2(text.err.contains(" req  unit 1  fc 0x03  addr 0x0600  count 2  crc ok  01 03 06 00 00 02"),
             text.err.constData());
    QVERIFY2(text.err.contains(" rep  unit 1  fc 0x03  addr 0x0600  count 2  crc ok  01 03 04 "),
             text.err.constData());
}

void TestClampCtl::traceThatCannotBeWrittenStopsFirst()
{
    QVERIFY(sim->ok("requests clear"));
    const QString path = dir.filePath("no-such-folder/info.pcapng");
    const ClampCtlRun run = ClampCtlRun::start(QStringList { "info", "--trace", path } + tcp());
    // A trace path that cannot be opened is a file error, exit 4, and the drive is never asked.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("cannot write the trace " + path.toUtf8()), run.err.constData());
    QVERIFY(sim->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestClampCtl)
#include "tst_clampctl.moc"
