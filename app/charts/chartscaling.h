#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>

// The values the live charts plot from one status record, kept apart from the
// window so they can be checked without one. Nothing is plotted for an empty
// range or a zero maximum.
namespace ChartScaling {

// (position - min) * 100 / (max - min), truncated toward zero. Computed in 64
// bits: drive positions span the whole 32-bit range.
inline std::optional<int> positionPercent(int position, int min, int max)
{
    if (max == min)
        return std::nullopt;
    const qint64 percent = (qint64(position) - min) * 100 / (qint64(max) - min);
    return int(qBound<qint64>(std::numeric_limits<int>::min(), percent, std::numeric_limits<int>::max()));
}

// value * 100 / maximum in single precision.
inline std::optional<float> percentOf(int value, int maximum)
{
    if (maximum == 0)
        return std::nullopt;
    return float(value) * 100.0f / float(maximum);
}

} // namespace ChartScaling
