/*
 * Encodes a model name as the product model register words.
 */
#include "identitylogic.h"

#include "registermap.h"

namespace IdentityLogic {

QList<int> productModelWords(const QString &name)
{
    constexpr int maxBytes = 2 * RegisterMap::ProductModelWords;
    QByteArray bytes;
    for (int k = 0; k < name.size();) {
        // A surrogate pair is one character and goes whole or not at all.
        const int length = name.at(k).isHighSurrogate() && k + 1 < name.size() ? 2 : 1;
        const QByteArray character = name.mid(k, length).toUtf8();
        if (bytes.size() + character.size() > maxBytes)
            break;
        bytes += character;
        k += length;
    }
    // Zero padding fills the rest.
    bytes.append(QByteArray(maxBytes - bytes.size(), '\0'));

    QList<int> words;
    for (int k = 0; k < maxBytes; k += 2)
        words.append((quint8(bytes.at(k)) << 8) | quint8(bytes.at(k + 1)));
    return words;
}

} // namespace IdentityLogic
