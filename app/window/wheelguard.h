#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a spin box or combo box the operator
// has not clicked into: the wheel scrolls the page instead. A value changed by
// accident and then sent with "Set" would misconfigure the drive.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Guards every spin box and combo box inside area; the guard is a child of area.
    static void guard(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
