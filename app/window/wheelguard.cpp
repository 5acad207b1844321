#include "wheelguard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

void WheelGuard::guard(QWidget *area)
{
    auto *guard = new WheelGuard(area);
    const auto watch = [guard](QWidget *widget) {
        // Without wheel focus a turn of the wheel does not select the box either.
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(guard);
    };
    for (QAbstractSpinBox *box : area->findChildren<QAbstractSpinBox *>())
        watch(box);
    for (QComboBox *box : area->findChildren<QComboBox *>())
        watch(box);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
        // Ignored, the event travels on to the scroll area around the box.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
