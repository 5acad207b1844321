/*
 * Implements the indicator lamp. setLEDStatusStyle stores a style from 0 to 3 and repaints, and
 * paintEvent draws a shaded circle in that style's colour, brighter and with a darker rim whenever
 * the style is not Off.
 */
#include "customled.h"

#include <QPainter>
#include <QRadialGradient>

CustomLED::CustomLED(QWidget *parent)
    : QLabel(parent)
{
}

void CustomLED::setLEDStatusStyle(int style)
{
    // Out-of-range and unchanged styles return early, so the change signal fires only on a real
    // change.
    if (style < Off || style > Failure || style == m_style)
        return;
    m_style = style;
    update();
    emit ledStatusStyleChanged(style);
}

QColor CustomLED::styleColor(int style)
{
    switch (style) {
    case On:
        return QColor(0x3f, 0xb9, 0x50);
    case Active:
        return QColor(0x3d, 0x9b, 0xff);
    case Failure:
        return QColor(0xe5, 0x48, 0x4d);
    default:
        return QColor(0x4a, 0x4a, 0x4a);
    }
}

QSize CustomLED::sizeHint() const
{
    const int side = fontMetrics().height() + 6;
    return QSize(side, side);
}

QSize CustomLED::minimumSizeHint() const
{
    return QSize(8, 8);
}

void CustomLED::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp is the largest circle that fits, less 2 pixels; a widget 2 pixels or less on its
    // short side draws nothing.
    const qreal side = qMin(width(), height()) - 2.0;
    if (side <= 0)
        return;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor base = styleColor(m_style);

    QRadialGradient glow(box.center() - QPointF(side / 6.0, side / 6.0), side * 0.7);
    glow.setColorAt(0.0, isLighted() ? base.lighter(160) : base.lighter(130));
    glow.setColorAt(1.0, isLighted() ? base : base.darker(140));
    p.setPen(QPen(isLighted() ? base.darker(150) : QColor(0x2a, 0x2a, 0x2a), 1.0));
    p.setBrush(glow);
    p.drawEllipse(box);
}
