/*
 * Declares a QStatusBar subclass whose constructor only forwards to QStatusBar's.
 */
#pragma once

#include "paneware_global.h"

#include <QStatusBar>

class PANEWARE_EXPORT CustomStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit CustomStatusBar(QWidget *parent = nullptr);
};
