#include "axochartview.h"

#include "axochart.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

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
