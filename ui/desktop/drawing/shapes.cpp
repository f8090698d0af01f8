#include "ui/desktop/drawing/shapes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace ui::desktop::drawing::shape {

namespace {

// Text is laid out left-aligned from the top, wrapping at word boundaries.
constexpr int plainTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Points per run of the pen drawer's index: small enough that a run of a repainted segment draws little beside
// it, large enough that a repaint of a long stroke checks few runs.
constexpr int penRunLength = 32;
// Runs per group: a repaint checks the groups, then the runs of the groups that meet its clip.
constexpr int penGroupLength = 32;

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

IShape::~IShape() = default;

namespace curve {

IDrawer::~IDrawer() = default;

PenDrawer::PenDrawer(Mode mode, QColor color, double width) : m_mode(mode), m_width(std::max(0.0, finiteOr(width, 0.0)))
{
    m_pen = QPen(QBrush(color, Qt::SolidPattern), m_width, Qt::SolidLine);
    if (mode == Mode::Marker) {
        m_pen.setCapStyle(Qt::SquareCap);
        m_pen.setJoinStyle(Qt::MiterJoin);
        // A mitre reaches no farther from its point than a square end's corner does, so both stay inside the
        // point's bound; at the default limit a sharp turn's mitre reached twice the width out, past the rectangle
        // that is repainted and past the stroke's bound, and came and went as parts were repainted.
        m_pen.setMiterLimit(M_SQRT1_2);
    } else {
        m_pen.setCapStyle(Qt::RoundCap);
        m_pen.setJoinStyle(Qt::RoundJoin);
    }
}

// How far from a point the stroke reaches: half the width for round ends and joins, to a square end's corner
// (half the diagonal of the width's square) for the marker.
double PenDrawer::reach() const
{
    return m_mode == Mode::Pen ? m_width / 2 : m_width * M_SQRT1_2;
}

QSizeF PenDrawer::pointBoundSize() const
{
    double const side = 2 * reach() + 2;
    return QSizeF(side, side);
}

void PenDrawer::indexRuns(QVector<QPointF> const& points)
{
    int const count = points.size();
    if (count < m_indexedPoints) {
        m_runs.clear();
        m_groups.clear();
        m_indexedPoints = 0;
    }
    auto extend = [](std::vector<Run>& runs, std::size_t index, QPointF const& p) {
        if (index == runs.size()) {
            runs.push_back(Run{p.x(), p.y(), p.x(), p.y()});
            return;
        }
        Run& run = runs[index];
        run.left = std::min(run.left, p.x());
        run.top = std::min(run.top, p.y());
        run.right = std::max(run.right, p.x());
        run.bottom = std::max(run.bottom, p.y());
    };
    // Run k holds the segments that start at points k * length to (k + 1) * length - 1, and so the points up to
    // the first one of the next run; a group holds the points of its runs.
    for (int i = m_indexedPoints; i < count; ++i) {
        QPointF const& p = points.at(i);
        std::size_t const run = std::size_t(i / penRunLength);
        extend(m_runs, run, p);
        extend(m_groups, run / penGroupLength, p);
        if (i % penRunLength == 0 && run > 0) {
            extend(m_runs, run - 1, p);
            extend(m_groups, (run - 1) / penGroupLength, p);
        }
    }
    m_indexedPoints = count;
}

void PenDrawer::draw(QVector<QPointF> const& points, QPainter& painter)
{
    if (points.isEmpty())
        return;
    painter.setCompositionMode(m_mode == Mode::Pen ? QPainter::CompositionMode_Source
                                                   : QPainter::CompositionMode_SourceOver);
    QPointF const& first = points.first();
    if (points.size() == 1) {
        if (m_mode == Mode::Marker) {
            painter.fillRect(QRectF(first.x() - m_width / 4, first.y() - m_width / 2, m_width / 2, m_width),
                             m_pen.brush());
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_pen.brush());
            painter.drawEllipse(first, m_width / 2, m_width / 2);
        }
        return;
    }

    painter.setPen(m_pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (!painter.hasClipping()) {
        path.moveTo(first);
        for (QPointF const& point : points)
            path.lineTo(point);
        painter.drawPath(path);
        return;
    }

    // Only the segments that can reach the clip, as one path, so that where the stroke crosses itself it is still
    // one outline filled once (a translucent marker is not darker there). A segment left out lies farther from the
    // clip than a join or an end reaches, so what is drawn inside the clip is what the whole path draws there.
    indexRuns(points);
    double const margin = reach() + 2;
    QRectF const area = painter.clipBoundingRect().adjusted(-margin, -margin, margin, margin);
    auto meets = [&](double left, double top, double right, double bottom) {
        return right >= area.left() && left <= area.right() && bottom >= area.top() && top <= area.bottom();
    };
    // A segment whose bounds meet the area still passes it by when the whole area lies on one side of the segment's
    // line; the area is the clip widened by the stroke's reach, so such a segment draws nothing inside the clip. A
    // long slanting segment (a quick sweep across the screen) has bounds that meet every rectangle along its way,
    // and drawing it whole in each small repaint there cost more than all the rest of the repaint.
    auto crosses = [&](QPointF const& a, QPointF const& b) {
        double const dx = b.x() - a.x();
        double const dy = b.y() - a.y();
        auto side = [&](double x, double y) { return dx * (y - a.y()) - dy * (x - a.x()); };
        double const corners[4] = {side(area.left(), area.top()), side(area.right(), area.top()),
                                   side(area.left(), area.bottom()), side(area.right(), area.bottom())};
        bool const allAbove = std::all_of(std::begin(corners), std::end(corners), [](double d) { return d > 0; });
        bool const allBelow = std::all_of(std::begin(corners), std::end(corners), [](double d) { return d < 0; });
        return !allAbove && !allBelow;
    };
    int const count = points.size();
    int lastDrawn = -2;
    for (std::size_t run = 0; run < m_runs.size(); ++run) {
        if (run % penGroupLength == 0) {
            Run const& group = m_groups[run / penGroupLength];
            if (!meets(group.left, group.top, group.right, group.bottom)) {
                run += penGroupLength - 1;
                continue;
            }
        }
        Run const& bounds = m_runs[run];
        if (!meets(bounds.left, bounds.top, bounds.right, bounds.bottom))
            continue;
        int const begin = int(run) * penRunLength;
        int const end = std::min(begin + penRunLength, count - 1);
        for (int i = begin; i < end; ++i) {
            QPointF const& a = points.at(i);
            QPointF const& b = points.at(i + 1);
            if (!meets(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                       std::max(a.y(), b.y())) ||
                !crosses(a, b))
                continue;
            if (lastDrawn != i - 1)
                path.moveTo(a);
            path.lineTo(b);
            lastDrawn = i;
        }
    }
    if (!path.isEmpty())
        painter.drawPath(path);
}

StampDrawer::StampDrawer(core::video::paint::StampSettings const& stamp, double weight)
    : m_seed(std::random_device()()), m_stamp(stamp),
      m_size(std::min(double(maxStampSide), std::max(10.0, finiteOr(weight, 10.0)))),
      // The canvas has turned the range into pixels; either sign means the same spread.
      m_scatter(std::min(1.0e6, std::abs(finiteOr(stamp.scatterRange(), 0.0)))),
      // The sizes are drawn from 10 up to size times the range; a range that does not reach past 10 (0.3 at a
      // weight of 19) would ask for an empty interval, so the copies then keep the fixed size.
      m_drawsSize(stamp.sizeRange() > 0 && m_size * stamp.sizeRange() >= 10.0)
{}

int StampDrawer::largestSide() const
{
    double const side = m_drawsSize ? std::ceil(m_size * m_stamp.sizeRange()) : std::ceil(m_size);
    return int(std::min(double(maxStampSide), side));
}

QSizeF StampDrawer::pointBoundSize() const
{
    double const side = 2 * m_scatter + largestSide();
    return QSizeF(side, side);
}

QPixmap StampDrawer::picture(int icon, int side)
{
    QMap<int, QPixmap>& sizes = m_stampCache[icon];
    auto const found = sizes.constFind(side);
    if (found != sizes.constEnd())
        return *found;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The stamp library hands over only the guarded form of each picture, which names no other file.
    QSvgRenderer renderer(m_stamp.icon(icon));
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    QPixmap const pixmap = QPixmap::fromImage(image);
    sizes.insert(side, pixmap);
    return pixmap;
}

void StampDrawer::draw(QVector<QPointF> const& points, QPainter& painter)
{
    std::mt19937 random(m_seed);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    int const icons = m_stamp.iconsCount();
    if (points.isEmpty() || icons == 0)
        return;
    std::uniform_int_distribution<int> iconDraw(0, icons - 1);
    std::uniform_real_distribution<double> sizeDraw(10.0, m_drawsSize ? m_size * m_stamp.sizeRange() : 10.0);
    std::uniform_real_distribution<double> scatterDraw(-m_scatter, m_scatter);
    int const fixedSide = int(std::ceil(m_size));
    bool const clipped = painter.hasClipping();
    QRectF const clip = clipped ? painter.clipBoundingRect() : QRectF();
    for (QPointF const& point : points) {
        // The draws are made for every point, drawn or not, so each point keeps its copy whatever is repainted.
        int const icon = icons > 1 ? iconDraw(random) : 0;
        int const side = m_drawsSize ? std::min(maxStampSide, int(std::ceil(sizeDraw(random)))) : fixedSide;
        double const dx = scatterDraw(random);
        double const dy = scatterDraw(random);
        // At whole pixels of the drawing's own coordinates: the device would round a fractional place after its
        // translation, and a part repainted through another translation (the canvas's viewport, the flattened
        // picture's corner) could then put a stamp a pixel off.
        QPointF const corner(std::floor(point.x() + dx - side / 2.0 + 0.5),
                             std::floor(point.y() + dy - side / 2.0 + 0.5));
        if (clipped && !QRectF(corner, QSizeF(side, side)).intersects(clip))
            continue;
        painter.drawPixmap(corner, picture(icon, side));
    }
}

} // namespace curve

Curve::Curve(std::shared_ptr<curve::IDrawer> drawer) : m_drawer(std::move(drawer)) {}

Curve::~Curve() = default;

QRectF Curve::boundRect(QPointF const& point) const
{
    QSizeF const size = m_drawer ? m_drawer->pointBoundSize() : QSizeF();
    return QRectF(point - QPointF(size.width() / 2, size.height() / 2), size);
}

void Curve::addPoint(QPointF const& point)
{
    m_points.append(point);
    QRectF const own = boundRect(point);
    if (m_points.size() == 1) {
        m_bound = own;
        emit contentChanged(own);
        return;
    }
    m_bound = m_bound.united(own);
    emit contentChanged(boundRect(m_points.at(m_points.size() - 2)).united(own));
}

QRectF Curve::boundRect() const
{
    return m_bound;
}

void Curve::draw(QPainter& painter)
{
    if (m_drawer)
        m_drawer->draw(m_points, painter);
}

PlainText::PlainText(QString const& text, QPointF topLeft, QFont const& font, QColor color)
    : m_text(text), m_topLeft(topLeft), m_font(font), m_color(color)
{
    // Laid out at its advance rounded up, and a pixel more for the rounding of the layout's own advances: cut
    // down to whole pixels the width would break a line the user typed as one before its last word.
    QFontMetricsF const metrics(m_font);
    double const width = std::ceil(metrics.horizontalAdvance(m_text, -1)) + 1;
    QRectF const laidOut = metrics.boundingRect(QRectF(0, 0, width, -1.0), plainTextFlags, m_text);
    m_bound = QRectF(m_topLeft, laidOut.size());
}

PlainText::~PlainText() = default;

void PlainText::draw(QPainter& painter)
{
    // Over what lies under it, whatever mode the shape before it left: in the replacing mode of a pen stroke a
    // translucent text would replace the stroke's pixels and let the desktop show through its letters, and a
    // repaint that skips that stroke would draw the same text differently.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(m_color));
    painter.setFont(m_font);
    painter.drawText(m_bound, plainTextFlags, m_text);
}

} // namespace ui::desktop::drawing::shape

#include "moc_shapes.cpp"
