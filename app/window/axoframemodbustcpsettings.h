#pragma once

#include <QFrame>

namespace Ui {
class AXOFrameModbusTCPSettings;
}

// The TCP connection page of the connect tab (Modbus TCP and pass-through).
class AXOFrameModbusTCPSettings : public QFrame
{
    Q_OBJECT

public:
    explicit AXOFrameModbusTCPSettings(QWidget *parent = nullptr);
    ~AXOFrameModbusTCPSettings() override;

    Ui::AXOFrameModbusTCPSettings *form() const { return ui; }

    // Four decimal numbers 0-255 without leading zeros, separated by dots.
    static QString addressPattern();

    void retranslate();

private:
    Ui::AXOFrameModbusTCPSettings *ui;
};
