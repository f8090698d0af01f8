#include "libcore/video/paint/commands.h"

#include "libcore/metrics/action.h"
#include "libcore/video/paint/stroke_smoothing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace core::video::paint {

namespace {

constexpr double smoothingTolerance = 0.00001;
constexpr int smoothingMinimumPoints = 21;

void recordUsage(char const* name)
{
    metrics::Action(QString::fromLatin1(name), metrics::ActionTrackingType::Invoke, QStringLiteral("video_paint"));
}

// The pen keeps its proportions at any buffer width.
double penWidth(double weight, QImage const& image)
{
    return weight * image.width() / 230.0;
}

bool isUnset(QPointF const& point)
{
    return point.x() == 0.0 && point.y() == 0.0;
}

struct Backup
{
    QPoint pos;
    QImage image;

    void restore(QImage& target)
    {
        if (!image.isNull()) {
            QPainter painter(&target);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(pos, image);
        }
        image = QImage();
        pos = QPoint();
    }

    void keep(QImage const& source, QRect const& rect)
    {
        pos = rect.topLeft();
        image = source.copy(rect);
    }
};

// The tiles a stroke is drawn in: as it grows, each new segment's tiles are drawn again; a whole stroke is drawn
// tile by tile, each tile with the segments that reach it.
constexpr int growthTile = 64;
constexpr int wholeTile = 128;

// A stroke as the pixel polyline it is drawn along: each point at its pixel, a point on the pixel of the point before
// it left out. Its segments are indexed by the cells of the picture their pixels lie in, so that the part of the
// stroke in an area is drawn with only the segments that reach it.
//
// Why that gives the pixels of the whole polyline stroked once: QPainter strokes a path into its outline and fills
// that with the non-zero rule, and how much of a pixel the fill covers is the sum of what each edge of the outline
// contributes to it. Outside the pen dots of a segment's two ends (pointRect, which holds the antialiased edge too)
// nothing of the segment's outline lies, so a segment whose dots miss the area adds nothing to it. The segments that
// reach the area are drawn as runs of consecutive segments. A run ends where the next segment misses the area, so
// its last pixel's dot, which that segment's dots include, misses it too, and the cap that ends the run there instead
// of the whole stroke's join (both lie within that dot) changes nothing in the area.
class PixelStroke
{
public:
    PixelStroke(double width, QSize const& size)
        : m_width(width), m_size(size), m_columns((size.width() + growthTile - 1) / growthTile)
    {}

    bool isEmpty() const { return m_vertices.isEmpty(); }

    // Adds a pixel; returns the pixels that may change with it (clipped to the picture), null for a repeat.
    QRect append(QPoint const& vertex)
    {
        if (!m_vertices.isEmpty() && m_vertices.last() == vertex)
            return QRect();
        m_vertices.append(vertex);
        if (m_vertices.size() == 1)
            return pointRect(vertex, m_width).intersected(picture());
        int const segment = m_vertices.size() - 2;
        QRect const rect = segmentRect(segment).intersected(picture());
        if (rect.isEmpty())
            return rect;
        for (int row = rect.top() / growthTile; row <= rect.bottom() / growthTile; ++row) {
            for (int column = rect.left() / growthTile; column <= rect.right() / growthTile; ++column)
                m_cells[row * m_columns + column].push_back(segment);
        }
        return rect;
    }

    // The pixels the whole stroke may change, clipped to the picture.
    QRect bounds() const
    {
        QRect rect;
        for (QPoint const& vertex : m_vertices)
            rect = rect.united(pointRect(vertex, m_width));
        return rect.intersected(picture());
    }

    // Draws the part of the stroke that reaches `area` with the painter's composition mode; the painter is clipped to
    // `area` by the caller.
    void draw(QPainter& painter, QRect const& area, QColor const& color) const
    {
        if (m_vertices.isEmpty())
            return;
        // A path that never leaves its first pixel strokes nothing; it is the dot of a single point instead, so that
        // a tap that jitters within one pixel still leaves its mark.
        if (m_vertices.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(color, Qt::SolidPattern));
            painter.drawEllipse(pointRect(m_vertices.first(), m_width));
            return;
        }
        QRect const cells = area.intersected(picture());
        if (cells.isEmpty())
            return;
        std::vector<int> reaching;
        for (int row = cells.top() / growthTile; row <= cells.bottom() / growthTile; ++row) {
            for (int column = cells.left() / growthTile; column <= cells.right() / growthTile; ++column) {
                auto const found = m_cells.find(row * m_columns + column);
                if (found == m_cells.end())
                    continue;
                for (int segment : found->second) {
                    if (segmentRect(segment).intersects(area))
                        reaching.push_back(segment);
                }
            }
        }
        if (reaching.empty())
            return;
        int const segments = m_vertices.size() - 1;
        // A polyline that ends on its first pixel is a closed path to QPainter: it joins its last segment to its
        // first instead of capping both, so the runs go round through that pixel too.
        bool const closed = segments > 1 && m_vertices.first() == m_vertices.last();
        std::vector<int>& drawn = reaching;
        std::sort(drawn.begin(), drawn.end());
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());

        QPainterPath path;
        if (closed && int(drawn.size()) == segments) {
            path.moveTo(m_vertices.first());
            for (int i = 1; i < m_vertices.size(); ++i)
                path.lineTo(m_vertices[i]);
        } else {
            // Runs of consecutive segments; on a closed stroke a run that reaches its last segment goes on into the
            // run that starts with its first.
            std::vector<std::pair<int, int>> runs;
            for (int segment : drawn) {
                if (!runs.empty() && runs.back().second + 1 == segment)
                    runs.back().second = segment;
                else
                    runs.emplace_back(segment, segment);
            }
            bool const wraps =
                closed && runs.size() > 1 && runs.front().first == 0 && runs.back().second == segments - 1;
            auto const addRun = [&](int first, int last, bool start) {
                if (start)
                    path.moveTo(m_vertices[first]);
                for (int segment = first; segment <= last; ++segment)
                    path.lineTo(m_vertices[segment + 1]);
            };
            for (std::size_t i = wraps ? 1 : 0; i < runs.size(); ++i) {
                addRun(runs[i].first, runs[i].second, true);
                if (wraps && i + 1 == runs.size())
                    addRun(runs.front().first, runs.front().second, false);
            }
        }
        painter.setPen(QPen(QBrush(color, Qt::SolidPattern), m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

private:
    QRect picture() const { return QRect(QPoint(0, 0), m_size); }
    QRect segmentRect(int segment) const
    {
        return pointRect(m_vertices[segment], m_width).united(pointRect(m_vertices[segment + 1], m_width));
    }

    double m_width;
    QSize m_size;
    int m_columns;
    QVector<QPoint> m_vertices;
    std::unordered_map<int, std::vector<int>> m_cells;
};

} // namespace

QPoint floatPointToLocalPoint(QPointF const& point, QSize const& size)
{
    // Converting a value outside the int range is undefined; such a point lies far outside any image anyway.
    auto toPixel = [](double value) {
        if (std::isnan(value))
            return 0;
        return static_cast<int>(qBound(-1.0e9, value, 1.0e9));
    };
    return QPoint(toPixel(point.x() * size.width()), toPixel(point.y() * size.height()));
}

QPointF localPointToFloat(QPoint const& point, QSize const& size)
{
    return QPointF(static_cast<double>(point.x()) / size.width(), static_cast<double>(point.y()) / size.height());
}

QRect pointRect(QPoint const& point, double width)
{
    int const c = std::isfinite(width) ? static_cast<int>(std::ceil(qBound(0.0, width, 1.0e6))) : 0;
    int const h = (c + 1) / 2;
    int const left = point.x() - h;
    int const top = point.y() - h;
    return QRect(QPoint(left, top), QPoint(left + c + 1, top + c + 1));
}

QRect boundingRect(QVector<QPointF> const& points, double width, QSize const& size)
{
    if (points.isEmpty())
        return QRect();
    QRect rect;
    for (QPointF const& point : points)
        rect = rect.united(pointRect(floatPointToLocalPoint(point, size), width));
    return rect.intersected(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)));
}

void putPixels(QImage& target, QPoint const& at, QImage const& pixels)
{
    QRect const rect = QRect(at, pixels.size()).intersected(target.rect());
    if (rect.isEmpty())
        return;
    int const bytes = rect.width() * 4;
    int const skip = (rect.left() - at.x()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(target.scanLine(y) + rect.left() * 4, pixels.constScanLine(y - at.y()) + skip, std::size_t(bytes));
}

void fill(QImage& image, QPoint const& seed, QColor const& color, QRect* changed)
{
    int const width = image.width();
    int const height = image.height();
    if (!QRect(0, 0, width, height).contains(seed))
        return;
    bool const direct = image.depth() == 32;
    auto at = [&](int x, int y) -> QRgb {
        return direct ? reinterpret_cast<QRgb const*>(image.constScanLine(y))[x] : image.pixel(x, y);
    };
    if (direct)
        image.detach();

    QRgb const target = at(seed.x(), seed.y());
    QRgb const replacement = qRgb(color.red(), color.green(), color.blue());
    if (target == replacement)
        return;

    int left = seed.x();
    int right = seed.x();
    int top = seed.y();
    int bottom = seed.y();
    std::vector<QPoint> stack;
    stack.push_back(seed);
    while (!stack.empty()) {
        QPoint const position = stack.back();
        stack.pop_back();
        int const y = position.y();
        QRgb* line = direct ? reinterpret_cast<QRgb*>(image.scanLine(y)) : nullptr;
        int x = position.x();
        while (x >= 0 && at(x, y) == target)
            --x;
        ++x;
        bool above = false;
        bool below = false;
        for (; x < width && at(x, y) == target; ++x) {
            if (line)
                line[x] = replacement;
            else
                image.setPixel(x, y, replacement);
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
            if (y > 0) {
                bool const match = at(x, y - 1) == target;
                if (!above && match) {
                    stack.emplace_back(x, y - 1);
                    above = true;
                } else if (above && !match) {
                    above = false;
                }
            }
            if (y + 1 < height) {
                bool const match = at(x, y + 1) == target;
                if (!below && match) {
                    stack.emplace_back(x, y + 1);
                    below = true;
                } else if (below && !match) {
                    below = false;
                }
            }
        }
        if (changed)
            *changed = QRect(QPoint(left, top), QPoint(right, bottom));
    }
}

// Pen and eraser ----------------------------------------------------------------------------------------------------

struct StrokeCommand::Growth
{
    // What lay under a stroke drawn whole.
    Backup backup;
    // What lay under the tiles a growing stroke reached, by tile, and the picture's size and format they are of.
    std::unordered_map<int, QImage> tiles;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    int columns = 0;
    // While the stroke grows: its pixel polyline, how many recorded points it holds, and a picture of the size of the
    // drawing that tiles are drawn in before they are handed out.
    std::unique_ptr<PixelStroke> stroke;
    int fed = 0;
    QImage scratch;

    QRect tileRect(int tile) const
    {
        return QRect((tile % columns) * growthTile, (tile / columns) * growthTile, growthTile, growthTile)
            .intersected(QRect(QPoint(0, 0), size));
    }
};

StrokeCommand::StrokeCommand(CommandType type) : Command(type), m_growth(std::make_unique<Growth>()) {}

StrokeCommand::~StrokeCommand() = default;

void StrokeCommand::undoCommand(QImage& image)
{
    restoreUnder(image);
}

void StrokeCommand::restoreUnder(QImage& image)
{
    Growth& g = *m_growth;
    g.backup.restore(image);
    if (!g.tiles.empty() && image.size() == g.size && image.format() == g.format) {
        for (auto const& tile : g.tiles)
            putPixels(image, g.tileRect(tile.first).topLeft(), tile.second);
    }
    g.tiles.clear();
    endGrowth();
}

void StrokeCommand::keepUnder(QImage const& image, QRect const& rect)
{
    m_growth->backup.keep(image, rect);
}

void StrokeCommand::endGrowth()
{
    Growth& g = *m_growth;
    g.stroke.reset();
    g.fed = 0;
    g.scratch = QImage();
}

void StrokeCommand::drawWhole(QImage& image, QVector<QPointF> const& points) const
{
    if (points.isEmpty())
        return;
    PixelStroke stroke(penWidth(strokeWeight(), image), image.size());
    for (QPointF const& point : points)
        stroke.append(floatPointToLocalPoint(point, image.size()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (erases())
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QRect const bounds = stroke.bounds();
    for (int y = bounds.top(); y <= bounds.bottom(); y += wholeTile) {
        for (int x = bounds.left(); x <= bounds.right(); x += wholeTile) {
            QRect const tile = QRect(x, y, wholeTile, wholeTile).intersected(bounds);
            painter.setClipRect(tile);
            stroke.draw(painter, tile, strokeColor());
        }
    }
}

bool StrokeCommand::drawGrowth(QImage const& image, std::vector<Patch>& patches)
{
    if (image.depth() != 32 || image.isNull())
        return false;
    Growth& g = *m_growth;
    if (image.size() != g.size || image.format() != g.format) {
        // Another picture (the drawing brought to another size): the stroke goes on over what it shows now.
        g.tiles.clear();
        endGrowth();
    }
    if (!g.stroke) {
        g.size = image.size();
        g.format = image.format();
        g.columns = (g.size.width() + growthTile - 1) / growthTile;
        g.scratch = QImage(g.size, g.format);
        if (g.scratch.isNull())
            return false;
        g.stroke = std::make_unique<PixelStroke>(penWidth(strokeWeight(), image), g.size);
        g.fed = 0;
    }

    // The tiles the new segments reach.
    std::vector<int> dirty;
    QVector<QPointF> const& points = recordedPoints();
    for (; g.fed < points.size(); ++g.fed) {
        QRect const rect = g.stroke->append(floatPointToLocalPoint(points[g.fed], g.size));
        if (rect.isEmpty())
            continue;
        for (int row = rect.top() / growthTile; row <= rect.bottom() / growthTile; ++row) {
            for (int column = rect.left() / growthTile; column <= rect.right() / growthTile; ++column)
                dirty.push_back(row * g.columns + column);
        }
    }
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    if (dirty.empty())
        return true;

    // What a stroke drawn whole before kept in its backup now stands in the tiles, so that it is not laid back over
    // the growth later.
    if (!g.backup.image.isNull()) {
        QRect const kept(g.backup.pos, g.backup.image.size());
        for (int row = kept.top() / growthTile; row <= kept.bottom() / growthTile; ++row) {
            for (int column = kept.left() / growthTile; column <= kept.right() / growthTile; ++column) {
                int const tile = row * g.columns + column;
                QRect const rect = g.tileRect(tile);
                auto const found = g.tiles.emplace(tile, image.copy(rect)).first;
                putPixels(found->second, g.backup.pos - rect.topLeft(), g.backup.image);
            }
        }
        g.backup = Backup();
    }
    // What lies under a tile the stroke reaches for the first time is what the picture holds there.
    for (int tile : dirty) {
        if (!g.tiles.count(tile))
            g.tiles.emplace(tile, image.copy(g.tileRect(tile)));
    }

    for (int tile : dirty)
        putPixels(g.scratch, g.tileRect(tile).topLeft(), g.tiles[tile]);
    QPainter painter(&g.scratch);
    painter.setRenderHint(QPainter::Antialiasing);
    if (erases())
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QColor const color = strokeColor();
    for (int tile : dirty) {
        QRect const rect = g.tileRect(tile);
        painter.setClipRect(rect);
        g.stroke->draw(painter, rect, color);
    }
    painter.end();
    for (int tile : dirty) {
        QRect const rect = g.tileRect(tile);
        patches.push_back({rect.topLeft(), g.scratch.copy(rect)});
    }
    return true;
}

// Pen ---------------------------------------------------------------------------------------------------------------

struct DrawLineCommand::Impl
{
    Impl(double weight, QColor const& color) : weight(weight), color(color) {}

    double weight;
    QColor color;
    bool smoothLine = false;
    QVector<QPointF> points;
    // Where the smoothed curve ends. The recorded points stay as they came, so that every redo smooths the same
    // stroke and draws the same curve.
    QPointF smoothedEnd;
    bool smoothed = false;
};

DrawLineCommand::DrawLineCommand(double weight, QColor const& color)
    : StrokeCommand(CommandType::DrawLine), d(new Impl(weight, color))
{
    recordUsage("DrawLineCommand");
}

DrawLineCommand::~DrawLineCommand()
{
    delete d;
}

void DrawLineCommand::addPoint(QPointF const& point)
{
    d->points.append(point);
    d->smoothed = false;
}

void DrawLineCommand::setSmoothLine(bool smooth)
{
    d->smoothLine = smooth;
}

QPointF DrawLineCommand::lastPoint() const
{
    return d->smoothed ? d->smoothedEnd : d->points.last();
}

QVector<QPointF> const& DrawLineCommand::recordedPoints() const
{
    return d->points;
}

QColor DrawLineCommand::strokeColor() const
{
    return d->color;
}

double DrawLineCommand::strokeWeight() const
{
    return d->weight;
}

void DrawLineCommand::redoCommand(QImage& image)
{
    restoreUnder(image);
    if (d->points.isEmpty())
        return;
    double const width = penWidth(d->weight, image);
    // The spline is a weighted mean of recorded points, so it never leaves their rectangle.
    keepUnder(image, boundingRect(d->points, width, image.size()));

    if (d->smoothLine && d->points.size() >= smoothingMinimumPoints) {
        QVector<QPointF> const spline = splinePoints(d->points);
        std::vector<QPointF> const input(spline.cbegin(), spline.cend());
        std::vector<QPointF> simplified;
        ramerDouglasPeucker(input, smoothingTolerance, simplified);
        QVector<QPointF> const curve(simplified.cbegin(), simplified.cend());
        if (!curve.isEmpty()) {
            d->smoothedEnd = curve.last();
            d->smoothed = true;
        }
        drawWhole(image, curve);
    } else {
        d->smoothed = false;
        drawWhole(image, d->points);
    }
}

// Eraser ------------------------------------------------------------------------------------------------------------

struct EraseCommand::Impl
{
    explicit Impl(double weight) : weight(weight) {}

    double weight;
    QVector<QPointF> points;
};

EraseCommand::EraseCommand(double weight) : StrokeCommand(CommandType::Erase), d(new Impl(weight))
{
    recordUsage("EraseCommand");
}

EraseCommand::~EraseCommand()
{
    delete d;
}

void EraseCommand::addPoint(QPointF const& point)
{
    d->points.append(point);
}

QVector<QPointF> const& EraseCommand::recordedPoints() const
{
    return d->points;
}

double EraseCommand::strokeWeight() const
{
    return d->weight;
}

void EraseCommand::redoCommand(QImage& image)
{
    restoreUnder(image);
    if (d->points.isEmpty())
        return;
    keepUnder(image, boundingRect(d->points, penWidth(d->weight, image), image.size()));
    drawWhole(image, d->points);
}

// Straight line -----------------------------------------------------------------------------------------------------

struct DrawStraightLineCommand::Impl
{
    Impl(double weight, QColor const& color) : weight(weight), color(color) {}

    double weight;
    QColor color;
    Backup backup;
    QPointF startPoint;
    // Where the pointer is; the drawn end is snapped from it afresh at every redo, so that redoing the line again
    // (or from the history) draws the same line instead of snapping an already snapped end further.
    QPointF endPoint;
    QPointF snappedEnd;

    void snap(QSize const& size)
    {
        snappedEnd = endPoint;
        if (startPoint == endPoint)
            return;
        double angle =
            std::abs(qRadiansToDegrees(std::atan2(endPoint.y() - startPoint.y(), endPoint.x() - startPoint.x())));
        if (angle > 90.0 && angle < 180.0)
            angle = 180.0 - angle;
        else if (angle >= 180.0)
            angle -= 180.0;

        if (angle < 30.0) {
            snappedEnd.setY(startPoint.y());
        } else if (angle <= 60.0) {
            QPoint const start = floatPointToLocalPoint(startPoint, size);
            QPoint const end = floatPointToLocalPoint(endPoint, size);
            double const distance = std::hypot(double(end.x() - start.x()), double(end.y() - start.y()));
            int const side = static_cast<int>(0.7853981633974483 * distance);
            int const sx = endPoint.x() - startPoint.x() > 0 ? 1 : -1;
            int const sy = endPoint.y() - startPoint.y() > 0 ? 1 : -1;
            snappedEnd = localPointToFloat(QPoint(start.x() + sx * side, start.y() + sy * side), size);
        } else {
            snappedEnd.setX(startPoint.x());
        }
    }
};

DrawStraightLineCommand::DrawStraightLineCommand(double weight, QColor const& color)
    : Command(CommandType::DrawStraightLine), d(new Impl(weight, color))
{}

DrawStraightLineCommand::~DrawStraightLineCommand()
{
    delete d;
}

void DrawStraightLineCommand::addPoint(QPointF const& point)
{
    if (isUnset(d->startPoint))
        d->startPoint = point;
    else
        d->endPoint = point;
    d->snappedEnd = d->endPoint;
}

QPointF DrawStraightLineCommand::lastPoint() const
{
    return d->snappedEnd;
}

void DrawStraightLineCommand::redoCommand(QImage& image)
{
    d->backup.restore(image);
    // An end not yet given is no direction to snap to.
    if (isUnset(d->startPoint) || isUnset(d->endPoint))
        return;
    d->snap(image.size());
    QPoint const start = floatPointToLocalPoint(d->startPoint, image.size());
    QPoint const end = floatPointToLocalPoint(d->snappedEnd, image.size());
    double const width = penWidth(d->weight, image);
    // A pen thinner than a pixel still reaches the pixel beside the line and before its round caps, so the margin
    // is never less than one pixel.
    int const margin = qMax(static_cast<int>(width), 1);
    QRect const rect = QRect(start, end).normalized().adjusted(-margin, -margin, margin, margin);
    d->backup.keep(image, rect.intersected(image.rect()));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(d->color, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(start, end);
}

void DrawStraightLineCommand::undoCommand(QImage& image)
{
    d->backup.restore(image);
}

// Fill --------------------------------------------------------------------------------------------------------------

struct FillCommand::Impl
{
    explicit Impl(QColor const& color) : color(color) {}

    QPointF seedPoint;
    QColor color;
    Backup backup;
};

FillCommand::FillCommand(QColor const& color) : Command(CommandType::Fill), d(new Impl(color))
{
    recordUsage("FillCommand");
}

FillCommand::~FillCommand()
{
    delete d;
}

void FillCommand::addPoint(QPointF const& point)
{
    d->seedPoint = point;
}

void FillCommand::redoCommand(QImage& image)
{
    d->backup.restore(image);
    QPoint const seed = floatPointToLocalPoint(d->seedPoint, image.size());
    if (!image.rect().contains(seed))
        return;
    QImage const before = image.copy();
    QRect changed;
    fill(image, seed, d->color, &changed);
    // A fill that changed nothing keeps the whole image, which is what its undo then puts back.
    d->backup.pos = changed.topLeft();
    d->backup.image = before.copy(changed);
}

void FillCommand::undoCommand(QImage& image)
{
    d->backup.restore(image);
}

// Clear -------------------------------------------------------------------------------------------------------------

struct ClearCommand::Impl
{
    QImage backupImage;

    void putBack(QImage& image)
    {
        if (!backupImage.isNull()) {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, backupImage);
        }
        backupImage = QImage();
    }
};

ClearCommand::ClearCommand() : Command(CommandType::Clear), d(new Impl)
{
    recordUsage("ClearCommand");
}

ClearCommand::~ClearCommand()
{
    delete d;
}

void ClearCommand::addPoint(QPointF const&) {}

void ClearCommand::redoCommand(QImage& image)
{
    d->putBack(image);
    d->backupImage = image.copy();
    image.fill(Qt::transparent);
}

void ClearCommand::undoCommand(QImage& image)
{
    d->putBack(image);
}

// Move --------------------------------------------------------------------------------------------------------------

struct MoveOverlayCommand::Impl
{
    QPointF previousPoint;
    QPointF startPoint;
    bool replayed = false;
    QPointF currentPoint;
    QPoint delta;
};

MoveOverlayCommand::MoveOverlayCommand() : Command(CommandType::MoveOverlay), d(new Impl) {}

MoveOverlayCommand::~MoveOverlayCommand()
{
    delete d;
}

void MoveOverlayCommand::addPoint(QPointF const& point)
{
    if (isUnset(d->startPoint)) {
        d->startPoint = point;
        d->previousPoint = point;
    } else {
        d->currentPoint = point;
    }
    d->replayed = false;
}

void MoveOverlayCommand::redoCommand(QImage&) {}

void MoveOverlayCommand::undoCommand(QImage&) {}

void MoveOverlayCommand::redoCommand(QPoint& offset, QSize const& size)
{
    if (isUnset(d->previousPoint) || isUnset(d->currentPoint))
        return;
    QPoint const current = floatPointToLocalPoint(d->currentPoint, size);
    if (d->replayed) {
        d->delta = current - floatPointToLocalPoint(d->startPoint, size);
    } else {
        d->delta = current - floatPointToLocalPoint(d->previousPoint, size);
        d->previousPoint = d->currentPoint;
    }
    offset += d->delta;
    d->replayed = true;
}

void MoveOverlayCommand::undoCommand(QPoint& offset)
{
    if (isUnset(d->startPoint) || isUnset(d->currentPoint))
        return;
    offset -= d->delta;
}

} // namespace core::video::paint
