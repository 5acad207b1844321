/*
 * Turns the region-1 words into point rows and builds the register writes for an edited cell, a
 * teach and a "Go". A point's position spans two words read as one 32-bit value and is converted
 * with the parameter table's unit; every other field is one word. Each write is an address and its
 * words, which the view queues and then reads back.
 */
#include "pointtable.h"

#include "axoprotocol.h"
#include "axoregiondata.h"
#include "controlpanellogic.h"
#include "parametertable.h"
#include "registermap.h"

namespace PointTable {

namespace {

int wordOf(const AXORegionData01 &motion, int address)
{
    // The record holds words by offset, so the register address is turned into an offset first.
    return motion.words[RegisterMap::offsetOf(address)];
}

} // namespace

Point pointOf(const AXORegionData01 &motion, int row)
{
    namespace F = RegisterMap::PointField;
    Point point;
    // The position's two words start at the point's base address.
    const int position
        = AXOProtocol::getLongABCD(&motion.words[RegisterMap::offsetOf(RegisterMap::pointAddress(row))]);
    point.position = static_cast<float>(
        Parameters::toDisplay(*Parameters::byAddress(RegisterMap::pointAddress(row)), position));
    // The cast makes a word of 0x8000 or more negative: 65535 shows as -1, while Wait, as quint16,
    // shows 65535.
    point.speed = static_cast<qint16>(wordOf(motion, RegisterMap::pointAddress(row, F::Speed)));
    point.force = static_cast<qint16>(wordOf(motion, RegisterMap::pointAddress(row, F::Force)));
    point.acc = static_cast<qint16>(wordOf(motion, RegisterMap::pointAddress(row, F::Acc)));
    point.dec = static_cast<qint16>(wordOf(motion, RegisterMap::pointAddress(row, F::Dec)));
    point.wait = static_cast<quint16>(wordOf(motion, RegisterMap::pointAddress(row, F::Wait)));
    return point;
}

PointTeachData teachDataOf(const AXORegionData01 &motion, const AXORegionData04 &commands)
{
    PointTeachData data;
    data.positionMin
        = static_cast<float>(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMin));
    data.positionMax
        = static_cast<float>(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMax));
    // The drive's current target, not a stored point.
    data.position
        = static_cast<float>(Parameters::toDisplay(Parameters::strokeUnit(), motion.targetPosition));
    data.speed = motion.targetSpeed;
    data.force = motion.targetForce;
    data.acc = motion.targetAcc;
    data.dec = motion.targetDec;
    return data;
}

qint32 toHundredths(double millimetres)
{
    return Parameters::fromDisplay(Parameters::strokeUnit(), millimetres);
}

QList<int> positionWords(double millimetres)
{
    unsigned short words[2] = {};
    // 12.34 mm gives 1234 hundredths, so the words are 0 and 1234.
    AXOProtocol::setLongABCD(toHundredths(millimetres), words);
    return { words[0], words[1] };
}

Write cellWrite(int row, int column, double value)
{
    Write write;
    write.address = RegisterMap::pointAddress(row);
    // The position occupies the two base words, so column c lands at base + c + 1: speed at base +
    // 2, wait at base + 6.
    if (column == 0) {
        write.words = positionWords(value);
    } else {
        write.address += column + 1;
        // The cast drops any fraction toward zero.
        write.words = { static_cast<int>(value) };
    }
    return write;
}

Write teachWrite(int row, const QList<int> &teachWords)
{
    return { RegisterMap::pointAddress(row), teachWords };
}

Write goWrite(const Point &point)
{
    // Goes to the manual move block, not to the row's own registers.
    return { RegisterMap::MoveBlock,
             ControlPanelLogic::moveBlock(toHundredths(point.position), point.speed, point.force, point.acc,
                                          point.dec) };
}

} // namespace PointTable
