#pragma once

#include <QString>

// A serial device (a pseudo-terminal) that this test process may not open, as a
// port of the "dialout" group is for a user outside that group. Under root the
// process first gives up its power to override file permissions, for good, and
// so do the programs it starts.
class LockedDevice
{
public:
    LockedDevice();
    ~LockedDevice();
    LockedDevice(const LockedDevice &) = delete;
    LockedDevice &operator=(const LockedDevice &) = delete;

    bool isValid() const { return !devicePath.isEmpty(); }
    QString path() const { return devicePath; }
    // The group the device belongs to, by name.
    QString group() const { return groupName; }
    QString error() const { return why; }

private:
    int master = -1;
    QString devicePath;
    QString groupName;
    QString why;
};
