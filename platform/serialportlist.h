#pragma once

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Platform {

// The serial ports of this machine: port name to description, ordered by name
// (string order, so COM10 comes before COM3).
QMap<QString, QString> availableSerialPorts();

// The machine's serial ports, port name -> description, ordered by name.
// Enumerating them reads every tty the system has, too much for a 300 ms
// refresh; the list is kept and enumerated again only after one of the
// watched device folders changed. Where no folder can be watched, every call
// enumerates.
class SerialPortList : public QObject
{
    Q_OBJECT

public:
    explicit SerialPortList(QObject *parent = nullptr,
                            const QStringList &deviceFolders = defaultDeviceFolders());

    QMap<QString, QString> ports();
    // How often the ports were enumerated so far.
    int enumerations() const { return m_enumerations; }

    static QStringList defaultDeviceFolders();

private:
    QFileSystemWatcher m_watcher;
    QMap<QString, QString> m_ports;
    bool m_stale = true;
    int m_enumerations = 0;
};

} // namespace Platform
