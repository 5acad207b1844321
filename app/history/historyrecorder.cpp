/*
 * Keeps per-connection state (unit, product, last alarm bits, enable state and commands awaiting
 * an outcome) and writes rows through EventHistory as calls arrive. connected clears that state
 * and records the connection row. endConnection marks every still-pending command as unanswered,
 * records the end, and clears most of the state again. A command is recorded when sent with a
 * provisional detail and kept in m_pending by kind. It is amended later by a rising store flag,
 * the reads after it being answered, a refused write covering its address, or the link ending.
 */
#include "historyrecorder.h"

#include "eventhistory.h"

namespace {

// Indexed by alarm bit, and alarmName does no range check, so bit must stay below alarmBits.
// Marked under the same AXOControlWindow context that alarmName translates them in.
const char *const alarmTexts[HistoryRecorder::alarmBits] = {
    QT_TRANSLATE_NOOP("AXOControlWindow", "Over Temperature"),
    QT_TRANSLATE_NOOP("AXOControlWindow", "Locked"),
    QT_TRANSLATE_NOOP("AXOControlWindow", "Over Speed"),
    QT_TRANSLATE_NOOP("AXOControlWindow", "Init Failure"),
    QT_TRANSLATE_NOOP("AXOControlWindow", "Over Limit"),
    QT_TRANSLATE_NOOP("AXOControlWindow", "Falling"),
};

// Modbus write functions: 0x06 write single register, 0x10 write multiple registers, 0x17
// read/write multiple registers.
bool isWrite(int function)
{
    return function == 0x06 || function == 0x10 || function == 0x17;
}

} // namespace

HistoryRecorder::HistoryRecorder(EventHistory *history)
    : m_history(history)
{
}

QString HistoryRecorder::alarmName(int bit)
{
    return QCoreApplication::translate("AXOControlWindow", alarmTexts[bit]);
}

void HistoryRecorder::record(const QString &kind, const QString &detail, const QVariant &unit)
{
    // An invalid unit argument falls back to the connection's unit. The product is always the
    // connection's.
    m_history->record(kind, detail, unit.isValid() ? unit : m_unit, m_product);
}

void HistoryRecorder::connected(int unit, const QString &target)
{
    m_connected = true;
    m_unit = unit;
    m_product.clear();
    m_alarms.reset();
    m_enabled.reset();
    m_enableAsked.reset();
    m_powerOffStored.reset();
    m_pending.clear();
    // The product is empty at this point. The row id is kept so setProduct can fill the product in
    // later.
    m_connectedRow = m_history->record(EventHistory::connected, target, m_unit, m_product);
}

void HistoryRecorder::setProduct(const QString &product)
{
    // Only the first product of a connection back-fills rows, from the connection row on. A row id
    // of 0 means the connection row was not stored.
    if (m_connected && m_product.isEmpty() && !product.isEmpty() && m_connectedRow > 0)
        m_history->fillProduct(m_connectedRow, product);
    m_product = product;
}

void HistoryRecorder::disconnected(const QString &cause)
{
    if (cause.isEmpty())
        endConnection(EventHistory::disconnected, tr("by the operator"));
    else
        endConnection(EventHistory::linkLost, cause);
}

void HistoryRecorder::programClosing()
{
    endConnection(EventHistory::disconnected, tr("the program was closed"));
}

void HistoryRecorder::endConnection(const QString &kind, const QString &detail)
{
    // Runs once per connection: a link loss reported after programClosing finds m_connected false
    // and records nothing.
    if (!m_connected)
        return;
    m_connected = false;
    const QString noAnswer = tr("sent; no answer before the link was lost");
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_history->amend(it->id, noAnswer);
    m_pending.clear();
    // Recorded before the unit and product are cleared, so the closing row still carries them.
    record(kind, detail);
    m_unit.clear();
    m_product.clear();
    m_alarms.reset();
    m_enabled.reset();
    m_enableAsked.reset();
}

void HistoryRecorder::statusArrived(quint16 alarmFlags, bool powerOffStored)
{
    // Before the first status, before counts as 0. For example, flags 0b000101 give raised rows
    // for bits 0 and 2, marked as active when connected. Bits above alarmBits are never looked at.
    const bool first = !m_alarms;
    const quint16 before = m_alarms.value_or(0);
    m_alarms = alarmFlags;
    for (int bit = 0; bit < alarmBits; ++bit) {
        const bool was = before & (1u << bit);
        const bool is = alarmFlags & (1u << bit);
        if (is && !was)
            record(EventHistory::alarmRaised,
                   first ? tr("%1 (bit %2), active when connected").arg(alarmName(bit)).arg(bit)
                         : tr("%1 (bit %2)").arg(alarmName(bit)).arg(bit));
        else if (was && !is)
            record(EventHistory::alarmCleared, tr("%1 (bit %2)").arg(alarmName(bit)).arg(bit));
    }
    // The flag stays set once a drive stored, so only its rise tells; a store
    // sent before the first status of a connection counts the first set flag.
    if (powerOffStored && !m_powerOffStored.value_or(false))
        settleCommand(EventHistory::store, tr("sent; the drive reports its parameters stored"));
    m_powerOffStored = powerOffStored;
}

void HistoryRecorder::enableRequested(bool enable)
{
    m_enableAsked = enable;
    record(enable ? EventHistory::enabled : EventHistory::disabled, tr("operator command"));
}

void HistoryRecorder::enableReadBack(bool enabled)
{
    // A read-back with no command waiting is ignored.
    if (!m_enableAsked)
        return;
    // A read-back matching the request adds nothing, because the operator's row already says it.
    if (*m_enableAsked != enabled)
        record(enabled ? EventHistory::enabled : EventHistory::disabled,
               enabled ? tr("the drive stayed enabled") : tr("the drive stayed disabled"));
    m_enableAsked.reset();
    m_enabled = enabled;
}

void HistoryRecorder::enableArrived(bool enabled)
{
    const std::optional<bool> before = m_enabled;
    m_enabled = enabled;
    // While a command is on its way its read-back tells; any other change
    // nobody asked for here: a restart, another master, the drive itself.
    if (!m_enableAsked && before && *before != enabled)
        record(enabled ? EventHistory::enabled : EventHistory::disabled, tr("reported by the drive"));
}

void HistoryRecorder::commandSent(const QString &kind, int address)
{
    const qint64 id = m_history->record(kind, tr("sent to the drive"), m_unit, m_product);
    // A command whose row the database refused is not tracked. A second command of the same kind
    // replaces the pending entry, and the earlier row keeps "sent to the drive".
    if (id > 0)
        m_pending.insert(kind, { id, address });
}

void HistoryRecorder::rereadAnswered()
{
    // Settles whichever of these is pending; settleCommand skips kinds that are not waiting.
    for (const QString &kind : { EventHistory::restart, EventHistory::restore, EventHistory::calibrate })
        settleCommand(kind, tr("sent; the drive answered the reads after it"));
}

void HistoryRecorder::settleCommand(const QString &kind, const QString &detail)
{
    const auto it = m_pending.find(kind);
    if (it == m_pending.end())
        return;
    m_history->amend(it->id, detail);
    m_pending.erase(it);
}

void HistoryRecorder::writeRefused(int unit, int function, int address, int count, const QString &message)
{
    if (!isWrite(function))
        return;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // Marks only the first pending command whose register lies in [address, address + count).
        // For example, address 0x100 with count 2 covers 0x100 and 0x101.
        if (it->address >= address && it->address < address + count) {
            m_history->amend(it->id, tr("refused by the drive"));
            m_pending.erase(it);
            break;
        }
    }
    // The refusal row carries the unit the failed request went to, which may differ from the
    // connection's.
    record(EventHistory::writeRefused, message, unit);
}

void HistoryRecorder::updaterOpened()
{
    record(EventHistory::firmwareUpdate, tr("firmware updater opened"));
}

void HistoryRecorder::updaterClosed()
{
    record(EventHistory::firmwareUpdate, tr("firmware updater closed"));
}
