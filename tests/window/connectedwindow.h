#pragma once

// A control window connected over TCP to a simulated drive, for the suites that
// drive a page against it. Each step returns false when it did not happen, so a
// suite checks it with QVERIFY.

#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "modbustcp.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class ConnectedWindow
{
public:
    explicit ConnectedWindow(const QStringList &driveArguments
                             = { QStringLiteral("--tcp"), QStringLiteral("0") })
        : simDrive(driveArguments)
    {
    }

    // Makes a fresh temporary folder the working folder, where the window keeps
    // its settings file and database.
    bool enterFolder() { return folder.isValid() && QDir::setCurrent(folder.path()); }

    // The working folder with its settings, and the drive running.
    bool start()
    {
        if (!enterFolder())
            return false;
        AppSettings::instance();
        return simDrive.start();
    }

    // Shows a new window with the TCP page filled for the drive; prepare runs
    // on the window before it is shown.
    bool open(const std::function<void(AXOControlWindow *)> &prepare = {})
    {
        shown = std::make_unique<AXOControlWindow>();
        if (prepare)
            prepare(shown.get());
        shown->show();
        if (!QTest::qWaitForWindowExposed(shown.get()))
            return false;
        PanelFixture::fillSettings(shown.get(), PanelFixture::TCP, QStringLiteral("127.0.0.1"),
                                   simDrive.tcpPort());
        return true;
    }

    // Presses Connect and waits for the lamp.
    bool connect(int timeoutMs = 5000)
    {
        PanelFixture::button(shown.get(), "btnConnect")->click();
        return PanelFixture::waitFor([this] { return PanelFixture::connected(shown.get()); }, timeoutMs);
    }

    // The connect reads end with the serial settings; once they are answered
    // every page shows what the drive holds.
    bool waitForConnectReads(int timeoutMs = 5000)
    {
        return PanelFixture::waitFor(
            [this] { return simDrive.requests().contains(QStringLiteral("03:0x0700:48:1")); }, timeoutMs);
    }

    // Hands the communication thread a Modbus TCP connection to the drive, for
    // suites that start the thread themselves rather than through the panel.
    void aimThreadAtDrive()
    {
        auto *connection = new ModbusTCP;
        connection->getConnectParam()->ip = QStringLiteral("127.0.0.1");
        connection->getConnectParam()->port = simDrive.tcpPort();
        CommunicationThread::getCommunicationThreadHandler()->getCommunicationHelper()->setCommunication(
            connection);
    }

    bool startOpenAndConnect() { return start() && open() && connect(); }

    // Closes the window and waits until the worker ended.
    bool close()
    {
        if (shown) {
            shown->close();
            shown.reset();
        }
        return PanelFixture::threadEnded();
    }

    AXOControlWindow *window() const { return shown.get(); }
    SimDrive &drive() { return simDrive; }
    QString filePath(const QString &name) const { return folder.filePath(name); }
    QString folderPath() const { return folder.path(); }

private:
    QTemporaryDir folder;
    SimDrive simDrive;
    std::unique_ptr<AXOControlWindow> shown;
};
