#pragma once

// Finds the drives on one or more lines: every unit id of a list is asked
// for one register with a short timeout, at each baud rate or on each host;
// a unit that answers is then asked for its identity with the normal timeout.
// A garbled answer is noted and the unit skipped, since nothing it says can
// be trusted. Each answer and note is handed on as it comes, and the scan
// can be stopped between two probes.

#include "linksettings.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class DriveLink;

class LineScanner
{
public:
    struct Found
    {
        int unit = 0;
        QString where; // LinkSettings::where() of the line it answered on
        int baud = 0; // 0 on TCP
        QString endpoint;
        QJsonObject identity; // as DriveOps::info gives it
        bool stateRead = false; // the drive answered the state questions too
        bool enabled = false;
        int alarmFlags = 0;
    };
    struct Note
    {
        int unit = 0;
        QString where;
        QString why;
        // A reply came but did not decode: on a line of drives most often two
        // drives set to the same id answering at once.
        bool garbled = false;
    };

    // Each line is a complete set of link settings (one per baud rate, or one per host).
    LineScanner(QList<LinkSettings> lines, QList<int> units, int probeTimeoutMs);

    // Called after each unit asked, with the number asked and the total.
    std::function<void(int done, int total)> progress;
    std::function<void(const Found &)> foundOne;
    std::function<void(const Note &)> noted;
    // Asked before each probe; true ends the scan there (run() then returns true
    // and stopped() tells).
    std::function<bool()> cancelled;

    // False when a line cannot be opened at all (why in error()); what was found before stays.
    bool run();

    const QList<Found> &found() const { return m_found; }
    const QList<Note> &notes() const { return m_notes; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    int asked() const { return m_asked; }
    QString error() const { return m_error; }
    bool stopped() const { return m_stopped; }

private:
    void addNote(const Note &note);
    void readState(DriveLink &link, int unit, Found &hit);

    QList<LinkSettings> m_lines;
    QList<int> m_units;
    int m_probeTimeoutMs;
    QList<Found> m_found;
    QList<Note> m_notes;
    qint64 m_elapsedMs = 0;
    int m_asked = 0;
    QString m_error;
    bool m_stopped = false;
};
