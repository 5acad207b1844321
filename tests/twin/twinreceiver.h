/*
 * Binds a UDP socket on the loopback port and appends each arriving datagram's payload to a list.
 * Tests read the whole list, filter it by prefix, or clear it between steps. Nothing is kept until
 * listen() succeeds and the event loop runs.
 */
#pragma once

// Stands where the twin program listens (127.0.0.1:6666) and keeps every
// datagram the control window sends it.

#include <QByteArrayList>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QUdpSocket>

class TwinReceiver
{
public:
    TwinReceiver()
    {
        // One readyRead can stand for several datagrams, so the slot drains every pending one
        // rather than reading a single datagram.
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                datagrams.append(socket.receiveDatagram().data());
        });
    }

    bool listen() { return socket.bind(QHostAddress(QHostAddress::LocalHost), 6666); }

    void clear() { datagrams.clear(); }
    const QByteArrayList &received() const { return datagrams; }

    QByteArrayList startingWith(const char *prefix) const
    {
        QByteArrayList kept;
        for (const QByteArray &datagram : datagrams) {
            if (datagram.startsWith(prefix))
                kept.append(datagram);
        }
        return kept;
    }

private:
    QUdpSocket socket;
    QByteArrayList datagrams;
};
