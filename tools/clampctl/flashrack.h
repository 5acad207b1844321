#pragma once

// A firmware update of one drive of a rack that keeps its settings: back up
// its configuration over the Modbus link, send the image to the boot loader,
// wait until the drive answers again, then put the backup back through the
// restore (compare, write what differs, read back). The backup stays on disk
// whatever happens, and every failure names the step and the file.

#include "unitresult.h"

#include <QByteArray>
#include <QString>

#include <functional>

class DriveLink;

namespace FlashRack {

struct Plan
{
    QString bootDevice; // the boot loader's serial line
    QByteArray image;
    QString backupDir;
    int readyTimeoutMs = 10000; // for the boot loader to answer ready
    int answerTimeoutMs = 30000; // for the drive to answer again after the image
    std::function<void(const QString &stage)> stage;
    std::function<void(int percent)> progress;
};

UnitResult run(DriveLink &link, int unit, const Plan &plan);

} // namespace FlashRack
