#pragma once

#include "twinscene.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QUdpSocket;

// The twin's window: draws the scene and takes the program's datagrams on
// 127.0.0.1:6666. It redraws only while the jaws move or a message changes
// something, so an idle twin costs nothing.
class TwinView : public QWidget
{
    Q_OBJECT

public:
    explicit TwinView(QWidget *parent = nullptr);

    // Binds the datagram port; false (and a warning) when another program has it.
    bool listen();
    // Ends the program once the window with this handle is gone.
    void watchParent(quintptr parent);

    const TwinScene &scene() const { return twinScene; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void readDatagrams();
    void animate();

    TwinScene twinScene;
    QUdpSocket *socket;
    QTimer animation;
    QElapsedTimer sinceFrame;
    QTimer parentWatch;
    quintptr parentWindow = 0;
};
