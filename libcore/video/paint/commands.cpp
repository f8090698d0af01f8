#include "libcore/video/paint/commands.h"

#include "libcore/metrics/action.h"
#include "libcore/video/paint/stroke_smoothing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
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

void drawStroke(QPainter& painter, QVector<QPointF> const& points, QColor const& color, double width, QSize const& size)
{
    if (points.isEmpty())
        return;
    QPoint const first = floatPointToLocalPoint(points.first(), size);
    QPainterPath path;
    QPoint previous = first;
    path.moveTo(previous);
    for (int i = 1; i < points.size(); ++i) {
        QPoint const pixel = floatPointToLocalPoint(points[i], size);
        if (pixel == previous)
            continue;
        path.lineTo(pixel);
        previous = pixel;
    }
    // A path that never leaves its first pixel strokes nothing; it is the dot of a single point instead, so that a
    // tap that jitters within one pixel still leaves its mark.
    if (path.elementCount() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(color, Qt::SolidPattern));
        painter.drawEllipse(pointRect(first, width));
        return;
    }
    painter.setPen(QPen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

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

// Pen ---------------------------------------------------------------------------------------------------------------

struct DrawLineCommand::Impl
{
    Impl(double weight, QColor const& color) : weight(weight), color(color) {}

    double weight;
    QColor color;
    bool smoothLine = false;
    Backup backup;
    QVector<QPointF> points;
    // Where the smoothed curve ends. The recorded points stay as they came, so that every redo smooths the same
    // stroke and draws the same curve.
    QPointF smoothedEnd;
    bool smoothed = false;
};

DrawLineCommand::DrawLineCommand(double weight, QColor const& color)
    : Command(CommandType::DrawLine), d(new Impl(weight, color))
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

void DrawLineCommand::redoCommand(QImage& image)
{
    d->backup.restore(image);
    if (d->points.isEmpty())
        return;
    double const width = penWidth(d->weight, image);
    // The spline is a weighted mean of recorded points, so it never leaves their rectangle.
    d->backup.keep(image, boundingRect(d->points, width, image.size()));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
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
        drawStroke(painter, curve, d->color, width, image.size());
    } else {
        d->smoothed = false;
        drawStroke(painter, d->points, d->color, width, image.size());
    }
}

void DrawLineCommand::undoCommand(QImage& image)
{
    d->backup.restore(image);
}

// Eraser ------------------------------------------------------------------------------------------------------------

struct EraseCommand::Impl
{
    explicit Impl(double weight) : weight(weight) {}

    double weight;
    Backup backup;
    QVector<QPointF> points;
};

EraseCommand::EraseCommand(double weight) : Command(CommandType::Erase), d(new Impl(weight))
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

void EraseCommand::redoCommand(QImage& image)
{
    d->backup.restore(image);
    if (d->points.isEmpty())
        return;
    double const width = penWidth(d->weight, image);
    d->backup.keep(image, boundingRect(d->points, width, image.size()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    drawStroke(painter, d->points, Qt::black, width, image.size());
}

void EraseCommand::undoCommand(QImage& image)
{
    d->backup.restore(image);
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
