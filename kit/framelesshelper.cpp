/*
 * Gives a frameless top-level widget move and resize by mouse, through event filters on the window
 * and on an optional title bar. A left press in the window's border strip starts a resize, and one
 * on the title bar starts a move. Both record the press position and the geometry at that moment,
 * and each later move computes the new geometry from the total offset. One shared drag field keeps
 * at most one drag alive; release, lost buttons, state changes and switching the feature off each
 * clear it.
 */
#include "framelesshelper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessHelper::FramelessHelper(QWidget *window, QWidget *titleBar)
    : QObject(window)
    , m_window(window)
{
    Q_ASSERT(window);
    // Moves without a pressed button must reach the window so the edge cursor can follow.
    window->setMouseTracking(true);
    window->installEventFilter(this);
    setTitleBar(titleBar);
}

void FramelessHelper::setTitleBar(QWidget *titleBar)
{
    if (m_titleBar == titleBar)
        return;
    if (m_titleBar)
        m_titleBar->removeEventFilter(this);
    m_titleBar = titleBar;
    if (m_titleBar)
        m_titleBar->installEventFilter(this);
}

void FramelessHelper::setWidgetResizable(bool resizable)
{
    m_resizable = resizable;
    // Turning resizing off mid-drag ends that drag and restores the normal cursor; a move in
    // progress is left alone.
    if (!resizable) {
        if (m_drag == Drag::Resize)
            m_drag = Drag::None;
        updateCursor({});
    }
}

void FramelessHelper::setWidgetMovable(bool movable)
{
    m_movable = movable;
    if (!movable && m_drag == Drag::Move)
        m_drag = Drag::None;
}

void FramelessHelper::setBorderWidth(int width)
{
    m_borderWidth = qMax(1, width);
}

Qt::Edges FramelessHelper::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // No edges while resizing is off or the window is maximised or full screen, so neither a
    // cursor shape nor a resize can start then.
    if (!m_window || !m_resizable || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return edges;
    const QRect r = m_window->rect();
    if (!r.contains(pos))
        return edges;
    // Example: on a 400-pixel-wide window with border 4, the left edge is x 0..3 and the right
    // edge 396..399; a corner sets one horizontal and one vertical edge.
    if (pos.x() < r.left() + m_borderWidth)
        edges |= Qt::LeftEdge;
    else if (pos.x() > r.right() - m_borderWidth)
        edges |= Qt::RightEdge;
    if (pos.y() < r.top() + m_borderWidth)
        edges |= Qt::TopEdge;
    else if (pos.y() > r.bottom() - m_borderWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

void FramelessHelper::toggleMaximized()
{
    // Does nothing unless the window's flags offer a maximise button, so a double click cannot
    // maximise a window that lacks one.
    if (!m_window || !(m_window->windowFlags() & Qt::WindowMaximizeButtonHint))
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

bool FramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == m_window)
            return windowMouseEvent(static_cast<QMouseEvent *>(event));
        if (watched == m_titleBar)
            return titleBarMouseEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == m_titleBar && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_drag = Drag::None;
            toggleMaximized();
            return true;
        }
        break;
    case QEvent::Leave:
        // During a resize the pointer may leave the window, and the edge cursor is kept until
        // release.
        if (watched == m_window && m_drag != Drag::Resize)
            updateCursor({});
        break;
    case QEvent::WindowStateChange:
        if (watched == m_window) {
            m_drag = Drag::None;
            updateCursor({});
        }
        break;
    default:
        break;
    }
    return false;
}

bool FramelessHelper::windowMouseEvent(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::Edges edges = edgesAt(event->pos());
        // Presses away from the edges, or with other buttons, pass through to the window.
        if (event->button() != Qt::LeftButton || !edges)
            return false;
        m_drag = Drag::Resize;
        m_dragEdges = edges;
        m_pressGlobal = event->globalPos();
        // geometry() here but frameGeometry() for moves, because setGeometry and move each take
        // the matching rectangle.
        m_pressGeometry = m_window->geometry();
        return true;
    }
    case QEvent::MouseMove:
        if (m_drag == Drag::Resize) {
            // If the release was missed, for example because it landed on another window, the next
            // move without the button ends the drag.
            if (!(event->buttons() & Qt::LeftButton) || !m_resizable) {
                m_drag = Drag::None;
                return false;
            }
            m_window->setGeometry(resizedGeometry(event->globalPos()));
            return true;
        }
        if (event->buttons() == Qt::NoButton)
            updateCursor(edgesAt(event->pos()));
        return false;
    case QEvent::MouseButtonRelease:
        if (m_drag == Drag::Resize && event->button() == Qt::LeftButton) {
            m_drag = Drag::None;
            updateCursor(edgesAt(event->pos()));
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FramelessHelper::titleBarMouseEvent(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || !m_movable
            || (m_window->windowState() & Qt::WindowFullScreen))
            return false;
        m_drag = Drag::Move;
        m_pressGlobal = event->globalPos();
        m_pressGeometry = m_window->frameGeometry();
        return true;
    case QEvent::MouseMove: {
        if (m_drag != Drag::Move)
            return false;
        if (!(event->buttons() & Qt::LeftButton)) {
            m_drag = Drag::None;
            return false;
        }
        const QPoint global = event->globalPos();
        if (m_window->isMaximized()) {
            // Jitter below the platform's drag distance leaves a maximised window as it is.
            if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
                return true;
            // Leave the maximised state with the cursor at the same relative spot of the title bar.
            const double ratio = m_pressGeometry.width() > 0
                ? double(m_pressGlobal.x() - m_pressGeometry.left()) / m_pressGeometry.width()
                : 0.5;
            const int offsetY = m_pressGlobal.y() - m_pressGeometry.top();
            m_window->showNormal();
            const int width = m_window->frameGeometry().width();
            // Example: a press at x 960 on a 1920-wide maximised window gives ratio 0.5; restored
            // at 800 wide, the left edge goes to the cursor x minus 400, and the top keeps the
            // press's vertical offset.
            m_pressGeometry.moveTopLeft(QPoint(global.x() - int(ratio * width), global.y() - offsetY));
            m_pressGlobal = global;
        }
        // The whole offset since the press is added to the geometry at press time, so errors never
        // build up over many small moves.
        m_window->move(m_pressGeometry.topLeft() + (global - m_pressGlobal));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_drag == Drag::Move && event->button() == Qt::LeftButton) {
            m_drag = Drag::None;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void FramelessHelper::updateCursor(Qt::Edges edges)
{
    if (!m_window)
        return;
    QWindow *handle = m_window->windowHandle();
    if (!handle)
        return;
    // The shape goes on the native window, not the widget: children would inherit a widget cursor.
    if (!edges) {
        if (m_cursorShaped) {
            handle->setCursor(m_window->cursor());
            m_cursorShaped = false;
        }
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right corners use the backslash-shaped diagonal cursor, and the
        // other two corners use the slash-shaped one.
        const bool mainDiagonal = (edges & Qt::LeftEdge && edges & Qt::TopEdge)
            || (edges & Qt::RightEdge && edges & Qt::BottomEdge);
        shape = mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    } else {
        shape = horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }
    handle->setCursor(QCursor(shape));
    m_cursorShaped = true;
}

QRect FramelessHelper::resizedGeometry(const QPoint &globalPos) const
{
    const QPoint delta = globalPos - m_pressGlobal;
    // The smallest size is the larger of the set minimum and the minimum size hint, and never less
    // than 1 by 1.
    const QSize minSize
        = m_window->minimumSize().expandedTo(m_window->minimumSizeHint()).expandedTo(QSize(1, 1));
    const QSize maxSize = m_window->maximumSize();
    QRect r = m_pressGeometry;
    // Left and top edges move the origin and keep the opposite side fixed, while right and bottom
    // only change the size. Example: with a press geometry spanning x 100..499 and a minimum width
    // of 200, dragging the left edge 300 pixels right bounds the left side to 499 + 1 - 200 = 300,
    // which leaves a width of 200.
    if (m_dragEdges & Qt::LeftEdge)
        r.setLeft(
            qBound(r.right() + 1 - maxSize.width(), r.left() + delta.x(), r.right() + 1 - minSize.width()));
    if (m_dragEdges & Qt::RightEdge)
        r.setWidth(qBound(minSize.width(), r.width() + delta.x(), maxSize.width()));
    if (m_dragEdges & Qt::TopEdge)
        r.setTop(qBound(r.bottom() + 1 - maxSize.height(), r.top() + delta.y(),
                        r.bottom() + 1 - minSize.height()));
    if (m_dragEdges & Qt::BottomEdge)
        r.setHeight(qBound(minSize.height(), r.height() + delta.y(), maxSize.height()));
    return r;
}
