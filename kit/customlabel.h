/*
 * Declares a QLabel subclass whose two constructors only forward to QLabel's.
 */
#pragma once

#include "paneware_global.h"

#include <QLabel>

class PANEWARE_EXPORT CustomLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CustomLabel(QWidget *parent = nullptr);
    explicit CustomLabel(const QString &text, QWidget *parent = nullptr);
};
