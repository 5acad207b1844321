#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the connection panel and the motion page decide without a window:
// request words, address checks and the parameter page fields a
// disconnection resets.
namespace ControlPanelLogic {

// The seven words written at the move block: position (high word first),
// speed, force, acceleration, deceleration and the start trigger.
QList<int> moveBlock(int position, int speed, int force, int acc, int dec);

// Four decimal numbers 0-255 without leading zeros, separated by dots; the
// whole text must match.
bool isServerAddress(const QString &text);

// The first of the units deviceId .. deviceId + deviceNum - 1 that the
// connection cannot address, or -1 when it can address all of them. A serial
// line addresses units 0 to 247; Modbus TCP and the gateway also 255.
int firstUnaddressableUnit(int deviceId, int deviceNum, bool serialLine);

// Parameter page fields a disconnection resets, by object name.
QStringList choiceIndicatorsReset(); // status boxes of the base settings page
QStringList digitalIoFieldsCleared(); // the digital I/O mode and channel line edits

} // namespace ControlPanelLogic
