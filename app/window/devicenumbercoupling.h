#pragma once

class QSpinBox;

// Device ID 0 is the broadcast address, which reaches exactly one unit: while
// the ID is 0 the device number is held at 1.
void coupleDeviceNumber(QSpinBox *deviceId, QSpinBox *deviceNum);
