#pragma once

#include "customdoublespinbox.h"
#include "customspinbox.h"

// Spin boxes that take a typed number past their range and, once the text is
// committed, show the nearest limit instead. A plain spin box refuses the
// keystroke that crosses the limit, so typing 25 into a box that ends at 20
// silently leaves 2.

class LimitedSpinBox : public CustomSpinBox
{
    Q_OBJECT

public:
    explicit LimitedSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
};

class LimitedDoubleSpinBox : public CustomDoubleSpinBox
{
    Q_OBJECT

public:
    explicit LimitedDoubleSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
};
