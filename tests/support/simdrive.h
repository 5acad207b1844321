#pragma once

// Runs the simulated drive (build/bin/drivesim) as a real process for a test
// and talks to it through its control channel on standard input and output.
// The binary is found through CLAMPDESK_BIN_DIR or next to the test program.

#include "testprocess.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimDrive
{
public:
    explicit SimDrive(QStringList args = { QStringLiteral("--tcp"), QStringLiteral("0") });
    ~SimDrive();
    SimDrive(const SimDrive &) = delete;
    SimDrive &operator=(const SimDrive &) = delete;

    // Waits for "ready"; false and a qWarning on failure.
    bool start(int timeoutMs = 5000);
    void stop();

    quint16 tcpPort() const { return tcp; }
    quint16 gatewayPort() const { return gateway; }
    quint16 controlPort() const { return control; }
    QString rtuPath() const { return rtu; }
    QString bootloaderPath() const { return bootloader; }

    // Sends one control line and returns the reply line ("ok ..." or "error ...");
    // an empty string when none came in time.
    QString command(const QString &line, int timeoutMs = 3000);
    bool ok(const QString &line);
    QList<int> get(int address, int count = 1, int unit = 1);
    QStringList requests();
    // Everything the process printed that was not a control reply.
    QByteArray output() const { return other; }
    // Waits until a line starting with prefix has been printed; returns it or an empty string.
    QString waitForLine(const QString &prefix, int timeoutMs = 5000);

    static QString binaryPath();

private:
    bool readLines();
    void takeLine(const QByteArray &line);

    QStringList arguments;
    TestProcess process;
    QByteArray pending;
    QByteArray other;
    QList<QByteArray> replies;
    QList<QByteArray> lines;
    bool sawReady = false;
    quint16 tcp = 0;
    quint16 gateway = 0;
    quint16 control = 0;
    QString rtu;
    QString bootloader;
};
