#pragma once

#include "paneware_global.h"

#include <QDoubleSpinBox>

class PANEWARE_EXPORT CustomDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CustomDoubleSpinBox(QWidget *parent = nullptr);
};
