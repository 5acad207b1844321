#pragma once

#include "axoregiondata.h"
#include "registermap.h"
#include "wirehub_global.h"

#include <QVector>

#include <algorithm>
#include <iterator>

// Region records as values. The words a read returned travel by value to
// whoever asked (CommunicationThread::regionWordsSignal); the receiver turns
// them into records of its own here, with the same functions that fill the
// protocol's records, so its copy and the protocol's never disagree.

// Recomputes every decoded field of the record from its words.
WIREHUB_EXPORT void decodeWords(AXORegionData01 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData02 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData03 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData04 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData05 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData06 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData07 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData08 &record);
WIREHUB_EXPORT void decodeWords(AXORegionData20 &record);

// Stores count words read at address into the record, dropping those past the
// end of its words, and recomputes all its fields; words at other offsets keep
// their values, so a record takes in the reads of its region one after
// another. False, and nothing changed, when address is in another region.
template<class Record>
bool storeRegionWords(Record &record, int address, const unsigned short *words, int count)
{
    if (RegisterMap::regionOf(address) != Record::RegionNumber)
        return false;
    const int offset = RegisterMap::offsetOf(address);
    const int size = int(std::size(record.words));
    if (words && count > 0 && offset < size)
        std::copy(words, words + std::min(count, size - offset), record.words + offset);
    decodeWords(record);
    return true;
}

// The record from becomes with the words read at address laid over it. From a
// default record, the registers the read did not cover stay 0 and so do the
// fields decoded from them.
template<class Record> Record decodeRegion(int address, const QVector<quint16> &words, Record from = Record())
{
    storeRegionWords(from, address, words.constData(), int(words.size()));
    return from;
}

// The record of a whole region read from its first register.
template<class Record> Record decodeRegion(const QVector<quint16> &words)
{
    return decodeRegion<Record>(RegisterMap::addressOf(Record::RegionNumber, 0), words);
}

// Every word a record of that region keeps, from its first register on; empty
// for a region without a record or a null record. A record shared with
// another thread is read under its region's lock (AXOProtocol::lockRegion).
WIREHUB_EXPORT QVector<quint16> recordWords(int region, const AXORegionData *record);

// One record of every region, each holding the merged state of all the reads
// of its region taken in. A receiver keeps one and feeds it every result in
// the order the results arrive; it then holds what the protocol holds, in its
// own thread, with no lock.
class WIREHUB_EXPORT RegionRecords
{
public:
    // Takes in count words read at address; returns the record of that
    // region, or null for a region without one (nothing changes).
    AXORegionData *store(int address, const unsigned short *words, int count);
    AXORegionData *store(int address, const QVector<quint16> &words)
    {
        return store(address, words.constData(), int(words.size()));
    }

    AXORegionData01 motion;
    AXORegionData02 pid;
    AXORegionData03 motor;
    AXORegionData04 commands;
    AXORegionData05 digitalIo;
    AXORegionData06 status;
    AXORegionData07 serial;
    AXORegionData08 identity;
    AXORegionData20 flags;
};
