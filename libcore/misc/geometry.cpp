/*
 * Converts positions and rectangles between global coordinates and fractions of an area, and tests
 * numbers and addresses for alignment. The integer overloads calculate in double and pass through
 * truncate() on the way to int, whereas the floating-point ones return their results unrounded.
 */
#include "libcore/misc/geometry.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace core::misc {

namespace {

// Toward zero in double precision. Converting a value outside int's range is undefined in C++, and infinite
// values do come here (a relative position of an empty area), so they are clamped; NaN gives 0.
int truncate(double value)
{
    // This test has to come first: every comparison with NaN is false, so NaN would slip past both
    // clamps and reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The fraction is dropped on either side of zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(value);
}

void requireAlignment(std::int32_t alignment)
{
    if (alignment == 0)
        throw std::invalid_argument("Alignment must not be zero");
}

} // namespace

QRectF relativePositionToGlobal(QRectF const& relative, QRectF const& area)
{
    return QRectF(area.x() + relative.x() * area.width(), area.y() + relative.y() * area.height(),
                  relative.width() * area.width(), relative.height() * area.height());
}

QRect relativePositionToGlobal(QRectF const& relative, QRect const& area)
{
    double const width = area.width();
    double const height = area.height();
    // The offset is truncated before the area's corner is added. With left -10, width 5 and a
    // relative x of 0.5, the result is -10 + 2 = -8.
    return QRect(area.left() + truncate(relative.x() * width), area.top() + truncate(relative.y() * height),
                 truncate(width * relative.width()), truncate(height * relative.height()));
}

QPointF relativePositionToGlobal(QPointF const& relative, QRectF const& area)
{
    return QPointF(area.x() + relative.x() * area.width(), area.y() + relative.y() * area.height());
}

QPoint relativePositionToGlobal(QPointF const& relative, QRect const& area)
{
    double const width = area.width();
    double const height = area.height();
    // Here the sum is truncated, corner included, so negative coordinates can differ by one from
    // the rectangle overload: the same -10, 5 and 0.5 give -7.5 and thus -7.
    return QPoint(truncate(width * relative.x() + area.left()), truncate(height * relative.y() + area.top()));
}

QVector<QPointF> relativePositionsToGlobal(QVector<QPointF> const& relative, QRectF const& area)
{
    QVector<QPointF> result;
    result.reserve(relative.size());
    for (QPointF const& point : relative)
        result.append(relativePositionToGlobal(point, area));
    return result;
}

QPointF globalPositionToRelative(QPointF const& point, QRectF const& area)
{
    // The inverse of the QRectF overload above: x 150 in an area at 100 with width 200 gives 0.25,
    // and 100 + 0.25 * 200 leads back to 150. An area without width or height gives infinite
    // values or NaN.
    return QPointF((point.x() - area.x()) / area.width(), (point.y() - area.y()) / area.height());
}

QRectF globalPositionToRelative(QRectF const& rect, QRectF const& area)
{
    // The size is only scaled; the area's corner is subtracted from the position alone.
    return QRectF((rect.x() - area.x()) / area.width(), (rect.y() - area.y()) / area.height(),
                  rect.width() / area.width(), rect.height() / area.height());
}

QRect floatRectToIntRect(QRectF const& rect)
{
    // Position and size are truncated separately, so the right edge may move by more than one: x
    // 1.6 with width 2.6 ends at 4.2, but the result starts at 1 with width 2 and ends at 3.
    return QRect(truncate(rect.x()), truncate(rect.y()), truncate(rect.width()), truncate(rect.height()));
}

bool is_aligned(std::int32_t value, std::int32_t alignment)
{
    requireAlignment(alignment);
    // INT_MIN % -1 overflows; every value is a multiple of -1.
    if (alignment == -1)
        return true;
    // A negative value leaves a negative or zero remainder, so comparing with zero works for both
    // signs: -8 by 4 leaves 0, -6 by 4 leaves -2.
    return value % alignment == 0;
}

bool is_aligned(void const* pointer, std::int32_t alignment)
{
    requireAlignment(alignment);
    // The alignment is widened to 64 bits before its sign is changed, because the negative of the
    // smallest 32-bit number does not fit in 32 bits. Thus -16 tests the same as 16.
    auto const magnitude = static_cast<std::uintptr_t>(alignment < 0 ? -std::int64_t(alignment) : alignment);
    return reinterpret_cast<std::uintptr_t>(pointer) % magnitude == 0;
}

} // namespace core::misc
