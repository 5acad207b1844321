/*
 * Binds a UDP socket on localhost, parses each datagram into the scene and repaints on any change.
 * While the scene is moving, a 16 ms timer advances it until advance() reports arrival, which
 * stops the timer. An optional 500 ms check quits the program once the native parent window is
 * gone.
 */
#include "twinview.h"

#include "nativewindow.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QPainter>
#include <QUdpSocket>

namespace {
constexpr quint16 twinPort = 6666;
constexpr int frameMs = 16;
constexpr int parentCheckMs = 500;
} // namespace

TwinView::TwinView(QWidget *parent)
    : QWidget(parent)
    , socket(new QUdpSocket(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    animation.setInterval(frameMs);
    animation.setTimerType(Qt::PreciseTimer);
    connect(&animation, &QTimer::timeout, this, &TwinView::animate);
    connect(socket, &QUdpSocket::readyRead, this, &TwinView::readDatagrams);
    parentWatch.setInterval(parentCheckMs);
    connect(&parentWatch, &QTimer::timeout, this, [this] {
        if (!Platform::NativeWindow::exists(parentWindow))
            QCoreApplication::quit();
    });
}

bool TwinView::listen()
{
    if (socket->bind(QHostAddress(QHostAddress::LocalHost), twinPort))
        return true;
    qWarning("twinview: cannot listen on 127.0.0.1:%u: %s", twinPort, qPrintable(socket->errorString()));
    return false;
}

void TwinView::watchParent(quintptr parent)
{
    parentWindow = parent;
    parentWatch.start();
}

void TwinView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    twinScene.paint(painter, rect());
}

void TwinView::readDatagrams()
{
    bool changed = false;
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        // apply() is written first so it runs for every datagram even after an earlier one changed
        // the scene.
        changed = twinScene.apply(TwinMessage::parse(datagram.data())) || changed;
    }
    if (!changed)
        return;
    update();
    if (twinScene.isMoving() && !animation.isActive()) {
        // The elapsed timer restarts only when animation begins, so the first step is measured
        // from now and not from an earlier animation.
        sinceFrame.start();
        animation.start();
    }
}

void TwinView::animate()
{
    // restart() returns the milliseconds since the previous frame.
    const qreal seconds = sinceFrame.restart() / 1000.0;
    if (!twinScene.advance(seconds))
        animation.stop();
    update();
}
