/*
 * Declares a QSlider subclass whose two constructors only forward to QSlider's.
 */
#pragma once

#include "paneware_global.h"

#include <QSlider>

class PANEWARE_EXPORT CustomSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CustomSlider(QWidget *parent = nullptr);
    explicit CustomSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
};
