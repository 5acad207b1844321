#pragma once

#include "framelessdialog.h"

#include <QList>
#include <QVariant>

namespace Ui {
class AXOValueDialog;
}

class QComboBox;
class QSpinBox;

// Asks for one new value of a drive setting: a choice from a list, a number
// or a text. The caller fills the list or sets the spin range, then calls
// setComponent; exec() returns 0x4000 for "Ok" and 0x400000 for "Cancel".
class AXOValueDialog : public FramelessDialog
{
    Q_OBJECT

public:
    enum ComponentType
    {
        ComponentType_Combobox = 0,
        ComponentType_Spin = 1,
        ComponentType_DoubleSpin = 2,
        ComponentType_LineEdit = 3,
    };

    // Registers a text entry fills: ten bytes of UTF-8.
    static constexpr int TextWords = 5;

    explicit AXOValueDialog(QWidget *parent = nullptr);
    ~AXOValueDialog() override;

    void setComponent(ComponentType type, const QVariant &current);
    ComponentType componentType() const { return m_type; }

    // Appends the new value as register words. A list without a chosen item
    // appends nothing, so no value the operator never chose is written.
    void values(QList<int> &out) const;

    QComboBox *comboBox() const;
    QSpinBox *spinBox() const;

private:
    void limitText(const QString &text);

    Ui::AXOValueDialog *ui;
    ComponentType m_type = ComponentType_Combobox;
};
