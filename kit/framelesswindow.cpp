#include "framelesswindow.h"

#include "framelesshelper.h"
#include "framelesstitlebar.h"

#include <QEvent>
#include <QPainter>
#include <QStatusBar>

namespace {
// Room around the contents for the border line and the resize grip.
constexpr int FrameWidth = 4;
} // namespace

FramelessWindow::FramelessWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_titleBar(nullptr)
    , m_helper(nullptr)
    , m_borderColor(0x4a, 0x4a, 0x4a)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_titleBar = new FramelessTitleBar(this);
    m_helper = new FramelessHelper(this, m_titleBar);
    m_helper->setBorderWidth(FrameWidth);
    updateFrameMargins();
}

FramelessWindow::~FramelessWindow() = default;

void FramelessWindow::updateWindowFlag(Qt::WindowFlags flags)
{
    Paneware::applyFramelessFlags(this, flags, m_titleBar);
}

void FramelessWindow::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

QSize FramelessWindow::minimumSizeHint() const
{
    // The caption lies outside the layout; keep its buttons and some title in view.
    QSize hint = QMainWindow::minimumSizeHint();
    if (m_titleBar) {
        const int frame = 2 * FrameWidth;
        hint = hint.expandedTo(
            QSize(m_titleBar->minimumSizeHint().width() + 120 + frame, m_titleBar->height() + frame));
    }
    return hint;
}

bool FramelessWindow::event(QEvent *event)
{
    // Forms may replace the whole layout content; keep the caption on top of it.
    if (event->type() == QEvent::ChildAdded && m_titleBar)
        m_titleBar->raise();
    // The window's own edges resize it; a grip in the corner would duplicate them.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *bar = qobject_cast<QStatusBar *>(static_cast<QChildEvent *>(event)->child()))
            bar->setSizeGripEnabled(false);
    }
    return QMainWindow::event(event);
}

void FramelessWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateFrameMargins();
}

void FramelessWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::FontChange)
        updateFrameMargins();
}

void FramelessWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (isMaximized() || isFullScreen())
        return;
    QPainter p(this);
    p.setPen(QPen(m_borderColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FramelessWindow::updateFrameMargins()
{
    if (!m_titleBar)
        return;
    const int frame = (isMaximized() || isFullScreen()) ? 0 : FrameWidth;
    const int titleHeight = m_titleBar->height();
    m_titleBar->setGeometry(frame, frame, width() - 2 * frame, titleHeight);
    const QMargins margins(frame, frame + titleHeight, frame, frame);
    if (contentsMargins() != margins)
        setContentsMargins(margins);
}
