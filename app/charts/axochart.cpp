#include "axochart.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {
const QString chartFontFamily = QStringLiteral("微软雅黑");
constexpr int RingSize = AXOChart::WindowSamples + 1;
// Between an axis title and the chart's edge, and between it and the labels.
constexpr qreal TitlePadding = 1;
} // namespace

AXOChart::AXOChart(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QChart(QChart::ChartTypeCartesian, parent, flags)
    , m_series(new QLineSeries)
    , m_axisX(new QValueAxis)
    , m_axisY(new QValueAxis)
    , m_axisY2(new QValueAxis)
    , m_titleY(new QGraphicsSimpleTextItem(this))
    , m_titleY2(new QGraphicsSimpleTextItem(this))
{
    addSeries(m_series);
    addAxis(m_axisX, Qt::AlignBottom);
    addAxis(m_axisY, Qt::AlignLeft);
    addAxis(m_axisY2, Qt::AlignRight);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    // No OpenGL: it needs a GL context the offscreen and remote platforms lack,
    // and 51 points draw cheaply in software.

    m_axisX->setTickCount(5);
    m_axisX->setRange(-10, 0);
    m_axisY->setRange(-1000, 2000);
    m_axisY2->setRange(-1000, 2000);

    setTheme(QChart::ChartThemeDark);
    setBackgroundVisible(false);
    QFont titleFont(chartFontFamily);
    titleFont.setPointSize(10);
    setTitleFont(titleFont);
    m_axisX->hide();
    legend()->hide();

    for (QValueAxis *axis : { m_axisY, m_axisY2 }) {
        axis->setLabelFormat(QStringLiteral("%.1f"));
        axis->setLabelsFont(axisFont());
        axis->setTitleVisible(false);
    }
    for (QGraphicsSimpleTextItem *title : { m_titleY, m_titleY2 }) {
        title->setFont(axisFont());
        // Read from bottom to top, as QtCharts draws vertical titles.
        title->setRotation(270);
    }
    setTextColor(m_textColor);

    setMargins(QMargins(1, 9, 1, 9));
    layout()->setContentsMargins(0, 0, 0, 0);
    const qreal titleBand = QFontMetricsF(axisFont()).height() + 2 * TitlePadding;
    setContentsMargins(titleBand, 0, titleBand, 0);
    connect(this, &QChart::plotAreaChanged, this, &AXOChart::placeAxisTitles);

    m_ring.reserve(RingSize);
    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setInterval(0);
    connect(&m_redrawTimer, &QTimer::timeout, this, &AXOChart::redraw);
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

void AXOChart::setTextColor(const QColor &color)
{
    m_textColor = color;
    for (QValueAxis *axis : { m_axisY, m_axisY2 }) {
        axis->setTitleBrush(QBrush(color));
        axis->setLabelsColor(color);
    }
    m_titleY->setBrush(color);
    m_titleY2->setBrush(color);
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
    m_ring.clear();
    m_first = 0;
    m_series->clear();
}

void AXOChart::handleData(int value)
{
    const double span = m_axisX->max() - m_axisX->min();
    m_lastX += span / WindowSamples;
    m_lastY = value;
    const QPointF point(m_lastX, value);
    if (m_ring.size() < RingSize) {
        m_ring.append(point);
    } else {
        m_ring[m_first] = point;
        m_first = (m_first + 1) % RingSize;
    }
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start();
}

void AXOChart::redraw()
{
    // The points are placed relative to the newest one on a time axis that
    // stays still, its maximum at the newest point. Moving the axis instead
    // would make the chart lay out both value axes and redraw their labels
    // for every sample.
    const double newest = m_axisX->max();
    QVector<QPointF> points;
    points.reserve(m_ring.size());
    for (int i = 0; i < m_ring.size(); ++i) {
        const QPointF &sample = m_ring.at((m_first + i) % m_ring.size());
        points.append(QPointF(newest - (m_lastX - sample.x()), sample.y()));
    }
    m_series->replace(points);
}
