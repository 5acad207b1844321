#pragma once

#include <QList>
#include <QString>

// What the About tab decides without a window: the words a product model name
// is written as, and the twin model a model text stands for.
namespace IdentityLogic {

// The ten words written at the product model registers: the name's UTF-8
// bytes, two per word with the first in the high byte, zero-filled. A name
// longer than 20 bytes loses its last whole characters, never part of one.
QList<int> productModelWords(const QString &name);

} // namespace IdentityLogic
