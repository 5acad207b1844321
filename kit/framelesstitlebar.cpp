/*
 * Provides the caption row for frameless windows: an icon, a title that follows the window, and
 * minimise, maximise/restore and close buttons, each drawn by FramelessTitleButton. The bar
 * installs itself as an event filter on its window and calls updateFromWindow whenever the title,
 * icon, state, parent or visibility changes. Visibility of each button follows the window's flags.
 * applyFramelessFlags sets flags on a window while keeping it frameless and then refreshes such a
 * bar.
 */
#include "framelesstitlebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

FramelessTitleButton::FramelessTitleButton(Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_hoverColor(kind == Close ? QColor(0xc4, 0x2b, 0x1c) : QColor(0x3c, 0x3c, 0x3c))
    , m_pressedColor(kind == Close ? QColor(0x9e, 0x22, 0x16) : QColor(0x50, 0x50, 0x50))
{
    // Hover events make the widget repaint on mouse enter and leave, so the hover fill follows
    // underMouse().
    setAttribute(Qt::WA_Hover);
    // Clicking a caption button does not take the keyboard focus from the window's content.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void FramelessTitleButton::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    update();
}

void FramelessTitleButton::setHoverColor(const QColor &color)
{
    m_hoverColor = color;
    update();
}

void FramelessTitleButton::setPressedColor(const QColor &color)
{
    m_pressedColor = color;
    update();
}

QSize FramelessTitleButton::sizeHint() const
{
    const int h = fontMetrics().height();
    // Width grows with the font, with a 40 px floor: a font height of 16 gives 48×28, and 20 gives
    // 60×32.
    return QSize(qMax(40, h * 3), qMax(28, h + 12));
}

void FramelessTitleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // Drawing PE_Widget lets a style sheet background show under the hover and press fills.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    if (isDown())
        p.fillRect(rect(), m_pressedColor);
    else if (underMouse())
        p.fillRect(rect(), m_hoverColor);

    QColor glyph = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    if (m_kind == Close && (underMouse() || isDown()))
        glyph = Qt::white;
    QPen pen(glyph, 1.0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    const qreal s = 10.0;
    // Centres a 10-pixel glyph box on whole pixels plus 0.5, so the 1-pixel cosmetic lines land on
    // pixel centres and stay crisp. At 48×28 the box starts at (19.5, 9.5).
    const QRectF box(qRound((width() - s) / 2.0) + 0.5, qRound((height() - s) / 2.0) + 0.5, s, s);
    switch (m_kind) {
    case Minimize:
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        break;
    case Maximize:
        p.drawRect(box);
        break;
    case Restore:
        // The front window is the box shrunk by 2 px at the top and right. The polyline draws only
        // the visible part of the window behind it, offset up and to the right.
        p.drawRect(box.adjusted(0, 2, -2, 0));
        p.drawPolyline(QPolygonF({ QPointF(box.left() + 2, box.top() + 2), QPointF(box.left() + 2, box.top()),
                                   QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom() - 2),
                                   QPointF(box.right() - 2, box.bottom() - 2) }));
        break;
    case Close:
        // Antialiasing is turned on only for the diagonal strokes of the cross; the straight
        // glyphs stay aliased to remain sharp.
        p.setRenderHint(QPainter::Antialiasing);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.bottomLeft(), box.topRight());
        break;
    }
}

FramelessTitleBar::FramelessTitleBar(QWidget *window)
    : QWidget(window)
    , m_window(window)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_btnMinimize(new FramelessTitleButton(FramelessTitleButton::Minimize, this))
    , m_btnMaximize(new FramelessTitleButton(FramelessTitleButton::Maximize, this))
    , m_btnClose(new FramelessTitleButton(FramelessTitleButton::Close, this))
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    m_icon->setObjectName(QStringLiteral("labelWindowIcon"));
    m_title->setObjectName(QStringLiteral("labelTitle"));
    m_btnMinimize->setObjectName(QStringLiteral("btnMinimize"));
    m_btnMaximize->setObjectName(QStringLiteral("btnMaximize"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_title->setTextFormat(Qt::PlainText);
    // An ignored horizontal policy lets a long title be cut instead of widening the whole window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    // No right margin, so the close button sits flush with the window's edge.
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_btnMinimize);
    buttons->addWidget(m_btnMaximize);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);

    connect(m_btnMinimize, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_btnMaximize, &QAbstractButton::clicked, this, [this] {
        if (!m_window)
            return;
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
    });
    connect(m_btnClose, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->close();
    });

    // Filtering the window's own events is what keeps the caption in step with title, icon, state
    // and flag changes made elsewhere.
    window->installEventFilter(this);
    retranslate();
    updateHeight();
    updateFromWindow();
}

void FramelessTitleBar::updateFromWindow()
{
    if (!m_window)
        return;
    m_title->setText(m_window->windowTitle());
    const QIcon icon = m_window->windowIcon();
    const int side = qMax(16, fontMetrics().height());
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(side, side));
    // The icon is shown only for a top-level window that is not a QDialog and has an icon.
    m_icon->setVisible(!icon.isNull() && m_window->isWindow() && !m_window->inherits("QDialog"));

    const Qt::WindowFlags flags = m_window->windowFlags();
    m_btnMinimize->setVisible(flags & Qt::WindowMinimizeButtonHint);
    m_btnMaximize->setVisible(flags & Qt::WindowMaximizeButtonHint);
    // The close button stays unless the flags customise the caption without a close hint.
    m_btnClose->setVisible(!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint));
    const bool maximized = m_window->isMaximized();
    m_btnMaximize->setKind(maximized ? FramelessTitleButton::Restore : FramelessTitleButton::Maximize);
    m_btnMaximize->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
}

bool FramelessTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::WindowStateChange:
        // Flags and whether the widget is a window can change with its parent, so the bar re-reads
        // them.
        case QEvent::ParentChange:
        case QEvent::Show:
            updateFromWindow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FramelessTitleBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateHeight();
    QWidget::changeEvent(event);
}

void FramelessTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}

void FramelessTitleBar::retranslate()
{
    m_btnMinimize->setToolTip(tr("Minimize"));
    m_btnClose->setToolTip(tr("Close"));
    if (m_window)
        m_btnMaximize->setToolTip(m_window->isMaximized() ? tr("Restore") : tr("Maximize"));
}

void FramelessTitleBar::updateHeight()
{
    // Height follows the font with a 32 px floor; a font height of 20 gives 34.
    setFixedHeight(qMax(32, fontMetrics().height() + 14));
}

namespace Paneware {
void applyFramelessFlags(QWidget *window, Qt::WindowFlags flags, FramelessTitleBar *titleBar)
{
    Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    if (!type)
        type = window->windowType();
    // Keeps every non-type flag given, uses the given type or the current one, and always adds the
    // frameless hint.
    const Qt::WindowFlags wanted = (flags & ~Qt::WindowType_Mask) | type | Qt::FramelessWindowHint;
    // Skips the call when nothing changes, because setWindowFlags hides a visible window and the
    // show below would make it flicker.
    if (window->windowFlags() != wanted) {
        const bool visible = window->isVisible();
        window->setWindowFlags(wanted);
        if (visible)
            window->show();
    }
    if (titleBar)
        titleBar->updateFromWindow();
}
} // namespace Paneware
