#pragma once

#include <QFrame>

namespace Platform {
class SerialPortList;
}

namespace Ui {
class AXOFrameModbusRTUSettings;
}

// The serial connection page of the connect tab.
class AXOFrameModbusRTUSettings : public QFrame
{
    Q_OBJECT

public:
    explicit AXOFrameModbusRTUSettings(QWidget *parent = nullptr);
    ~AXOFrameModbusRTUSettings() override;

    Ui::AXOFrameModbusRTUSettings *form() const { return ui; }

    // Brings the port list in line with the ports present; an unchanged list
    // keeps its selection.
    void refreshPortList();

    void retranslate();

private slots:
    void on_cBoxRtuName_currentTextChanged(const QString &text);

private:
    Ui::AXOFrameModbusRTUSettings *ui;
    Platform::SerialPortList *portList;
};
