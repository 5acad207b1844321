/*
 * Creates and checks password records. hashPassword fills a salt with system randomness, derives a
 * PBKDF2-SHA256 key and joins scheme, count, salt hex and key hex with '$'. verifyPassword parses
 * such a record, refuses counts above the limit, derives a key from the entry with the stored salt
 * and count and compares the two in constant time; a record without the scheme prefix is compared
 * as plain text through SHA-256 digests.
 */
#include "passwordrecord.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString hashScheme = QStringLiteral("pbkdf2-sha256");

// Runs over the whole length whatever the content, so the time spent does not
// tell how many leading bytes matched.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The early return reveals only the length, which is fixed for the derived keys and digests
    // compared here.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

struct HashRecord
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool isHex(const QString &text)
{
    // An odd length would leave half a byte for fromHex; empty is refused as well.
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digit && !lower && !upper)
            return false;
    }
    return true;
}

bool parseHashRecord(const QString &record, HashRecord *out)
{
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != hashScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // toInt sets ok to false on values beyond int range, so an oversized count is refused here
    // instead of wrapping.
    if (!ok || iterations <= 0 || !isHex(parts.at(2)) || !isHex(parts.at(3)))
        return false;
    // Checked on the text, before anything the size of the record is allocated.
    if (parts.at(2).size() != 2 * Paneware::hashSaltBytes || parts.at(3).size() != 2 * Paneware::hashKeyBytes)
        return false;
    out->iterations = iterations;
    // The hex is checked above, so every digit decodes: 32 hex characters give the 16 salt bytes,
    // 64 give the 32 key bytes.
    out->salt = QByteArray::fromHex(parts.at(2).toLatin1());
    out->key = QByteArray::fromHex(parts.at(3).toLatin1());
    return true;
}

} // namespace

namespace Paneware {

QString hashPassword(const QString &password, int iterations)
{
    // The 16 bytes are filled as four 32-bit words, which covers the whole buffer only while
    // hashSaltBytes is a multiple of 4.
    QByteArray salt(Paneware::hashSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          Paneware::hashSaltBytes / 4);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, Paneware::hashKeyBytes);
    // With the default count the record reads pbkdf2-sha256$120000$, then 32 hex salt digits, '$'
    // and 64 hex key digits.
    return QStringList { hashScheme, QString::number(iterations), QString::fromLatin1(salt.toHex()),
                         QString::fromLatin1(key.toHex()) }
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString &record)
{
    // Only the prefix is checked; a record may pass here and still fail parsing, which
    // verifyPassword then answers with false.
    return record.startsWith(hashScheme + QLatin1Char('$'));
}

int passwordHashIterations(const QString &record)
{
    HashRecord parsed;
    return parseHashRecord(record, &parsed) ? parsed.iterations : 0;
}

bool verifyPassword(const QString &entry, const QString &record)
{
    if (record.isEmpty())
        return false;
    // A record without the prefix is plain text, compared through digests.
    if (!isPasswordHash(record))
        return secureEquals(entry, record);
    HashRecord parsed;
    // Malformed records and counts above maxHashIterations give false before any key is derived.
    if (!parseHashRecord(record, &parsed) || parsed.iterations > maxHashIterations)
        return false;
    // Derives exactly as many bytes as the stored key holds, which parsing has fixed at
    // hashKeyBytes.
    const QByteArray actual
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, entry.toUtf8(), parsed.salt,
                                             parsed.iterations, static_cast<quint64>(parsed.key.size()));
    return constantTimeEquals(actual, parsed.key);
}

bool secureEquals(const QString &a, const QString &b)
{
    // Fixed-size digests make the comparison independent of both lengths.
    const QByteArray da = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    return constantTimeEquals(da, db);
}

} // namespace Paneware
