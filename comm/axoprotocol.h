#pragma once

#include "axoregiondata.h"
#include "regionrecords.h"
#include "wirehub_global.h"

#include <mutex>

// Conversions between register words and values, and the decoder that keeps
// one record per region. Multi-word values put the high word first; texts
// carry two characters per register, the first in the high byte.
//
// Records are written under their region's lock; readers in other threads
// take a copy with copyRecord() and let go. A std::mutex rather than QMutex so that
// ThreadSanitizer sees the hand-over (the distribution's Qt is not instrumented).
class WIREHUB_EXPORT AXOProtocol
{
    // First, so that it is built before the regionDataNN pointers into it.
    RegionRecords m_records;

public:
    AXOProtocol();
    ~AXOProtocol();

    static int getLongABCD(const unsigned short *words);
    static void setLongABCD(int value, unsigned short *out);
    static float getFloatABCD(const unsigned short *words);
    static void setFloatABCD(float value, unsigned short *out);
    double getDoubleABCDEFGH(const unsigned short *words) const;
    static void setDoubleABCDEFGH(double value, unsigned short *out);

    // Writes ceil(strlen(text) / 2) registers and returns that number; the
    // caller pads a fixed-width field itself.
    static int str2Ascii(const char *text, unsigned short *out);
    // Writes at most outWords registers and returns the number written.
    static int str2Ascii(const char *text, unsigned short *out, int outWords);

    // Writes exactly 2 * count characters and no terminator.
    static void ascii2Str(const unsigned short *words, int index, int count, char *out);
    // Writes at most outSize characters and no terminator.
    static void ascii2Str(const unsigned short *words, int index, int count, char *out, int outSize);

    // Writes 4 * count lowercase hex digits and a terminator (out needs
    // 4 * count + 1 characters).
    static void spliceStr(const unsigned short *words, int index, int count, char *out);
    // Writes only whole words that fit before the terminator within outSize.
    static void spliceStr(const unsigned short *words, int index, int count, char *out, int outSize);

    // Both read the region-8 record; callers in other threads hold
    // lockRegion(RegisterMap::Region::Identity).
    int getVersion() const;
    char *getProductId() const;

    // Stores count words read at address into the region's record, decodes
    // the record and returns it; null for a region without a record.
    AXORegionData *protocolAnalysis(int address, int count, const unsigned short *words);

    // A held lock on the region's record, or an empty lock for a region
    // without a record.
    std::unique_lock<std::mutex> lockRegion(int region) const;

    // A copy of one of this protocol's records (the record a result signal
    // carries, or regionDataNN), taken under its region's lock. Threads other
    // than the worker read records this way and work on the copy.
    template<typename Record> Record copyRecord(const AXORegionData *record) const
    {
        const auto lock = lockRegion(Record::RegionNumber);
        return *static_cast<const Record *>(record);
    }

    AXORegionData01 *const regionData01;
    AXORegionData02 *const regionData02;
    AXORegionData03 *const regionData03;
    AXORegionData04 *const regionData04;
    AXORegionData05 *const regionData05;
    AXORegionData06 *const regionData06;
    AXORegionData07 *const regionData07;
    AXORegionData08 *const regionData08;
    AXORegionData20 *const regionData20;

private:
    Q_DISABLE_COPY(AXOProtocol)

    std::mutex *regionMutex(int region) const;

    static constexpr int RecordCount = 9;
    mutable std::mutex m_regionMutexes[RecordCount];
};
