/*
 * Declares a QRadioButton subclass whose two constructors only forward to QRadioButton's.
 */
#pragma once

#include "paneware_global.h"

#include <QRadioButton>

class PANEWARE_EXPORT CustomRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit CustomRadioButton(QWidget *parent = nullptr);
    explicit CustomRadioButton(const QString &text, QWidget *parent = nullptr);
};
