// Reading configuration files, and comparing one with a drive, a second file
// or the factory values, as the window's import and clampctl's restore do.
#include "configcompare.h"
#include "configexport.h"
#include "configfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Problem = ConfigFile::Problem;
using Status = ConfigCompare::Status;
using Outcome = ConfigCompare::Outcome;

Q_DECLARE_METATYPE(ConfigFile::Problem)

namespace {

QByteArray knownFile()
{
    QFile file(QStringLiteral(CONFIG_TEST_DATA "/known_state.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ConfigFile::Contents known()
{
    return ConfigFile::parse(knownFile(), QStringLiteral("known_state.cfg"));
}

// A drive that holds exactly what the file holds.
ConfigCompare::DriveWords wordsOf(const ConfigFile::Contents &file)
{
    ConfigCompare::DriveWords words;
    for (const ConfigFileEntry &entry : file.entries) {
        for (int i = 0; i < entry.words.size(); ++i)
            words.insert(entry.address + i, entry.words.at(i));
    }
    return words;
}

QVector<quint16> text(const QString &value, int words)
{
    QVector<quint16> result;
    for (int word : Parameters::encodeText(value, words))
        result.append(quint16(word));
    return result;
}

void put(ConfigCompare::DriveWords &words, int address, const QVector<quint16> &values)
{
    for (int i = 0; i < values.size(); ++i)
        words.insert(address + i, values.at(i));
}

int rowOf(const ConfigCompare &compare, const QString &key)
{
    for (int i = 0; i < compare.rows().size(); ++i) {
        if (compare.rows().at(i).key == key)
            return i;
    }
    return -1;
}

QList<int> counts(const ConfigCompare &compare)
{
    return { compare.count(Status::Changed), compare.count(Status::Unchanged),
             compare.count(Status::ReadOnly), compare.count(Status::NotOnDrive),
             compare.count(Status::OutOfRange) };
}

} // namespace

class TestConfigCompare : public QObject
{
    Q_OBJECT

private slots:
    void refusedFiles_data();
    void refusedFiles();
    void oldAndNewFilesRead();
    void shownInUnits_data();
    void shownInUnits();
    void countsAgainstTheDrive_data();
    void countsAgainstTheDrive();
    void identityWarning_data();
    void identityWarning();
    void factoryCompare();
    void twoFiles();
    void writePlanAndResults();
};

// Each row gives the bytes to parse, the Problem expected and the whole message. All rows are
// parsed under the name "f.cfg", so every message starts with "f.cfg: ".
void TestConfigCompare::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("why");

    // The fixture cut in half gives the truncated row. The expected byte offset is that half: a
    // 2000-byte fixture cut to 1000 bytes must report "ends at byte 1000".
    const QByteArray whole = knownFile();
    // A lone newline is classed Truncated, not Empty. Empty is kept for a file that parses but
    // holds no settings, as in the last row.
    QTest::newRow("empty") << QByteArray("\n") << Problem::Truncated << "f.cfg: the file is empty";
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << Problem::Truncated
                               << QStringLiteral("f.cfg: truncated: the text ends at byte %1 before the "
                                                 "configuration does; nothing written")
                                      .arg(whole.size() / 2);
    // Text that is not JSON at all; the parenthesis carries the JSON parser's own reason.
    QTest::newRow("not json") << QByteArray("P=3\n") << Problem::NotConfiguration
                              << "f.cfg: not a configuration file (illegal value)";
    // Valid JSON whose top level is an array rather than an object is still not a configuration.
    QTest::newRow("a list") << QByteArray("[1, 2]") << Problem::NotConfiguration
                            << "f.cfg: not a configuration file (no object at the top)";
    // The value is a well-formed object, so the refusal comes from the member name not being a
    // known region.
    QTest::newRow("not a region") << QByteArray(R"({"PID": {"P": [512, [3]]}})") << Problem::NotConfiguration
                                  << "f.cfg: 'PID' is not a region";
    // "About" is only accepted as an object; a number there is refused with the same message as an
    // unknown region, even though a valid region follows.
    QTest::newRow("About not an object") << QByteArray(R"({"About": 3, "Region 2": {"P": [512, [3]]}})")
                                         << Problem::NotConfiguration << "f.cfg: 'About' is not a region";
    // Each setting must be a pair of an address and a list of words; a bare number in place of the
    // list is refused.
    QTest::newRow("words not a list")
        << QByteArray(R"({"Region 2": {"P": [512, 3]}})") << Problem::NotConfiguration
        << "f.cfg: 'P' in 'Region 2' is not [address, [words]]";
    QTest::newRow("key at another address")
        << QByteArray(R"({"Region 2": {"I": [513, [20]], "P": [514, [110]]}})") << Problem::Mismatch
        << "f.cfg: 'P' in 'Region 2' is at 0x0202 with 1 word(s); the drive has it at 0x0200 with 1; "
           "nothing written";
    // A name the drive does not know is a Mismatch, not NotConfiguration, because the file's shape
    // is still valid.
    QTest::newRow("unknown key")
        << QByteArray(R"({"Region 4": {"Alarm Reset": [1027, [1]]}})") << Problem::Mismatch
        << "f.cfg: 'Alarm Reset' in 'Region 4' is not a setting of the drive; nothing "
           "written";
    // A known key under the wrong region names the region where it belongs.
    QTest::newRow("key in another region")
        << QByteArray(R"({"Region 3": {"P": [512, [110]]}})") << Problem::Mismatch
        << "f.cfg: 'P' in 'Region 3' belongs in 'Region 2'; nothing written";
    // A key repeated inside one region object is refused as Duplicate, whatever values the two
    // copies carry.
    QTest::newRow("duplicate key") << QByteArray(R"({"Region 2": {"P": [512, [110]], "P": [512, [100]]}})")
                                   << Problem::Duplicate << "f.cfg: 'P' appears twice; nothing written";
    // The first problem in the text is named, not the last.
    QTest::newRow("duplicate before a bad key")
        << QByteArray(R"({"Region 2": {"P": [512, [1]], "P": [512, [2]]}, "Region 3": {"Q": [1, [1]]}})")
        << Problem::Duplicate << "f.cfg: 'P' appears twice; nothing written";
    // An "About" member with no region leaves nothing to write, which is reported as Empty.
    QTest::newRow("no settings") << QByteArray(R"({"About": {"Model": "MA-2"}})") << Problem::Empty
                                 << "f.cfg: holds no settings";
}

// Beyond the problem and its message, every refused file must come back with no entries, so no
// caller can write part of a bad file.
void TestConfigCompare::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(Problem, problem);
    QFETCH(QString, why);
    const ConfigFile::Contents file = ConfigFile::parse(content, QStringLiteral("f.cfg"));
    QCOMPARE(file.problem, problem);
    QCOMPARE(file.why, why);
    QVERIFY(file.entries.isEmpty());
}

// Reads the fixture, which has no "About", then exports the same words with an "About" and reads
// the result back. Old and new files must yield the same entries.
void TestConfigCompare::oldAndNewFilesRead()
{
    const ConfigFile::Contents old = known();
    QVERIFY2(old.ok(), qPrintable(old.why));
    QCOMPARE(old.entries.size(), 19);
    QVERIFY(old.about.isEmpty());

    // Lays the fixture's words into zeroed per-region buffers for regions 2, 4 and 8. Each entry's
    // words land at the region and offset derived from its address, the window's layout of the
    // drive.
    ConfigRegionWords words;
    for (int region : { 2, 4, 8 })
        words.insert(region, QVector<quint16>(RegisterMap::RegionWords, 0));
    for (const ConfigFileEntry &entry : old.entries) {
        for (int i = 0; i < entry.words.size(); ++i)
            words[RegisterMap::regionOf(entry.address)][RegisterMap::offsetOf(entry.address) + i]
                = entry.words.at(i);
    }
    // The window's region words compare as the drive's.
    QCOMPARE(counts(ConfigCompare::withDrive(old, ConfigCompare::wordsOfRegions(words))),
             (QList<int> { 0, 17, 2, 0, 0 }));
    // The selection order 8, 2, 4 only orders the preview; the file's bytes do not follow it.
    ConfigExport exported = buildConfigExport({ 8, 2, 4 }, words);
    // Model and hardware come from the region 8 words; unit id, export time and program name are
    // then set by hand.
    ConfigAbout about = identityAbout(words.value(8));
    about.unitId = 7;
    // The offset of 3600 seconds is what appears as "+01:00" in the "Exported" value checked
    // below.
    about.exported = QDateTime(QDate(2026, 3, 7), QTime(15, 4, 9), Qt::OffsetFromUTC, 3600);
    about.programVersion = QStringLiteral("Clampdesk 1.4.6.0");
    // Builds the "About" member from the identity and the export, and attaches it so
    // configFileContents writes it.
    exported.about = aboutMember(about, exported);

    const QByteArray contents = configFileContents(exported);
    // The regions keep the bytes they had without "About".
    QVERIFY(contents.startsWith(knownFile().chopped(3)));
    // The new file must parse with the same entry count, and pairwise the same words in the same
    // order as the old one.
    const ConfigFile::Contents read = ConfigFile::parse(contents, QStringLiteral("new.cfg"));
    QVERIFY2(read.ok(), qPrintable(read.why));
    QCOMPARE(read.entries.size(), old.entries.size());
    for (int i = 0; i < old.entries.size(); ++i)
        QCOMPARE(read.entries.at(i).words, old.entries.at(i).words);
    // Model and hardware here come from the identity words decoded by identityAbout, not from
    // fields set by hand.
    QCOMPARE(read.about.value("Model").toString(), QStringLiteral("MA-3"));
    QCOMPARE(read.about.value("Hardware Version").toString(), QStringLiteral("HW-1.2"));
    QCOMPARE(read.about.value("Unit Id").toInt(), 7);
    QCOMPARE(read.about.value("Exported").toString(), QStringLiteral("2026-03-07T15:04:09+01:00"));
    // "Values" holds each setting shown in its units, here Stroke Mapping Min as "-0.01 mm".
    QCOMPARE(read.about.value("Values").toObject().value("Stroke Mapping Min").toString(),
             QStringLiteral("-0.01 mm"));
}

// Each row gives a parameter key, its raw words and the text the compare table shows for them.
void TestConfigCompare::shownInUnits_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVector<quint16>>("words");
    QTest::addColumn<QString>("shown");

    // A two-word value takes the high word first: {0, 1250} is 1250 hundredths, shown as 12.50 mm.
    QTest::newRow("hundredths shown in mm")
        << "Stroke Mapping Max" << QVector<quint16> { 0, 1250 } << "12.50 mm";
    // Read as one signed 32-bit number, {0xFFFF, 0xFFFE} is -2 hundredths, shown as -0.02 mm.
    QTest::newRow("negative long") << "Zero Offset" << QVector<quint16> { 0xFFFF, 0xFFFE } << "-0.02 mm";
    // 0xFC18 is 64536 unsigned and -1000 signed; this key is shown signed.
    QTest::newRow("signed word") << "Uimin" << QVector<quint16> { 0xFC18 } << "-1000";
    // 60000 stays unsigned and gets its unit.
    QTest::newRow("unsigned word with unit")
        << "Zero Offset Timeout" << QVector<quint16> { 60000 } << "60000 ms";
    // A code is shown by its name from the parameter's list. The next row shows that a value
    // outside the list falls back to the bare number.
    QTest::newRow("code") << "MPos Movement Mode" << QVector<quint16> { 1 } << "Relative";
    QTest::newRow("code outside its list") << "MPos Movement Mode" << QVector<quint16> { 9 } << "9";
    // The text is encoded into ten words; unused trailing words do not appear in what is shown.
    QTest::newRow("text") << "Product Model" << text(QStringLiteral("MA-2"), 10) << "MA-2";
    // With no words there is nothing to show, so the result is an empty string.
    QTest::newRow("words missing") << "P" << QVector<quint16>() << "";
}

// byKey is dereferenced without a check, so every key in the table must exist among the
// parameters.
void TestConfigCompare::shownInUnits()
{
    QFETCH(QString, key);
    QFETCH(QVector<quint16>, words);
    QFETCH(QString, shown);
    QCOMPARE(ConfigCompare::shown(*Parameters::byKey(key), words), shown);
}

// The drive starts as an exact copy of the fixture. Each changed address then gets its word raised
// by one, and each missing address is removed.
void TestConfigCompare::countsAgainstTheDrive_data()
{
    QTest::addColumn<QList<int>>("changedAddresses"); // the drive's word there is changed
    QTest::addColumn<QList<int>>("missingAddresses");
    QTest::addColumn<QList<int>>("counts"); // changed, unchanged, read-only, not on drive, out of range
    QTest::addColumn<QStringList>("checked");

    // The fixture's 19 entries split as 17 unchanged and 2 read-only, the two identity texts.
    QTest::newRow("drive holds the file")
        << QList<int>() << QList<int>() << QList<int> { 0, 17, 2, 0, 0 } << QStringList();
    // 0x0200 is P and 0x0407 lies in Stroke Mapping Max. Both become changed and ticked, listed in
    // row order.
    QTest::newRow("two changed") << QList<int> { 0x0200, 0x0407 } << QList<int>()
                                 << QList<int> { 2, 15, 2, 0, 0 }
                                 << QStringList { "P", "Stroke Mapping Max" };
    // Identity rows are never counted as changed, nor ticked.
    QTest::newRow("identity differs")
        << QList<int> { 0x0804, 0x0820 } << QList<int>() << QList<int> { 0, 17, 2, 0, 0 } << QStringList();
    // Removing one word of Stroke Mapping Max puts that row under "not on this drive" instead of
    // changed, and leaves it unticked.
    QTest::newRow("register the drive lacks") << QList<int> { 0x0200 } << QList<int> { 0x0407 }
                                              << QList<int> { 1, 15, 2, 1, 0 } << QStringList { "P" };
    // The file's LPF1 (-32768) is outside 0..10000: harmless while the
    // drive holds it too, refused once it would be written.
    QTest::newRow("out of range would be written") << QList<int> { 0x0200, 0x0203 } << QList<int>()
                                                   << QList<int> { 1, 15, 2, 0, 1 } << QStringList { "P" };
}

// Builds a drive from the fixture, applies the row's changes and removals, then checks the counts,
// the counts line, the ticked keys and the write plan.
void TestConfigCompare::countsAgainstTheDrive()
{
    QFETCH(QList<int>, changedAddresses);
    QFETCH(QList<int>, missingAddresses);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, checked);

    const ConfigFile::Contents file = known();
    ConfigCompare::DriveWords drive = wordsOf(file);
    for (int address : changedAddresses)
        drive[address] += 1;
    for (int address : missingAddresses)
        drive.remove(address);
    const ConfigCompare compare = ConfigCompare::withDrive(file, drive);
    // The local QFETCH variable named counts hides the helper, so the helper is reached through
    // the global scope.
    QCOMPARE(::counts(compare), counts);
    // The counts line lists the five counts in the same order as the helper and the data column.
    QCOMPARE(compare.countsLine(),
             QStringLiteral("changed %1, unchanged %2, read-only %3, not on this drive %4, "
                            "out of range %5")
                 .arg(counts[0])
                 .arg(counts[1])
                 .arg(counts[2])
                 .arg(counts[3])
                 .arg(counts[4]));
    // Collects the ticked keys in row order, the order the data rows list them in.
    QStringList ticked;
    for (const ConfigCompare::Row &row : compare.rows()) {
        if (row.checked)
            ticked << row.key;
    }
    QCOMPARE(ticked, checked);
    // One out-of-range value blocks the whole plan, even with other rows ticked. Otherwise the
    // plan holds one write per ticked row.
    if (counts[4]) {
        QCOMPARE(compare.refusals(), QStringList { "LPF1 (0x0203): -32768 is outside 0..10000" });
        QVERIFY(compare.plan().isEmpty());
    } else {
        QCOMPARE(compare.plan().size(), checked.size());
    }
}

// The fixture's identity is model MA-3 with hardware HW-1.2, so only a drive that differs from
// those gets a warning.
void TestConfigCompare::identityWarning_data()
{
    QTest::addColumn<QString>("driveModel"); // empty: the drive's identity was not read
    QTest::addColumn<QString>("driveHardware");
    QTest::addColumn<QString>("warning");

    QTest::newRow("same drive") << "MA-3"
                                << "HW-1.2"
                                << "";
    QTest::newRow("other model") << "MA-2"
                                 << "HW-1.2"
                                 << "The file was made on model \"MA-3\"; this drive is model \"MA-2\".";
    QTest::newRow("other hardware") << "MA-3"
                                    << "HW2.1"
                                    << "The file was made on hardware \"HW-1.2\"; this drive has hardware "
                                       "\"HW2.1\".";
    // A drive whose identity was not read gives no warning at all.
    QTest::newRow("identity not read") << ""
                                       << ""
                                       << "";
}

// Replaces the drive's identity words with the row's model and hardware, or leaves them unread,
// then checks the warning, the model flag and the ticking of the model row.
void TestConfigCompare::identityWarning()
{
    QFETCH(QString, driveModel);
    QFETCH(QString, driveHardware);
    QFETCH(QString, warning);
    const ConfigFile::Contents file = known();
    ConfigCompare::DriveWords drive = wordsOf(file);
    // Removing the first word of each identity text is what makes the identity count as not read
    // when the row gives no model.
    drive.remove(0x0804);
    drive.remove(0x0820);
    if (!driveModel.isEmpty()) {
        // The model is written as ten words and the hardware as five, the sizes those texts use in
        // the register map.
        put(drive, 0x0804, text(driveModel, 10));
        put(drive, 0x0820, text(driveHardware, 5));
    }
    ConfigCompare compare = ConfigCompare::withDrive(file, drive);
    QCOMPARE(compare.identityWarning(), warning);
    // A different hardware alone does not set modelDiffers; an unread model does not set it
    // either.
    QCOMPARE(compare.modelDiffers(), !driveModel.isEmpty() && driveModel != QLatin1String("MA-3"));
    // The identity stays unticked, and is ticked only on purpose.
    const int model = rowOf(compare, QStringLiteral("Product Model"));
    QVERIFY(!compare.rows().at(model).checked);
    // Ticking the model row by hand succeeds exactly when that row differs from the drive.
    QCOMPARE(compare.setChecked(model, true), compare.rows().at(model).differs);
}

// Compares the fixture with the factory values, which take the drive's side of every row.
void TestConfigCompare::factoryCompare()
{
    const ConfigCompare compare = ConfigCompare::withFactory(known());
    const auto row = [&](const char *key) {
        return compare.rows().at(rowOf(compare, QLatin1String(key)));
    };
    QCOMPARE(row("P").status, Status::Unchanged); // 120, as the factory sets it
    QCOMPARE(row("D").status, Status::Changed); // 3 against 2
    QCOMPARE(row("D").driveShown, QStringLiteral("2"));
    // Stroke Mapping Max has the words {3, 3392} in the fixture: 3 × 65536 + 3392 = 200000
    // hundredths, shown as 2000.00 mm against the factory's 20.00 mm.
    QCOMPARE(row("Stroke Mapping Max").driveShown, QStringLiteral("20.00 mm"));
    QCOMPARE(row("Stroke Mapping Max").fileShown, QStringLiteral("2000.00 mm"));
    // The identity rows stay read-only against the factory values too.
    QCOMPARE(row("Product Model").driveShown, QStringLiteral("MA-2"));
    QCOMPARE(row("Product Model").status, Status::ReadOnly);
    // The fixture's LPF1 of -32768 lies outside 0..10000 and is reported out of range.
    QCOMPARE(row("LPF1").status, Status::OutOfRange);
    // The factory values cover every key the file has, so no row is missing.
    QCOMPARE(compare.count(Status::NotOnDrive), 0);
}

// Derives a second file from the fixture: P becomes 130, Uimin and all of Region 8 are dropped,
// and "About" gives only a model.
void TestConfigCompare::twoFiles()
{
    const ConfigFile::Contents file = known();
    QJsonObject document = QJsonDocument::fromJson(knownFile()).object();
    QJsonObject pid = document.value("Region 2").toObject();
    pid.insert("P", QJsonArray { 512, QJsonArray { 130 } });
    pid.remove("Uimin");
    document.insert("Region 2", pid);
    document.remove("Region 8");
    document.insert("About", QJsonObject { { "Model", "MA-9" } });
    const ConfigFile::Contents other
        = ConfigFile::parse(QJsonDocument(document).toJson(), QStringLiteral("other.cfg"));
    QVERIFY2(other.ok(), qPrintable(other.why));

    const ConfigCompare compare = ConfigCompare::withFile(file, other);
    // The second file takes the drive's side. P is the one change; Uimin and the two identity
    // texts are missing; nothing is read-only, since no drive is involved.
    QCOMPARE(counts(compare), (QList<int> { 1, 15, 0, 3, 0 })); // Uimin and both identity texts missing
    const ConfigCompare::Row &p = compare.rows().at(rowOf(compare, QStringLiteral("P")));
    // The drive column shows the second file's value and the file column shows the fixture's
    // value.
    QCOMPARE(p.driveShown, QStringLiteral("130"));
    QCOMPARE(p.fileShown, QStringLiteral("120"));
    // The other file says its model in "About" only.
    QCOMPARE(compare.identityWarning(),
             QStringLiteral("The file was made on model \"MA-3\"; this drive is model \"MA-9\"."));
}

// Raises P, D, the low word of Stroke Mapping Max, Pos Reached Delay and Hardware Version by one
// on the drive, so all five differ.
void TestConfigCompare::writePlanAndResults()
{
    const ConfigFile::Contents file = known();
    ConfigCompare::DriveWords drive = wordsOf(file);
    for (int address : { 0x0407, 0x0200, 0x0422, 0x0202, 0x0820 })
        drive[address] += 1;
    ConfigCompare compare = ConfigCompare::withDrive(file, drive);
    // The identity row differs, so ticking it by hand is accepted.
    QVERIFY(compare.setChecked(rowOf(compare, QStringLiteral("Hardware Version")), true));
    // An unchanged row cannot be ticked, and setChecked reports that by returning false.
    QVERIFY(!compare.setChecked(rowOf(compare, QStringLiteral("I")), true)); // unchanged
    // Unticking a changed row is accepted, and that row then leaves the plan.
    QVERIFY(compare.setChecked(rowOf(compare, QStringLiteral("Pos Reached Delay")), false));

    // Register order, whatever order the file or the ticking had.
    QList<int> order;
    for (const ConfigCompare::Write &write : compare.plan())
        order << write.address;
    // Stroke Mapping Max is written from 0x0406 although only 0x0407 changed, because the whole
    // two-word value is written.
    QCOMPARE(order, (QList<int> { 0x0200, 0x0202, 0x0406, 0x0820 }));

    // The second write fails: the caller stops, the rest is not attempted.
    const QList<ConfigCompare::Write> plan = compare.plan();
    // The results are given per row through each write's row index, in plan order, which stops at
    // the failed third write.
    compare.markWritten(plan.at(0).row, true);
    compare.markWritten(plan.at(1).row, true);
    compare.markWritten(plan.at(2).row, false);
    // Only successful writes are read back. P and D are joined into one block of three words from
    // 0x0200, which includes the unwritten word between them.
    const QList<ConfigCompare::Block> verify = compare.verifyBlocks();
    QCOMPARE(verify.size(), 1);
    QCOMPARE(verify.first().address, 0x0200);
    QCOMPARE(verify.first().count, 3);
    // The block read back gives 120 for P, which matches, and 4 for D against the file's 3.
    compare.takeReadBack(0x0200, { 120, 0, 4 });
    const auto outcome = [&](const char *key) {
        return compare.rows().at(rowOf(compare, QLatin1String(key))).outcome;
    };
    QCOMPARE(outcome("P"), Outcome::Verified);
    QCOMPARE(outcome("D"), Outcome::VerifyDiffers);
    // A row whose read-back differs keeps the words actually read, here {4}.
    QCOMPARE(compare.rows().at(rowOf(compare, QStringLiteral("D"))).readBack, (QVector<quint16> { 4 }));
    QCOMPARE(outcome("Stroke Mapping Max"), Outcome::WriteFailed);
    // Rows after the failure are not attempted, and neither is the unticked row.
    QCOMPARE(outcome("Hardware Version"), Outcome::NotAttempted);
    QCOMPARE(outcome("Pos Reached Delay"), Outcome::NotAttempted);
    // Only P ends up verified.
    QCOMPARE(compare.count(Outcome::Verified), 1);
}

// Runs the test class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConfigCompare)
#include "tst_configcompare.moc"
