#pragma once

#include "twinmessage.h"

#include <QColor>
#include <QString>

class QPainter;
class QRect;

// What the twin shows: the product model and the jaws' opening in percent of
// the stroke. The shown opening eases toward the last position received, so
// the jaws move smoothly between two samples.
class TwinScene
{
public:
    enum class JawShape
    {
        Flat,
        Pointed,
        Round,
    };

    struct Look
    {
        QColor body;
        qreal bodyWidth; // relative to the standard body
        qreal jawLength;
        qreal jawWidth;
        JawShape shape;
    };

    // The look of a model; models we do not know get a plain grey one.
    static Look lookOf(const QString &model);

    // Takes a message; false when it changes nothing.
    bool apply(const TwinMessage &message);
    // Moves the shown opening toward the target; false once it is there.
    bool advance(qreal seconds);
    bool isMoving() const { return shown != qreal(target); }

    qreal shownOpening() const { return shown; }
    int targetOpening() const { return target; }
    QString model() const { return currentModel; }
    bool isEmpty() const { return currentModel == QLatin1String("Empty"); }

    void paint(QPainter &painter, const QRect &area) const;

private:
    void paintGripper(QPainter &painter, const QRect &area) const;

    QString currentModel = QStringLiteral("Empty");
    int target = 0;
    qreal shown = 0;
};
