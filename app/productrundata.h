#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The demo strokes counted per product in the product database, keyed by the
// drive's 32-digit product identifier. A failed statement leaves the stored
// count as it was; callers keep what they meant to add and try again later.
namespace ProductRunData {

// The product's stored count; a product without a row gets one at 0. Nothing
// when the database could not be read.
std::optional<qint64> readCount(const QString &productId);

// Adds count strokes to the product's stored count, creating its row with
// count when it has none.
bool addCount(const QString &productId, int count);

// Sets the product's stored count to 0.
bool resetCount(const QString &productId);

// The names of the product models, in the order the database returns them.
QStringList modelNames();

} // namespace ProductRunData
