/*
 * Declares a QLineEdit subclass whose two constructors only forward to QLineEdit's.
 */
#pragma once

#include "paneware_global.h"

#include <QLineEdit>

class PANEWARE_EXPORT CustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomLineEdit(QWidget *parent = nullptr);
    explicit CustomLineEdit(const QString &text, QWidget *parent = nullptr);
};
