#pragma once

#include "registermap.h"
#include "wirehub_global.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// The drive's settable parameters, each described once: its key, registers,
// encoding, range, unit, the code list it shows, whether the drive accepts a
// write, and the group it belongs to. Everything that reads, writes, shows,
// edits, exports or simulates a parameter takes these facts from here.
//
// A group is what one "Refresh" reads and one "Set" writes: its read block
// covers the whole page; its write block lists the group's registers in
// order, with every register no parameter covers written as 0.
//
// Example: "Stroke Mapping Max" is a Long at 0x0406, -200000..200000 in
// 0.01 mm (scale 100: shown in mm), group StrokeMapping, which reads 48
// words from 0x0400 and writes 4 words at 0x0404.
namespace Parameters {

using RegisterMap::Address;

enum class Encoding
{
    // The encoding is also the signedness everything else uses: an Int16 word
    // is read, shown and exported as -32768..32767, a UInt16 word as 0..65535;
    // a flag's word is exported unsigned.
    Int16, // one register, signed
    UInt16, // one register, 0..65535
    Long, // two registers, signed 32 bits, high word first (ABCD)
    Flag, // one register, any non-zero value is set; written as 1 or 0
    Text, // two characters per register, first in the high byte, padded with 0
};

// Value names a parameter shows instead of its number.
enum class CodeList
{
    None,
    UpdateMode,
    RunMode,
    ResumeMode,
    MovementMode,
    ZeroMode,
    DIOMode,
    DIFunc,
    DILogic,
    DOFunc,
    DOLogic,
    Baud,
    DataFormat,
};

struct Code
{
    int code;
    // Source text, translated in the "AXOControlWindow" context with the
    // disambiguation below (null: none); baud texts are numbers, not translated.
    const char *text;
    const char *disambiguation;
};

enum class Group
{
    MultiPos, // region 1 settings, written one field at a time
    Points, // the 16 stored points
    Pid,
    MotorLimits,
    Homing,
    ZeroMode,
    ZeroAuto,
    MotorDirection,
    MovementMode,
    LockRotorMode,
    StrokeMapping,
    ErrorPrecision,
    OffsetCompensation,
    DeviceParameters,
    BuiltInDemo,
    OtherParameters,
    DigitalIoTiming,
    DigitalIoCodes, // written one field at a time through the value dialog
    ModbusConfig,
    Identity, // texts, written one field at a time
};

struct GroupBlock
{
    RegisterMap::Block read; // what the group's "Refresh" reads
    RegisterMap::Block write; // what its "Set" writes; count 0: written field by field
};

struct Parameter
{
    QString key; // the parameter's name, also its key in exported files
    Address address; // first register
    int words; // registers it occupies
    Encoding encoding;
    int minimum; // range the drive accepts; ignored for texts and code lists
    int maximum;
    const char *unit; // the unit of the register value, e.g. "0.01 mm"; "" for none
    int scale; // register counts per displayed unit: 100 for 0.01 mm shown in mm
    CodeList codes;
    bool writable; // whether the drive accepts a write
    Group group;
    QVariant factory; // the drive's factory value: int, or QString for texts
    bool exported; // whether configuration files hold it, under its key

    int lastAddress() const { return address + words - 1; }
    bool covers(Address a) const { return a >= address && a <= lastAddress(); }
};

// Every parameter, in register order; only the two identity texts swap, so
// that configuration files list "Hardware Version" before "Product Model".
WIREHUB_EXPORT const QVector<Parameter> &all();
// Null when nothing matches.
WIREHUB_EXPORT const Parameter *byKey(const QString &key);
// The parameter that occupies the register (any of its words).
WIREHUB_EXPORT const Parameter *byAddress(Address address);
WIREHUB_EXPORT QVector<const Parameter *> inGroup(Group group);
WIREHUB_EXPORT GroupBlock blockOf(Group group);
// Whether the register lies in some group's write block (written, if only as 0).
WIREHUB_EXPORT bool inWriteBlock(Address address);

// The codes a field shows, and the fewer an operator may choose from.
WIREHUB_EXPORT const QVector<Code> &codes(CodeList list);
WIREHUB_EXPORT QVector<Code> choices(CodeList list);
// The list's name, used as the texts' disambiguation where the list has one.
WIREHUB_EXPORT const char *listName(CodeList list);
// Null for a code outside the list.
WIREHUB_EXPORT const Code *findCode(CodeList list, int code);

// A number parameter's value from a region record's words (index = offset in
// the region); longs combine two words, Int16 sign-extends, Flag gives 0 or 1.
WIREHUB_EXPORT int value(const Parameter &parameter, const unsigned short *regionWords);
// The same from the parameter's own words (words[0] at its first register).
WIREHUB_EXPORT int fromWords(const Parameter &parameter, const unsigned short *words);
// The register words of a value: a long gives its high word, then its low word.
WIREHUB_EXPORT QList<int> encode(const Parameter &parameter, int value);
// Within the range, or one of the list's codes; a flag takes any value.
WIREHUB_EXPORT bool accepts(const Parameter &parameter, int value);
// The words of a group's write block in register order, valueOf giving each
// parameter's value; registers no parameter covers are 0.
WIREHUB_EXPORT QList<int> blockWords(Group group, const std::function<int(const Parameter &)> &valueOf);

// A register value in the unit the operator sees: divided by the scale, so
// 1234 of a 0.01 mm parameter is 12.34 (mm).
WIREHUB_EXPORT double toDisplay(const Parameter &parameter, int registerValue);
// The register value of a shown value: the nearest whole count, since
// truncating 12.34 * 100 (binary 1233.999...) would give 1233.
WIREHUB_EXPORT int fromDisplay(const Parameter &parameter, double shown);

// The row whose unit jaw positions without a row of their own share (a
// move's target 0x0102, the live stroke 0x060D): the stroke mapping, 0.01 mm.
WIREHUB_EXPORT const Parameter &strokeUnit();

// Register words of a text in UTF-8: as many whole characters as fit into
// the registers, never a part of one; the remaining words are 0.
WIREHUB_EXPORT QList<int> encodeText(const QString &text, int words);
// The text those words hold (UTF-8), up to the first zero byte. Every
// register text is read through this, so a text reads back as it was written.
WIREHUB_EXPORT QString decodeText(const QVector<quint16> &words);
// The same from count words in place, e.g. a region record's words at the text's offset.
WIREHUB_EXPORT QString decodeText(const unsigned short *words, int count);
// The longest prefix of text whose UTF-8 fits into maxBytes without cutting a character.
WIREHUB_EXPORT QString fitUtf8(const QString &text, int maxBytes);

} // namespace Parameters
