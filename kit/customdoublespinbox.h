#pragma once

#include "paneware_global.h"

#include <QDoubleSpinBox>

class PANEWARE_EXPORT CustomDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CustomDoubleSpinBox(QWidget *parent = nullptr);

public Q_SLOTS:
    // As QDoubleSpinBox::setValue, but a value the box already shows costs no
    // repaint: live readings set the same value ten times a second.
    void setValue(double value);
};
