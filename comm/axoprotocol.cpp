/*
 * Converts between 16-bit register words and 32-bit ints, floats, 64-bit doubles, text and hex
 * strings, always with the first word as the most significant half. It also keeps the latest
 * register blocks in per-region records inside m_records, which the regionDataNN pointers alias.
 * protocolAnalysis stores an incoming block while holding that region's mutex. Readers can take
 * the same mutex through lockRegion, so a read does not overlap a store into the same region.
 */
#include "axoprotocol.h"

#include "wirehublogging.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

using namespace RegisterMap;

namespace {

// The first word becomes the high half: {0x1234, 0x5678} gives 0x12345678.
std::uint32_t join32(const unsigned short *words)
{
    return (std::uint32_t(words[0]) << 16) | words[1];
}

void split32(std::uint32_t bits, unsigned short *out)
{
    out[0] = static_cast<unsigned short>(bits >> 16);
    out[1] = static_cast<unsigned short>(bits & 0xFFFF);
}

// Picks the slot of m_regionMutexes for a region: the listed regions use region - 1, and Flags
// uses slot 8. Any other value gives -1, which regionMutex turns into null.
int recordIndex(int region)
{
    switch (region) {
    case Region::Motion:
    case Region::Pid:
    case Region::Motor:
    case Region::Commands:
    case Region::DigitalIo:
    case Region::Status:
    case Region::Serial:
    case Region::Identity:
        return region - 1;
    case Region::Flags:
        return 8;
    default:
        return -1;
    }
}

} // namespace

// Each pointer refers into m_records, so whatever store() writes is seen through them without
// copying.
AXOProtocol::AXOProtocol()
    : regionData01(&m_records.motion)
    , regionData02(&m_records.pid)
    , regionData03(&m_records.motor)
    , regionData04(&m_records.commands)
    , regionData05(&m_records.digitalIo)
    , regionData06(&m_records.status)
    , regionData07(&m_records.serial)
    , regionData08(&m_records.identity)
    , regionData20(&m_records.flags)
{
}

AXOProtocol::~AXOProtocol() = default;

// The joined bits are read as signed, so {0xFFFF, 0xFFFE} gives -2; a null pointer gives 0.
int AXOProtocol::getLongABCD(const unsigned short *words)
{
    if (!words)
        return 0;
    return static_cast<std::int32_t>(join32(words));
}

void AXOProtocol::setLongABCD(int value, unsigned short *out)
{
    if (!out)
        return;
    split32(static_cast<std::uint32_t>(value), out);
}

// Copies the bits with memcpy rather than a pointer cast. For example, {0x3F80, 0x0000} gives
// 1.0f.
float AXOProtocol::getFloatABCD(const unsigned short *words)
{
    if (!words)
        return 0.0f;
    const std::uint32_t bits = join32(words);
    float value;
    static_assert(sizeof(value) == sizeof(bits), "float is not 32 bits");
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AXOProtocol::setFloatABCD(float value, unsigned short *out)
{
    if (!out)
        return;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    split32(bits, out);
}

double AXOProtocol::getDoubleABCDEFGH(const unsigned short *words) const
{
    if (!words)
        return 0.0;
    // Each pass shifts the earlier words up, so words[0] ends in the top 16 bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 16) | words[i];
    double value;
    static_assert(sizeof(value) == sizeof(bits), "double is not 64 bits");
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AXOProtocol::setDoubleABCDEFGH(double value, unsigned short *out)
{
    if (!out)
        return;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Filling from out[3] backwards puts the low 16 bits last and the top 16 bits in out[0].
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<unsigned short>(bits & 0xFFFF);
        bits >>= 16;
    }
}

int AXOProtocol::str2Ascii(const char *text, unsigned short *out)
{
    return str2Ascii(text, out, INT_MAX);
}

// Packs two characters per word, with the first in the high byte. "ABC" gives 0x4142 and 0x4300
// and returns 2, counting the word that holds the terminator. "AB" gives only 0x4142 and returns
// 1, writing no terminator word.
int AXOProtocol::str2Ascii(const char *text, unsigned short *out, int outWords)
{
    if (!text || !out || outWords < 1)
        return 0;
    int n = 0;
    // Stops at the terminator or when out is full, whichever comes first.
    while (n < outWords && text[2 * n] != '\0') {
        const unsigned char high = static_cast<unsigned char>(text[2 * n]);
        const unsigned char low = static_cast<unsigned char>(text[2 * n + 1]);
        out[n] = static_cast<unsigned short>((high << 8) | low);
        ++n;
        if (low == 0)
            break;
    }
    return n;
}

void AXOProtocol::ascii2Str(const unsigned short *words, int index, int count, char *out)
{
    // Clamping keeps 2 * count from overflowing; out must hold 2 * count chars.
    if (count > INT_MAX / 2)
        count = INT_MAX / 2;
    ascii2Str(words, index, count, out, 2 * count);
}

void AXOProtocol::ascii2Str(const unsigned short *words, int index, int count, char *out, int outSize)
{
    if (!words || !out || index < 0 || count < 1 || outSize < 1)
        return;
    // Writes raw characters only, with no terminator. With count 3 and outSize 5, five chars are
    // written and the last word's low byte is dropped.
    const int chars = std::min(outSize, 2 * std::min(count, INT_MAX / 2));
    for (int j = 0; j < chars; ++j) {
        const unsigned short word = words[index + j / 2];
        out[j] = static_cast<char>((j & 1) ? (word & 0xFF) : (word >> 8));
    }
}

void AXOProtocol::spliceStr(const unsigned short *words, int index, int count, char *out)
{
    if (count > (INT_MAX - 1) / 4)
        count = (INT_MAX - 1) / 4;
    // Each word takes four hex digits plus one terminator. A count below 1 leaves room for the
    // empty string only.
    spliceStr(words, index, count, out, count < 1 ? 1 : 4 * count + 1);
}

void AXOProtocol::spliceStr(const unsigned short *words, int index, int count, char *out, int outSize)
{
    if (!words || !out || index < 0 || outSize < 1)
        return;
    static const char digits[] = "0123456789abcdef";
    // Only whole words that still leave room for the terminator are written. With outSize 10 that
    // is 2 words, giving 8 digits and '\0'. A negative count gives an empty string.
    const int whole = std::max(0, std::min(count, (outSize - 1) / 4));
    for (int i = 0; i < whole; ++i) {
        const unsigned short word = words[index + i];
        for (int d = 0; d < 4; ++d)
            out[4 * i + d] = digits[(word >> (12 - 4 * d)) & 0xF];
    }
    out[4 * whole] = '\0';
    qCDebug(lcComm) << "result" << out;
}

// Joins every decimal digit of driverVersion and skips other characters, so "1.2.3" gives 123. It
// stops at the terminator, at the end of the field, or before the value would pass INT_MAX.
int AXOProtocol::getVersion() const
{
    const char *text = regionData08->driverVersion;
    int version = 0;
    for (std::size_t i = 0; i < sizeof(regionData08->driverVersion) && text[i] != '\0'; ++i) {
        if (text[i] < '0' || text[i] > '9')
            continue;
        const int digit = text[i] - '0';
        if (version > (INT_MAX - digit) / 10)
            break;
        version = version * 10 + digit;
    }
    return version;
}

char *AXOProtocol::getProductId() const
{
    return regionData08->productId;
}

// Stores the block under the mutex of the region holding address. A region without a mutex stores
// nothing and gives null.
AXORegionData *AXOProtocol::protocolAnalysis(int address, int count, const unsigned short *words)
{
    std::mutex *mutex = regionMutex(regionOf(address));
    if (!mutex)
        return nullptr;
    const std::lock_guard<std::mutex> guard(*mutex);
    return m_records.store(address, words, count);
}

// Gives an empty lock that owns no mutex when the region has none, so callers must check
// owns_lock().
std::unique_lock<std::mutex> AXOProtocol::lockRegion(int region) const
{
    std::mutex *mutex = regionMutex(region);
    if (!mutex)
        return std::unique_lock<std::mutex>();
    return std::unique_lock<std::mutex>(*mutex);
}

std::mutex *AXOProtocol::regionMutex(int region) const
{
    const int index = recordIndex(region);
    return index < 0 ? nullptr : &m_regionMutexes[index];
}
