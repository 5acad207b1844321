#pragma once

#include "paneware_global.h"

#include <QSpinBox>

class PANEWARE_EXPORT CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);
};
