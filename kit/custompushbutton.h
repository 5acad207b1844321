/*
 * Declares a QPushButton subclass whose two constructors only forward to QPushButton's.
 */
#pragma once

#include "paneware_global.h"

#include <QPushButton>

class PANEWARE_EXPORT CustomPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CustomPushButton(QWidget *parent = nullptr);
    explicit CustomPushButton(const QString &text, QWidget *parent = nullptr);
};
