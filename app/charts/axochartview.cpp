#include "axochartview.h"

#include "axochart.h"
#include "charttimeline.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

AXOChartView::AXOChartView(QWidget *parent)
    : QtCharts::QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // Until a chart is set the view shows the window's own background.
    chart()->setBackgroundVisible(false);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent;"));
    // drawBackground() covers every pixel, so nothing behind needs painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void AXOChartView::setChart(QtCharts::QChart *chart)
{
    // QChartView only releases the chart it replaces, and it made a default
    // one of its own in its constructor: without this every view leaks one.
    QtCharts::QChart *previous = QChartView::chart();
    QChartView::setChart(chart);
    if (previous != chart)
        delete previous;
}

void AXOChartView::setTextColor(const QColor &color)
{
    m_textColor = color;
    if (auto *strip = qobject_cast<AXOChart *>(chart()))
        strip->setTextColor(color);
}

void AXOChartView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(0, 0, backdrop());
    painter->restore();
    QChartView::drawBackground(painter, rect);
}

void AXOChartView::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
        m_backdrop = QPixmap();
        break;
    default:
        break;
    }
    QChartView::changeEvent(event);
}

namespace {

bool coversEverything(const QImage &layer)
{
    if (!layer.hasAlphaChannel())
        return true;
    for (int y = 0; y < layer.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

// What the window would paint under a see-through viewport: each widget from
// the window down to this view, without their other children, as the window
// paints them before a child. Widgets above the first one that covers the
// whole area (usually the group box) are hidden under it and left out.
const QPixmap &AXOChartView::backdrop()
{
    QWidget *area = viewport();
    const QPoint origin = area->mapTo(area->window(), QPoint());
    const qreal ratio = area->devicePixelRatioF();
    const QSize pixels = area->size() * ratio;
    if (!m_backdrop.isNull() && origin == m_backdropOrigin && m_backdrop.size() == pixels)
        return m_backdrop;

    QList<QPixmap> layers;
    for (QWidget *widget = area->parentWidget(); widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QPixmap layer(pixels);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        // A window paints its background even where it is not filled.
        widget->render(&layer, QPoint(), QRegion(QRect(area->mapTo(widget, QPoint()), area->size())),
                       widget->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        layers.prepend(layer);
        if (coversEverything(layer.toImage()))
            break;
    }
    m_backdrop = QPixmap(pixels);
    m_backdrop.setDevicePixelRatio(ratio);
    m_backdrop.fill(Qt::transparent);
    QPainter painter(&m_backdrop);
    for (const QPixmap &layer : qAsConst(layers))
        painter.drawPixmap(0, 0, layer);
    m_backdropOrigin = origin;
    return m_backdrop;
}

AXOChart *AXOChartView::scope() const
{
    return qobject_cast<AXOChart *>(chart());
}

QPointF AXOChartView::chartPos(const QPoint &viewPos) const
{
    return chart()->mapFromScene(mapToScene(viewPos));
}

bool AXOChartView::overPlot(const QPoint &viewPos) const
{
    return chart()->plotArea().contains(chartPos(viewPos));
}

qint64 AXOChartView::oldestMs() const
{
    const ChartHistory &history = scope()->history();
    return history.isEmpty() ? scope()->timeline()->newestMs() : history.oldest().ms;
}

void AXOChartView::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    if (AXOChart *strip = scope())
        strip->refreshIfStale();
}

void AXOChartView::wheelEvent(QWheelEvent *event)
{
    AXOChart *strip = scope();
    const QPoint at = event->position().toPoint();
    if (!strip || !overPlot(at) || event->angleDelta().y() == 0) {
        QChartView::wheelEvent(event);
        return;
    }
    // One notch of the wheel away from the user zooms in by a fifth.
    const double factor = std::pow(0.8, event->angleDelta().y() / 120.0);
    strip->timeline()->zoom(factor, strip->timeAt(chartPos(at)), oldestMs());
    event->accept();
}

void AXOChartView::mousePressEvent(QMouseEvent *event)
{
    if (scope() && event->button() == Qt::LeftButton && overPlot(event->pos())) {
        m_dragX = event->pos().x();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void AXOChartView::mouseMoveEvent(QMouseEvent *event)
{
    AXOChart *strip = scope();
    if (!strip) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    ChartTimeline *timeline = strip->timeline();
    if (m_dragX) {
        const double width = chart()->plotArea().width();
        const int moved = event->pos().x() - *m_dragX;
        if (moved != 0 && width > 0) {
            // The trace follows the mouse: dragging right shows earlier samples.
            timeline->pan(-std::llround(moved * timeline->spanMs() / width), oldestMs());
            m_dragX = event->pos().x();
        }
    }
    if (overPlot(event->pos()))
        timeline->setCursor(strip->timeAt(chartPos(event->pos())));
    else
        timeline->setCursor(std::nullopt);
    event->accept();
}

void AXOChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragX && event->button() == Qt::LeftButton) {
        m_dragX.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

// The mouse leaves the viewport, not the view: its events reach the view here.
bool AXOChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        if (AXOChart *strip = scope())
            strip->timeline()->setCursor(std::nullopt);
    }
    return QChartView::viewportEvent(event);
}
