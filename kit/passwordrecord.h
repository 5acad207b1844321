#pragma once

#include "paneware_global.h"

#include <QString>

// A stored password is a record, never the password itself: either a salted
// hash "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" or, when an
// administrator wrote one into a settings file by hand, the plain text.
// verifyPassword() is the one way to check an entry against a record.
namespace Paneware {

constexpr int defaultHashIterations = 120000;
// A record asking for more work than the kit ever writes into one is refused
// unchecked: a hand-edited count or key length must not freeze the window
// that checks it (the work grows with both).
constexpr int maxHashIterations = defaultHashIterations;
constexpr int hashSaltBytes = 16;
constexpr int hashKeyBytes = 32;

PANEWARE_EXPORT QString hashPassword(const QString &password, int iterations = defaultHashIterations);
PANEWARE_EXPORT bool isPasswordHash(const QString &record);
// The iteration count a hash record asks for, 0 when the record is no well-formed hash.
PANEWARE_EXPORT int passwordHashIterations(const QString &record);
PANEWARE_EXPORT bool verifyPassword(const QString &entry, const QString &record);

// Equality that takes the same time wherever the texts differ and whatever their lengths.
PANEWARE_EXPORT bool secureEquals(const QString &a, const QString &b);

} // namespace Paneware
