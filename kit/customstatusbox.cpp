/*
 * Implements a check box that, in any indicator style, paints a round lamp and its text in place
 * of the native check box. The Plain style hands every size, paint and click step to QCheckBox.
 * The other styles take no focus and ignore clicks, and they colour the lamp by style when checked
 * and grey when not.
 */
#include "customstatusbox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int LampGap = 8;
}

CustomStatusBox::CustomStatusBox(QWidget *parent)
    : QCheckBox(parent)
{
}

CustomStatusBox::CustomStatusBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void CustomStatusBox::setBoxStyle(int style)
{
    if (style < Plain || style > Alarm)
        return;
    m_style = style;
    setFocusPolicy(style == Plain ? Qt::StrongFocus : Qt::NoFocus);
    // The style changes the size hint and the focus policy, so the layout is told to ask again.
    updateGeometry();
    update();
}

QColor CustomStatusBox::activeColor(int style)
{
    switch (style) {
    case State:
        return QColor(0x3f, 0xb9, 0x50);
    case Warning:
        return QColor(0xe8, 0xa3, 0x1d);
    case Alarm:
        return QColor(0xe5, 0x48, 0x4d);
    default:
        return QColor(0x3d, 0x9b, 0xff);
    }
}

void CustomStatusBox::nextCheckState()
{
    // Indicators show what the program read back; a click must not fake that state.
    if (m_style == Plain)
        QCheckBox::nextCheckState();
}

int CustomStatusBox::lampDiameter() const
{
    // At least 10 pixels, otherwise three quarters of the font height: a 16-pixel font gives 12,
    // and a 12-pixel font gives 9 and so 10.
    return qMax(10, fontMetrics().height() * 3 / 4);
}

QSize CustomStatusBox::sizeHint() const
{
    if (m_style == Plain)
        return QCheckBox::sizeHint();
    const QFontMetrics fm = fontMetrics();
    // Example: lamp 12, text 60 wide and font height 16 give 12 + 8 + 60 + 2 = 82 by 16 + 6 = 22;
    // without text the gap is dropped too.
    const int textWidth = text().isEmpty() ? 0 : LampGap + fm.horizontalAdvance(text());
    return QSize(lampDiameter() + textWidth + 2, qMax(fm.height(), lampDiameter()) + 6);
}

QSize CustomStatusBox::minimumSizeHint() const
{
    return m_style == Plain ? QCheckBox::minimumSizeHint() : sizeHint();
}

void CustomStatusBox::paintEvent(QPaintEvent *event)
{
    if (m_style == Plain) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // Draws the widget's own styled background, which the lamp and the text then paint over.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    p.setRenderHint(QPainter::Antialiasing);
    const int d = lampDiameter();
    const QRectF lamp(1.5, (height() - d) / 2.0, d - 1.0, d - 1.0);
    if (isChecked()) {
        const QColor c = activeColor(m_style);
        p.setPen(QPen(c.darker(140), 1.0));
        p.setBrush(c);
    } else {
        p.setPen(QPen(QColor(0x6a, 0x6a, 0x6a), 1.0));
        p.setBrush(QColor(0x3a, 0x3a, 0x3a));
    }
    p.drawEllipse(lamp);

    const QRect textRect = rect().adjusted(d + LampGap, 0, 0, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}
