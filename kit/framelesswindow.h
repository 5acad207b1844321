#pragma once

#include "paneware_global.h"

#include <QColor>
#include <QMainWindow>

class FramelessHelper;
class FramelessTitleBar;

// A main window without the system frame: it draws its own caption and border,
// moves by its caption and resizes by its edges. Central widget, status bar, tool bars
// and docks work as in QMainWindow; the caption sits in the window's top margin.
class PANEWARE_EXPORT FramelessWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)

public:
    explicit FramelessWindow(QWidget *parent = nullptr);
    ~FramelessWindow() override;

    FramelessHelper *framelessHelper() const { return m_helper; }
    FramelessTitleBar *titleBar() const { return m_titleBar; }

    // Sets the window flags; the window stays frameless and the caption buttons follow the flags.
    void updateWindowFlag(Qt::WindowFlags flags);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateFrameMargins();

    FramelessTitleBar *m_titleBar;
    FramelessHelper *m_helper;
    QColor m_borderColor;
};
