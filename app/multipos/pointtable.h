#pragma once

#include <QList>
#include <QtGlobal>

class AXORegionData01;
class AXORegionData04;

// The point table's side of the drive's 16 stored points, without a view:
// what a row shows of the region-1 words and what an edit, a teach or a "Go"
// writes.

// What the teach dialog starts from: the stroke range and the drive's current
// motion command.
struct PointTeachData
{
    float positionMin = 0; // mm
    float positionMax = 0; // mm
    float position = 0; // mm
    qint32 speed = 0; // percent
    qint32 force = 0;
    qint32 acc = 0;
    qint32 dec = 0;
};

namespace PointTable {

struct Point
{
    float position = 0; // mm
    int speed = 0; // percent
    int force = 0;
    int acc = 0;
    int dec = 0;
    int wait = 0; // ms
};

// Point row (0..15) from the words the region-1 record last read.
Point pointOf(const AXORegionData01 &motion, int row);

PointTeachData teachDataOf(const AXORegionData01 &motion, const AXORegionData04 &commands);

// A value shown with two decimals, in hundredths of a millimetre. Truncating
// value * 100 would turn 12.34 (binary 12.339999...) into 1233, so the nearest
// whole hundredth is taken: for a two-decimal value that is the value itself.
qint32 toHundredths(double millimetres);

// The two register words of a position in mm, high word first.
QList<int> positionWords(double millimetres);

// A block write; the table reads the same words back after it.
struct Write
{
    int address = 0;
    QList<int> words;
};

// An edited cell: column 0 is the position in mm, columns 1 to 5 speed,
// force, acceleration, deceleration and wait.
Write cellWrite(int row, int column, double value);

// The teach dialog's six words (position high and low, speed, force, acc,
// dec) go to the start of the point; its wait is left alone.
Write teachWrite(int row, const QList<int> &teachWords);

// "Go" on a row: the manual move block with the row's values.
Write goWrite(const Point &point);

} // namespace PointTable
