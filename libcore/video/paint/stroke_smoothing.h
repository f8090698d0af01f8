#pragma once

#include <QPointF>
#include <QVector>

#include <vector>

namespace core::video::paint {

// Smoothing of a finished pen stroke, in the units of its points (frame-relative). Stateless, any thread.

// Thins the stroke to every fifth point and runs a cubic spline through what is left: 11 points per segment, the
// curve passing near, not through, the kept points. At least one input point; fewer than 4 kept points give an
// empty result.
QVector<QPointF> splinePoints(QVector<QPointF> const& points);

// Drops the points that lie within epsilon of the chord of their span. The output is replaced by the kept points;
// with fewer than 2 input points it is left as it was. Works on an explicit stack, so a stroke that splits once per
// point does not exhaust the thread's stack.
void ramerDouglasPeucker(std::vector<QPointF> const& points, double epsilon, std::vector<QPointF>& output);

} // namespace core::video::paint
