/*
 * Holds the model name and the target opening taken from messages. advance() eases the shown
 * opening toward that target, and paint() draws the background, the gripper and labels from that
 * state. The view calls apply() for each message, advance() on each frame until it returns false,
 * and paint() whenever it redraws. Only the shown opening is drawn, never the raw target.
 */
#include "twinscene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Time constant of the easing: a sample every 100 ms is nearly reached
// before the next one comes.
constexpr qreal easingSeconds = 0.06;
// Closer than this the jaws snap to the target and the animation stops.
constexpr qreal snapPercent = 0.1;

} // namespace

// The match is exact and case-sensitive. The fields are colour, body width factor, jaw length, jaw
// width and jaw shape; MA-4, for example, has a body 1.3 times as wide and 52-unit jaws.
TwinScene::Look TwinScene::lookOf(const QString &model)
{
    if (model == QLatin1String("MA-1"))
        return { QColor(52, 120, 200), 1.0, 110, 36, JawShape::Flat };
    if (model == QLatin1String("MA-2"))
        return { QColor(230, 140, 40), 1.0, 165, 30, JawShape::Flat };
    if (model == QLatin1String("MA-3"))
        return { QColor(60, 170, 90), 1.0, 125, 36, JawShape::Pointed };
    if (model == QLatin1String("MA-4"))
        return { QColor(140, 90, 190), 1.3, 110, 52, JawShape::Flat };
    if (model == QLatin1String("MA-5"))
        return { QColor(200, 60, 60), 0.9, 105, 40, JawShape::Round };
    return { QColor(150, 150, 150), 1.0, 110, 36, JawShape::Flat };
}

bool TwinScene::apply(const TwinMessage &message)
{
    switch (message.kind) {
    case TwinMessage::MoveSync: {
        // Out-of-range positions are held to the stroke: 150 becomes 100 and -5 becomes 0. A
        // repeat of the same clamped value returns false, so the view neither redraws nor
        // animates.
        const int clamped = qBound(0, message.position, 100);
        if (clamped == target)
            return false;
        target = clamped;
        return true;
    }
    case TwinMessage::SetActive:
        // A model change keeps the target and shown opening as they are.
        if (message.model == currentModel)
            return false;
        currentModel = message.model;
        return true;
    case TwinMessage::Ignored:
        break;
    }
    return false;
}

bool TwinScene::advance(qreal seconds)
{
    const qreal gap = target - shown;
    // Snapping sets shown exactly equal to target, which is what makes isMoving() false.
    if (std::abs(gap) <= snapPercent) {
        shown = target;
        return false;
    }
    // Covers the fraction 1 - exp(-dt/0.06) of the remaining gap. At a 16 ms frame that is about
    // 23%, so a gap of 50 shrinks by about 11.7. Negative time counts as zero and moves nothing.
    // True is returned even when this step lands inside the snap range; the next call snaps.
    shown += gap * (1 - std::exp(-qMax<qreal>(0, seconds) / easingSeconds));
    return true;
}

void TwinScene::paint(QPainter &painter, const QRect &area) const
{
    // Saved and restored so the caller's painter state is unchanged afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(58, 64, 74));
    sky.setColorAt(1, QColor(28, 30, 36));
    painter.fillRect(area, sky);

    // The stage the gripper stands over.
    const QRectF floor(area.left() + area.width() * 0.1, area.top() + area.height() * 0.78,
                       area.width() * 0.8, area.height() * 0.14);
    QRadialGradient glow(floor.center(), floor.width() / 2);
    glow.setColorAt(0, QColor(110, 118, 130));
    glow.setColorAt(1, QColor(50, 54, 62));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(floor);

    // The "Empty" model gets only the background and a grey name, with no gripper and no
    // percentage.
    if (!isEmpty())
        paintGripper(painter, area);

    QFont font = painter.font();
    // Text scales with the area's height, with minimums of 12 px for the name and 10 px for the
    // percentage.
    font.setPixelSize(qMax(12, area.height() / 22));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(isEmpty() ? QColor(150, 150, 150) : lookOf(currentModel).body.lighter(140));
    const int margin = qMax(8, area.width() / 40);
    painter.drawText(area.adjusted(margin, margin, -margin, -margin), Qt::AlignLeft | Qt::AlignTop,
                     currentModel);
    if (!isEmpty()) {
        font.setBold(false);
        font.setPixelSize(qMax(10, area.height() / 32));
        painter.setFont(font);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(area.adjusted(margin, margin, -margin, -margin), Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("%1 %").arg(qRound(shown)));
    }
    painter.restore();
}

void TwinScene::paintGripper(QPainter &painter, const QRect &area) const
{
    const Look look = lookOf(currentModel);
    // Drawing is laid out on a 400-unit-wide design, limited by the width or by 80% of the height.
    // A 480x640 area gives min(480, 512)/400 = 1.2.
    const qreal scale = qMin<qreal>(area.width(), area.height() * 0.8) / 400.0;
    const qreal centre = area.left() + area.width() / 2.0;
    const qreal top = area.top() + area.height() * 0.16;

    // Body with a darker top and side face for depth.
    const QRectF body(centre - 110 * scale * look.bodyWidth, top, 220 * scale * look.bodyWidth, 120 * scale);
    const qreal depth = 16 * scale;
    QPolygonF topFace;
    // Both faces are shifted up and to the right by depth, giving an oblique view of the box.
    topFace << body.topLeft() << body.topLeft() + QPointF(depth, -depth)
            << body.topRight() + QPointF(depth, -depth) << body.topRight();
    QPolygonF sideFace;
    sideFace << body.topRight() << body.topRight() + QPointF(depth, -depth)
             << body.bottomRight() + QPointF(depth, -depth) << body.bottomRight();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.body.lighter(125));
    painter.drawPolygon(topFace);
    painter.setBrush(look.body.darker(150));
    painter.drawPolygon(sideFace);
    QLinearGradient front(body.topLeft(), body.bottomLeft());
    front.setColorAt(0, look.body.lighter(110));
    front.setColorAt(1, look.body.darker(115));
    painter.setBrush(front);
    painter.drawRect(body);

    // Guide rail under the body.
    const QRectF rail(centre - 135 * scale, body.bottom(), 270 * scale, 18 * scale);
    QLinearGradient metal(rail.topLeft(), rail.bottomLeft());
    metal.setColorAt(0, QColor(200, 204, 210));
    metal.setColorAt(1, QColor(120, 124, 130));
    painter.setBrush(metal);
    painter.drawRect(rail);

    // Jaws: the gap between their inner faces follows the opening.
    const qreal gap = (10 + shown / 100.0 * 190) * scale;
    const qreal jawWidth = look.jawWidth * scale;
    const qreal jawLength = look.jawLength * scale;
    const qreal jawTop = rail.bottom();
    for (int side : { -1, 1 }) {
        // side -1 is the left jaw and 1 the right. outer lies farther from the centre than inner,
        // so for the left jaw outer is the smaller x, hence the qMin calls.
        const qreal inner = centre + side * gap / 2;
        const qreal outer = inner + side * jawWidth;
        QPainterPath jaw;
        switch (look.shape) {
        case JawShape::Flat:
            jaw.addRect(QRectF(QPointF(qMin(inner, outer), jawTop), QSizeF(jawWidth, jawLength)));
            break;
        case JawShape::Pointed: {
            QPolygonF outline;
            // The outer edge drops 60% of the length, then slopes to a tip on the inner face at
            // full length.
            outline << QPointF(inner, jawTop) << QPointF(outer, jawTop)
                    << QPointF(outer, jawTop + jawLength * 0.6) << QPointF(inner, jawTop + jawLength);
            jaw.addPolygon(outline);
            jaw.closeSubpath();
            break;
        }
        case JawShape::Round:
            // A radius of half the width rounds the ends fully.
            jaw.addRoundedRect(QRectF(QPointF(qMin(inner, outer), jawTop), QSizeF(jawWidth, jawLength)),
                               jawWidth / 2, jawWidth / 2);
            break;
        }
        QLinearGradient steel(QPointF(qMin(inner, outer), 0), QPointF(qMax(inner, outer), 0));
        steel.setColorAt(0, QColor(170, 176, 184));
        steel.setColorAt(0.5, QColor(226, 230, 236));
        steel.setColorAt(1, QColor(140, 146, 154));
        painter.setBrush(steel);
        painter.setPen(QPen(QColor(70, 74, 80), qMax<qreal>(1, scale)));
        painter.drawPath(jaw);
        // The fingertip pad in the model's colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.body);
        const qreal padWidth = 6 * scale;
        // The pad sits inside the jaw along its inner face, from 45% to 75% of its length, on both
        // sides.
        const qreal padLeft = side < 0 ? inner - padWidth : inner;
        painter.drawRect(QRectF(padLeft, jawTop + jawLength * 0.45, padWidth, jawLength * 0.3));
    }
    painter.setPen(Qt::NoPen);
}
