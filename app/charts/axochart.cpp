#include "axochart.h"

#include "charttimeline.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPen>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {
const QString chartFontFamily = QStringLiteral("微软雅黑");
// Between an axis title and the chart's edge, and between it and the labels.
constexpr qreal TitlePadding = 1;
// Between the plot's bottom and the time labels: outside the band a redraw of
// the trace repaints, so the labels are not drawn again with every sample.
constexpr qreal TimeLabelGap = 4;
// More holes in one span than this are bridged by the last line.
constexpr int MaxGapLines = 32;

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks.
double tickStep(double span)
{
    const double rough = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : { 1.0, 2.0, 5.0 }) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}
} // namespace

AXOChart::AXOChart(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QChart(QChart::ChartTypeCartesian, parent, flags)
    , m_series(new QLineSeries)
    , m_axisX(new QValueAxis)
    , m_axisY(new QValueAxis)
    , m_axisY2(new QValueAxis)
    , m_titleY(new QGraphicsSimpleTextItem(this))
    , m_titleY2(new QGraphicsSimpleTextItem(this))
    , m_cursorLine(new QGraphicsLineItem(this))
    , m_cursorBox(new QGraphicsRectItem(this))
    , m_cursorLabel(new QGraphicsSimpleTextItem(m_cursorBox))
{
    addSeries(m_series);
    addAxis(m_axisX, Qt::AlignBottom);
    addAxis(m_axisY, Qt::AlignLeft);
    addAxis(m_axisY2, Qt::AlignRight);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    // No OpenGL: it needs a GL context the offscreen and remote platforms lack,
    // and a span thinned to the plot's width draws cheaply in software.

    showTimeAxis(-ChartTimeline::DefaultSpanMs / 1000.0, 0);
    m_axisY->setRange(-1000, 2000);
    m_axisY2->setRange(-1000, 2000);

    setTheme(QChart::ChartThemeDark);
    setBackgroundVisible(false);
    QFont titleFont(chartFontFamily);
    titleFont.setPointSize(10);
    setTitleFont(titleFont);
    legend()->hide();
    // The time axis keeps the range the series are drawn on; its ticks and
    // labels are the chart's own (placeTimeTicks).
    m_axisX->hide();

    for (QValueAxis *axis : { m_axisX, m_axisY, m_axisY2 }) {
        axis->setLabelsFont(axisFont());
        axis->setTitleVisible(false);
    }
    m_axisY->setLabelFormat(QStringLiteral("%.1f"));
    m_axisY2->setLabelFormat(QStringLiteral("%.1f"));
    for (QGraphicsSimpleTextItem *title : { m_titleY, m_titleY2 }) {
        title->setFont(axisFont());
        // Read from bottom to top, as QtCharts draws vertical titles.
        title->setRotation(270);
    }

    m_cursorLine->setZValue(100);
    m_cursorBox->setZValue(101);
    m_cursorBox->setPen(Qt::NoPen);
    m_cursorBox->setBrush(QColor(20, 20, 20, 200));
    m_cursorLabel->setFont(axisFont());
    m_cursorLine->hide();
    m_cursorBox->hide();
    setTextColor(m_textColor);

    setMargins(QMargins(1, 9, 1, 4));
    layout()->setContentsMargins(0, 0, 0, 0);
    const qreal titleBand = QFontMetricsF(axisFont()).height() + 2 * TitlePadding;
    const qreal timeBand = QFontMetricsF(axisFont()).height() + TimeLabelGap;
    setContentsMargins(titleBand, 0, titleBand, timeBand);
    connect(this, &QChart::plotAreaChanged, this, &AXOChart::placeAxisTitles);
    connect(this, &QChart::plotAreaChanged, this, &AXOChart::placeTimeTicks);
    connect(this, &QChart::plotAreaChanged, this, &AXOChart::scheduleRefresh);
    connect(this, &QChart::plotAreaChanged, this, &AXOChart::showCursor);

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AXOChart::refresh);
    setTimeline(new ChartTimeline(this));
}

QFont AXOChart::axisFont()
{
    QFont font(chartFontFamily);
    font.setWeight(50);
    font.setPointSize(8);
    font.setOverline(false);
    return font;
}

void AXOChart::setAxisYRange(double min, double max)
{
    if (min == 0 && max == 0)
        return;
    m_axisY->setRange(min, max);
}

void AXOChart::setAxisY2Range(double min, double max)
{
    if (min == 0 && max == 0)
        return;
    m_axisY2->setRange(min, max);
}

void AXOChart::setAxisYTitle(const QString &text)
{
    m_axisY->setTitleFont(axisFont());
    m_axisY->setTitleText(text);
    placeAxisTitles();
}

void AXOChart::setAxisY2Title(const QString &text)
{
    m_axisY2->setTitleFont(axisFont());
    m_axisY2->setTitleText(text);
    placeAxisTitles();
}

void AXOChart::setValueUnit(const QString &unit)
{
    m_valueUnit = unit;
    showCursor();
}

void AXOChart::setTextColor(const QColor &color)
{
    m_textColor = color;
    for (QValueAxis *axis : { m_axisX, m_axisY, m_axisY2 }) {
        axis->setTitleBrush(QBrush(color));
        axis->setLabelsColor(color);
    }
    m_titleY->setBrush(color);
    m_titleY2->setBrush(color);
    m_cursorLabel->setBrush(color);
    for (QGraphicsSimpleTextItem *label : qAsConst(m_timeLabels))
        label->setBrush(color);
    m_cursorLine->setPen(QPen(color, 1, Qt::DashLine));
}

void AXOChart::setTimeline(ChartTimeline *timeline)
{
    if (m_timeline)
        disconnect(m_timeline, nullptr, this, nullptr);
    m_timeline = timeline;
    connect(timeline, &ChartTimeline::viewChanged, this, &AXOChart::scheduleRefresh);
    connect(timeline, &ChartTimeline::cursorChanged, this, &AXOChart::showCursor);
    scheduleRefresh();
}

// Each title is centred on the plot's height in its band; a title longer than
// the plot is high is elided.
void AXOChart::placeAxisTitles()
{
    const QRectF plot = plotArea();
    const QFontMetricsF metrics(axisFont());
    const auto place = [&](QGraphicsSimpleTextItem *title, const QString &text, qreal left) {
        title->setText(metrics.elidedText(text, Qt::ElideRight, plot.height()));
        const qreal length = metrics.horizontalAdvance(title->text());
        // Turned a quarter to the left about its top-left corner, the text
        // runs upwards from its position.
        title->setPos(left, plot.center().y() + length / 2);
    };
    place(m_titleY, m_axisY->titleText(), TitlePadding);
    place(m_titleY2, m_axisY2->titleText(), size().width() - TitlePadding - metrics.height());
}

void AXOChart::clearData()
{
    m_history.clear();
    m_series->clear();
    for (QLineSeries *line : qAsConst(m_gapSeries))
        line->clear();
    showCursor();
}

void AXOChart::handleData(int value)
{
    addSample(m_timeline->now(), value);
}

void AXOChart::addSample(qint64 ms, double value)
{
    if (!m_history.isEmpty() && ms < m_history.newest().ms)
        return;
    m_history.append(ms, value);
    m_lastX = ms / 1000.0;
    m_lastY = value;
    // While live the new newest sample moves the span, and every chart on
    // the timeline refreshes; while paused nothing in view changes.
    m_timeline->noteSample(ms);
}

// At the status rate the refresh runs on the next pass of the event loop, so
// the plot is drawn in the same window update as the numbers above it; only
// a faster stream waits out the rest of a display frame.
void AXOChart::scheduleRefresh()
{
    m_stale = true;
    if (m_refreshTimer.isActive())
        return;
    const qint64 sinceLast = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : RefreshIntervalMs;
    m_refreshTimer.start(int(qMax<qint64>(0, RefreshIntervalMs - sinceLast)));
}

void AXOChart::refreshIfStale()
{
    if (m_stale)
        refresh();
}

bool AXOChart::isShown() const
{
    if (!scene())
        return false;
    const QList<QGraphicsView *> views = scene()->views();
    for (const QGraphicsView *view : views) {
        if (view->isVisible())
            return true;
    }
    return false;
}

void AXOChart::refresh()
{
    // A hidden chart (another tab, a minimised window) is refreshed when its
    // view is shown again.
    if (!isShown())
        return;
    m_stale = false;
    m_sinceRefresh.start();
    const qint64 start = m_timeline->viewStartMs();
    const qint64 end = m_timeline->viewEndMs();
    const qint64 reference = m_timeline->referenceMs();
    showTimeAxis((start - reference) / 1000.0, (end - reference) / 1000.0);

    // One sample either side of the span, so the line runs to both edges.
    const int from = m_history.lowerBound(start) - 1;
    const int to = m_history.lowerBound(end + 1);
    const int columns = qMax(1, int(plotArea().width()) / 2);
    QVector<QVector<QPointF>> lines = ChartTrace::segments(m_history, from, to, reference, columns);
    while (lines.size() > MaxGapLines + 1) {
        lines[lines.size() - 2].append(lines.last());
        lines.removeLast();
    }

    m_series->replace(lines.value(0));
    while (m_gapSeries.size() < lines.size() - 1) {
        auto *line = new QLineSeries;
        addSeries(line);
        line->attachAxis(m_axisX);
        line->attachAxis(m_axisY);
        line->setPen(m_series->pen());
        m_gapSeries.append(line);
    }
    for (int i = 0; i < m_gapSeries.size(); ++i) {
        if (i + 1 < lines.size())
            m_gapSeries[i]->replace(lines.at(i + 1));
        else if (m_gapSeries[i]->count() > 0)
            m_gapSeries[i]->clear();
    }
    showCursor();
}

// The axis moves only when the span does (zoom, pan, pause), not with every
// sample: while live the newest sample stays at 0 and the points move.
void AXOChart::showTimeAxis(double min, double max)
{
    if (min == m_axisX->min() && max == m_axisX->max())
        return;
    m_axisX->setRange(min, max);
    placeTimeTicks();
}

// Ticks at whole steps of 1, 2 or 5 seconds (or tenths), a grid line and a
// label each. Drawn by the chart: QtCharts' own axis labels are laid-out text
// documents, and repainting them with the trace cost a third more CPU while
// reading.
void AXOChart::placeTimeTicks()
{
    const double min = m_axisX->min();
    const double max = m_axisX->max();
    const QRectF plot = plotArea();
    const double step = tickStep(max - min);
    const char *format = step < 1 ? "%.1f s" : "%.0f s";
    const QFontMetricsF metrics(axisFont());
    int used = 0;
    if (max > min && plot.width() > 0) {
        for (double tick = std::ceil(min / step - 1e-9) * step; tick <= max + 1e-9; tick += step, ++used) {
            if (used == m_timeLabels.size()) {
                auto *label = new QGraphicsSimpleTextItem(this);
                label->setFont(axisFont());
                label->setBrush(m_textColor);
                auto *grid = new QGraphicsLineItem(this);
                grid->setPen(m_axisY->gridLinePen());
                grid->setZValue(-0.5); // under the trace
                m_timeLabels.append(label);
                m_timeGrid.append(grid);
            }
            const qreal x = plot.left() + (tick - min) / (max - min) * plot.width();
            // -0 reads as 0.
            const QString text = QString::asprintf(format, std::abs(tick) < step / 2 ? 0.0 : tick);
            QGraphicsSimpleTextItem *label = m_timeLabels.at(used);
            label->setText(text);
            const qreal width = metrics.horizontalAdvance(text);
            label->setPos(qBound(plot.left() - width / 2, x - width / 2, size().width() - width),
                          plot.bottom() + TimeLabelGap);
            label->show();
            m_timeGrid.at(used)->setLine(x, plot.top(), x, plot.bottom());
            m_timeGrid.at(used)->show();
        }
    }
    for (int i = used; i < m_timeLabels.size(); ++i) {
        m_timeLabels.at(i)->hide();
        m_timeGrid.at(i)->hide();
    }
}

qint64 AXOChart::timeAt(const QPointF &chartPos) const
{
    const QRectF plot = plotArea();
    const qint64 start = m_timeline->viewStartMs();
    if (plot.width() <= 0)
        return start;
    const double fraction = qBound(0.0, (chartPos.x() - plot.left()) / plot.width(), 1.0);
    return start + std::llround(fraction * m_timeline->spanMs());
}

QString AXOChart::cursorText() const
{
    return m_cursorBox->isVisible() ? m_cursorLabel->text() : QString();
}

// A dashed line at the cursor's time and, beside it, the sample nearest to
// that time: its time (on the axis and of day) and its value.
void AXOChart::showCursor()
{
    const std::optional<qint64> cursor = m_timeline ? m_timeline->cursorMs() : std::nullopt;
    const QRectF plot = plotArea();
    const qint64 start = m_timeline ? m_timeline->viewStartMs() : 0;
    const qint64 span = m_timeline ? m_timeline->spanMs() : 0;
    if (!cursor || span <= 0 || *cursor < start || *cursor > start + span) {
        m_cursorLine->hide();
        m_cursorBox->hide();
        return;
    }
    const qreal x = plot.left() + plot.width() * double(*cursor - start) / span;
    m_cursorLine->setLine(x, plot.top(), x, plot.bottom());
    m_cursorLine->show();

    const int index = m_history.nearest(*cursor);
    if (index < 0) {
        m_cursorBox->hide();
        return;
    }
    const ChartHistory::Sample &sample = m_history.at(index);
    const QString clockTime = QDateTime::fromMSecsSinceEpoch(m_timeline->toEpochMs(sample.ms))
                                  .toString(QStringLiteral("hh:mm:ss.zzz"));
    const QString axisTime
        = tr("%1 s").arg(QString::number((sample.ms - m_timeline->referenceMs()) / 1000.0, 'f', 2));
    const QString value = m_valueUnit.isEmpty()
        ? QString::number(sample.value)
        : QStringLiteral("%1 %2").arg(QString::number(sample.value), m_valueUnit);
    m_cursorLabel->setText(QStringLiteral("%1  %2\n%3").arg(axisTime, clockTime, value));
    const QRectF text = m_cursorLabel->boundingRect();
    constexpr qreal Pad = 3;
    m_cursorBox->setRect(0, 0, text.width() + 2 * Pad, text.height() + 2 * Pad);
    m_cursorLabel->setPos(Pad, Pad);
    // Beside the line, on the side with room.
    qreal left = x + 4;
    if (left + m_cursorBox->rect().width() > plot.right())
        left = x - 4 - m_cursorBox->rect().width();
    m_cursorBox->setPos(qMax(plot.left(), left), plot.top() + 2);
    m_cursorBox->show();
}
