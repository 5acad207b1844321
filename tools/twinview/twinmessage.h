#pragma once

#include <QByteArray>
#include <QString>

// One datagram from the program: "MoveSync,<integer>" or "SetActive,<model>".
// Anything else parses to Ignored.
struct TwinMessage
{
    enum Kind
    {
        Ignored,
        MoveSync,
        SetActive,
    };

    Kind kind = Ignored;
    int position = 0;
    QString model;

    static TwinMessage parse(const QByteArray &datagram);
};
