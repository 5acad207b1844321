/*
 * Scans each line in turn. For every unit, one read of ConfigSlaveId at the short probe timeout
 * decides whether anything is there. An answering unit is asked for DriveOps::info at the line's
 * normal timeout, then for its enable and status, and becomes a Found. Failed probes are sorted by
 * DriveLink::failure(): garbled or refused replies become Notes, a link that is down ends that
 * line, and silence is passed over. The counters, found list, notes and error stay on the object
 * after run().
 */
#include "linescanner.h"

#include "drivelink.h"
#include "driveops.h"
#include "registermap.h"

#include <QElapsedTimer>
#include <QVector>

LineScanner::LineScanner(QList<LinkSettings> lines, QList<int> units, int probeTimeoutMs)
    : m_lines(std::move(lines))
    , m_units(std::move(units))
    , m_probeTimeoutMs(probeTimeoutMs)
{
}

void LineScanner::addNote(const Note &note)
{
    // Stored before the callback runs, so notes() already includes the note when noted is called.
    m_notes.append(note);
    if (noted)
        noted(note);
}

// Both reads must succeed. Otherwise hit keeps stateRead false and its defaults, and no partial
// state is recorded.
void LineScanner::readState(DriveLink &link, int unit, Found &hit)
{
    QVector<quint16> enable;
    if (!link.read(unit, RegisterMap::Enable, 1, enable))
        return;
    const UnitResult status = DriveOps::status(link, unit);
    if (!status.ok())
        return;
    hit.stateRead = true;
    hit.enabled = enable.value(0) != 0;
    hit.alarmFlags = status.data.value(QStringLiteral("alarmFlags")).toInt();
}

bool LineScanner::run()
{
    QElapsedTimer clock;
    clock.start();
    // For example, 3 baud-rate lines and 247 units give 741.
    const int total = int(m_lines.size() * m_units.size());
    bool allOpened = true;
    for (const LinkSettings &line : m_lines) {
        // Taken before the probe timeout overrides it, so identity reads use the line's own
        // timeout or the connection's default.
        const int identityTimeoutMs = line.effectiveTimeoutMs();
        LinkSettings probeSettings = line;
        probeSettings.timeoutMs = m_probeTimeoutMs;
        DriveLink link(probeSettings);
        for (int unit : m_units) {
            // Checked before every probe. m_stopped also breaks the outer loop, so the remaining
            // lines are skipped.
            if (cancelled && cancelled()) {
                m_stopped = true;
                break;
            }
            QVector<quint16> words;
            const bool answered = link.read(unit, RegisterMap::ConfigSlaveId, 1, words);
            // Counted whether or not the unit answered.
            ++m_asked;
            if (progress)
                progress(m_asked, total);
            if (answered) {
                // Both the failure path and the success path restore the probe timeout before the
                // next unit.
                link.setTimeoutMs(identityTimeoutMs);
                const UnitResult identity = DriveOps::info(link, unit);
                if (!identity.ok()) {
                    link.setTimeoutMs(m_probeTimeoutMs);
                    addNote({ unit, line.where(), identity.error,
                              link.failure() == DriveLink::Failure::Garbled });
                    continue;
                }
                Found hit;
                hit.unit = unit;
                hit.where = line.where();
                hit.baud = line.kind == LinkSettings::Serial ? line.baud : 0;
                hit.endpoint = line.endpoint();
                hit.identity = identity.data;
                readState(link, unit, hit);
                link.setTimeoutMs(m_probeTimeoutMs);
                m_found.append(hit);
                if (foundOne)
                    foundOne(hit);
                continue;
            }
            // Modbus exceptions 10 and 11 are a gateway's "path unavailable" and "target failed to
            // respond" replies. They mean nothing answered, so they are treated like silence.
            const bool gatewaySaysAbsent = link.failure() == DriveLink::Failure::Refused
                && (link.exceptionCode() == 10 || link.exceptionCode() == 11);
            if (link.failure() == DriveLink::Failure::Garbled
                || (link.failure() == DriveLink::Failure::Refused && !gatewaySaysAbsent)) {
                addNote(
                    { unit, line.where(), link.errorText(), link.failure() == DriveLink::Failure::Garbled });
                continue;
            }
            if (link.failure() == DriveLink::Failure::LinkDown) {
                // The device or host itself is not there: no unit on it can answer.
                m_error = link.errorText();
                allOpened = false;
                // Counts the units skipped on this line as asked, so progress still reaches the
                // total. With 10 units and the link down at the first, this adds 9 to the 1
                // already counted.
                m_asked += int(m_units.size()) - int(m_units.indexOf(unit)) - 1;
                break;
            }
        }
        if (m_stopped)
            break;
    }
    m_elapsedMs = clock.elapsed();
    // Also true after a cancelled scan. It is false when any line was down, even if later lines
    // found drives.
    return allOpened;
}
