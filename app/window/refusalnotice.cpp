/*
 * Turns a drive's refusal of a request into one status-bar line that names the refused register
 * block, the kind of request and the Modbus exception in words. show builds the text with message,
 * keeps a copy in m_shown and puts it on the bar. requestQueued is called for every request queued
 * afterwards and removes the line at the first one that is not the periodic status read. It
 * removes the line only if the bar still shows it.
 */
#include "refusalnotice.h"

#include "communicationthread.h"
#include "registermap.h"

#include <QStatusBar>

namespace {

// Upper-case hex padded to four digits, so 26 becomes "0x001A". rightJustified does not truncate,
// so an address above 0xFFFF keeps all its digits.
QString hex4(int address)
{
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString block(int address, int count)
{
    // A count of 0 or 1 names a single address. Address 0x100 with count 3 gives "0x0100–0x0102".
    if (count <= 1)
        return hex4(address);
    return QStringLiteral("%1–%2").arg(hex4(address), hex4(address + count - 1));
}

} // namespace

RefusalNotice::RefusalNotice(QStatusBar *statusBar, QObject *parent)
    : QObject(parent)
    , m_statusBar(statusBar)
{
}

QString RefusalNotice::exceptionText(int code)
{
    switch (code) {
    case ModbusException::IllegalFunction:
        return tr("illegal function");
    case ModbusException::IllegalDataAddress:
        return tr("illegal data address");
    case ModbusException::IllegalDataValue:
        return tr("illegal data value");
    case ModbusException::DeviceFailure:
        return tr("device failure");
    case ModbusException::Acknowledge:
        return tr("acknowledge: the drive is still carrying out a long command");
    case ModbusException::Busy:
        return tr("busy");
    case ModbusException::NegativeAcknowledge:
        return tr("negative acknowledge");
    case ModbusException::MemoryParityError:
        return tr("memory parity error");
    default:
        // Codes without a case show their number in decimal.
        return tr("exception code %1").arg(code);
    }
}

QString RefusalNotice::message(const RequestRefusal &refusal, bool withUnit)
{
    const QString drive = withUnit ? tr("The drive with unit id %1").arg(refusal.unit) : tr("The drive");
    const QString why = exceptionText(refusal.exceptionCode);
    const QString where = block(refusal.address, refusal.count);
    // Function 0x03, read holding registers, is worded as a read. Every other function is worded
    // as a refused write, singular or plural by count.
    if (refusal.function == 0x03)
        return tr("%1 refused to read %2 (%3)").arg(drive, where, why);
    if (refusal.count > 1)
        return tr("%1 refused the values at %2 (%3)").arg(drive, where, why);
    return tr("%1 refused the value at %2 (%3)").arg(drive, where, why);
}

void RefusalNotice::show(const RequestRefusal &refusal, bool withUnit)
{
    // The copy lets requestQueued tell whether the bar still shows this notice.
    m_shown = message(refusal, withUnit);
    m_statusBar->showMessage(m_shown);
}

void RefusalNotice::requestQueued(int address, int count)
{
    // Nothing is shown, so there is nothing to clear.
    if (m_shown.isEmpty())
        return;
    // Only a request matching both the address and the count of the status read is passed over, so
    // that read never ends the notice.
    if (address == RegisterMap::StatusRead.address && count == RegisterMap::StatusRead.count)
        return;
    // Another message may have taken the bar meanwhile; that one stays.
    if (m_statusBar->currentMessage() == m_shown)
        m_statusBar->clearMessage();
    // Forgotten even when another message holds the bar, so later requests leave that message
    // alone.
    m_shown.clear();
}
