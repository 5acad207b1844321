// The export's entries, words and file bytes from known register words.
#include "axoprotocol.h"
#include "configexport.h"
#include "registermap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Region words with the given values at the given addresses, zero elsewhere.
QVector<quint16> wordsWith(const QList<QPair<int, quint16>> &values)
{
    // Each address is placed at its offset within a region. The caller's map key gives the region,
    // and this helper does not check that the addresses belong to it.
    QVector<quint16> words(RegisterMap::MotionWords, 0);
    for (const auto &value : values)
        words[RegisterMap::offsetOf(value.first)] = value.second;
    return words;
}

// Returns a pointer into the caller's list, or null when no entry has the key; the pointer is only
// usable while that list lives.
const ConfigEntry *findEntry(const QList<ConfigEntry> &entries, const QString &key)
{
    for (const ConfigEntry &entry : entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// The drive state of the hand-written file known_state.cfg.
ConfigRegionWords knownState()
{
    // Every word not listed stays zero. In region 4, 0x0406 and 0x0407 hold 3 and 3392, one
    // two-word value: 3 × 65536 + 3392 = 200000.
    return {
        { 2,
          wordsWith({ { 0x0200, 120 },
                      { 0x0201, 0xFFFB },
                      { 0x0202, 3 },
                      { 0x0203, 0x8000 },
                      { 0x0204, 32767 },
                      { 0x0205, 1000 },
                      { 0x0206, 0xFC18 } }) },
        { 4,
          wordsWith({ { 0x0404, 0xFFFF },
                      { 0x0405, 0xFFFF },
                      { 0x0406, 3 },
                      { 0x0407, 3392 },
                      { 0x0408, 7 },
                      { 0x0409, 5 },
                      { 0x040A, 0xFFFF },
                      { 0x040D, 1 },
                      { 0x040F, 3000 },
                      { 0x0411, 80 },
                      { 0x0420, 1 },
                      { 0x0422, 100 },
                      { 0x0423, 9 },
                      { 0x0424, 5000 } }) },
        { 8,
          wordsWith({ { 0x0804, 0x4D41 },
                      { 0x0805, 0x2D33 },
                      { 0x0820, 0x4857 },
                      { 0x0821, 0x2D31 },
                      { 0x0822, 0x2E32 } }) },
    };
}

} // namespace

class TestConfigExport : public QObject
{
    Q_OBJECT

private slots:
    void allRegionsGiveTheirMembersAndNothingElse();
    void entriesPerRegion_data();
    void entriesPerRegion();
    void wordsAndShownValues_data();
    void wordsAndShownValues();
    void identityTextsKeepTheirWords();
    void selectionOrderGivesThePreviewOrderOnly();
    void protocolRecordsAreTheSource();
    void fileMatchesTheHandWrittenOne();
    void writeReplacesAnExistingFile();
    void unwritablePathFails();
    void fileSizeLimitKeepsTheOldFile();
    void proposedFileName();
};

// Asks for regions 6 and 7, which have no entries, and 20 and 99, which are not regions. All four
// are dropped and the other six kept.
void TestConfigExport::allRegionsGiveTheirMembersAndNothingElse()
{
    const ConfigExport result = buildConfigExport({ 8, 1, 3, 4, 2, 5, 6, 7, 20, 99 }, ConfigRegionWords());
    // The document's keys come out in sorted order, as a QJsonObject keeps them, while the region
    // list below keeps the request order.
    QCOMPARE(result.document.keys(),
             QStringList({ "Region 1", "Region 2", "Region 3", "Region 4", "Region 5", "Region 8" }));
    QStringList pages;
    QList<int> columns;
    for (const ConfigRegionExport &region : result.regions) {
        pages << region.name;
        columns << region.columns;
    }
    QCOMPARE(pages, QStringList({ "Region 8", "Region 1", "Region 3", "Region 4", "Region 2", "Region 5" }));
    QCOMPARE(columns, QList<int>({ 1, 8, 2, 2, 2, 4 }));
    // Never read: every word is zero.
    const QJsonArray pos = result.document.value("Region 1").toObject().value("Pos 16").toArray();
    // Words that were never read export as zeros, still paired with the setting's address.
    QCOMPARE(pos, QJsonArray({ 0x0182, QJsonArray({ 0, 0 }) }));
}

// Each row gives a region, its entry count, the first and last keys, and the last entry's address
// and word count.
void TestConfigExport::entriesPerRegion_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QList<int>>("lastAddressAndWords");
    // Region 1 has 7 general settings plus 6 for each of 16 points, 103 entries in all.
    QTest::newRow("multi pos") << 1 << 7 + 16 * 6 << "MPos Update Mode"
                               << "Pos 16 Wait" << QList<int> { 0x0188, 1 };
    QTest::newRow("pid") << 2 << 7 << "P"
                         << "Uimin" << QList<int> { 0x0206, 1 };
    QTest::newRow("motor") << 3 << 16 << "Motor Pos Min"
                           << "Motor Lock Rotor Mode" << QList<int> { 0x0314, 1 };
    QTest::newRow("auxiliary") << 4 << 10 << "Stroke Mapping Min"
                               << "Zero Reached Timeout" << QList<int> { 0x0424, 1 };
    // The digital IO region has 3 general settings and 32 per-line settings.
    QTest::newRow("dio") << 5 << 3 + 32 << "Digital IO Mode"
                         << "Logic DO 8" << QList<int> { 0x052F, 1 };
    // Region 8 lists Hardware Version before Product Model, whose ten words start at 0x0804.
    QTest::newRow("device info") << 8 << 2 << "Hardware Version"
                                 << "Product Model" << QList<int> { 0x0804, 10 };
    QTest::newRow("status") << 6 << 0 << ""
                            << "" << QList<int> {};
    QTest::newRow("serial") << 7 << 0 << ""
                            << "" << QList<int> {};
}

void TestConfigExport::entriesPerRegion()
{
    QFETCH(int, region);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QList<int>, lastAddressAndWords);
    // Entries are listed from empty words, so only their keys, addresses and word counts are
    // checked.
    const QList<ConfigEntry> entries = configEntries(region, {});
    QCOMPARE(entries.size(), count);
    if (count == 0)
        return;
    QCOMPARE(entries.first().key, first);
    QCOMPARE(entries.last().key, last);
    QCOMPARE(QList<int>({ entries.last().address, int(entries.last().values.size()) }), lastAddressAndWords);
}

// Each row gives the raw register words, the numbers the file must hold and the value shown as an
// integer.
void TestConfigExport::wordsAndShownValues_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("registerWords");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<int>("shown");

    // The two-word point position {1, 0x86A0} is 65536 + 34464 = 100000. The words are written as
    // they stand, high word first.
    QTest::newRow("point 10 position")
        << 1 << "Pos 10" << 344 << QList<int> { 0x0001, 0x86A0 } << QList<int> { 1, 0x86A0 } << 100000;
    // A two-word -1 writes both words unsigned as 65535; only the shown value is signed.
    QTest::newRow("long -1") << 4 << "Zero Offset" << 0x040D << QList<int> { 0xFFFF, 0xFFFF }
                             << QList<int> { 65535, 65535 } << -1;
    // 0x80000000 read as a signed 32-bit number is the lowest int.
    QTest::newRow("long min") << 3 << "Motor Pos Min" << 0x0301 << QList<int> { 0x8000, 0 }
                              << QList<int> { 0x8000, 0 } << int(0x80000000);
    // One-word numbers are written as the parameter table reads them.
    QTest::newRow("cycle count -1 (endless) is signed")
        << 1 << "MPos Run Cycle Num" << 0x0114 << QList<int> { 0xFFFF } << QList<int> { -1 } << -1;
    // One word of 0xFFFF is written as -1 or 65535, depending on how the parameter is read; point
    // waits stay unsigned.
    QTest::newRow("point wait stays unsigned")
        << 1 << "Pos 2 Wait" << 0x0126 << QList<int> { 0xFFFF } << QList<int> { 65535 } << 65535;
    QTest::newRow("point speed is signed")
        << 1 << "Pos 2 Speed" << 0x0122 << QList<int> { 0xFFFF } << QList<int> { -1 } << -1;
    QTest::newRow("pid is signed") << 2 << "Uimin" << 0x0206 << QList<int> { 0xFC18 } << QList<int> { -1000 }
                                   << -1000;
    QTest::newRow("motor is signed") << 3 << "Motor Zero Speed" << 0x030B << QList<int> { 0x8000 }
                                     << QList<int> { -32768 } << -32768;
    QTest::newRow("auxiliary is signed")
        << 4 << "Force Bias" << 0x040A << QList<int> { 0xFFFF } << QList<int> { -1 } << -1;
    QTest::newRow("positive stays positive")
        << 4 << "Overtemp Threshold" << 0x0411 << QList<int> { 0x7FFF } << QList<int> { 32767 } << 32767;
    // 40000 does not fit a signed word, and this timeout keeps it unsigned.
    QTest::newRow("offset timeout past 32767 is unsigned")
        << 4 << "Zero Offset Timeout" << 0x040F << QList<int> { 40000 } << QList<int> { 40000 } << 40000;
    QTest::newRow("reached timeout is unsigned")
        << 4 << "Zero Reached Timeout" << 0x0424 << QList<int> { 0x8000 } << QList<int> { 32768 } << 32768;
    // A flag writes its word unchanged but shows any nonzero word as 1.
    QTest::newRow("flag keeps its word, shown as set")
        << 3 << "Motor Zero Auto" << 0x0310 << QList<int> { 0xFFFF } << QList<int> { 65535 } << 1;
    QTest::newRow("dio stays unsigned")
        << 5 << "Logic DO 8" << 0x052F << QList<int> { 0xFFFF } << QList<int> { 65535 } << 65535;
    QTest::newRow("dio input pair") << 5 << "Func DI 3" << 0x0514 << QList<int> { 33 } << QList<int> { 33 }
                                    << 33;
}

// Exports a single region holding just the row's words, then checks the entry and the document
// member, which must be [address, [words]].
void TestConfigExport::wordsAndShownValues()
{
    QFETCH(int, region);
    QFETCH(QString, key);
    QFETCH(int, address);
    QFETCH(QList<int>, registerWords);
    QFETCH(QList<int>, written);
    QFETCH(int, shown);

    // The row's words go to consecutive addresses from the setting's address.
    QList<QPair<int, quint16>> values;
    for (int k = 0; k < registerWords.size(); ++k)
        values.append({ address + k, quint16(registerWords.at(k)) });
    const ConfigExport result = buildConfigExport({ region }, { { region, wordsWith(values) } });
    const ConfigEntry *entry = findEntry(result.regions.value(0).entries, key);
    QVERIFY(entry);
    QCOMPARE(entry->address, address);
    QCOMPARE(entry->values, written);
    QCOMPARE(entry->shown.toInt(), shown);

    QJsonArray words;
    for (int word : written)
        words.append(word);
    QCOMPARE(result.document.value(result.regions.value(0).name).toObject().value(key).toArray(),
             QJsonArray({ address, words }));
}

void TestConfigExport::identityTextsKeepTheirWords()
{
    // "MA-12345678901234567" fills all ten words; a 0x80 high byte must not turn negative.
    const ConfigRegionWords words
        = { { 8, wordsWith({ { 0x0804, 0x4D41 }, { 0x0805, 0x2D31 }, { 0x0820, 0x8041 } }) } };
    const ConfigExport result = buildConfigExport({ 8 }, words);
    const QList<ConfigEntry> &entries = result.regions.value(0).entries;
    // Region 8 gives exactly its two texts, Hardware Version first.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1).key, QStringLiteral("Product Model"));
    // Product Model keeps all ten words, zeros included, while the shown text stops where the text
    // ends.
    QCOMPARE(entries.at(1).values, QList<int>({ 0x4D41, 0x2D31, 0, 0, 0, 0, 0, 0, 0, 0 }));
    QCOMPARE(entries.at(1).shown.toString(), QStringLiteral("MA-1"));
    // The 0x80 high byte stays a positive word value in the list of ints.
    QCOMPARE(entries.at(0).values, QList<int>({ 0x8041, 0, 0, 0, 0 }));
}

// Changing the selection order moves the last region shown but leaves the file's bytes the same.
void TestConfigExport::selectionOrderGivesThePreviewOrderOnly()
{
    const ConfigRegionWords state = knownState();
    const ConfigExport first = buildConfigExport({ 8, 2, 4 }, state);
    const ConfigExport moved = buildConfigExport({ 2, 4, 8 }, state);
    QCOMPARE(first.regions.last().name, QStringLiteral("Region 4"));
    QCOMPARE(moved.regions.last().name, QStringLiteral("Region 8"));
    QCOMPARE(configFileContents(moved.document), configFileContents(first.document));
}

// Feeds the protocol raw register replies, each an address, a count and its words. Exporting from
// those records must give the same bytes as knownState.
void TestConfigExport::protocolRecordsAreTheSource()
{
    AXOProtocol protocol;
    const unsigned short pid[7] = { 120, 0xFFFB, 3, 0x8000, 32767, 1000, 0xFC18 };
    protocol.protocolAnalysis(0x0200, 7, pid);
    const unsigned short identity[] = { 0x4D41, 0x2D33 };
    protocol.protocolAnalysis(0x0804, 2, identity);
    const unsigned short hardware[] = { 0x4857, 0x2D31, 0x2E32 };
    protocol.protocolAnalysis(0x0820, 3, hardware);
    // Fourteen words from 0x0404 through 0x0411, zero where knownState lists nothing.
    const unsigned short commands[] = { 0xFFFF, 0xFFFF, 3, 3392, 7, 5, 0xFFFF, 0, 0, 1, 0, 3000, 0, 80 };
    protocol.protocolAnalysis(0x0404, 14, commands);
    // Five words from 0x0420 through 0x0424.
    const unsigned short reached[] = { 1, 0, 100, 9, 5000 };
    protocol.protocolAnalysis(0x0420, 5, reached);

    const ConfigExport fromRecords = buildConfigExport({ 2, 4, 8 }, protocol);
    QCOMPARE(configFileContents(fromRecords.document),
             configFileContents(buildConfigExport({ 2, 4, 8 }, knownState()).document));
}

// The exported file must equal the hand-written fixture byte for byte.
void TestConfigExport::fileMatchesTheHandWrittenOne()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("known.cfg");
    QVERIFY(writeConfigFile(buildConfigExport({ 8, 2, 4 }, knownState()).document, path));

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QFile expected(QStringLiteral(CONFIG_TEST_DATA "/known_state.cfg"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected.readAll());
}

// The old file is 10000 bytes, longer than the new one. After the write the file must hold exactly
// the new contents, with no old tail left.
void TestConfigExport::writeReplacesAnExistingFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("old.cfg");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x'));
    old.close();

    const QJsonObject document = buildConfigExport({ 2 }, knownState()).document;
    QVERIFY(writeConfigFile(document, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), configFileContents(document));
}

void TestConfigExport::unwritablePathFails()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    // A path whose parent folders do not exist fails and fills in the error text.
    QVERIFY(!writeConfigFile(QJsonObject(), folder.filePath("missing/folder/x.cfg"), &error));
    QVERIFY(!error.isEmpty());
    // A path that is an existing folder cannot be written either.
    QVERIFY(!writeConfigFile(QJsonObject(), folder.path(), &error));
}

// A file-size limit (a full disk acts the same) stops the write halfway: the
// old file stays whole and the reason is the system's.
void TestConfigExport::fileSizeLimitKeepsTheOldFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("old.cfg");
    // Writes a small file first, so there is an old file whose contents can be checked afterwards.
    const QJsonObject small = buildConfigExport({ 2 }, knownState()).document;
    QVERIFY(writeConfigFile(small, path));
    const QJsonObject large = buildConfigExport(exportableRegions(), knownState()).document;
    // The full export is over 8192 bytes, so the 4096-byte limit set below must cut it off
    // partway.
    QVERIFY(configFileContents(large).size() > 8192);

    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the process.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    // Only the soft limit is lowered; the hard limit stays as it was, so the old limit can be set
    // back.
    const rlimit lowered { 4096, limit.rlim_max };
    QVERIFY(setrlimit(RLIMIT_FSIZE, &lowered) == 0);
    QString error;
    const bool written = writeConfigFile(large, path, &error);
    // The limit and the signal handler are put back before any check, so a failed check cannot
    // leave them lowered for later tests.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);

    QVERIFY(!written);
    // The message is the system's text for an oversized write.
    QCOMPARE(error, QStringLiteral("File too large"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), configFileContents(small));
    // Hidden files are listed too, so any leftover temporary file would show up beside old.cfg.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "old.cfg" });
}

void TestConfigExport::proposedFileName()
{
    const QDateTime afternoon(QDate(2026, 3, 7), QTime(15, 4, 9));
    // The base name is "config_file_" followed by fourteen digits of the local time, from year to
    // second.
    QCOMPARE(configFileBaseName(afternoon), QStringLiteral("config_file_20260307150409"));
}

QTEST_GUILESS_MAIN(TestConfigExport)
#include "tst_configexport.moc"
