// The window's traffic view: the frames of the status reads decoded as they
// went over the wire, a bad checksum under "Errors only", pause and resume,
// the bounded table, and the saved trace read back by a reader of our own.
#include "connectedwindow.h"
#include "pcapngreader.h"
#include "registermap.h"
#include "trafficdialog.h"
#include "trafficmodel.h"
#include "wirehub.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace PanelFixture;

// Two groups of tests. The first group works on a TrafficModel, TrafficFilter or TrafficFrame
// built by hand, with no window involved. The second group opens the traffic dialog on a connected
// window and inspects the frames it captures. Tests in the second group create `fixture` through
// openConnected, and cleanup tears it down after each one.
class TestTraffic : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. Model-only tests leave `fixture` null, so there is nothing
    // to close. When a window exists, a failed close fails the test, and the reset makes sure the
    // next test starts without it.
    void cleanup();

    void modelKeepsTheNewestFrames_data();
    void modelKeepsTheNewestFrames();
    void detailDecodesTheFrame_data();
    void detailDecodesTheFrame();
    void filterPicksRows_data();
    void filterPicksRows();

    void statusReadsAppearDecoded();
    void badChecksumShowsUnderErrorsOnly();
    void pauseHoldsTheViewAndResumeCatchesUp();
    void saveWritesTheTrace_data();
    void saveWritesTheTrace();

private:
    // A window connected to a drive that serves Modbus TCP and a gateway, with
    // the traffic view opened by its button.
    bool openConnected(Mode mode);
    // Returns null until the traffic button has been clicked, because the dialog is found as a
    // child of the window.
    TrafficDialog *dialog() const { return fixture->window()->findChild<TrafficDialog *>(); }
    Wirehub *connection() const
    {
        // Reaches the live connection through the communication thread's handler. Its
        // trafficObserver is set only while the traffic view is open.
        return CommunicationThread::getCommunicationThreadHandler()
            ->getCommunicationHelper()
            ->getCommunication();
    }
    // The first request row from `from` on of that function and address, and the reply right after it.
    int requestRow(int function, int address, int from = 0) const;

    // Created by openConnected for the live tests only, and released in cleanup.
    std::unique_ptr<ConnectedWindow> fixture;
};

void TestTraffic::cleanup()
{
    if (fixture)
        QVERIFY(fixture->close());
    fixture.reset();
}

namespace {

// Builds a frame that carries only its time, with unit 1 and function 0x03. It serves tests that
// care about order, count and filtering but not about the bytes.
TrafficFrame frameAt(qint64 ns)
{
    TrafficFrame frame;
    frame.monotonicNs = ns;
    frame.unit = 1;
    frame.function = 0x03;
    return frame;
}

} // namespace

// The model under test holds 5 frames. Frames are numbered 0, 1, 2, … across all batches, and
// `oldest` is the number of the frame expected in row 0. For example, batches {3, 4} add frames 0
// to 6, and the newest five are frames 2 to 6, so oldest is 2. Batches {2, 7} add frames 0 to 8
// and keep frames 4 to 8. Only that row, where one batch is larger than the capacity on its own,
// expects a model reset.
void TestTraffic::modelKeepsTheNewestFrames_data()
{
    QTest::addColumn<QVector<int>>("batches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("oldest");
    QTest::addColumn<int>("resets");

    QTest::newRow("below capacity") << QVector<int> { 2, 1 } << 3 << 0 << 0;
    QTest::newRow("one batch overflows") << QVector<int> { 3, 4 } << 5 << 2 << 0;
    QTest::newRow("wraps round several times") << QVector<int> { 4, 4, 4, 4 } << 5 << 11 << 0;
    QTest::newRow("full, then one more") << QVector<int> { 5, 1 } << 5 << 1 << 0;
    QTest::newRow("a batch larger than the model") << QVector<int> { 2, 7 } << 5 << 4 << 1;
}

void TestTraffic::modelKeepsTheNewestFrames()
{
    QFETCH(QVector<int>, batches);
    QFETCH(int, rows);
    QFETCH(int, oldest);
    QFETCH(int, resets);

    TrafficModel model(5);
    // Counts the model resets, which the data expects only when a single append exceeds the
    // capacity.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    int next = 0;
    for (int size : batches) {
        QVector<TrafficFrame> batch;
        for (int i = 0; i < size; ++i)
            batch.append(frameAt(qint64(next++) * 1000000));
        model.append(batch);
    }
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(reset.count(), resets);
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(model.frame(row).monotonicNs, qint64(oldest + row) * 1000000);
        // Every frame but the very first one came 1 ms after the previous.
        QCOMPARE(model.gapNs(row), oldest + row == 0 ? qint64(-1) : qint64(1000000));
    }
    // The time column shows seconds with six decimals. With batches {2, 7}, next ends at 9 and the
    // last frame is at 8 ms, so the column reads "0.008000".
    QCOMPARE(model.data(model.index(rows - 1, TrafficModel::TimeColumn)).toString(),
             QString::number((next - 1) / 1000.0, 'f', 6));
}

// Each `expected` entry must appear among the decoded fields in the given order, but other fields
// may sit between them. fromHex skips the spaces, which only group the bytes. In the RTU rows, the
// checksum bytes 2a 32 are read low byte first, so the checksum is shown as 0x322a. The bad row
// keeps the same payload, so the computed value does not change. In the exception row, 0x90 is
// 0x10 with the top bit set. The truncated request declares length 4 but has only one byte after
// the function code, and that byte is kept as "Other data".
void TestTraffic::detailDecodesTheFrame_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // "label=value" pairs, in order

    const int tcp = int(FrameTransport::Tcp);
    const int rtu = int(FrameTransport::Rtu);
    const int request = int(FrameDirection::Request);
    const int reply = int(FrameDirection::Reply);
    QTest::newRow("TCP read request")
        << tcp << request << QByteArray::fromHex("002a000000060103060000 20")
        << QStringList {
               "Transaction id=0x002a (42)",           "Protocol id=0",         "Length=6", "Unit=1",
               "Function=0x03 Read Holding Registers", "Address=0x0600 (1536)", "Count=32"
           };
    QTest::newRow("RTU read reply with its checksum")
        << rtu << reply << QByteArray::fromHex("01030400010002 2a32")
        << QStringList { "CRC received=0x322a",
                         "CRC computed=0x322a (matches)",
                         "Unit=1",
                         "Byte count=4",
                         "Value 1=0x0001 (1)",
                         "Value 2=0x0002 (2)" };
    QTest::newRow("RTU reply with a bad checksum")
        << rtu << reply << QByteArray::fromHex("01030400010002 0000")
        << QStringList { "CRC received=0x0000", "CRC computed=0x322a (differs)" };
    QTest::newRow("exception reply") << tcp << reply << QByteArray::fromHex("0007000000030190 02")
                                     << QStringList { "Function=0x90 Write Multiple Registers",
                                                      "Exception code=0x02 Illegal Data Address" };
    QTest::newRow("write multiple request")
        << tcp << request << QByteArray::fromHex("000100000009011007000001 02 0005")
        << QStringList { "Address=0x0700 (1792)", "Count=1", "Byte count=2", "Value 1=0x0005 (5)" };
    QTest::newRow("read and write request")
        << tcp << request << QByteArray::fromHex("00010000000f011706000002 0700 0001 02 0009")
        << QStringList { "Read address=0x0600 (1536)", "Read count=2", "Write address=0x0700 (1792)",
                         "Write count=1", "Value 1=0x0009 (9)" };
    QTest::newRow("truncated request keeps the rest as data")
        << tcp << request << QByteArray::fromHex("000100000004010306")
        << QStringList { "Function=0x03 Read Holding Registers", "Other data=06" };
}

// Runs decode() on the raw bytes and collects fields() as "label=value" strings. It then walks
// `expected` with indexOf, starting each search just after the previous match, so the fields must
// keep their order.
void TestTraffic::detailDecodesTheFrame()
{
    QFETCH(int, transport);
    QFETCH(int, direction);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    TrafficFrame frame;
    frame.transport = FrameTransport(transport);
    frame.direction = FrameDirection(direction);
    frame.bytes = bytes;
    frame.decode();
    QStringList seen;
    for (const auto &field : TrafficModel::fields(frame))
        seen << field.first + QLatin1Char('=') + field.second;
    int at = 0;
    for (const QString &line : expected) {
        const int found = seen.indexOf(line, at);
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("%1 missing in order from: %2").arg(line, seen.join(" | "))));
        at = found + 1;
    }
    // Whatever the frame holds, the last field is the whole frame as space-separated hex.
    QCOMPARE(seen.last(), QStringLiteral("Bytes=") + QString::fromLatin1(bytes.toHex(' ')));
}

// A value of -1 for unit or function sets no restriction, as the "everything" row shows. `rows`
// lists source rows of the kinds table below. Rows 1, 3 and 4 are the error rows: an exception
// reply, a bad checksum and a timeout.
void TestTraffic::filterPicksRows_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("errorsOnly");
    QTest::addColumn<QVector<int>>("rows");

    QTest::newRow("everything") << -1 << -1 << false << QVector<int> { 0, 1, 2, 3, 4, 5 };
    QTest::newRow("unit 2") << 2 << -1 << false << QVector<int> { 2, 3 };
    // The exception reply (0x83) belongs to its function.
    QTest::newRow("function 0x03") << -1 << 0x03 << false << QVector<int> { 0, 1, 2, 4 };
    QTest::newRow("errors only") << -1 << -1 << true << QVector<int> { 1, 3, 4 };
    QTest::newRow("errors of unit 1, function 0x03") << 1 << 0x03 << true << QVector<int> { 1, 4 };
}

void TestTraffic::filterPicksRows()
{
    QFETCH(int, unit);
    QFETCH(int, function);
    QFETCH(bool, errorsOnly);
    QFETCH(QVector<int>, rows);

    // One frame of each error kind, plus clean frames from three units.
    const struct
    {
        int unit, function, exception;
        FrameCrc crc;
        FrameError error;
    } kinds[] = {
        { 1, 0x03, 0, FrameCrc::Ok, FrameError::None },
        { 1, 0x83, 2, FrameCrc::Ok, FrameError::None },
        { 2, 0x03, 0, FrameCrc::Ok, FrameError::None },
        { 2, 0x10, 0, FrameCrc::Bad, FrameError::None },
        { 1, 0x03, 0, FrameCrc::NotApplicable, FrameError::Timeout },
        { 3, 0x06, 0, FrameCrc::Ok, FrameError::None },
    };
    QVector<TrafficFrame> frames;
    for (const auto &kind : kinds) {
        // Frames are stamped 0 to 5 ns, in table order.
        TrafficFrame frame = frameAt(frames.size());
        frame.unit = kind.unit;
        frame.function = kind.function;
        frame.exceptionCode = kind.exception;
        frame.crc = kind.crc;
        frame.error = kind.error;
        frames.append(frame);
    }
    TrafficModel model(10);
    TrafficFilter filter;
    filter.setSourceModel(&model);
    // The filter is set up before the frames arrive, so the test checks that rows inserted later
    // are filtered as they come in.
    filter.setUnit(unit);
    filter.setFunction(function);
    filter.setErrorsOnly(errorsOnly);
    model.append(frames);
    QVector<int> shown;
    // Maps each visible row back to its source row, so the expected lists can name rows of the
    // kinds table.
    for (int row = 0; row < filter.rowCount(); ++row)
        shown.append(filter.mapToSource(filter.index(row, 0)).row());
    QCOMPARE(shown, rows);
}

// Returns false at the first step that fails, so the calling QVERIFY stops the test. In
// PassThrough mode the window settings point at the simulated drive's gateway port on localhost.
// The other modes keep the settings the fixture opened with.
bool TestTraffic::openConnected(Mode mode)
{
    fixture = std::make_unique<ConnectedWindow>(QStringList {
        QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--gateway"), QStringLiteral("0") });
    if (!fixture->start() || !fixture->open())
        return false;
    if (mode == PassThrough)
        fillSettings(fixture->window(), PassThrough, QStringLiteral("127.0.0.1"),
                     fixture->drive().gatewayPort());
    // Nothing listens before the view is opened.
    if (!fixture->connect() || connection()->trafficObserver())
        return false;
    button(fixture->window(), "btnTraffic")->click();
    // Waits until the dialog is actually shown on screen, not just created.
    return dialog() && QTest::qWaitForWindowExposed(dialog());
}

// The loop stops one short of the last row, so row + 1 always exists when a match is returned. The
// function does not check that row + 1 is a reply, so callers check that themselves. It returns -1
// when no row matches.
int TestTraffic::requestRow(int function, int address, int from) const
{
    const TrafficModel *model = dialog()->model();
    for (int row = from; row + 1 < model->rowCount(); ++row) {
        const TrafficFrame &frame = model->frame(row);
        if (frame.direction == FrameDirection::Request && frame.function == function
            && frame.address == address)
            return row;
    }
    return -1;
}

void TestTraffic::statusReadsAppearDecoded()
{
    QVERIFY(openConnected(TCP));
    const TrafficModel *model = dialog()->model();
    // Waits up to 5 s for the window's periodic status read to be captured.
    QVERIFY(waitFor([&] { return requestRow(0x03, RegisterMap::StatusRead.address) >= 0; }, 5000));
    const int row = requestRow(0x03, RegisterMap::StatusRead.address);
    const TrafficFrame &request = model->frame(row);
    const TrafficFrame &reply = model->frame(row + 1);
    QCOMPARE(request.count, RegisterMap::StatusRead.count);
    // Frames sent over Modbus TCP carry no checksum.
    QCOMPARE(request.crc, FrameCrc::NotApplicable);
    QCOMPARE(reply.direction, FrameDirection::Reply);
    QCOMPARE(reply.function, 0x03);
    // A read reply holds no address or count of its own. Equal values here show that the reply was
    // paired with the request before it.
    QCOMPARE(reply.address, RegisterMap::StatusRead.address);
    QCOMPARE(reply.count, RegisterMap::StatusRead.count);
    QCOMPARE(reply.error, FrameError::None);
    // 7 bytes of TCP header, then the function code and the byte count, then 2 bytes per register.
    // With the 32 registers this request asks for, that is 7 + 2 + 64 = 73 bytes.
    QCOMPARE(reply.bytes.size(), 7 + 2 + 2 * RegisterMap::StatusRead.count);
    QCOMPARE(model->data(model->index(row, TrafficModel::FunctionColumn)).toString(),
             QStringLiteral("0x03 Read Holding Registers"));
    QCOMPARE(model->data(model->index(row, TrafficModel::AddressColumn)).toString(),
             QStringLiteral("0x0600"));

    // A click on the request's row shows it field by field.
    auto *view = child<QTableView>(dialog(), "trafficView");
    // The view shows the filter, not the model, so the source index is mapped before its rectangle
    // is taken.
    const QModelIndex shown
        = dialog()->filter()->mapFromSource(model->index(row, TrafficModel::AddressColumn));
    // Scrolls first, because the rectangle of a row outside the viewport could not be clicked.
    view->scrollTo(shown);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(shown).center());
    auto *detail = child<QTreeWidget>(dialog(), "treeTrafficDetail");
    QStringList fields;
    for (int i = 0; i < detail->topLevelItemCount(); ++i)
        fields << detail->topLevelItem(i)->text(0) + QLatin1Char('=') + detail->topLevelItem(i)->text(1);
    QVERIFY2(fields.contains(QStringLiteral("Address=0x0600 (1536)")), qPrintable(fields.join(" | ")));
    QVERIFY(fields.contains(QStringLiteral("Count=32")));
    QVERIFY(fields.contains(QStringLiteral("Protocol id=0")));

    // Closed, the view takes nothing from the connection any more.
    dialog()->close();
    // Closing the dialog detaches it from the connection's traffic observer.
    QVERIFY(!connection()->trafficObserver());
}

void TestTraffic::badChecksumShowsUnderErrorsOnly()
{
    // This test goes through the gateway. The first status request there reports an Ok checksum,
    // which shows that these frames do carry one.
    QVERIFY(openConnected(PassThrough));
    const TrafficModel *model = dialog()->model();
    QVERIFY(waitFor([&] { return requestRow(0x03, RegisterMap::StatusRead.address) >= 0; }, 5000));
    QCOMPARE(model->frame(requestRow(0x03, RegisterMap::StatusRead.address)).crc, FrameCrc::Ok);
    // Asks the simulated drive to send bad checksums from now on. The lambda below counts the bad
    // frames the model holds at the moment it is called.
    QVERIFY(fixture->drive().ok(QStringLiteral("fault badcrc")));
    const auto badRows = [model] {
        int bad = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            bad += model->frame(row).crc == FrameCrc::Bad;
        return bad;
    };
    QVERIFY(waitFor([&] { return badRows() > 0; }, 5000));

    // Ticks "Errors only" through a real click on the checkbox.
    QTest::mouseClick(child<QCheckBox>(dialog(), "checkBoxTrafficErrors"), Qt::LeftButton);
    const TrafficFilter *filter = dialog()->filter();
    QVERIFY(filter->rowCount() >= 1);
    // At least one row is shown, but fewer than all, so the filter really hides clean frames.
    QVERIFY(filter->rowCount() < model->rowCount());
    int badShown = 0;
    for (int row = 0; row < filter->rowCount(); ++row) {
        const TrafficFrame &frame = model->frame(filter->mapToSource(filter->index(row, 0)).row());
        QVERIFY(TrafficModel::isError(frame));
        badShown += frame.crc == FrameCrc::Bad;
    }
    // Every bad-checksum frame in the model is among the filtered rows, and none is hidden.
    QCOMPARE(badShown, badRows());
    // Turns the fault off again so that later tests get good checksums.
    QVERIFY(fixture->drive().ok(QStringLiteral("fault none")));
}

void TestTraffic::pauseHoldsTheViewAndResumeCatchesUp()
{
    QVERIFY(openConnected(TCP));
    const TrafficModel *model = dialog()->model();
    QVERIFY(waitFor([&] { return model->rowCount() > 0; }, 5000));
    QAbstractButton *pause = button(dialog(), "btnTrafficPause");
    // The first click pauses the view. New frames then pile up as waiting, and the model stays at
    // heldRows.
    QTest::mouseClick(pause, Qt::LeftButton);
    const int heldRows = model->rowCount();
    QVERIFY(waitFor([&] { return dialog()->waitingCount() >= 10; }, 5000));
    QCOMPARE(model->rowCount(), heldRows);

    // The second click resumes. All waiting frames go into the model at once, so the waiting count
    // drops straight to 0.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(dialog()->waitingCount(), 0);
    QVERIFY(model->rowCount() >= heldRows + 10);
    // What waited went in first, then what came since: the time only goes on.
    for (int row = 1; row < model->rowCount(); ++row)
        QVERIFY(model->frame(row).monotonicNs >= model->frame(row - 1).monotonicNs);
    // After resuming, frames keep arriving live.
    QVERIFY(waitFor([&] { return model->rowCount() > heldRows + 20; }, 5000));
}

// The extension of the name picks the format. A folder that does not exist makes the save fail.
void TestTraffic::saveWritesTheTrace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");

    QTest::newRow("pcapng") << QStringLiteral("trace.pcapng") << true;
    QTest::newRow("text") << QStringLiteral("trace.txt") << true;
    QTest::newRow("into a missing folder") << QStringLiteral("missing/trace.pcapng") << false;
}

void TestTraffic::saveWritesTheTrace()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);

    QVERIFY(openConnected(TCP));
    const TrafficModel *model = dialog()->model();
    QVERIFY(waitFor([&] { return model->rowCount() >= 6; }, 5000));
    // Pauses first so the model stops changing while the trace is written and counted.
    QTest::mouseClick(button(dialog(), "btnTrafficPause"), Qt::LeftButton);
    const QString path = fixture->filePath(name);
    QCOMPARE(dialog()->saveTo(path), saved);
    const QString message = fixture->window()->statusBar()->currentMessage();
    // The save includes frames still waiting behind the pause, so the expected total adds them to
    // the model's rows.
    const int frames = model->rowCount() + dialog()->waitingCount();
    if (!saved) {
        QVERIFY2(message.startsWith(QStringLiteral("The traffic could not be saved to ")),
                 qPrintable(message));
        // A failed save leaves no file behind.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(message, QStringLiteral("Saved the traffic to %1 (%2 frames).").arg(path).arg(frames));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".txt"))) {
        // The text trace has one line per frame. Trimming drops the final newline, which would
        // otherwise add an empty line.
        const QList<QByteArray> lines = bytes.trimmed().split('\n');
        QCOMPARE(lines.size(), frames);
        QVERIFY(lines.first().contains("fc 0x03"));
        return;
    }
    // The file is read back with the test's own pcapng reader, which leaves `error` empty on
    // success.
    const PcapngFile trace = PcapngFile::parse(bytes);
    QVERIFY2(trace.error.isEmpty(), qPrintable(trace.error));
    QCOMPARE(trace.packets.size(), frames);
    // Modbus TCP goes out inside IPv4/TCP: the segment ends with the frame's bytes.
    QVERIFY(trace.packets.first().data.endsWith(model->frame(0).bytes));
}

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(TestTraffic)
#include "tst_traffic.moc"
