/*
 * Keeps the traffic view's frames in a fixed-capacity ring and builds table cells, code names and
 * a field-by-field breakdown only when they are asked for. append() walks a whole batch to carry
 * the time origin, the gap chain and the sets of units and function codes. It then either resets
 * the model with the batch's newest rows or removes the oldest rows and inserts the new ones.
 * TrafficFilter reads frames back through frame() to hide rows by unit, function code or error
 * state.
 */
#include "trafficmodel.h"

#include "rtutcp/rtutcpframe.h"

#include <QBrush>
#include <QColor>

namespace {

// Zero-padded lowercase hex with a 0x prefix, e.g. hex(3, 4) gives "0x0003"; width is a minimum,
// so larger values take more digits.
QString hex(int value, int width)
{
    return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0'));
}

// Six decimals of seconds, e.g. 1500000 ns gives "0.001500".
QString seconds(qint64 ns)
{
    return QString::number(double(ns) / 1e9, 'f', 6);
}

int byteAt(const QByteArray &bytes, int at)
{
    // The cast keeps bytes above 0x7f at 128..255 instead of negative values.
    return static_cast<uint8_t>(bytes.at(at));
}

int wordAt(const QByteArray &bytes, int at)
{
    // Big-endian, as Modbus sends words: bytes 0x01 0x2c give 300.
    return (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
}

QString wordText(int value)
{
    // wordText(300) gives "0x012c (300)".
    return QStringLiteral("%1 (%2)").arg(hex(value, 4)).arg(value);
}

} // namespace

TrafficModel::TrafficModel(int capacity, QObject *parent)
    : QAbstractTableModel(parent)
    , m_capacity(qMax(1, capacity))
{
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const TrafficFrame &TrafficModel::frame(int row) const
{
    // Rows count from the oldest frame kept; at() maps them into the ring.
    return at(row).frame;
}

qint64 TrafficModel::gapNs(int row) const
{
    return at(row).gapNs;
}

// Oldest first, in the same order as the table rows.
QVector<TrafficFrame> TrafficModel::frames() const
{
    QVector<TrafficFrame> all;
    all.reserve(m_count);
    for (int row = 0; row < m_count; ++row)
        all.append(at(row).frame);
    return all;
}

void TrafficModel::append(const QVector<TrafficFrame> &frames)
{
    if (frames.isEmpty())
        return;
    // Only the batch's last m_capacity frames can survive, so that is all that is collected.
    QVector<Row> added;
    added.reserve(qMin(frames.size(), m_capacity));
    bool grew = false;
    // E.g. capacity 100 and a batch of 250 give skipped 150: frames 150..249 are kept.
    const int skipped = qMax(0, frames.size() - m_capacity);
    // Every frame is walked, skipped ones too, so the origin, the gap chain and the unit and
    // function sets still account for them.
    for (int i = 0; i < frames.size(); ++i) {
        const TrafficFrame &frame = frames.at(i);
        // The origin is the first frame since the last clear; the Time column keeps measuring from
        // it after that row has left the ring.
        if (m_originNs < 0)
            m_originNs = frame.monotonicNs;
        // Only the first frame since a clear gets -1; a batch's first frame is measured from the
        // previous batch's last one.
        const qint64 gap = m_previousNs < 0 ? -1 : frame.monotonicNs - m_previousNs;
        m_previousNs = frame.monotonicNs;
        if (frame.unit >= 0 && !m_units.contains(frame.unit)) {
            m_units.insert(frame.unit);
            grew = true;
        }
        // Codes are kept without the exception bit, so an 0x83 reply records 0x03.
        if (frame.function >= 0 && !m_functions.contains(frame.function & 0x7f)) {
            m_functions.insert(frame.function & 0x7f);
            grew = true;
        }
        if (i >= skipped)
            added.append(Row { frame, gap });
    }

    // E.g. capacity 100, 40 rows held, a batch of 250: added holds 100 and replaces everything.
    // With no rows held the else branch inserts them instead.
    if (added.size() == m_capacity && m_count > 0) {
        // A batch as large as the whole model: nothing of the old rows stays.
        beginResetModel();
        m_rows = added;
        m_first = 0;
        m_count = m_rows.size();
        endResetModel();
    } else {
        // E.g. capacity 100, 95 rows held, 10 added: overflow 5, so rows 0..4 go first.
        const int overflow = m_count + added.size() - m_capacity;
        if (overflow > 0) {
            beginRemoveRows(QModelIndex(), 0, overflow - 1);
            // While the vector is still growing m_first is 0, so the oldest rows are simply cut
            // from its front; the appends below then fill it exactly to capacity.
            if (m_rows.size() < m_capacity)
                m_rows.remove(0, overflow);
            else
                m_first = (m_first + overflow) % m_rows.size();
            m_count -= overflow;
            endRemoveRows();
        }
        beginInsertRows(QModelIndex(), m_count, m_count + added.size() - 1);
        for (const Row &row : qAsConst(added)) {
            // E.g. a full ring of 100 with m_first 5 and 95 rows writes the next row to slot (5 +
            // 95) % 100 = 0.
            if (m_rows.size() < m_capacity)
                m_rows.append(row);
            else
                m_rows[(m_first + m_count) % m_rows.size()] = row;
            ++m_count;
        }
        endInsertRows();
    }
    // One signal per batch, however many codes were new.
    if (grew)
        emit choicesGrew();
}

void TrafficModel::clear()
{
    // The next frame becomes the new origin and has no gap.
    beginResetModel();
    m_rows.clear();
    m_first = 0;
    m_count = 0;
    m_originNs = -1;
    m_previousNs = -1;
    m_units.clear();
    m_functions.clear();
    endResetModel();
    // Emitted although the sets only shrank, so listeners refill their choices.
    emit choicesGrew();
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return QVariant();
    const Row &row = at(index.row());
    const TrafficFrame &frame = row.frame;
    // Error rows are red in every column.
    if (role == Qt::ForegroundRole)
        return isError(frame) ? QVariant(QBrush(QColor(0xc0, 0x20, 0x20))) : QVariant();
    // A narrow column elides its text; the whole of it is in the tooltip.
    if (role == Qt::ToolTipRole)
        return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case TimeColumn:
        return seconds(frame.monotonicNs - m_originNs);
    case DirectionColumn:
        return frame.direction == FrameDirection::Request ? tr("Request") : tr("Reply");
    case UnitColumn:
        // A negative field means the frame has none, shown as an empty cell.
        return frame.unit >= 0 ? QVariant(frame.unit) : QVariant();
    case FunctionColumn:
        return frame.function >= 0
            ? QStringLiteral("%1 %2").arg(hex(frame.function, 2), functionName(frame.function))
            : QString();
    case AddressColumn:
        return frame.address >= 0 ? hex(frame.address, 4) : QString();
    case CountColumn:
        return frame.count >= 0 ? QVariant(frame.count) : QVariant();
    case ExceptionColumn:
        // An exception code of 0 means none.
        return frame.exceptionCode
            ? QStringLiteral("%1 %2").arg(hex(frame.exceptionCode, 2), exceptionName(frame.exceptionCode))
            : QString();
    case CrcColumn:
        if (frame.crc == FrameCrc::NotApplicable)
            return QString();
        return frame.crc == FrameCrc::Ok ? tr("ok") : tr("bad");
    case ErrorColumn:
        return errorName(frame);
    case GapColumn:
        // E.g. 2500000 ns gives "+2.500 ms"; the first frame since a clear shows nothing.
        return row.gapNs < 0 ? QString() : QStringLiteral("+%1 ms").arg(double(row.gapNs) / 1e6, 0, 'f', 3);
    case BytesColumn:
        return QString::fromLatin1(frame.bytes.toHex(' '));
    default:
        return QVariant();
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles take the base class's answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return tr("Time (s)");
    case DirectionColumn:
        return tr("Direction");
    case UnitColumn:
        return tr("Unit");
    case FunctionColumn:
        return tr("Function");
    case AddressColumn:
        return tr("Address");
    case CountColumn:
        return tr("Count");
    case ExceptionColumn:
        return tr("Exception");
    case CrcColumn:
        return tr("CRC");
    case ErrorColumn:
        return tr("Error");
    case GapColumn:
        return tr("Gap");
    case BytesColumn:
        return tr("Bytes");
    default:
        return QVariant();
    }
}

bool TrafficModel::isError(const TrafficFrame &frame)
{
    // E.g. a reply with function 0x83 counts as an error through the exception bit alone.
    return frame.error != FrameError::None || frame.crc == FrameCrc::Bad || frame.exceptionCode != 0
        || (frame.function >= 0 && (frame.function & 0x80));
}

// The standard Modbus function and exception names, as Wireshark shows them:
// engineers look them up by these, so they stay in English in every language.
QString TrafficModel::functionName(int function)
{
    // The mask gives an exception reply the name of the function it answers; unknown codes give an
    // empty string.
    switch (function & 0x7f) {
    case 0x01:
        return QStringLiteral("Read Coils");
    case 0x02:
        return QStringLiteral("Read Discrete Inputs");
    case 0x03:
        return QStringLiteral("Read Holding Registers");
    case 0x04:
        return QStringLiteral("Read Input Registers");
    case 0x05:
        return QStringLiteral("Write Single Coil");
    case 0x06:
        return QStringLiteral("Write Single Register");
    case 0x0f:
        return QStringLiteral("Write Multiple Coils");
    case 0x10:
        return QStringLiteral("Write Multiple Registers");
    case 0x17:
        return QStringLiteral("Read/Write Multiple Registers");
    case 0x2b:
        return QStringLiteral("Encapsulated Interface Transport");
    default:
        return QString();
    }
}

QString TrafficModel::exceptionName(int code)
{
    switch (code) {
    case 0x01:
        return QStringLiteral("Illegal Function");
    case 0x02:
        return QStringLiteral("Illegal Data Address");
    case 0x03:
        return QStringLiteral("Illegal Data Value");
    case 0x04:
        return QStringLiteral("Server Device Failure");
    case 0x05:
        return QStringLiteral("Acknowledge");
    case 0x06:
        return QStringLiteral("Server Device Busy");
    case 0x08:
        return QStringLiteral("Memory Parity Error");
    case 0x0a:
        return QStringLiteral("Gateway Path Unavailable");
    case 0x0b:
        return QStringLiteral("Gateway Target Device Failed to Respond");
    default:
        return QString();
    }
}

QString TrafficModel::errorName(const TrafficFrame &frame)
{
    // Rejected frames add the reason text when there is one.
    switch (frame.error) {
    case FrameError::None:
        return QString();
    case FrameError::Timeout:
        return tr("No reply within the response timeout");
    case FrameError::NoReply:
        return tr("Broadcast: no reply expected");
    case FrameError::ConnectionLost:
        return tr("Connection lost");
    case FrameError::Rejected:
        return frame.errorText.isEmpty() ? tr("Reply rejected")
                                         : tr("Reply rejected: %1").arg(frame.errorText);
    }
    // Reached only by a value outside the listed enumerators.
    return QString();
}

QVector<QPair<QString, QString>> TrafficModel::fields(const TrafficFrame &frame)
{
    QVector<QPair<QString, QString>> out;
    const auto add = [&out](const QString &label, const QString &value) {
        out.append({ label, value });
    };
    const QByteArray &bytes = frame.bytes;
    // RTU over TCP counts as RTU here: it carries the CRC and no six-byte header.
    const bool rtu = frame.transport != FrameTransport::Tcp;
    add(tr("Transport"),
        frame.transport == FrameTransport::Rtu       ? QStringLiteral("Modbus RTU")
            : frame.transport == FrameTransport::Tcp ? QStringLiteral("Modbus TCP")
                                                     : QStringLiteral("Modbus RTU over TCP"));
    add(tr("Direction"), frame.direction == FrameDirection::Request ? tr("Request") : tr("Reply"));
    // What went wrong comes first: a reply's registers would push it out of sight.
    if (frame.error != FrameError::None)
        add(tr("Error"), errorName(frame));
    // Four bytes are the least that hold unit, function and CRC.
    if (rtu && bytes.size() >= 4) {
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        // The CRC travels low byte first: final bytes 0x12 0x34 read as 0x3412.
        const int received = data[bytes.size() - 2] | (data[bytes.size() - 1] << 8);
        const int computed = RtuTcp::crc16(data, static_cast<size_t>(bytes.size() - 2));
        add(tr("CRC received"), hex(received, 4));
        add(tr("CRC computed"),
            received == computed ? tr("%1 (matches)").arg(hex(computed, 4))
                                 : tr("%1 (differs)").arg(hex(computed, 4)));
    }

    // at and end bound the part after any header: TCP skips the six header bytes, and RTU leaves
    // out the two CRC bytes.
    int at = 0;
    int end = bytes.size();
    if (!rtu) {
        if (end >= 6) {
            add(tr("Transaction id"), wordText(wordAt(bytes, 0)));
            add(tr("Protocol id"), QString::number(wordAt(bytes, 2)));
            add(tr("Length"), QString::number(wordAt(bytes, 4)));
        }
        // Set to 6 even for a shorter frame; has() then fails and only the raw bytes are listed.
        at = 6;
    } else if (end >= 4) {
        end -= 2;
    }
    // Every read below checks has() first, so decoding stops at the first field that does not fit
    // before end.
    const auto has = [&](int length) {
        return at + length <= end;
    };
    if (has(1)) {
        add(tr("Unit"), QString::number(byteAt(bytes, at)));
        ++at;
    }
    if (has(1)) {
        const int function = byteAt(bytes, at);
        const QString name = functionName(function);
        add(tr("Function"),
            name.isEmpty() ? hex(function, 2) : QStringLiteral("%1 %2").arg(hex(function, 2), name));
        ++at;
        const bool request = frame.direction == FrameDirection::Request;
        // Reads whole words up to byteCount while bytes remain; e.g. byteCount 5 gives two values
        // and leaves the odd byte to "Other data".
        const auto addValues = [&](int byteCount) {
            for (int i = 0; i + 1 < byteCount && has(2); i += 2) {
                add(tr("Value %1").arg(i / 2 + 1), wordText(wordAt(bytes, at)));
                at += 2;
            }
        };
        if (function & 0x80) {
            if (has(1)) {
                const int code = byteAt(bytes, at++);
                add(tr("Exception code"),
                    QStringLiteral("%1 %2").arg(hex(code, 2), exceptionName(code)).trimmed());
            }
        } else if ((function == 0x03 || function == 0x04 || function == 0x01 || function == 0x02) && request
                   && has(4)) {
            add(tr("Address"), wordText(wordAt(bytes, at)));
            add(tr("Count"), QString::number(wordAt(bytes, at + 2)));
            at += 4;
        } else if ((function == 0x03 || function == 0x04 || function == 0x17) && !request && has(1)) {
            const int byteCount = byteAt(bytes, at++);
            add(tr("Byte count"), QString::number(byteCount));
            addValues(byteCount);
        } else if ((function == 0x06 || function == 0x05) && has(4)) {
            add(tr("Address"), wordText(wordAt(bytes, at)));
            add(tr("Value"), wordText(wordAt(bytes, at + 2)));
            at += 4;
        } else if (function == 0x10 && has(4)) {
            add(tr("Address"), wordText(wordAt(bytes, at)));
            add(tr("Count"), QString::number(wordAt(bytes, at + 2)));
            at += 4;
            if (request && has(1)) {
                const int byteCount = byteAt(bytes, at++);
                add(tr("Byte count"), QString::number(byteCount));
                addValues(byteCount);
            }
        } else if (function == 0x17 && request && has(9)) {
            add(tr("Read address"), wordText(wordAt(bytes, at)));
            add(tr("Read count"), QString::number(wordAt(bytes, at + 2)));
            add(tr("Write address"), wordText(wordAt(bytes, at + 4)));
            add(tr("Write count"), QString::number(wordAt(bytes, at + 6)));
            const int byteCount = byteAt(bytes, at + 8);
            add(tr("Byte count"), QString::number(byteCount));
            at += 9;
            addValues(byteCount);
        }
        // Whatever was not decoded before end is shown as hex.
        if (at < end)
            add(tr("Other data"), QString::fromLatin1(bytes.mid(at, end - at).toHex(' ')));
    }
    // The whole frame is listed last, CRC and header included.
    add(tr("Bytes"), bytes.isEmpty() ? tr("none") : QString::fromLatin1(bytes.toHex(' ')));
    return out;
}

void TrafficFilter::setUnit(int unit)
{
    m_unit = unit;
    // invalidateFilter() runs filterAcceptsRow again over every source row.
    invalidateFilter();
}

void TrafficFilter::setFunction(int function)
{
    m_function = function;
    invalidateFilter();
}

void TrafficFilter::setErrorsOnly(bool errorsOnly)
{
    m_errorsOnly = errorsOnly;
    invalidateFilter();
}

bool TrafficFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // With no condition set, rows are accepted without looking up the frame.
    if (!filtering())
        return true;
    const TrafficFrame &frame = static_cast<const TrafficModel *>(sourceModel())->frame(sourceRow);
    // A frame without a unit (-1) is hidden whenever a unit is chosen.
    if (m_unit >= 0 && frame.unit != m_unit)
        return false;
    // Compared without the exception bit, so choosing 0x03 also shows 0x83 exception replies;
    // frames without a function code are hidden.
    if (m_function >= 0 && (frame.function < 0 || (frame.function & 0x7f) != m_function))
        return false;
    return !m_errorsOnly || TrafficModel::isError(frame);
}
