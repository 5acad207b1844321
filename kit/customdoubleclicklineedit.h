#pragma once

#include "paneware_global.h"

#include <QLineEdit>

// A read-only line edit that reports double clicks while it is clickable (the
// default). The text only shows a value; a double click is the way to change it.
class PANEWARE_EXPORT CustomDoubleClickLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool clickable READ isClickable WRITE setClickable)

public:
    explicit CustomDoubleClickLineEdit(QWidget *parent = nullptr);

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

Q_SIGNALS:
    void doubleClickSignal();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_clickable = true;
};
