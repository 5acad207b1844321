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

bool LineScanner::run()
{
    QElapsedTimer clock;
    clock.start();
    const int total = int(m_lines.size() * m_units.size());
    bool allOpened = true;
    for (const LinkSettings &line : m_lines) {
        const int identityTimeoutMs = line.effectiveTimeoutMs();
        LinkSettings probeSettings = line;
        probeSettings.timeoutMs = m_probeTimeoutMs;
        DriveLink link(probeSettings);
        for (int unit : m_units) {
            QVector<quint16> words;
            const bool answered = link.read(unit, RegisterMap::ConfigSlaveId, 1, words);
            ++m_asked;
            if (progress)
                progress(m_asked, total);
            if (answered) {
                link.setTimeoutMs(identityTimeoutMs);
                const UnitResult identity = DriveOps::info(link, unit);
                link.setTimeoutMs(m_probeTimeoutMs);
                if (!identity.ok()) {
                    m_notes.append({ unit, line.where(), identity.error });
                    continue;
                }
                m_found.append({ unit, line.where(), line.kind == LinkSettings::Serial ? line.baud : 0,
                                 line.endpoint(), identity.data });
                continue;
            }
            const bool gatewaySaysAbsent = link.failure() == DriveLink::Failure::Refused
                && (link.exceptionCode() == 10 || link.exceptionCode() == 11);
            if (link.failure() == DriveLink::Failure::Garbled
                || (link.failure() == DriveLink::Failure::Refused && !gatewaySaysAbsent)) {
                m_notes.append({ unit, line.where(), link.errorText() });
                continue;
            }
            if (link.failure() == DriveLink::Failure::LinkDown) {
                // The device or host itself is not there: no unit on it can answer.
                m_error = link.errorText();
                allOpened = false;
                m_asked += int(m_units.size()) - int(m_units.indexOf(unit)) - 1;
                break;
            }
        }
    }
    m_elapsedMs = clock.elapsed();
    return allOpened;
}
