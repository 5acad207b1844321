/*
 * Checks AXOProtocol's static converters against fixed inputs, each test slot taking rows from its
 * _data twin. Every output buffer is pre-filled with a sentinel word or byte and made larger than
 * needed, so a write past the expected end shows as a changed sentinel. Float and double results
 * are compared by bit pattern through bitsOf, which tells NaN payloads and negative zero apart
 * where a numeric compare could not. The spliceStr cases also expect a debug line, which
 * initTestCase switches on.
 */
#include "axoprotocol.h"

#include <QRegularExpression>
#include <QVector>
#include <QtTest>

#include <climits>
#include <cstdint>
#include <cstring>

using Words = QVector<quint16>;

namespace {

// Fill value for words a call must not touch; any other value after the call means a write out of
// range.
constexpr quint16 Sentinel = 0xDEAD;
constexpr char ByteSentinel = '#';

// Copies the object bytes of one type into another of equal size, e.g. bitsOf<quint32>(1.0f) is
// 0x3F800000; memcpy avoids punning through pointers, and the static_assert rejects mismatched
// sizes at compile time.
template<class T, class U> T bitsOf(U value)
{
    static_assert(sizeof(T) == sizeof(U), "size mismatch");
    T bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

Words sentinelWords(int n)
{
    return Words(n, Sentinel);
}

} // namespace

// Codecs between register words and values: numbers high word first, texts
// two characters per register with the first in the high byte.
class TstAXOProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Some cases check the library's debug lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true")); }
    void long32_data();
    void long32();
    void float32_data();
    void float32();
    void double64_data();
    void double64();
    void nullPointersAreIgnored();

    void str2Ascii_data();
    void str2Ascii();
    void str2AsciiBounded_data();
    void str2AsciiBounded();
    void ascii2Str_data();
    void ascii2Str();
    void textRoundTrip_data();
    void textRoundTrip();
    void spliceStr_data();
    void spliceStr();
};

void TstAXOProtocol::long32_data()
{
    QTest::addColumn<quint16>("high");
    QTest::addColumn<quint16>("low");
    QTest::addColumn<int>("value");

    // Rows split the 32-bit two's-complement value into high and low words, e.g. 100000 =
    // 0x000186A0 gives 0x0001 and 0x86A0.
    QTest::newRow("zero") << quint16(0x0000) << quint16(0x0000) << 0;
    QTest::newRow("one") << quint16(0x0000) << quint16(0x0001) << 1;
    QTest::newRow("minus one") << quint16(0xFFFF) << quint16(0xFFFF) << -1;
    QTest::newRow("100000") << quint16(0x0001) << quint16(0x86A0) << 100000;
    QTest::newRow("200000") << quint16(0x0003) << quint16(0x0D40) << 200000;
    QTest::newRow("-200000") << quint16(0xFFFC) << quint16(0xF2C0) << -200000;
    // The low word's top bit must not sign-extend: 0x0000, 0x8000 is 32768, not a negative number.
    QTest::newRow("low word sign bit") << quint16(0x0000) << quint16(0x8000) << 32768;
    QTest::newRow("INT_MAX") << quint16(0x7FFF) << quint16(0xFFFF) << INT_MAX;
    QTest::newRow("INT_MIN") << quint16(0x8000) << quint16(0x0000) << INT_MIN;
}

void TstAXOProtocol::long32()
{
    QFETCH(quint16, high);
    QFETCH(quint16, low);
    QFETCH(int, value);

    const unsigned short in[2] = { high, low };
    QCOMPARE(AXOProtocol::getLongABCD(in), value);

    // Three words, so an untouched third word proves exactly two are written.
    Words out = sentinelWords(3);
    AXOProtocol::setLongABCD(value, out.data());
    QCOMPARE(out, Words({ high, low, Sentinel }));
}

void TstAXOProtocol::float32_data()
{
    // Raw IEEE-754 single patterns, including infinities, NaNs and denormals that a numeric round
    // trip could alter.
    QTest::addColumn<quint32>("bits");

    QTest::newRow("zero") << quint32(0x00000000);
    QTest::newRow("negative zero") << quint32(0x80000000);
    QTest::newRow("one") << quint32(0x3F800000);
    QTest::newRow("minus one") << quint32(0xBF800000);
    QTest::newRow("-2.5") << quint32(0xC0200000);
    QTest::newRow("largest") << quint32(0x7F7FFFFF);
    QTest::newRow("infinity") << quint32(0x7F800000);
    QTest::newRow("-infinity") << quint32(0xFF800000);
    QTest::newRow("nan") << quint32(0x7FC00000);
    QTest::newRow("nan with payload") << quint32(0xFFC12345);
    QTest::newRow("smallest denormal") << quint32(0x00000001);
    QTest::newRow("largest denormal") << quint32(0x807FFFFF);
}

void TstAXOProtocol::float32()
{
    QFETCH(quint32, bits);
    const quint16 high = quint16(bits >> 16);
    const quint16 low = quint16(bits & 0xFFFF);

    const unsigned short in[2] = { high, low };
    QCOMPARE(bitsOf<quint32>(AXOProtocol::getFloatABCD(in)), bits);

    Words out = sentinelWords(3);
    AXOProtocol::setFloatABCD(bitsOf<float>(bits), out.data());
    QCOMPARE(out, Words({ high, low, Sentinel }));
}

void TstAXOProtocol::double64_data()
{
    QTest::addColumn<quint64>("bits");

    QTest::newRow("zero") << quint64(0x0000000000000000);
    QTest::newRow("negative zero") << quint64(0x8000000000000000);
    QTest::newRow("one") << quint64(0x3FF0000000000000);
    QTest::newRow("minus one") << quint64(0xBFF0000000000000);
    // Every 16-bit word of this pattern differs, so any swapped or reversed word order fails.
    QTest::newRow("pi, all words differ") << quint64(0x400921FB54442D18);
    QTest::newRow("largest") << quint64(0x7FEFFFFFFFFFFFFF);
    QTest::newRow("infinity") << quint64(0x7FF0000000000000);
    QTest::newRow("-infinity") << quint64(0xFFF0000000000000);
    QTest::newRow("nan with payload") << quint64(0x7FF8000000000ABC);
    QTest::newRow("smallest denormal") << quint64(0x0000000000000001);
    QTest::newRow("largest negative denormal") << quint64(0x800FFFFFFFFFFFFF);
}

void TstAXOProtocol::double64()
{
    QFETCH(quint64, bits);
    // High word first: 0x400921FB54442D18 gives 0x4009, 0x21FB, 0x5442, 0x2D18.
    const Words expected { quint16(bits >> 48), quint16(bits >> 32), quint16(bits >> 16), quint16(bits) };

    AXOProtocol protocol;
    // The double getter is called through an instance, the other converters statically.
    QCOMPARE(bitsOf<quint64>(protocol.getDoubleABCDEFGH(expected.constData())), bits);

    Words out = sentinelWords(5);
    AXOProtocol::setDoubleABCDEFGH(bitsOf<double>(bits), out.data());
    QCOMPARE(out.mid(0, 4), expected);
    QCOMPARE(out.at(4), Sentinel);
}

// Null input decodes to zero and null output is a no-op; the sentinel buffers prove nothing is
// written, and str2Ascii reports 0 words for either null.
void TstAXOProtocol::nullPointersAreIgnored()
{
    AXOProtocol protocol;
    QCOMPARE(AXOProtocol::getLongABCD(nullptr), 0);
    QCOMPARE(AXOProtocol::getFloatABCD(nullptr), 0.0f);
    QCOMPARE(protocol.getDoubleABCDEFGH(nullptr), 0.0);
    AXOProtocol::setLongABCD(1, nullptr);
    AXOProtocol::setFloatABCD(1.0f, nullptr);
    AXOProtocol::setDoubleABCDEFGH(1.0, nullptr);

    Words out = sentinelWords(2);
    QCOMPARE(AXOProtocol::str2Ascii(nullptr, out.data()), 0);
    QCOMPARE(AXOProtocol::str2Ascii("ab", nullptr), 0);
    QCOMPARE(out, sentinelWords(2));

    char text[8];
    std::memset(text, ByteSentinel, sizeof(text));
    AXOProtocol::ascii2Str(nullptr, 0, 2, text);
    AXOProtocol::spliceStr(nullptr, 0, 1, text);
    QCOMPARE(QByteArray(text, sizeof(text)), QByteArray(sizeof(text), ByteSentinel));
    const unsigned short words[2] = { 0x6162, 0x6364 };
    // No assertion follows: these calls pass by returning without a crash.
    AXOProtocol::ascii2Str(words, 0, 2, nullptr);
    AXOProtocol::spliceStr(words, 0, 2, nullptr);
}

void TstAXOProtocol::str2Ascii_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Words>("expected");

    QTest::newRow("empty") << QByteArray() << Words();
    QTest::newRow("one character") << QByteArray("a") << Words { 0x6100 };
    QTest::newRow("even") << QByteArray("ab") << Words { 0x6162 };
    // An odd length pads the last low byte with zero: abc gives 0x6162, 0x6300.
    QTest::newRow("odd") << QByteArray("abc") << Words { 0x6162, 0x6300 };
    QTest::newRow("product model") << QByteArray("MA-1") << Words { 0x4D41, 0x2D31 };
    // Bytes from 0x80 up must keep to their own half of the word and not sign-extend into the
    // other.
    QTest::newRow("0xB5 in low byte") << QByteArray("a\xB5") << Words { 0x61B5 };
    // The literal is split so the escape ends at \xB5; written together, the following a would be
    // read as another hex digit.
    QTest::newRow("0xB5 in high byte") << QByteArray("\xB5"
                                                     "a")
                                       << Words { 0xB561 };
    QTest::newRow("all 0xFF, odd") << QByteArray("\xFF\xFF\xFF") << Words { 0xFFFF, 0xFF00 };
}

void TstAXOProtocol::str2Ascii()
{
    QFETCH(QByteArray, text);
    QFETCH(Words, expected);

    // Two spare words past the expected count must keep their sentinel, and the return value is
    // the number of words written.
    Words out = sentinelWords(expected.size() + 2);
    QCOMPARE(AXOProtocol::str2Ascii(text.constData(), out.data()), expected.size());
    QCOMPARE(out.mid(0, expected.size()), expected);
    QCOMPARE(out.mid(expected.size()), sentinelWords(2));
}

void TstAXOProtocol::str2AsciiBounded_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("outWords");
    QTest::addColumn<Words>("expected");

    // The bound is in words and cuts at whole words: abcde with room for 2 gives abcd; zero or
    // negative room writes nothing and returns 0.
    QTest::newRow("fits") << QByteArray("abc") << 4 << Words { 0x6162, 0x6300 };
    QTest::newRow("exact") << QByteArray("abcd") << 2 << Words { 0x6162, 0x6364 };
    QTest::newRow("cut even") << QByteArray("abcdef") << 2 << Words { 0x6162, 0x6364 };
    QTest::newRow("cut odd") << QByteArray("abcde") << 2 << Words { 0x6162, 0x6364 };
    QTest::newRow("no room") << QByteArray("abc") << 0 << Words();
    QTest::newRow("negative room") << QByteArray("abc") << -3 << Words();
}

void TstAXOProtocol::str2AsciiBounded()
{
    QFETCH(QByteArray, text);
    QFETCH(int, outWords);
    QFETCH(Words, expected);

    Words out = sentinelWords(6);
    QCOMPARE(AXOProtocol::str2Ascii(text.constData(), out.data(), outWords), expected.size());
    QCOMPARE(out.mid(0, expected.size()), expected);
    // Everything from the returned count to the buffer's sixth word must still be sentinel.
    QCOMPARE(out.mid(expected.size()), sentinelWords(6 - expected.size()));
}

void TstAXOProtocol::ascii2Str_data()
{
    // Each word yields two bytes, high first, taken from count words starting at index; the
    // bounded form caps the bytes written at outSize.
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("outSize"); // -1: the unbounded form
    QTest::addColumn<QByteArray>("expected");

    const Words abc { 0x6162, 0x6300 };
    // The pad byte of an odd text is copied too, so 0x6300 yields c and then a zero byte.
    QTest::newRow("odd text keeps its zero byte") << abc << 0 << 2 << -1 << QByteArray("abc\0", 4);
    QTest::newRow("from index") << abc << 1 << 1 << -1 << QByteArray("c\0", 2);
    QTest::newRow("high bytes") << Words { 0xB5FF, 0x80B5 } << 0 << 2 << -1 << QByteArray("\xB5\xFF\x80\xB5");
    QTest::newRow("count zero") << abc << 0 << 0 << -1 << QByteArray();
    // A negative count or index writes nothing.
    QTest::newRow("count negative") << abc << 0 << -2 << -1 << QByteArray();
    QTest::newRow("index negative") << abc << -1 << 1 << -1 << QByteArray();
    QTest::newRow("bounded, room for all") << abc << 0 << 2 << 8 << QByteArray("abc\0", 4);
    QTest::newRow("bounded, even cut") << Words { 0x6162, 0x6364 } << 0 << 2 << 2 << QByteArray("ab");
    // The byte bound can cut inside a word: 3 keeps a, b and the high byte c of 0x6364.
    QTest::newRow("bounded, odd cut") << Words { 0x6162, 0x6364 } << 0 << 2 << 3 << QByteArray("abc");
    QTest::newRow("bounded, no room") << abc << 0 << 2 << 0 << QByteArray();
}

void TstAXOProtocol::ascii2Str()
{
    QFETCH(Words, words);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, outSize);
    QFETCH(QByteArray, expected);

    char out[16];
    std::memset(out, ByteSentinel, sizeof(out));
    if (outSize < 0)
        AXOProtocol::ascii2Str(words.constData(), index, count, out);
    else
        AXOProtocol::ascii2Str(words.constData(), index, count, out, outSize);
    QCOMPARE(QByteArray(out, expected.size()), expected);
    // The byte right after the expected output must stay the sentinel, so neither form appends a
    // terminator beyond the decoded bytes.
    QCOMPARE(out[expected.size()], ByteSentinel);
}

void TstAXOProtocol::textRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("one") << QByteArray("V");
    QTest::newRow("even") << QByteArray("MA-5");
    QTest::newRow("odd") << QByteArray("V1.0.5x");
    QTest::newRow("twenty") << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("bytes from 0x80") << QByteArray("\x80\xB5\xC3\xA9\xFF");
}

// Encoding then decoding must give the text back; n is the word count rounded up, e.g. the 7 bytes
// of V1.0.5x take 4 words.
void TstAXOProtocol::textRoundTrip()
{
    QFETCH(QByteArray, text);

    unsigned short words[16] {};
    const int n = AXOProtocol::str2Ascii(text.constData(), words);
    QCOMPARE(n, (text.size() + 1) / 2);

    // Zero-filled with one spare byte, so the decoded text always ends and QByteArray(back) stops
    // at its end or at the pad byte of an odd text.
    char back[2 * 16 + 1] {};
    AXOProtocol::ascii2Str(words, 0, n, back);
    QCOMPARE(QByteArray(back), text);
}

void TstAXOProtocol::spliceStr_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("outSize"); // -1: the unbounded form
    QTest::addColumn<QByteArray>("expected");

    // Each word becomes four lowercase hex digits, e.g. 0x00AB gives 00ab; the bounded size counts
    // the terminator, so 9 fits two words and 12 still fits only two, since three need 13.
    const Words id { 0x00AB, 0x0F0E, 0xFFFF, 0x0000 };
    QTest::newRow("two words") << id << 0 << 2 << -1 << QByteArray("00ab0f0e");
    QTest::newRow("from index") << id << 2 << 2 << -1 << QByteArray("ffff0000");
    QTest::newRow("count zero") << id << 0 << 0 << -1 << QByteArray();
    QTest::newRow("bounded, exact") << id << 0 << 2 << 9 << QByteArray("00ab0f0e");
    QTest::newRow("bounded, whole words only") << id << 0 << 4 << 12 << QByteArray("00ab0f0e");
    // Room for only the terminator leaves an empty string.
    QTest::newRow("bounded, room for the terminator only") << id << 0 << 2 << 1 << QByteArray();
}

void TstAXOProtocol::spliceStr()
{
    QFETCH(Words, words);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, outSize);
    QFETCH(QByteArray, expected);

    char out[24];
    std::memset(out, ByteSentinel, sizeof(out));
    // spliceStr logs result followed by its text, with the space optional for the empty case;
    // registering the pattern before the call hides that line and makes QTest fail if it never
    // appears.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^result ?%1$").arg(QString::fromLatin1(expected))));
    if (outSize < 0)
        AXOProtocol::spliceStr(words.constData(), index, count, out);
    else
        AXOProtocol::spliceStr(words.constData(), index, count, out, outSize);
    // QByteArray(out) reads up to the first zero, so a terminator must be written, and the byte
    // after it must still be the sentinel.
    QCOMPARE(QByteArray(out), expected);
    QCOMPARE(out[expected.size() + 1], ByteSentinel);
}

QTEST_APPLESS_MAIN(TstAXOProtocol)
#include "tst_axoprotocol.moc"
