#pragma once

#include "paneware_global.h"

#include <QSpinBox>

class PANEWARE_EXPORT CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

public Q_SLOTS:
    // As QSpinBox::setValue, but a value the box already shows costs no
    // repaint: live readings set the same value ten times a second.
    void setValue(int value);
};
