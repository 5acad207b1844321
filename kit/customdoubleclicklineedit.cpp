#include "customdoubleclicklineedit.h"

#include <QMouseEvent>
#include <QStyle>

CustomDoubleClickLineEdit::CustomDoubleClickLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Typed text would never reach the drive, yet look like a value it holds.
    setReadOnly(true);
    setCursor(Qt::PointingHandCursor);
}

void CustomDoubleClickLineEdit::setClickable(bool clickable)
{
    if (m_clickable == clickable)
        return;
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The style sheet tells locked fields apart through the property.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void CustomDoubleClickLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (m_clickable && event->button() == Qt::LeftButton)
        emit doubleClickSignal();
}
