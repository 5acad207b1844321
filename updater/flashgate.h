#pragma once

#include "flashgate_global.h"
#include "framelesswindow.h"

#include <QFuture>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <atomic>

class FileSenderThread;
struct FirmwareImage;
class FramelessMessageBox;
class FramelessProgressDialog;
class QCloseEvent;
class QTimer;

namespace Ui {
class Flashgate;
}

// The firmware updater window: pick the boot loader's serial port, open it,
// load a firmware file, press "Update"; the window polls the boot loader until
// it is ready, sends the file and tells how it went. The transfer itself runs
// in a FileSenderThread.
class FLASHGATE_EXPORT Flashgate : public FramelessWindow
{
    Q_OBJECT

public:
    explicit Flashgate(QWidget *parent = nullptr);
    ~Flashgate() override;

    // The kit's sheets followed by the program's main sheet.
    void setStyle();

signals:
    void showMessage(const QString &msg);

public slots:
    void on_connect();
    void on_disconnect();

private slots:
    void on_btnOpen_clicked();
    void on_btnUpdate_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initUI();
    void setVersion(const QString &version);
    void searchRTUPort();
    void sendFile(const QByteArray &image);
    QString getSerialPortErrorMsg(QSerialPort::SerialPortError error);
    QString getMainStyleSheet();

    void onTick();
    void updateUpdateButton();
    static QString imageSummary(const FirmwareImage &image);
    void pollBootLoader();
    void readyToUpdate();
    void cancelUpdate();
    void showSerialAccessAdvice();
    void showFinished();
    void probeBootLoader();
    void tellChecksumRefusal();
    void offerRecovery();
    void sendRecoveryImage();
    void showTransferFailure(qint64 bytesSent, int why);
    void pulseCheckLED(int style);
    void setCheckLED(int style);

    Ui::Flashgate *ui;
    QTimer *tickTimer;
    int tickInterval = 50;
    int scanPeriod = 250;
    int scanCounter = 0;
    FileSenderThread *senderThread;
    // Written by the GUI thread, read by the polling task.
    std::atomic_bool checking { false };
    QFuture<void> pollTask;
    bool sending = false;
    // Between the one poll sent when the port opens and its answer, or the end of the wait for it.
    bool probing = false;
    QPointer<FramelessMessageBox> checksumBox;
    qint64 sendingBytes = 0;
    QPointer<FramelessProgressDialog> progressDialog;
    // The last error the port reported, to name it when the transfer it ended is told.
    int lastPortError = QSerialPort::NoError;
};
