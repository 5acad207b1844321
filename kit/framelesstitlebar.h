#pragma once

#include "paneware_global.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;

// One of the caption buttons; draws its own glyph so it stays sharp at any scale.
class PANEWARE_EXPORT FramelessTitleButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)

public:
    enum Kind
    {
        Minimize,
        Maximize,
        Restore,
        Close
    };
    Q_ENUM(Kind)

    explicit FramelessTitleButton(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor &color);
    QColor pressedColor() const { return m_pressedColor; }
    void setPressedColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_hoverColor;
    QColor m_pressedColor;
};

// The caption of a frameless window or dialog: icon, title and the buttons its window flags allow.
class PANEWARE_EXPORT FramelessTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit FramelessTitleBar(QWidget *window);

    QWidget *targetWindow() const { return m_window; }
    QLabel *titleLabel() const { return m_title; }
    FramelessTitleButton *minimizeButton() const { return m_btnMinimize; }
    FramelessTitleButton *maximizeButton() const { return m_btnMaximize; }
    FramelessTitleButton *closeButton() const { return m_btnClose; }

    // Re-reads title, icon, flags and state from the window.
    void updateFromWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    void updateHeight();

    QPointer<QWidget> m_window;
    QLabel *m_icon;
    QLabel *m_title;
    FramelessTitleButton *m_btnMinimize;
    FramelessTitleButton *m_btnMaximize;
    FramelessTitleButton *m_btnClose;
};

namespace Paneware {
// Applies window flags to a frameless window: the type is kept when none is given,
// the frameless hint is always set, and the caption is refreshed.
PANEWARE_EXPORT void applyFramelessFlags(QWidget *window, Qt::WindowFlags flags, FramelessTitleBar *titleBar);
} // namespace Paneware
