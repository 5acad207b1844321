/*
 * Enumerates serial ports into a name-to-description map and caches that map, enumerating again
 * only after a watched device folder reports a change.
 */
#include "serialportlist.h"

#include <QSerialPortInfo>

namespace Platform {

QMap<QString, QString> availableSerialPorts()
{
    QMap<QString, QString> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.insert(info.portName(), info.description());
    return ports;
}

SerialPortList::SerialPortList(QObject *parent, const QStringList &deviceFolders)
    : QObject(parent)
{
    if (!deviceFolders.isEmpty())
        m_watcher.addPaths(deviceFolders);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_stale = true; });
}

QMap<QString, QString> SerialPortList::ports()
{
    // With no watched folder nothing ever marks the cache stale, so every call then enumerates;
    // m_stale starts true, so the first call always enumerates.
    if (!m_stale && !m_watcher.directories().isEmpty())
        return m_ports;
    m_ports = availableSerialPorts();
    m_stale = false;
    ++m_enumerations;
    return m_ports;
}

QStringList SerialPortList::defaultDeviceFolders()
{
#ifdef Q_OS_LINUX
    // A serial adapter plugged in or out adds or removes its node here.
    return { QStringLiteral("/dev") };
#else
    return {};
#endif
}

} // namespace Platform
