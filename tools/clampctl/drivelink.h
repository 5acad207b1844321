#pragma once

// Register access for a command-line program: one Wirehub connection, opened
// on first use and again after a failed request (Wirehub closes itself then),
// requests split to what one Modbus request carries, a host name looked up
// once (the connections take dotted addresses), and every failure told
// in plain words with the unit, the link and the cause.

#include "linksettings.h"

#include <QString>
#include <QVector>

#include <memory>

class TrafficObserver;
class Wirehub;

class DriveLink
{
public:
    explicit DriveLink(LinkSettings settings);
    ~DriveLink();
    DriveLink(const DriveLink &) = delete;
    DriveLink &operator=(const DriveLink &) = delete;

    // Every connection a DriveLink opens from now on hands its frames to
    // observer (--trace); null: to nobody.
    static void setTrafficObserver(TrafficObserver *observer);

    const LinkSettings &settings() const { return m_settings; }
    // Takes effect at the next connect; closes an open connection.
    void setTimeoutMs(int milliseconds);

    bool read(int unit, int address, int count, QVector<quint16> &words);
    bool write(int unit, int address, const QVector<quint16> &words);

    enum class Failure
    {
        None,
        LinkDown, // the device or host could not be opened
        NoAnswer,
        Garbled, // something answered, but not in a form to trust
        Refused, // a Modbus exception; exceptionCode() tells which
        Other,
    };

    // The last failure in plain words, and its kind.
    QString errorText() const { return m_error; }
    Failure failure() const { return m_failure; }
    int exceptionCode() const { return m_exceptionCode; }

private:
    bool ensureOpen(int unit);
    void fail(int unit, int address, int count);

    LinkSettings m_settings;
    QString m_resolvedHost; // the IPv4 address a host name stands for, once looked up
    std::unique_ptr<Wirehub> m_connection;
    QString m_error;
    Failure m_failure = Failure::None;
    int m_exceptionCode = 0;
};
