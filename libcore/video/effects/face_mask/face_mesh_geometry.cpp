/*
 * Builds the point lists for a face mask in normalised frame coordinates, where x and y run from 0
 * to 1. The two extend functions copy the landmarks and let appendBorderPoints() add a ring on the
 * sides of a quadrilateral, either the frame itself or an outline derived from the face box by the
 * factors of extensionFactors(). Where angles matter, x is multiplied by the frame's aspect first
 * and divided by it at the end, so that perpendicular means perpendicular in pixels. deformFace()
 * works the same way, but moves landmarks instead of adding points.
 */
#include "libcore/video/effects/face_mask/face_mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace core::video::effects::face_modifications {

namespace {

using Point = TPoint<double>;

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

Point operator*(double k, Point a)
{
    return {k * a.x, k * a.y};
}

double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

// Unclamped: the foot may lie beyond A or B. A side of no length has every point's foot at A.
Point project(Point p, Point a, Point b)
{
    Point const ab = b - a;
    double const lengthSquared = dot(ab, ab);
    // Written as a negation so that a NaN length also takes this way out instead of reaching the
    // division.
    if (!(lengthSquared > 0))
        return a;
    // The quotient is the position along the side, 0 at A and 1 at B. For p (3, 4), a (0, 0) and b
    // (2, 0) it is 6 / 4 = 1.5, which puts the foot at (3, 0), beyond B.
    return a + (dot(p - a, ab) / lengthSquared) * ab;
}

BorderQuad const kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

bool indexIn(int index, int count)
{
    return index >= 0 && index < count;
}

// Starts from a new object instead of a copy, so only the rect and the given points carry over and
// the box corners keep their defaults.
FaceObject withExtendedPoints(FaceObject const& face, std::vector<Point> points)
{
    FaceObject result;
    result.rect = face.rect;
    result.points = std::move(points);
    return result;
}

} // namespace

void appendBorderPoints(std::vector<Point>& points, BorderQuad const& quad)
{
    if (points.size() < std::size_t(kBorderLandmarkCount))
        throw std::invalid_argument("Too few landmarks for the border ring");

    // The indexes address the points on entry; the appending below does not move them, but a reference into the
    // list would not survive its growth, so the landmarks are read by value.
    struct Side
    {
        Point a;
        Point b;
        std::vector<int> landmarks;
    };
    // The order of sides and landmarks fixes the index of each ring point. After 75 landmarks the
    // corners take 75 to 78, the top 79 to 83, the left 84 to 89, the bottom 90 to 96 and the
    // right 97 to 102. Whatever addresses the ring by index depends on this, and a changed count
    // must match kBorderPointCount.
    Side const sides[] = {
        {quad.q0, quad.q1, {70, 72, 73, 74, 71}},
        {quad.q0, quad.q3, {68, 0, 1, 2, 3, 4}},
        {quad.q3, quad.q2, {5, 6, 7, 8, 9, 10, 11}},
        {quad.q2, quad.q1, {12, 13, 14, 15, 16, 69}},
    };
    points.reserve(points.size() + kBorderPointCount);
    points.push_back(quad.q0);
    points.push_back(quad.q1);
    // The lower left corner goes in before the lower right, unlike the order of the quad's fields.
    points.push_back(quad.q3);
    points.push_back(quad.q2);
    for (Side const& side : sides)
        for (int landmark : side.landmarks) {
            Point const p = points[std::size_t(landmark)];
            points.push_back(project(p, side.a, side.b));
        }
}

// Needs no aspect: the frame's sides run along the axes, so a projection replaces just one
// coordinate, whatever the scale of x. A landmark at (0.4, 0.3) lands on the top side at (0.4, 0).
FaceObject extendFaceToFrame(FaceObject const& face)
{
    std::vector<Point> points = face.points;
    appendBorderPoints(points, kUnitSquare);
    return withExtendedPoints(face, std::move(points));
}

FaceObject extendFaceToMaskQuad(ExtensionFactors const& factors, FaceObject const& face, double aspect)
{
    if (!(aspect > 0) || !std::isfinite(aspect))
        throw std::invalid_argument("Invalid frame aspect");

    auto stretched = [aspect](Point p) { return Point{p.x * aspect, p.y}; };
    Point const c0 = stretched(face.topLeft);
    Point const c1 = stretched(face.topRight);
    Point const c2 = stretched(face.bottomRight);
    Point const c3 = stretched(face.bottomLeft);

    // Each step starts at the opposite side of the box. With the box from x = 0.2 to 0.6 and
    // extendLeft 1.5, this gives 0.6 - 1.5 * 0.4 = 0, the left edge of the picture.
    Point const e01 = c1 + factors.extendLeft * (c0 - c1);
    Point const e32 = c2 + factors.extendLeft * (c3 - c2);
    Point const f01 = c0 + factors.extendRight * (c1 - c0);
    Point const f32 = c3 + factors.extendRight * (c2 - c3);
    BorderQuad quad;
    quad.q0 = e32 + factors.extendTop * (e01 - e32);
    quad.q1 = f32 + factors.extendTop * (f01 - f32);
    // Measured from the new upper corners, not from the box's top side.
    quad.q3 = quad.q0 + factors.extendBottom * (e32 - quad.q0);
    quad.q2 = quad.q1 + factors.extendBottom * (f32 - quad.q1);

    std::vector<Point> points = face.points;
    for (Point& p : points)
        p.x *= aspect;
    appendBorderPoints(points, quad);
    // Runs over the whole list, because the ring points were also computed in stretched
    // coordinates.
    for (Point& p : points)
        p.x /= aspect;
    return withExtendedPoints(face, std::move(points));
}

FaceObject deformFace(ModificationLines const& lines, PointModifications const& modifications, int width, int height,
                      FaceObject const& face)
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Invalid frame size");
    int const count = int(std::min<std::size_t>(face.points.size(), std::size_t(std::numeric_limits<int>::max())));
    // Everything is checked before the first write, so a throw leaves the shared lines as they
    // were.
    for (auto const& line : lines)
        if (!line || !indexIn(line->first, count) || !indexIn(line->second, count))
            throw std::invalid_argument("Deformation line outside the landmarks");
    for (auto const& modification : modifications)
        if (!modification.line || !indexIn(modification.index, count) || !indexIn(modification.line->first, count) ||
            !indexIn(modification.line->second, count))
            throw std::invalid_argument("Deformation outside the landmarks");

    // The casts matter: in integers 1280 / 720 would give 1 instead of about 1.78.
    double const aspect = double(width) / double(height);
    FaceObject result = face;
    std::vector<Point>& points = result.points;
    for (Point& p : points)
        p.x *= aspect;

    // Handled in a loop of its own so that moving a line's end point below does not shift its
    // centre or angle. A modification's line has to be in this list to get the current frame's
    // values.
    for (auto const& line : lines) {
        Point const a = points[std::size_t(line->first)];
        Point const b = points[std::size_t(line->second)];
        line->center = a + 0.5 * (b - a);
        line->angle = std::atan2(b.y - a.y, b.x - a.x);
        line->sinAngle = std::sin(line->angle);
        line->cosAngle = std::cos(line->angle);
    }

    // Changes points in place, so a landmark listed twice is moved again from where the first
    // modification left it.
    for (PointModification const& modification : modifications) {
        ModificationLine const& line = *modification.line;
        Point& p = points[std::size_t(modification.index)];
        Point const m = line.center;
        Point const d = (m + modification.newLength * (p - m)) - m;
        // Turns the offset into the line's own axes, scales it by x along the line and by y across
        // it, and turns it back below. For a horizontal line centred at (0.5, 0.5), with newLength
        // 1, x 2 and y 1, the point (0.7, 0.6) moves to (0.9, 0.6).
        double const u = (d.x * line.cosAngle + d.y * line.sinAngle) * modification.x;
        double const v = (-d.x * line.sinAngle + d.y * line.cosAngle) * modification.y;
        p = m + Point{u * line.cosAngle - v * line.sinAngle, u * line.sinAngle + v * line.cosAngle};
    }

    for (Point& p : points)
        p.x /= aspect;
    return result;
}

ExtensionFactors extensionFactors(std::vector<Point> const& pivots)
{
    if (pivots.empty())
        return {};
    double minX = pivots.front().x;
    double maxX = minX;
    double minY = pivots.front().y;
    double maxY = minY;
    for (Point const& p : pivots) {
        // std::min and std::max pass over a NaN silently, which would leave it out of the extent.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw std::runtime_error("Invalid pivot");
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double const spanX = maxX - minX;
    double const spanY = maxY - minY;
    if (!(spanX > 0) || !(spanY > 0))
        throw std::runtime_error("Pivots have no extent");
    // Pivots from x = 0.2 to 0.6 span 0.4, so extendLeft is 0.6 / 0.4 = 1.5 and extendRight is 0.8
    // / 0.4 = 2, both counted in box widths.
    return {maxX / spanX, (1 - minX) / spanX, maxY / spanY, (1 - minY) / spanY};
}

void checkDeformationIndexes(ModificationLines const& lines, PointModifications const& modifications, int landmarkCount)
{
    auto const lineIn = [landmarkCount](ModificationLine const* line) {
        return line && indexIn(line->first, landmarkCount) && indexIn(line->second, landmarkCount);
    };
    for (auto const& line : lines)
        if (!lineIn(line.get()))
            throw std::runtime_error("Too large index in face deformations");
    // A modification holds its own pointer to a line, which need not be in the list above, so that
    // line is checked here too.
    for (auto const& modification : modifications)
        if (!indexIn(modification.index, landmarkCount) || !lineIn(modification.line.get()))
            throw std::runtime_error("Too large index in face deformations");
}

} // namespace core::video::effects::face_modifications
