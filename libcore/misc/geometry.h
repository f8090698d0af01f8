#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QVector>

#include <cstdint>

// Relative geometry is expressed in fractions of a reference area: (0, 0) is its top-left corner, (1, 1) its
// bottom-right one, a relative width of 1 its width.
namespace core::misc {

QRectF relativePositionToGlobal(QRectF const& relative, QRectF const& area);
// The scaled offset is truncated before the area's corner is added.
QRect relativePositionToGlobal(QRectF const& relative, QRect const& area);
QPointF relativePositionToGlobal(QPointF const& relative, QRectF const& area);
// Unlike the rectangle form, truncates after the area's corner is added.
QPoint relativePositionToGlobal(QPointF const& relative, QRect const& area);
QVector<QPointF> relativePositionsToGlobal(QVector<QPointF> const& relative, QRectF const& area);

// An empty area gives infinite or undefined coordinates; no error.
QPointF globalPositionToRelative(QPointF const& point, QRectF const& area);
QRectF globalPositionToRelative(QRectF const& rect, QRectF const& area);

// Each of left, top, width and height truncated toward zero on its own.
QRect floatRectToIntRect(QRectF const& rect);

// Throw std::invalid_argument for an alignment of 0.
bool is_aligned(std::int32_t value, std::int32_t alignment);
bool is_aligned(void const* pointer, std::int32_t alignment);

} // namespace core::misc
