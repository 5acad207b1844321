// The live charts: the strip chart on its own, the scaling of status values,
// and the window's charts fed by the status reads of the simulated drive.
#include "appsettings.h"
#include "axochart.h"
#include "axochartview.h"
#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "chartexport.h"
#include "charthistory.h"
#include "chartscaling.h"
#include "charttimeline.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "connectparam.h"
#include "filedialoganswer.h"
#include "modbustcp.h"
#include "panelfixture.h"
#include "registermap.h"
#include "simdrive.h"
#include "threadsignalspy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMap>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <limits>
#include <memory>

using QtCharts::QLineSeries;

// The newest point drawn, or none while the series is still empty (the
// QTRY_ macros look before the first refresh).
static QPointF newestPoint(const QLineSeries *series)
{
    // Copies the series' points and returns the last one. For an empty series it returns a NaN
    // pair, which compares unequal to any real point, so a QTRY_ comparison keeps retrying instead
    // of reading from an empty vector.
    const QVector<QPointF> points = series->pointsVector();
    return points.isEmpty() ? QPointF(qQNaN(), qQNaN()) : points.last();
}

// Lets QTest::addColumn and QFETCH carry std::optional<int> through the data table. An empty
// optional marks the rows where no percentage may be produced.
Q_DECLARE_METATYPE(std::optional<int>)

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    // Starts the shared fixture once for the whole run. Every window test after it talks to the
    // same simulated drive.
    void initTestCase();
    void cleanupTestCase();

    // Worked rows for ChartScaling::positionPercent: the position, the range ends, and the
    // expected whole percentage or no value.
    void positionPercent_data();
    void positionPercent();
    // percentOf must give no value for a zero maximum, and must keep the sign otherwise.
    void percentOfZeroMaximumIsSkipped();

    // Feeds one chart past its ring capacity, then checks the kept span, the live axis and the
    // thinned zoomed-out trace.
    void historyStaysBounded();
    void traceSegments_data();
    void traceSegments();
    void csvOfVisibleSpan();
    void drawsNewestSamplesWhileStreaming();
    void clearKeepsTimeAxis();
    void zeroRangeIsIgnored();
    void viewPassesTextColourOn();
    void viewShowsWhatLiesBehindIt();
    void axisTitlesBesideTheirAxes();

    // From here on the tests share the window, the thread and the drive's registers, and each
    // relies on what the ones before it left. QtTest runs private slots in declaration order, so
    // reordering these breaks the later ones.
    void windowSetUp();
    void plotsPercentOfMotorRange();
    void zeroLimitsStopOnlyTheirPlots();
    void stopAndStartReading();
    // Each test from here to the end calls resetScope or checks the scope state the previous one
    // left.
    void pauseFreezesViewWhileSamplesArrive();
    void wheelZoomsAllCharts_data();
    void wheelZoomsAllCharts();
    void dragPansAllCharts();
    void cursorShowsSampleUnderMouse();
    void exportsVisibleSpan();
    void titlesFollowLanguage();

private:
    // Finds the view by object name and returns its chart. Returns nullptr when the view is
    // missing or its chart is not an AXOChart.
    AXOChart *windowChart(const char *viewName) const;
    AXOChartView *windowView(const char *viewName) const;
    // The view's point over the plot, fraction of the way across it, halfway up.
    static QPoint plotPoint(AXOChartView *view, double fraction);
    // Sends a synthetic wheel event straight to the viewport, so the zoom has happened when the
    // call returns. A vertical angle of 120 is one notch.
    static void turnWheel(AXOChartView *view, const QPoint &at, int angle);
    // A move with held set to LeftButton, between a press and a release, is how the tests drag.
    static void moveMouse(AXOChartView *view, const QPoint &to, Qt::MouseButtons held = Qt::NoButton);
    // Back to the live view over the default span.
    void resetScope();
    QAbstractButton *button(const char *name) const;
    // Delegates to PanelFixture with the shared thread. Tests call it after changing the drive's
    // motor registers.
    bool readRegion(int address, int count);
    // Counts the drive's logged requests that start with the status-read prefix. Callers clear the
    // log first, so the count covers only their own wait.
    int statusReads();

    // Constructed with command-line style arguments and started in initTestCase, before any test
    // slot runs.
    ConnectedWindow fixture { { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"),
                                QStringLiteral("0") } };
    // Created in windowSetUp and owned here, so earlier tests run without it. It is closed in
    // cleanupTestCase.
    std::unique_ptr<AXOControlWindow> window;
    // Obtained from CommunicationThread::getCommunicationThreadHandler and not owned by the test.
    // It stays null until windowSetUp runs.
    CommunicationThread *thread = nullptr;
};

void TestCharts::initTestCase()
{
    QVERIFY(fixture.start());
}

void TestCharts::cleanupTestCase()
{
    // The window is null when windowSetUp never ran, for example when only the stand-alone chart
    // tests are selected.
    if (window)
        window->close();
}

// Worked rows for the percentage of a range. 5000 in 0..20000 is 25. -1 is -0.005 and truncates
// toward zero to 0, where flooring would give -1. -400 gives -2. (1500-1000)/(3000-1000) is 25. A
// reversed range 20000..0 puts 5000 at 75. Equal ends give no value. The full int range must not
// overflow when max - min is taken. A position of INT_MAX in 0..1 is expected to saturate at
// INT_MAX rather than wrap.
void TestCharts::positionPercent_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<std::optional<int>>("percent");

    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    QTest::newRow("quarter") << 5000 << 0 << 20000 << std::optional<int>(25);
    QTest::newRow("just below truncates to 0") << -1 << 0 << 20000 << std::optional<int>(0);
    QTest::newRow("further below") << -400 << 0 << 20000 << std::optional<int>(-2);
    QTest::newRow("full") << 20000 << 0 << 20000 << std::optional<int>(100);
    QTest::newRow("offset range") << 1500 << 1000 << 3000 << std::optional<int>(25);
    QTest::newRow("reversed range") << 5000 << 20000 << 0 << std::optional<int>(75);
    QTest::newRow("empty range") << 5000 << 1000 << 1000 << std::optional<int>();
    QTest::newRow("both zero") << 0 << 0 << 0 << std::optional<int>();
    QTest::newRow("whole 32-bit range") << highest << lowest << highest << std::optional<int>(100);
    QTest::newRow("far outside a small range") << highest << 0 << 1 << std::optional<int>(highest);
}

void TestCharts::positionPercent()
{
    QFETCH(int, position);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(std::optional<int>, percent);
    QCOMPARE(ChartScaling::positionPercent(position, min, max), percent);
}

void TestCharts::percentOfZeroMaximumIsSkipped()
{
    // 300 of 1200 is 25 %, and -300 is -25 %. A zero maximum yields an empty optional, not
    // infinity.
    QVERIFY(!ChartScaling::percentOf(300, 0).has_value());
    QCOMPARE(ChartScaling::percentOf(300, 1200).value(), 25.0f);
    QCOMPARE(ChartScaling::percentOf(-300, 1200).value(), -25.0f);
}

// More samples than the ring holds: the oldest go, the size stays, and the
// whole history zoomed out draws a few points per pixel column, spikes kept.
void TestCharts::historyStaysBounded()
{
    // The view takes the chart through setChart, so the heap-allocated chart is not deleted here.
    AXOChartView view;
    auto *chart = new AXOChart;
    view.setChart(chart);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const int extra = 5000;
    // Five thousand samples more than the ring holds, 100 ms apart. The oldest kept sample is
    // index 5000, at 500000 ms.
    const int total = AXOChart::HistoryCapacity + extra;
    for (int i = 0; i < total; ++i) {
        // All values are 0..99 except one spike of 5000, three thousand samples before the end.
        // The spike must survive the thinning checked below.
        chart->addSample(qint64(i) * 100, i == total - 3000 ? 5000 : i % 100);
        // Lets the chart's refresh timer run during the long feed, as it would while streaming.
        if (i % 1000 == 0)
            QCoreApplication::processEvents();
    }
    const ChartHistory &history = chart->history();
    QCOMPARE(history.size(), AXOChart::HistoryCapacity);
    QCOMPARE(history.capacity(), AXOChart::HistoryCapacity);
    QCOMPARE(history.oldest().ms, qint64(extra) * 100);
    QCOMPARE(history.newest().ms, qint64(total - 1) * 100);
    // The last sample has index total - 1, so its value is (total - 1) % 100.
    QCOMPARE(chart->lastY(), double((total - 1) % 100));

    // Live: the newest sample at the right edge (0 s), the span 10 s wide.
    QTRY_COMPARE(chart->axisXValues()->max(), 0.0);
    QCOMPARE(chart->axisXValues()->min(), -10.0);
    // x is measured in seconds before the newest sample, so the newest point sits at x = 0.
    QTRY_COMPARE(newestPoint(chart->lineSeries()), QPointF(0, chart->lastY()));

    // Zoomed out as far as it goes: the whole history, thinned.
    for (int notch = 0; notch < 40; ++notch)
        chart->timeline()->zoom(1.25, history.newest().ms, history.oldest().ms);
    QCOMPARE(chart->timeline()->spanMs(), history.newest().ms - history.oldest().ms);
    // The whole history is capacity - 1 intervals of 100 ms, so the axis starts (capacity - 1) /
    // 10 seconds before the newest sample.
    QTRY_COMPARE(chart->axisXValues()->min(), -(AXOChart::HistoryCapacity - 1) / 10.0);
    const QVector<QPointF> points = chart->lineSeries()->pointsVector();
    // The thinned series may hold at most two points per pixel of plot width, plus four.
    QVERIFY2(points.size() <= 2 * int(chart->plotArea().width()) + 4,
             qPrintable(QString::number(points.size())));
    // The thinning must keep the 5000 spike, not average it away.
    QVERIFY(std::any_of(points.cbegin(), points.cend(), [](const QPointF &p) { return p.y() == 5000; }));
}

void TestCharts::traceSegments_data()
{
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<int>>("segmentSizes");

    // Twenty samples 100 ms apart, 0..1900 ms.
    QVector<qint64> regular;
    for (int i = 0; i < 20; ++i)
        regular.append(i * 100);
    QVector<qint64> paused = regular;
    // Five more at 30000..30400 ms. The 28100 ms jump from 1900 ms is expected to split the trace.
    for (int i = 0; i < 5; ++i)
        paused.append(30000 + i * 100);
    QVector<qint64> slowCycle;
    // Six samples 5050 ms apart, one segment in the expected sizes. Steady slow spacing alone does
    // not count as a hole.
    for (int i = 0; i < 6; ++i)
        slowCycle.append(i * 5050);
    QVector<qint64> twoPauses = paused;
    // A jump from 30400 to 60000 ms starts a third segment of two samples.
    twoPauses.append(60000);
    twoPauses.append(60100);

    QTest::newRow("status read every 100 ms") << regular << 100 << QVector<int> { 20 };
    QTest::newRow("a pause of the read leaves a hole") << paused << 100 << QVector<int> { 20, 5 };
    QTest::newRow("a slow read cycle is no gap") << slowCycle << 100 << QVector<int> { 6 };
    QTest::newRow("two holes") << twoPauses << 100 << QVector<int> { 20, 5, 2 };
    // 20 samples over 5 columns: first, lowest, highest and last of each.
    QTest::newRow("thinned to the columns") << regular << 5 << QVector<int> { 5 * 4 };
}

void TestCharts::traceSegments()
{
    QFETCH(QVector<qint64>, times);
    QFETCH(int, columns);
    QFETCH(QVector<int>, segmentSizes);

    // A capacity of 100 holds every row's samples, so nothing is dropped before the segments are
    // taken.
    ChartHistory history(100);
    for (int i = 0; i < times.size(); ++i)
        history.append(times.at(i), i % 4 == 1 ? 100 : i % 4 == 2 ? -100 : i);
    // The arguments are the first and last index, the reference time and the pixel columns. Using
    // the newest time as reference makes the newest x equal 0.
    const QVector<QVector<QPointF>> lines
        = ChartTrace::segments(history, 0, history.size() - 1, times.last(), columns);
    QVector<int> sizes;
    for (const QVector<QPointF> &line : lines)
        sizes.append(line.size());
    QCOMPARE(sizes, segmentSizes);
    // Seconds before the newest sample, in time order.
    QCOMPARE(lines.last().last().x(), 0.0);
    // Every row starts at 0 ms, so the first point lies times.last() / 1000 seconds before the
    // newest.
    QCOMPARE(lines.first().first().x(), -times.last() / 1000.0);
}

// Three charts sampled together, the position chart missing one read; a
// German locale must not turn the decimal points into commas.
void TestCharts::csvOfVisibleSpan()
{
    // Saving the default and restoring it before any QCOMPARE matters because a failing QCOMPARE
    // returns at once. That would leave the German locale set for the later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ChartTimeline timeline;
    ChartHistory position(100), speed(100), current(100);
    for (int i = 0; i <= 30; ++i) {
        // Odd samples come 5 ms late, which gives the third decimal something to show. For
        // example, i = 25 falls at 26005 ms.
        const qint64 ms = 1000 + i * 1000 + (i % 2) * 5;
        // Position misses i = 25, so its cell on that row must stay empty while the other charts
        // fill theirs.
        if (i != 25)
            position.append(ms, 12.5 + i);
        speed.append(ms, -i);
        current.append(ms, 100 * i);
        timeline.noteSample(ms);
    }
    const QList<QByteArray> lines = ChartExport::csv({ { QStringLiteral("position (%)"), &position },
                                                       { QStringLiteral("speed (r/200/s)"), &speed },
                                                       { QStringLiteral("current (mA)"), &current } },
                                                     timeline)
                                        .split('\n');
    QLocale::setDefault(previous);

    QCOMPARE(lines.first(), QByteArray("time (s),time of day,position (%),speed (r/200/s),current (mA)"));
    QCOMPARE(lines.last(), QByteArray()); // ends with a line break
    // The last 10 s, both ends in: the samples of 21 .. 31 s.
    QCOMPARE(lines.size(), 1 + 11 + 1);
    const QList<QByteArray> first = lines.at(1).split(',');
    QCOMPARE(first.size(), 5);
    // The first kept row is i = 20 at 21000 ms, 10000 ms before the newest sample at 31000 ms.
    QCOMPARE(first.at(0), QByteArray("-10.000"));
    // The time-of-day column is ISO 8601 with milliseconds. It must map back to the timeline's
    // epoch time of the sample.
    const QDateTime clock = QDateTime::fromString(QString::fromLatin1(first.at(1)), Qt::ISODateWithMs);
    QVERIFY2(clock.isValid(), first.at(1).constData());
    QCOMPARE(clock.toMSecsSinceEpoch(), timeline.toEpochMs(21000));
    // i = 20 gives a position of 12.5 + 20, a speed of -20 and a current of 100 × 20.
    QCOMPARE(first.mid(2), QList<QByteArray>({ "32.5", "-20", "2000" }));
    QCOMPARE(lines.at(6).split(',').mid(0, 1), QList<QByteArray>({ "-4.995" }));
    // Row 6 is i = 25: 26005 ms is -4.995 s, and the position cell is empty.
    QCOMPARE(lines.at(6).split(',').mid(2), QList<QByteArray>({ "", "-25", "2500" }));
    QCOMPARE(lines.at(11).split(',').at(0), QByteArray("0.000"));

    // Paused and moved back, the span is what is written, not the newest samples.
    timeline.pan(-5000, position.oldest().ms);
    const QByteArray moved = ChartExport::csv({ { QStringLiteral("speed"), &speed } }, timeline);
    QVERIFY(moved.contains("\n-6.000,"));
    QVERIFY(!moved.contains("\n-4.995,"));
}

void TestCharts::drawsNewestSamplesWhileStreaming()
{
    AXOChartView view;
    auto *chart = new AXOChart;
    chart->setAxisYRange(0, 100);
    view.setChart(chart);
    view.resize(400, 220);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // At the fastest read pace, a short spike every ten samples.
    for (int i = 0; i < 30; ++i) {
        // handleData takes no time, so the samples are placed by when they arrive; the 100 ms
        // waits space them. A spike of 100 at i = 5, 15 and 25 tests that short peaks are drawn
        // too.
        chart->handleData(i % 10 == 5 ? 100 : 10);
        QTest::qWait(100);
    }
    const QImage image = view.grab().toImage();
    const QRectF plot = chart->plotArea();
    const QColor lineColour = chart->lineSeries()->color();
    // Columns of the plot's right quarter where the line is drawn.
    int drawnColumns = 0;
    // The right quarter of the plot holds the newest samples. If drawing lagged behind the stream,
    // these columns would be empty.
    const int left = int(plot.left() + plot.width() * 3 / 4);
    for (int x = left; x < int(plot.right()) - 1; ++x) {
        for (int y = int(plot.top()); y < int(plot.bottom()); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // A summed RGB distance below 60 counts as the line colour, which allows for
            // antialiasing.
            if (qAbs(pixel.red() - lineColour.red()) + qAbs(pixel.green() - lineColour.green())
                    + qAbs(pixel.blue() - lineColour.blue())
                < 60) {
                ++drawnColumns;
                break;
            }
        }
    }
    // More than three quarters of the scanned columns must contain the line.
    QVERIFY2(drawnColumns > (int(plot.right()) - 1 - left) * 3 / 4,
             qPrintable(QString::number(drawnColumns)));
}

void TestCharts::clearKeepsTimeAxis()
{
    AXOChartView view;
    auto *chart = new AXOChart;
    view.setChart(chart);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 20; ++i)
        chart->addSample(i * 100, i);
    QTRY_COMPARE(chart->lineSeries()->count(), 20);
    // Recorded so that clearing can be shown not to restart the time axis.
    const double lastX = chart->lastX();

    // Empties the series and history but keeps lastX, and the live axis stays ending at 0.
    chart->clearData();
    QCOMPARE(chart->lineSeries()->count(), 0);
    QCOMPARE(chart->history().size(), 0);
    QCOMPARE(chart->lastX(), lastX);
    // Two refresh periods give the timer a chance to redraw from the empty history.
    QTest::qWait(2 * AXOChart::RefreshIntervalMs);
    QCOMPARE(chart->lineSeries()->count(), 0);
    QCOMPARE(chart->axisXValues()->max(), 0.0);

    chart->addSample(2500, 7);
    QTRY_COMPARE(chart->lineSeries()->count(), 1);
    // The new sample at 2500 ms is drawn at the live right edge. lastX grows past the cleared
    // samples' value instead of starting over.
    QCOMPARE(chart->lineSeries()->at(0).x(), chart->axisXValues()->max());
    QVERIFY(chart->lastX() > lastX);
}

void TestCharts::zeroRangeIsIgnored()
{
    AXOChart chart;
    chart.setAxisYRange(0, 500);
    chart.setAxisY2Range(-5, 5);
    // A range whose ends are equal is dropped and leaves the previous range in place, on both
    // axes.
    chart.setAxisYRange(0, 0);
    chart.setAxisY2Range(0, 0);
    QCOMPARE(chart.axisYValues()->max(), 500.0);
    QCOMPARE(chart.axisY2Values()->min(), -5.0);
    // A valid range is still applied after the ignored ones.
    chart.setAxisY2Range(0, 20);
    QCOMPARE(chart.axisY2Values()->max(), 20.0);
}

// The view draws a picture of what lies behind it instead of letting the
// window paint it; on screen it must look as if it were see-through, also
// after the style behind it changes.
void TestCharts::viewShowsWhatLiesBehindIt()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QGroupBox { background: #2d2d2d; border: 1px solid #999999; "
                                        "border-radius: 4px; }"));
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QGroupBox;
    layout->addWidget(box);
    auto *inner = new QVBoxLayout(box);
    auto *view = new AXOChartView;
    inner->addWidget(view);
    window.resize(400, 260);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A point of the view against one of the group box beside it.
    const auto onScreen = [&](const QPoint &at) {
        QCoreApplication::processEvents();
        // Grabs the real screen pixels of the window, not a widget render. Positions are scaled by
        // the device pixel ratio to index the shot.
        const QImage shot = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
        return shot.pixelColor(at * window.devicePixelRatioF());
    };
    // 4 px inside the view against 3 px outside it, on the group box's dark fill.
    const QPoint inView = view->mapTo(&window, QPoint(4, 4));
    const QPoint besideView = view->mapTo(&window, QPoint(-3, -3));
    // Waits until the style sheet has been painted before comparing.
    QTRY_COMPARE(onScreen(besideView), QColor(0x2d, 0x2d, 0x2d));
    QCOMPARE(onScreen(inView), onScreen(besideView));
    window.setStyleSheet(QStringLiteral("QGroupBox { background: #103050; }"));
    // After the style change, waits for the box to repaint before requiring the view to match it
    // again.
    QTRY_VERIFY(onScreen(besideView) != QColor(0x2d, 0x2d, 0x2d));
    QTRY_COMPARE(onScreen(inView), onScreen(besideView));
    // From the kept picture when only the chart is redrawn.
    view->viewport()->update();
    QCOMPARE(onScreen(inView), onScreen(besideView));
}

void TestCharts::viewPassesTextColourOn()
{
    AXOChartView view;
    auto *chart = new AXOChart;
    // A chart on its own defaults to opaque white text.
    QCOMPARE(chart->textColor(), QColor(255, 255, 255, 255));
    view.setChart(chart);
    // The view has no colour of its own until the property is set. Setting it pushes the colour to
    // the chart's text, axis labels and axis titles.
    QVERIFY(!view.textColor().isValid());
    view.setProperty("textColor", QColor(Qt::red));
    QCOMPARE(chart->textColor(), QColor(Qt::red));
    QCOMPARE(chart->axisY2Values()->labelsColor(), QColor(Qt::red));
    QCOMPARE(chart->axisYValues()->titleBrush().color(), QColor(Qt::red));
}

void TestCharts::axisTitlesBesideTheirAxes()
{
    // As narrow as a chart of the window at its minimum width.
    AXOChartView view;
    auto *chart = new AXOChart;
    chart->setAxisYRange(0, 2000);
    chart->setAxisY2Range(0, 100);
    chart->setAxisYTitle(QStringLiteral("Current(mA)"));
    chart->setAxisY2Title(QStringLiteral("Force(%)"));
    view.setChart(chart);
    // A narrow view: the labels must still fit in full and the titles beside them.
    view.resize(280, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Set after showing, so the colour has to reach titles that already exist.
    view.setProperty("textColor", QColor(Qt::red));
    QCoreApplication::processEvents();

    QMap<QString, QGraphicsSimpleTextItem *> titles;
    QStringList labels;
    // Axis titles are found as QGraphicsSimpleTextItem keyed by text. Visible QGraphicsTextItem
    // objects are collected as tick labels.
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *title = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            titles.insert(title->text(), title);
        if (auto *label = dynamic_cast<QGraphicsTextItem *>(item); label && label->isVisible())
            labels.append(label->toPlainText());
    }
    // The top label of 0..2000 must be shown in full, and no label may be shortened with an
    // ellipsis.
    QVERIFY2(labels.contains(QStringLiteral("2000.0")), qPrintable(labels.join(QLatin1Char(' '))));
    QVERIFY2(labels.filter(QStringLiteral("...")).isEmpty(), qPrintable(labels.join(QLatin1Char(' '))));

    const QRectF plot = chart->plotArea();
    QVERIFY(titles.contains(QStringLiteral("Current(mA)")));
    QVERIFY(titles.contains(QStringLiteral("Force(%)")));
    const QRectF left = titles.value(QStringLiteral("Current(mA)"))->sceneBoundingRect();
    const QRectF right = titles.value(QStringLiteral("Force(%)"))->sceneBoundingRect();
    // Upright along the axes, outside the labels, centred on the plot.
    QVERIFY(left.height() > left.width());
    // More than 30 px left of the plot, clear of the tick labels. The right title needs 20 px.
    QVERIFY(left.right() < plot.left() - 30);
    QVERIFY(right.left() > plot.right() + 20);
    QVERIFY(left.left() >= 0 && right.right() <= view.width());
    // Both titles are centred on the plot to within one pixel.
    QVERIFY(qAbs(left.center().y() - plot.center().y()) <= 1);
    QVERIFY(qAbs(right.center().y() - plot.center().y()) <= 1);
    QCOMPARE(titles.value(QStringLiteral("Force(%)"))->brush().color(), QColor(Qt::red));
}

AXOChart *TestCharts::windowChart(const char *viewName) const
{
    auto *view = window->findChild<AXOChartView *>(QLatin1String(viewName));
    return view ? qobject_cast<AXOChart *>(view->chart()) : nullptr;
}

QAbstractButton *TestCharts::button(const char *name) const
{
    return window->findChild<QAbstractButton *>(QLatin1String(name));
}

bool TestCharts::readRegion(int address, int count)
{
    return PanelFixture::readRegion(thread, address, count);
}

int TestCharts::statusReads()
{
    int count = 0;
    for (const QString &entry : fixture.drive().requests()) {
        if (entry.startsWith(QLatin1String("03:0x0600:32:")))
            ++count;
    }
    return count;
}

void TestCharts::windowSetUp()
{
    // The thread handler is fetched and aimed at the drive before the window is built, so the
    // window finds it ready. It is started only after the initial checks.
    thread = CommunicationThread::getCommunicationThreadHandler();
    fixture.aimThreadAtDrive();

    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    struct Expected
    {
        const char *view;
        double leftMax;
        const char *leftTitle;
        const char *rightTitle;
    };
    // Each chart's view name, left axis maximum and axis titles. The right axis runs up to 100 on
    // all three.
    const Expected charts[] = { { "widgetChartPosition", 100, "Position(%)", "Stroke(mm)" },
                                { "widgetChartSpeed", 100, "Speed(r/200/s)", "Speed(%)" },
                                { "widgetChartCurrent", 500, "Current(mA)", "Force(%)" } };
    for (const Expected &expected : charts) {
        AXOChart *chart = windowChart(expected.view);
        QVERIFY2(chart, expected.view);
        QCOMPARE(chart->axisYValues()->min(), 0.0);
        QCOMPARE(chart->axisYValues()->max(), expected.leftMax);
        QCOMPARE(chart->axisY2Values()->max(), 100.0);
        QCOMPARE(chart->axisYValues()->titleText(), QString::fromLatin1(expected.leftTitle));
        QCOMPARE(chart->axisY2Values()->titleText(), QString::fromLatin1(expected.rightTitle));
        QCOMPARE(chart->lineSeries()->count(), 0);
    }
    auto *cycle = window->findChild<QSpinBox *>(QStringLiteral("sBoxReadCycle"));
    // A read cycle of 50 in steps of 50. The box is disabled while reading runs, and the Stop
    // label shows that it does.
    QCOMPARE(cycle->value(), 50);
    QCOMPARE(cycle->singleStep(), 50);
    QVERIFY(!cycle->isEnabled());
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("Stop"));

    // The spy exists before start(), so the connect result cannot be emitted unseen. It is awaited
    // for up to 5 s.
    ThreadSignalSpy connected(thread, &CommunicationThread::connectInterfaceResultSignal);
    thread->start();
    QVERIFY(connected.waitForSignal(5000));
}

void TestCharts::plotsPercentOfMotorRange()
{
    QVERIFY(thread && thread->communicationStatus());
    // Position range 0 .. 20000 (two words each, high first), speed and current maxima.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0301 0 0 0 20000 400 1000")));
    // Position 5000 (two words), speed 200 and current 250. Position plots 5000/20000 = 25 %. The
    // speed and current charts plot raw values. The spin boxes show 200/400 = 50 % and 250/1000 =
    // 25 %.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0609 0 5000 200 250")));
    QVERIFY(readRegion(RegisterMap::MotorRead.address, RegisterMap::MotorRead.count));

    AXOChart *position = windowChart("widgetChartPosition");
    AXOChart *speed = windowChart("widgetChartSpeed");
    AXOChart *current = windowChart("widgetChartCurrent");
    QTRY_COMPARE_WITH_TIMEOUT(position->lastY(), 25.0, 5000);
    QTRY_COMPARE(speed->lastY(), 200.0);
    QTRY_COMPARE(current->lastY(), 250.0);
    QTRY_COMPARE(window->findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxCurrentSpeed"))->value(), 50.0);
    QTRY_COMPARE(window->findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxCurrentForce"))->value(), 25.0);

    // One step below the minimum truncates toward zero.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0609 65535 65535")));
    QTRY_COMPARE_WITH_TIMEOUT(position->lastY(), 0.0, 5000);
    // More than two points, so the drawn series, not only lastY, ends at 0.
    QTRY_VERIFY(position->lineSeries()->count() > 2);
    QCOMPARE(position->lineSeries()->at(position->lineSeries()->count() - 1).y(), 0.0);
}

void TestCharts::zeroLimitsStopOnlyTheirPlots()
{
    QVERIFY(thread && thread->communicationStatus());
    auto *speedPercent = window->findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxCurrentSpeed"));
    auto *forcePercent = window->findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxCurrentForce"));
    QTRY_COMPARE(speedPercent->value(), 50.0);
    // Recorded to show that a zero current maximum leaves the force box untouched.
    const double forceBefore = forcePercent->value();

    // An empty position range and zero maxima; the status would give other percentages.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0301 0 1000 0 1000 0 0")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0609 0 500 100 125")));
    QVERIFY(readRegion(RegisterMap::MotorRead.address, RegisterMap::MotorRead.count));

    AXOChart *position = windowChart("widgetChartPosition");
    AXOChart *speed = windowChart("widgetChartSpeed");
    const double positionX = position->lastX();
    const double speedX = speed->lastX();
    // Waits for at least one second of new speed samples (5 × 0.2 s, less a float tolerance), so
    // many reads have seen the new registers.
    QTRY_VERIFY_WITH_TIMEOUT(speed->lastX() > speedX + 5 * 0.2 - 1e-9, 5000);
    QTRY_COMPARE(speed->lastY(), 100.0);
    // The position chart got no new sample, because the empty range gives no percentage. Both spin
    // boxes keep their values because a zero maximum gives none.
    QCOMPARE(position->lastX(), positionX);
    QCOMPARE(speedPercent->value(), 50.0);
    QCOMPARE(forcePercent->value(), forceBefore);
}

void TestCharts::stopAndStartReading()
{
    QVERIFY(thread && thread->communicationStatus());
    auto *cycle = window->findChild<QSpinBox *>(QStringLiteral("sBoxReadCycle"));
    AXOChart *speed = windowChart("widgetChartSpeed");

    // Stopping relabels the button Start and enables the cycle box.
    button("btnChartRead")->click();
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("Start"));
    QVERIFY(cycle->isEnabled());
    QTest::qWait(300); // a read already queued may still come back
    // The log is cleared only after the wait, so a late reply does not count against the stopped
    // state.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    const double frozenX = speed->lastX();
    QTest::qWait(1000);
    QCOMPARE(statusReads(), 0);
    QCOMPARE(speed->lastX(), frozenX);

    // Clearing while stopped empties all three plots.
    button("btnChartClear")->click();
    for (const char *view : { "widgetChartPosition", "widgetChartSpeed", "widgetChartCurrent" })
        QCOMPARE(windowChart(view)->lineSeries()->count(), 0);
    // Clearing empties the plots but keeps lastX, matching clearKeepsTimeAxis.
    QCOMPARE(speed->lastX(), frozenX);

    // The box only takes effect at a start: one read every 5 ticks of 50 ms.
    cycle->setValue(200);
    button("btnChartRead")->click();
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("Stop"));
    QVERIFY(!cycle->isEnabled());
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    QTest::qWait(3000);
    const int reads = statusReads();
    // 12 expected; the former cycle of 50 ms would give 30.
    QVERIFY2(reads >= 6 && reads <= 18, qPrintable(QString::number(reads)));
    QTRY_VERIFY(speed->lineSeries()->count() > 0);
    QVERIFY(speed->lastX() > frozenX);
}

AXOChartView *TestCharts::windowView(const char *viewName) const
{
    return window->findChild<AXOChartView *>(QLatin1String(viewName));
}

QPoint TestCharts::plotPoint(AXOChartView *view, double fraction)
{
    // The plot area is in chart coordinates. It is mapped through the scene into view coordinates,
    // so the point lands on the plot wherever the chart sits.
    const QRectF plot = view->chart()->plotArea();
    const QPointF inChart(plot.left() + fraction * plot.width(), plot.center().y());
    return view->mapFromScene(view->chart()->mapToScene(inChart));
}

void TestCharts::turnWheel(AXOChartView *view, const QPoint &at, int angle)
{
    // Only angleDelta is set: a vertical turn at the given point, with no pixel delta and no
    // scroll phase.
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

void TestCharts::moveMouse(AXOChartView *view, const QPoint &to, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

void TestCharts::resetScope()
{
    ChartTimeline *timeline = windowChart("widgetChartSpeed")->timeline();
    // The factor brings the span back to DefaultSpanMs whatever it is now, anchored at the view
    // end and limited by the newest sample. Timeline and pause state affect all three charts,
    // which the zoom and drag tests below check.
    timeline->zoom(double(ChartTimeline::DefaultSpanMs) / timeline->spanMs(), timeline->viewEndMs(),
                   timeline->newestMs());
    // Resumes only when paused, since the same button toggles both ways.
    if (!timeline->isLive())
        QTest::mouseClick(button("btnChartPause"), Qt::LeftButton);
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("Pause"));
}

void TestCharts::pauseFreezesViewWhileSamplesArrive()
{
    QVERIFY(thread && thread->communicationStatus());
    // Limits that plot all three charts again.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0301 0 0 0 20000 400 1000")));
    QVERIFY(readRegion(RegisterMap::MotorRead.address, RegisterMap::MotorRead.count));
    AXOChart *speed = windowChart("widgetChartSpeed");
    // Waits until position has gathered samples, so the charts are streaming before the pause.
    QTRY_VERIFY_WITH_TIMEOUT(windowChart("widgetChartPosition")->history().size() > 5, 5000);

    QTest::mouseClick(button("btnChartPause"), Qt::LeftButton);
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("Resume"));
    QTest::qWait(3 * AXOChart::RefreshIntervalMs);
    const QVector<QPointF> frozen = speed->lineSeries()->pointsVector();
    const double frozenMin = speed->axisXValues()->min();
    const double frozenMax = speed->axisXValues()->max();
    const qint64 newest = speed->history().newest().ms;

    // While paused, samples keep arriving: at least 500 ms more are recorded in the history.
    QTRY_VERIFY_WITH_TIMEOUT(speed->history().newest().ms >= newest + 500, 5000);
    QTest::qWait(3 * AXOChart::RefreshIntervalMs);
    // Neither the drawn points nor the axis moved during those samples.
    QCOMPARE(speed->lineSeries()->pointsVector(), frozen);
    QCOMPARE(speed->axisXValues()->min(), frozenMin);
    QCOMPARE(speed->axisXValues()->max(), frozenMax);

    // Resumed: the newest sample at the right edge, over the same span.
    QTest::mouseClick(button("btnChartPause"), Qt::LeftButton);
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("Pause"));
    QTRY_VERIFY(speed->lineSeries()->pointsVector() != frozen);
    // Resuming jumps back to live but keeps the span the pause had.
    QCOMPARE(speed->axisXValues()->max() - speed->axisXValues()->min(), frozenMax - frozenMin);
    QTRY_COMPARE(newestPoint(speed->lineSeries()).x(), 0.0);
}

void TestCharts::wheelZoomsAllCharts_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("turns");
    QTest::addColumn<qint64>("spanMs"); // -1: the whole history

    // Starting from the 10 s span resetScope restores: one notch in gives 8 s (× 0.8) and one
    // notch out gives 12.5 s (× 1.25). Thirty notches in would be far under a second, so 1 s is
    // the expected floor. Forty notches out reach the whole history.
    QTest::newRow("one notch in") << 120 << 1 << qint64(8000);
    QTest::newRow("one notch back out") << -120 << 1 << qint64(12500);
    QTest::newRow("in down to a second") << 120 << 30 << qint64(1000);
    QTest::newRow("out up to the whole history") << -120 << 40 << qint64(-1);
}

void TestCharts::wheelZoomsAllCharts()
{
    QFETCH(int, angle);
    QFETCH(int, turns);
    QFETCH(qint64, spanMs);
    resetScope();
    AXOChartView *view = windowView("widgetChartSpeed");
    // Waits up to 20 s until the history covers more than 13 s. The 12.5 s row then fits inside it
    // instead of stopping at the history's length.
    QTRY_VERIFY_WITH_TIMEOUT(windowChart("widgetChartSpeed")->timeline()->newestMs()
                                     - windowChart("widgetChartSpeed")->history().oldest().ms
                                 > 13000,
                             20000);

    for (int i = 0; i < turns; ++i)
        turnWheel(view, plotPoint(view, 0.75), angle);
    if (spanMs < 0) {
        const ChartHistory &history = windowChart("widgetChartSpeed")->history();
        // The whole-history span is measured after the turns, from the timeline's newest time to
        // the oldest sample.
        spanMs = windowChart("widgetChartSpeed")->timeline()->newestMs() - history.oldest().ms;
    }
    // Zooming pauses the view, so the samples under the mouse stay there.
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("Resume"));
    for (const char *name : { "widgetChartPosition", "widgetChartSpeed", "widgetChartCurrent" }) {
        AXOChart *chart = windowChart(name);
        // All three charts show the zoomed span, not only the one under the wheel.
        QTRY_COMPARE(chart->axisXValues()->max() - chart->axisXValues()->min(), spanMs / 1000.0);
    }
}

void TestCharts::dragPansAllCharts()
{
    resetScope();
    AXOChartView *view = windowView("widgetChartCurrent");
    AXOChart *speed = windowChart("widgetChartSpeed");
    for (int i = 0; i < 7; ++i) // 10 s × 0.8^7: 2.1 s
        turnWheel(view, plotPoint(view, 0.99), 120);
    QTRY_VERIFY(speed->axisXValues()->max() - speed->axisXValues()->min() < 2.2);
    const double min = speed->axisXValues()->min();
    const double width = view->chart()->plotArea().width();
    const qint64 span = speed->timeline()->spanMs();

    const QPoint from = plotPoint(view, 0.5);
    const QPoint to = plotPoint(view, 0.75);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    moveMouse(view, to, Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    // Dragged to the right, the trace follows the mouse: earlier samples come in view.
    const double expected = min - (to.x() - from.x()) * span / width / 1000.0;
    for (const char *name : { "widgetChartPosition", "widgetChartSpeed", "widgetChartCurrent" }) {
        AXOChart *chart = windowChart(name);
        QTRY_VERIFY2(qAbs(chart->axisXValues()->min() - expected) < 0.002,
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(QLatin1String(name))
                                    .arg(chart->axisXValues()->min())
                                    .arg(expected)));
    }

    // Not past the oldest sample, however far it is dragged.
    const int drags = int(speed->history().newest().ms - speed->history().oldest().ms) / int(span) + 2;
    for (int i = 0; i < drags; ++i) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, plotPoint(view, 0.01));
        moveMouse(view, plotPoint(view, 0.99), Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, plotPoint(view, 0.99));
    }
    ChartTimeline *timeline = speed->timeline();
    // The view start stops exactly at the oldest sample, and the axis shows it relative to the
    // timeline's reference.
    QCOMPARE(timeline->viewStartMs(), speed->history().oldest().ms);
    QTRY_COMPARE(speed->axisXValues()->min(),
                 (speed->history().oldest().ms - timeline->referenceMs()) / 1000.0);
}

// The speed steps through known values; the mouse over one of them shows it,
// and the other charts show theirs at the same moment.
void TestCharts::cursorShowsSampleUnderMouse()
{
    resetScope();
    AXOChart *speed = windowChart("widgetChartSpeed");
    for (int value = 1; value <= 12; ++value) {
        // Each speed value is held until at least two new samples carry it, so every value has a
        // stretch of the history.
        QVERIFY(fixture.drive().ok(QStringLiteral("put 0x060B %1").arg(value)));
        const int before = speed->history().size();
        QTRY_VERIFY(speed->history().size() >= before + 2);
    }
    QTest::mouseClick(button("btnChartPause"), Qt::LeftButton);
    const ChartHistory &history = speed->history();
    int index = history.size() - 1;
    // Searches back from the newest sample for one holding 7.
    while (index > 0 && history.at(index).value != 7)
        --index;
    QCOMPARE(history.at(index).value, 7.0);
    ChartTimeline *timeline = speed->timeline();
    // The sample's position across the paused view, which plotPoint turns into a mouse position
    // over it.
    const double fraction = double(history.at(index).ms - timeline->viewStartMs()) / timeline->spanMs();

    AXOChartView *view = windowView("widgetChartSpeed");
    moveMouse(view, plotPoint(view, fraction));
    // The cursor is kept on the shared timeline, so the other charts' text refers to the same
    // moment.
    QVERIFY(timeline->cursorMs().has_value());
    const QStringList speedLines = speed->cursorText().split(QLatin1Char('\n'));
    // The second line is the value with its unit. The first starts with the time in seconds before
    // the reference, with two decimals.
    QCOMPARE(speedLines.value(1), QStringLiteral("7 r/200/s"));
    QVERIFY2(speedLines.value(0).startsWith(QStringLiteral("%1 s").arg(
                 (history.at(index).ms - timeline->referenceMs()) / 1000.0, 0, 'f', 2)),
             qPrintable(speedLines.value(0)));
    const QStringList currentLines = windowChart("widgetChartCurrent")->cursorText().split(QLatin1Char('\n'));
    QCOMPARE(currentLines.value(0), speedLines.value(0));
    QVERIFY(currentLines.value(1).endsWith(QStringLiteral(" mA")));
    QVERIFY(windowChart("widgetChartPosition")->cursorText().endsWith(QStringLiteral(" %")));

    QEvent leave(QEvent::Leave);
    // Leaving the viewport clears the cursor text in every chart, not only the one left.
    QApplication::sendEvent(view->viewport(), &leave);
    QVERIFY(speed->cursorText().isEmpty());
    QVERIFY(windowChart("widgetChartCurrent")->cursorText().isEmpty());
}

// Through the buttons and the file dialog, as the operator saves what the
// paused scope shows.
void TestCharts::exportsVisibleSpan()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    AXOChart *speed = windowChart("widgetChartSpeed");
    ChartTimeline *timeline = speed->timeline();
    // The cursor test left the scope paused, which this test relies on.
    QVERIFY(!timeline->isLive());

    const QString csvPath = folder.filePath(QStringLiteral("span.csv"));
    // Arranges for the file dialog to be answered with this path. answer->seen confirms the dialog
    // was shown.
    auto answer = answerFileDialog(csvPath);
    const QLocale previous;
    // German only while exporting, so the file's decimal points are checked under a comma locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTest::mouseClick(button("btnChartExportCsv"), Qt::LeftButton);
    QLocale::setDefault(previous);
    QVERIFY(answer->seen);
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // trimmed drops the final line break, so every remaining line is the header or a sample row.
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("time (s),time of day,position (%),speed (r/200/s),current (mA)"));
    // from is the first sample at or after the view start. to is the last one at or before the
    // view end, so both ends count.
    const int from = speed->history().lowerBound(timeline->viewStartMs());
    const int to = speed->history().lowerBound(timeline->viewEndMs() + 1) - 1;
    QCOMPARE(lines.size() - 1, to - from + 1);
    const QList<QByteArray> last = lines.last().split(',');
    QCOMPARE(last.size(), 5);
    QCOMPARE(QString::fromLatin1(last.at(0)),
             QString::number((speed->history().at(to).ms - timeline->referenceMs()) / 1000.0, 'f', 3));
    // Column 3 is speed, after time, time of day and position.
    QCOMPARE(last.at(3).toDouble(), speed->history().at(to).value);
    QVERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("span.csv")));

    // The dialog opens in the folder of the last export.
    const QString pngPath = folder.filePath(QStringLiteral("span.png"));
    answer = answerFileDialog(pngPath);
    QTest::mouseClick(button("btnChartExportPng"), Qt::LeftButton);
    QVERIFY(answer->seen);
    // The dialog's proposed path was in the folder of the CSV export.
    QCOMPARE(QFileInfo(answer->proposed).absolutePath(), QFileInfo(csvPath).absolutePath());
    QImageReader reader(pngPath);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    auto *position = window->findChild<QGroupBox *>(QStringLiteral("groupBox_position"));
    auto *current = window->findChild<QGroupBox *>(QStringLiteral("groupBox_current"));
    const QRect charts = position->geometry().united(current->geometry());
    // The PNG covers the chart group boxes from position to current, at device pixels.
    QCOMPARE(image.size(), charts.size() * window->devicePixelRatioF());
    // The trace is in it: the plot's middle row is not one colour.
    const QPoint plotMiddle
        = windowView("widgetChartSpeed")
              ->mapTo(position->parentWidget(), plotPoint(windowView("widgetChartSpeed"), 0.5))
        - charts.topLeft();
    QSet<QRgb> colours;
    for (int y = plotMiddle.y() - 60; y < plotMiddle.y() + 60; ++y)
        colours.insert(image.pixel(plotMiddle.x(), y));
    // A 120-pixel strip through the plot's middle holds more than three colours, so the trace is
    // in the image and not just an empty background.
    QVERIFY(colours.size() > 3);
    // Leaves the scope live and at the default span for the language test.
    resetScope();
}

void TestCharts::titlesFollowLanguage()
{
    QVERIFY(window);
    auto *languages = window->findChild<QComboBox *>(QStringLiteral("cBoxLanguage"));
    // Selects the combo item by its data value, not its index, and applies it with the set button.
    const auto switchTo = [&](int language) {
        languages->setCurrentIndex(languages->findData(language));
        button("btnLanguageSet")->click();
    };
    switchTo(0);
    AXOChart *position = windowChart("widgetChartPosition");
    AXOChart *speed = windowChart("widgetChartSpeed");
    QCOMPARE(position->axisYValues()->titleText(), QStringLiteral("位置(%)"));
    QCOMPARE(speed->axisYValues()->titleText(), QStringLiteral("速度(圈/200/秒)"));
    QCOMPARE(speed->axisY2Values()->titleText(), QStringLiteral("速度(%)"));
    // The read button keeps working on the translated texts.
    button("btnChartRead")->click();
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("开始"));
    button("btnChartRead")->click();
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("停止"));
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("暂停"));
    button("btnChartPause")->click();
    QCOMPARE(button("btnChartPause")->text(), QStringLiteral("继续"));
    button("btnChartPause")->click();

    switchTo(1);
    QCOMPARE(position->axisYValues()->titleText(), QStringLiteral("Position(%)"));
    // Back in English the read button still shows Stop, so reading stayed on through the language
    // change.
    QCOMPARE(button("btnChartRead")->text(), QStringLiteral("Stop"));
}

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
