/*
 * Checks a block of register words against the parameter table before a write. It walks the block
 * from its first address, stepping over a whole parameter at a time and over a single address
 * where no parameter is found, and collects one message for each refused register or parameter.
 */
#include "parametercheck.h"

#include "parametertable.h"

namespace ParameterCheck {

namespace {

QString hex(int value)
{
    // Always four hex digits, so 42 becomes "0x002a".
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString outOfRange(const Parameters::Parameter &p, int value)
{
    // A coded parameter has no range worth showing, so only its value is named.
    if (p.codes != Parameters::CodeList::None)
        return QStringLiteral("%1 (%2): %3 is not one of its codes").arg(p.key, hex(p.address)).arg(value);
    QString text = QStringLiteral("%1 (%2): %3 is outside %4..%5")
                       .arg(p.key, hex(p.address))
                       .arg(value)
                       .arg(p.minimum)
                       .arg(p.maximum);
    if (*p.unit)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(p.unit));
    return text;
}

} // namespace

QStringList refusals(int address, const QVector<quint16> &words)
{
    // end is exclusive: address 0x100 with 3 words covers 0x100 to 0x102.
    const int end = address + int(words.size());
    QStringList refused;
    for (int a = address; a < end;) {
        const Parameters::Parameter *p = Parameters::byAddress(Parameters::Address(a));
        if (!p) {
            // A gap inside a group's write block takes 0, as the window's "Set" writes it.
            const bool fixedZero = Parameters::inWriteBlock(Parameters::Address(a));
            // An address without a parameter passes only when it lies in a write block and its
            // word is 0.
            if (!fixedZero || words[a - address] != 0)
                refused << (fixedZero ? QStringLiteral("%1: reserved, only 0 may be written").arg(hex(a))
                                      : QStringLiteral("%1: not a settable parameter").arg(hex(a)));
            ++a;
            continue;
        }
        const int next = p->lastAddress() + 1;
        // A parameter that starts before the block or runs past it is refused whole. For example,
        // with 2 words at 0x100 (end 0x102), a 2-word parameter at 0x101 ends at 0x102 and is
        // refused.
        if (p->address < address || p->lastAddress() >= end) {
            refused << QStringLiteral("%1 (%2): all of its %3 registers must be written together")
                           .arg(p->key, hex(p->address))
                           .arg(p->words);
        } else if (!p->writable) {
            refused << QStringLiteral("%1 (%2): not writable").arg(p->key, hex(p->address));
        } else {
            // The value is built from the parameter's own words at its offset in the block.
            const int value = Parameters::fromWords(*p, words.constData() + (p->address - address));
            if (!Parameters::accepts(*p, value))
                refused << outOfRange(*p, value);
        }
        // Jumps past the parameter's last address, so a multi-word parameter is judged once.
        a = next;
    }
    return refused;
}

} // namespace ParameterCheck
