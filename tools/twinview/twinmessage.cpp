#include "twinmessage.h"

#include <QRegularExpression>

namespace {
// A model name is short printable text; anything else is not a message of ours.
constexpr int longestModelName = 32;
} // namespace

TwinMessage TwinMessage::parse(const QByteArray &datagram)
{
    // Anchored as a whole: "$" alone would let a trailing line end through.
    static const QRegularExpression moveSync(
        QRegularExpression::anchoredPattern(QStringLiteral("MoveSync,(-?(?:0|[1-9][0-9]{0,9}))")));
    static const QRegularExpression setActive(QRegularExpression::anchoredPattern(
        QStringLiteral("SetActive,([\\x{21}-\\x{7e}]{1,%1})").arg(longestModelName)));

    TwinMessage message;
    const QString text = QString::fromUtf8(datagram);
    if (text.toUtf8() != datagram)
        return message;
    if (const auto move = moveSync.match(text); move.hasMatch()) {
        bool number = false;
        const int position = move.captured(1).toInt(&number);
        if (number) {
            message.kind = MoveSync;
            message.position = position;
        }
    } else if (const auto active = setActive.match(text); active.hasMatch()) {
        message.kind = SetActive;
        message.model = active.captured(1);
    }
    return message;
}
