/*
 * Declares a QComboBox subclass whose constructor installs a styled item delegate.
 */
#pragma once

#include "paneware_global.h"

#include <QComboBox>

class PANEWARE_EXPORT CustomComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget *parent = nullptr);
};
