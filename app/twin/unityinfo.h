#pragma once

#include <QString>

#include <optional>

// The messages that keep the twin program in step with the drive. Each one
// travels as one UDP datagram of plain UTF-8 text to the twin on this host.
namespace UnityInfo {

enum MessageType
{
    MoveSyncType = 0,
    MoveAsyncType = 1,
    SetActiveType = 2,
};

// The twin listens here; nothing is ever read back from it.
constexpr quint16 twinPort = 6666;

class NIMBData
{
public:
    virtual ~NIMBData() = default;
};

// Jaw position in percent of the motor's position range.
class NIMBDataMoveSync : public NIMBData
{
public:
    explicit NIMBDataMoveSync(qint32 position = 0)
        : position(position)
    {
    }
    qint32 position;
};

// Reserved by the twin's protocol; it has no text and is never sent.
class NIMBDataMoveAsync : public NIMBData
{
};

// The product model to show, by its number in the product model table.
class NIMBDataSetActive : public NIMBData
{
public:
    explicit NIMBDataSetActive(qint32 productModel = 0)
        : productModel(productModel)
    {
    }
    qint32 productModel;
};

// The datagram text of a message: "MoveSync,25" or "SetActive,MA-3". Empty
// for a type that sends nothing, for data of another type than the code says
// and for a model number the table does not have.
QString messageText(int type, const NIMBData *data);

// position * 100 / (max - min), truncated toward zero; none for an empty
// range. Unlike the position chart it is not taken from min.
std::optional<qint32> movePosition(qint32 position, qint32 min, qint32 max);

// The first model number whose name equals the drive's model text, else 0 (Empty).
int productModelNumber(const QString &modelText);

} // namespace UnityInfo
