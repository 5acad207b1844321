#pragma once

// One firmware download through Flashgate's sender: open the boot loader's
// serial line, poll until it has answered ready ten times, wait the two
// seconds it needs, send the image block by block, close. A block counts as
// sent only once the line took all of it. Runs its own event
// loop until done; what the line does is told through the callbacks.

#include <QByteArray>
#include <QString>

#include <functional>

class FirmwareFlash
{
public:
    FirmwareFlash(QString device, QByteArray image);

    // How long the boot loader may take to answer ready, and how long the
    // line may go without taking a block.
    int readyTimeoutMs = 10000;
    int stallTimeoutMs = 5000;
    // Pause between readiness and the first block, as the boot loader needs it.
    int settleMs = 2000;

    std::function<void(const QString &stage)> stage;
    std::function<void(int percent)> progress;

    // False with why in plain words; a transfer that stops short tells how
    // many bytes of the image went out. An empty image, or one larger than a
    // drive holds, is refused before the line is opened.
    bool run(QString &why);

    static QString md5Of(const QByteArray &image);

private:
    QString m_device;
    QByteArray m_image;
};
