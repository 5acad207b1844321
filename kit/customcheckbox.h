/*
 * Declares a QCheckBox subclass whose two constructors only forward to QCheckBox's.
 */
#pragma once

#include "paneware_global.h"

#include <QCheckBox>

class PANEWARE_EXPORT CustomCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CustomCheckBox(QWidget *parent = nullptr);
    explicit CustomCheckBox(const QString &text, QWidget *parent = nullptr);
};
