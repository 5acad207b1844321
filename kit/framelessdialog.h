#pragma once

#include "paneware_global.h"

#include <QColor>
#include <QDialog>

class FramelessHelper;
class FramelessTitleBar;

// A dialog without the system frame. Its form goes into contentWidget(); the caption
// shows the dialog's window title (a title set on the content widget is taken over).
class PANEWARE_EXPORT FramelessDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)

public:
    explicit FramelessDialog(QWidget *parent = nullptr);
    ~FramelessDialog() override;

    FramelessHelper *framelessHelper() const { return m_helper; }
    FramelessTitleBar *titleBar() const { return m_titleBar; }
    QWidget *contentWidget() const { return m_content; }

    // Sets the window flags; the dialog stays frameless and the caption buttons follow the flags.
    void updateWindowFlag(Qt::WindowFlags flags);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateFrameMargins();

    FramelessTitleBar *m_titleBar;
    QWidget *m_content;
    FramelessHelper *m_helper;
    QColor m_borderColor;
};
