/*
 * Declares a QToolButton subclass whose constructor only forwards to QToolButton's.
 */
#pragma once

#include "paneware_global.h"

#include <QToolButton>

class PANEWARE_EXPORT CustomToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CustomToolButton(QWidget *parent = nullptr);
};
