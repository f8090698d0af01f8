#include "libcore/video/layout/border_snapper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace core::video::layout {

// A namespace of its own keeps these names apart from the other files of the unity batch.
namespace snapping {
namespace {

enum class Orientation
{
    Vertical = 0,
    Horizontal = 1,
};

// A line of a rectangle: where it lies across its orientation (an x for a vertical line, a y for a horizontal one)
// and the points along it that a guide line has to reach.
struct BorderLine
{
    double position = 0.0;
    std::vector<double> points;
};

struct RectLines
{
    std::vector<BorderLine> vertical;   // left, centre, right
    std::vector<BorderLine> horizontal; // top, centre, bottom
};

struct SnapMatch
{
    Orientation orientation = Orientation::Vertical;
    BorderLine moving;
    BorderLine candidate;
};

bool has(Sides const& sides, Side side)
{
    return sides.count(side) != 0;
}

RectLines linesOf(QRectF const& r, Sides const& sides)
{
    double const x = r.x(), y = r.y(), w = r.width(), h = r.height();
    RectLines lines;
    if (has(sides, Side::Left))
        lines.vertical.push_back({x, {y, y + h}});
    if (has(sides, Side::Center))
        lines.vertical.push_back({x + w / 2, {y + h / 2}});
    if (has(sides, Side::Right))
        lines.vertical.push_back({x + w, {y, y + h}});
    if (has(sides, Side::Top))
        lines.horizontal.push_back({y, {x, x + w}});
    if (has(sides, Side::Center))
        lines.horizontal.push_back({y + h / 2, {x + w / 2}});
    if (has(sides, Side::Bottom))
        lines.horizontal.push_back({y + h, {x, x + w}});
    return lines;
}

Sides const allSides{Side::Left, Side::Top, Side::Right, Side::Bottom, Side::Center};

// The frame's centre lines run its whole length, so their guides reach both ends and the middle.
RectLines frameLines()
{
    RectLines lines = linesOf(QRectF(0, 0, 1, 1), allSides);
    lines.vertical[1].points = {0.0, 0.5, 1.0};
    lines.horizontal[1].points = {0.0, 0.5, 1.0};
    return lines;
}

// Compares in single precision, as the limits are; the offset itself stays in double.
void matchLines(Orientation orientation, std::vector<BorderLine> const& moving, std::vector<BorderLine> const& target,
                float limit, bool& matched, double& offset, std::vector<SnapMatch>& matches)
{
    for (auto const& m : moving) {
        for (auto const& t : target) {
            float const difference = std::fabs(static_cast<float>(t.position) - static_cast<float>(m.position));
            if (!(difference < limit))
                continue;
            if (!matched) {
                offset = t.position - m.position;
                matched = true;
            }
            matches.push_back({orientation, m, t});
        }
    }
}

} // namespace
} // namespace snapping

BorderSnapper::BorderSnapper() = default;

void BorderSnapper::setItems(std::list<QSharedPointer<ILayoutItem>> items, QSharedPointer<ILayoutItem> movingItem)
{
    m_items = std::move(items);
    m_movingItem = std::move(movingItem);
}

QPointF BorderSnapper::snapPosition(QRectF rect, float horizontalLimit, float verticalLimit, Sides const& sides)
{
    if (!m_movingItem)
        return {};

    std::vector<snapping::RectLines> candidates{snapping::frameLines()};
    for (auto const& item : m_items) {
        if (!item)
            return {};
        // Hidden items attract too: the user still sees where they are while arranging the others.
        if (item != m_movingItem)
            candidates.push_back(snapping::linesOf(item->geometry(), snapping::allSides));
    }

    snapping::RectLines const moving = snapping::linesOf(rect, sides);
    double dx = 0.0, dy = 0.0;
    bool xMatched = false, yMatched = false;
    std::vector<snapping::SnapMatch> matches;
    for (auto const& candidate : candidates) {
        snapping::matchLines(snapping::Orientation::Vertical, moving.vertical, candidate.vertical, horizontalLimit,
                             xMatched, dx, matches);
        snapping::matchLines(snapping::Orientation::Horizontal, moving.horizontal, candidate.horizontal, verticalLimit,
                             yMatched, dy, matches);
    }

    // Targets closer than 1e-5 share one guide line; the moving points are shown where the snap puts them.
    // The key is kept as an integral double: a huge position must not overflow an integer conversion.
    std::map<std::pair<int, double>, QVector<QPointF>> groups;
    for (auto const& match : matches) {
        double const at = match.candidate.position;
        auto& points = groups[{static_cast<int>(match.orientation), std::trunc(at * 100000.0)}];
        if (match.orientation == snapping::Orientation::Vertical) {
            for (double const p : match.moving.points)
                points.append(QPointF(at, p + dy));
            for (double const q : match.candidate.points)
                points.append(QPointF(at, q));
        } else {
            for (double const p : match.moving.points)
                points.append(QPointF(p + dx, at));
            for (double const q : match.candidate.points)
                points.append(QPointF(q, at));
        }
    }
    for (auto& [key, points] : groups) {
        bool const vertical = key.first == static_cast<int>(snapping::Orientation::Vertical);
        std::stable_sort(points.begin(), points.end(), [vertical](QPointF const& a, QPointF const& b) {
            return vertical ? a.y() < b.y() : a.x() < b.x();
        });
        m_lines.push_back(std::move(points));
    }
    return {dx, dy};
}

std::vector<QVector<QPointF>> BorderSnapper::snapLines() const
{
    return m_lines;
}

void BorderSnapper::clearSnapLines()
{
    m_lines.clear();
}

} // namespace core::video::layout
