#pragma once

#include "paneware_global.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;

// Moves a frameless top-level window by its title bar and resizes it by its edges.
// Works from the global positions of the mouse events alone, so it needs nothing
// from the window system beyond plain geometry changes.
class PANEWARE_EXPORT FramelessHelper : public QObject
{
    Q_OBJECT

public:
    explicit FramelessHelper(QWidget *window, QWidget *titleBar = nullptr);

    QWidget *window() const { return m_window; }

    void setTitleBar(QWidget *titleBar);
    QWidget *titleBar() const { return m_titleBar; }

    void setWidgetResizable(bool resizable);
    bool widgetResizable() const { return m_resizable; }

    void setWidgetMovable(bool movable);
    bool widgetMovable() const { return m_movable; }

    // Width of the grip zone along the window's edges, in device-independent pixels.
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }

    // The edges of the window under a point in window coordinates; none when resizing is off.
    Qt::Edges edgesAt(const QPoint &pos) const;

    // Maximises a normal window and restores a maximised one, if the window allows maximising.
    void toggleMaximized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool windowMouseEvent(QMouseEvent *event);
    bool titleBarMouseEvent(QMouseEvent *event);
    void updateCursor(Qt::Edges edges);
    QRect resizedGeometry(const QPoint &globalPos) const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_titleBar;
    bool m_resizable = true;
    bool m_movable = true;
    int m_borderWidth = 5;

    enum class Drag
    {
        None,
        Move,
        Resize
    };
    Drag m_drag = Drag::None;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    bool m_cursorShaped = false;
};
