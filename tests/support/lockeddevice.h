#pragma once

#include <QString>

// A serial device (a pseudo-terminal) that this test process may not open, as a
// port of the "dialout" group is for a user outside that group. Under root the
// process first gives up its power to override file permissions, for good, and
// so do the programs it starts.
class LockedDevice
{
public:
    // groupId: the group the device is to belong to instead of "dialout", for
    // a group with no name (only root can give a device away like that).
    explicit LockedDevice(qint64 groupId = -1);
    ~LockedDevice();
    LockedDevice(const LockedDevice &) = delete;
    LockedDevice &operator=(const LockedDevice &) = delete;

    bool isValid() const { return !devicePath.isEmpty(); }
    QString path() const { return devicePath; }
    // The group the device belongs to, by name (its number when it has none).
    QString group() const { return groupName; }
    QString error() const { return why; }

private:
    int master = -1;
    QString devicePath;
    QString groupName;
    QString why;
};
