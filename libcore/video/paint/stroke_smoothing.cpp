#include "libcore/video/paint/stroke_smoothing.h"

#include <cmath>
#include <utility>

namespace core::video::paint {

namespace {

constexpr double oneSeventeenth = 0.058823529411764705;
constexpr double twoSeventeenths = 0.11764705882352941;

// Distance of p from the line through first and last; from first itself when the two coincide.
double distanceFromChord(QPointF const& p, QPointF const& first, QPointF const& last)
{
    double const dx = last.x() - first.x();
    double const dy = last.y() - first.y();
    double const length = std::sqrt(dx * dx + dy * dy);
    double ux = 0.0;
    double uy = 0.0;
    if (length != 0.0) {
        ux = dx / length;
        uy = dy / length;
    }
    double const vx = p.x() - first.x();
    double const vy = p.y() - first.y();
    double const along = vx * ux + vy * uy;
    double const rx = vx - along * ux;
    double const ry = vy - along * uy;
    return std::sqrt(rx * rx + ry * ry);
}

} // namespace

QVector<QPointF> splinePoints(QVector<QPointF> const& points)
{
    QVector<QPointF> result;
    if (points.isEmpty())
        return result;

    QVector<QPointF> control;
    control.reserve(points.size() / 5 + 4);
    control.append(points.first());
    for (int i = 0; i < points.size(); i += 5)
        control.append(points[i]);
    control.append(points.last());
    control.append(points.last());
    if (control.size() < 4)
        return result;

    result.reserve((control.size() - 3) * 11);
    for (int t = 1; t < control.size() - 2; ++t) {
        QPointF const& p0 = control[t - 1];
        QPointF const& p1 = control[t];
        QPointF const& p2 = control[t + 1];
        QPointF const& p3 = control[t + 2];
        // The step is accumulated rather than multiplied so that the last sample lands just below 1, as the
        // number of samples per segment (11) depends on it.
        for (double u = 0.0; u <= 1.0; u += 0.1) {
            double const u2 = u * u;
            double const u3 = u2 * u;
            double const v = 1.0 - u;
            double const w0 = twoSeventeenths * v * v * v;
            double const w1 = (16.0 * u3 - 27.0 * u2 + 13.0) * oneSeventeenth;
            double const w2 = (-16.0 * u3 + 21.0 * u2 + 6.0 * u + 2.0) * oneSeventeenth;
            double const w3 = twoSeventeenths * u3;
            result.append(QPointF(w0 * p0.x() + w1 * p1.x() + w2 * p2.x() + w3 * p3.x(),
                                  w0 * p0.y() + w1 * p1.y() + w2 * p2.y() + w3 * p3.y()));
        }
    }
    return result;
}

void ramerDouglasPeucker(std::vector<QPointF> const& points, double epsilon, std::vector<QPointF>& output)
{
    std::size_t const count = points.size();
    if (count < 2)
        return;

    // The recursive form keeps the ends of every span and the split points; marking them on a stack of index
    // ranges gives the same points in the same order without one call level per split.
    std::vector<bool> keep(count, false);
    keep[0] = true;
    keep[count - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    spans.emplace_back(0, count - 1);
    while (!spans.empty()) {
        auto const [first, last] = spans.back();
        spans.pop_back();
        double largest = 0.0;
        std::size_t index = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            double const distance = distanceFromChord(points[i], points[first], points[last]);
            if (distance > largest) {
                largest = distance;
                index = i;
            }
        }
        // No inner point found (all on the chord) ends the span whatever epsilon is: splitting at the span's own
        // start would repeat the same span forever.
        if (index == 0 || !(largest > epsilon))
            continue;
        keep[index] = true;
        // The right half is pushed first so the left one is worked on first; the order does not change the result.
        spans.emplace_back(index, last);
        spans.emplace_back(first, index);
    }

    std::vector<QPointF> kept;
    for (std::size_t i = 0; i < count; ++i) {
        if (keep[i])
            kept.push_back(points[i]);
    }
    output = std::move(kept);
}

} // namespace core::video::paint
