/*
 * Paints an editable shape into the picture and repaints it in place while the user drags it. A
 * press goes through Shape::contains(), which sets the flag; addPoint() files each pointer
 * position by that flag; redoCommand() then takes the previous painting back, updates the two
 * defining points, saves the pixels it is about to cover and paints. It ends by writing the new
 * rectangle into the shared Shape, where the next press is tested against it. Points stay relative
 * to the frame and become pixels only for painting.
 */
#include "libcore/video/paint/shape.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QtMath>

#include <cmath>

namespace core::video::paint {

namespace {

// The origin stands for "no point yet", which is what a default-made QPointF holds.
bool isUnset(QPointF const& point)
{
    return point.x() == 0.0 && point.y() == 0.0;
}

// The two points of an arrow's head, behind the tip at 30 degrees from the shaft and a tenth of its length away.
// An arrow of no length has no head.
QVector<QPointF> arrowHead(QPointF const& tail, QPointF const& tip)
{
    double const length = 0.1 * QLineF(tail, tip).length();
    // Written as a negated test so that a length that is not a number is turned away too.
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    // The angle is set up so that the sine gives x and the cosine gives y. For a shaft from (0, 0)
    // to (100, 0) the length is 10 and the angle pi, which puts the head's points at about (91.3,
    // -5) and (91.3, 5).
    double const angle = std::atan2(tip.y() - tail.y(), -(tip.x() - tail.x()));
    double const angle2 = angle + M_PI - M_PI / 3.0;
    return {QPointF(tip.x() + std::sin(angle + M_PI / 3.0) * length, tip.y() + std::cos(angle + M_PI / 3.0) * length),
            QPointF(tip.x() + std::sin(angle2) * length, tip.y() + std::cos(angle2) * length)};
}

QRectF cornerSquare(QPointF const& corner, double width, double height)
{
    return QRectF(corner.x() - width / 2.0, corner.y() - height / 2.0, width, height);
}

} // namespace

// Shape -------------------------------------------------------------------------------------------------------------

struct Shape::Impl
{
    ShapeType shapeType;
    double weight;
    QColor color;
    QRectF rectShape{0.0, 0.0, 0.0, 0.0};
    ShapeItemFlags flag = ShapeItemFlags::Creating;
};

Shape::Shape(ShapeType shapeType, double weight, QColor const& color) : d(new Impl{shapeType, weight, color}) {}

Shape::~Shape() = default;

void Shape::setColor(QColor const& color)
{
    if (d->color != color)
        d->color = color;
}

QColor Shape::color() const
{
    return d->color;
}

void Shape::setShapeType(ShapeType shapeType)
{
    if (d->shapeType != shapeType)
        d->shapeType = shapeType;
}

ShapeType Shape::shapeType() const
{
    return d->shapeType;
}

void Shape::setFlag(ShapeItemFlags flag)
{
    if (d->flag != flag)
        d->flag = flag;
}

ShapeItemFlags Shape::flag() const
{
    return d->flag;
}

void Shape::setWeight(double weight)
{
    d->weight = weight;
}

double Shape::weight() const
{
    return d->weight;
}

void Shape::setRectShape(QRectF const& rect)
{
    if (d->rectShape != rect)
        d->rectShape = rect;
}

QRectF Shape::rectShape() const
{
    return d->rectShape;
}

bool Shape::contains(QPointF const& point, QSize const& size)
{
    if (size.isEmpty())
        return false;
    // Twenty pixels in frame-relative units, separately for each axis: on a 1000 by 500 buffer the
    // handle is 0.02 wide and 0.04 high. The empty-size test above keeps these divisions from
    // dividing by zero.
    double const handleWidth = 20.0 / size.width();
    double const handleHeight = 20.0 / size.height();
    QRectF const& r = d->rectShape;
    double const x = r.x();
    double const y = r.y();
    double const w = r.width();
    double const h = r.height();
    QPointF const corners[] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    // Corners come before the inside because a handle overlaps it; a press on the overlap resizes.
    for (QPointF const& corner : corners) {
        if (cornerSquare(corner, handleWidth, handleHeight).contains(point)) {
            setFlag(ShapeItemFlags::Resizing);
            return true;
        }
    }
    // QRectF::contains() copes with negative extents, so a shape dragged up or to the left needs
    // no normalizing here.
    if (r.contains(point)) {
        setFlag(ShapeItemFlags::Moving);
        return true;
    }
    return false;
}

// Command -----------------------------------------------------------------------------------------------------------

struct DrawShapeCommand::Impl
{
    explicit Impl(std::shared_ptr<Shape> given)
        : shape(std::move(given)), shapeType(shape->shapeType()), penWidth(shape->weight()), color(shape->color())
    {}

    // Must stay the first member: the constructor moves the argument into it and initializes the
    // members below from it.
    std::shared_ptr<Shape> shape;
    // Taken once at construction, while redoCommand() reads the weight and the colour from the
    // shape again.
    ShapeType shapeType;
    double penWidth;
    QColor color;
    QPointF startPoint;
    QPointF endPoint;
    QPoint backupPos;
    // The pixels under the painted shape, with backupPos their top-left; a null image means there
    // is nothing to take back.
    QImage backupImage;
    QPointF movePoint;
    QPointF resizePoint;
    // 1 none chosen yet, 2 top-left, 3 top-right, 4 bottom-right, 5 bottom-left.
    int grabbedCorner = 1;
    int modifiers = 0;

    void restore(QImage& image)
    {
        if (!backupImage.isNull()) {
            QPainter painter(&image);
            // Source mode also copies transparent pixels. Blending them over the picture would
            // leave the shape visible.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(backupPos, backupImage);
        }
        // Dropping the backup makes a second restore do nothing, so old pixels cannot overwrite
        // later drawing.
        backupImage = QImage();
        backupPos = QPoint();
    }

    // The square keeps the start pixel and grows toward the drag.
    void makeSquare(QSize const& size)
    {
        QPoint start = floatPointToLocalPoint(startPoint, size);
        QPoint end = floatPointToLocalPoint(endPoint, size);
        // A QRect built from two points includes both, hence the ones in the sums below. A drag
        // from (10, 10) to (109, 59) is 100 by 50, so the side is 50 and the end becomes (59, 59).
        QRect const r = QRect(start, end).normalized();
        int const side = qMin(r.width(), r.height());
        if (start.x() < end.x() && start.y() > end.y()) {
            end = QPoint(r.left() + side - 1, start.y() - side + 1);
        } else if (start.x() > end.x() && start.y() < end.y()) {
            end = QPoint(start.x() - side + 1, r.top() + side - 1);
        } else if (start.x() >= end.x() && start.y() >= end.y()) {
            end = QPoint(start.x() - side + 1, start.y() - side + 1);
        } else {
            start = r.topLeft();
            end = QPoint(r.left() + side - 1, r.top() + side - 1);
        }
        startPoint = localPointToFloat(start, size);
        endPoint = localPointToFloat(end, size);
    }

    // Moves the grabbed corner to the pointer while the opposite corner stays where it is.
    void resize()
    {
        QPointF const p = resizePoint;
        double x = startPoint.x();
        double y = startPoint.y();
        double w = endPoint.x() - x;
        double h = endPoint.y() - y;
        auto moveTopLeft = [&] {
            // The extents change before x and y are overwritten, as they need the old corner. With
            // x 0.2 and w 0.4, a pointer at 0.3 gives w 0.3 and x 0.3, and the right edge stays at
            // 0.6.
            w -= p.x() - x;
            h -= p.y() - y;
            x = p.x();
            y = p.y();
        };
        auto moveTopRight = [&] {
            w = p.x() - x;
            h -= p.y() - y;
            y = p.y();
        };
        auto moveBottomLeft = [&] {
            w -= p.x() - x;
            x = p.x();
            h = p.y() - y;
        };
        auto moveBottomRight = [&] {
            w = p.x() - x;
            h = p.y() - y;
        };
        // The corner is looked for only until one is found, within 0.05 of the frame on either
        // side. Later moves keep it, so the pointer may run ahead or cross the other corner
        // without changing the grip.
        if (grabbedCorner == 1) {
            // Each test sees the rectangle as the earlier hits left it, so on a small shape the last hit decides.
            if (cornerSquare({x, y}, 0.1, 0.1).contains(p)) {
                moveTopLeft();
                grabbedCorner = 2;
            }
            if (cornerSquare({x + w, y}, 0.1, 0.1).contains(p)) {
                moveTopRight();
                grabbedCorner = 3;
            }
            if (cornerSquare({x, y + h}, 0.1, 0.1).contains(p)) {
                moveBottomLeft();
                grabbedCorner = 5;
            }
            if (cornerSquare({x + w, y + h}, 0.1, 0.1).contains(p)) {
                moveBottomRight();
                grabbedCorner = 4;
            }
        } else if (grabbedCorner == 2) {
            moveTopLeft();
        } else if (grabbedCorner == 3) {
            moveTopRight();
        } else if (grabbedCorner == 4) {
            moveBottomRight();
        } else if (grabbedCorner == 5) {
            moveBottomLeft();
        }
        // The extents keep their sign, so an arrow's tail and tip do not trade places when a
        // corner is dragged past its opposite.
        startPoint = QPointF(x, y);
        endPoint = QPointF(x + w, y + h);
    }
};

DrawShapeCommand::DrawShapeCommand(std::shared_ptr<Shape> shape)
    : Command(CommandType::DrawShape), d(new Impl(std::move(shape)))
{}

DrawShapeCommand::~DrawShapeCommand() = default;

void DrawShapeCommand::setModifiers(Qt::KeyboardModifiers modifiers)
{
    int const value = static_cast<int>(modifiers);
    if (d->modifiers != value)
        d->modifiers = value;
}

void DrawShapeCommand::addPoint(QPointF const& point)
{
    switch (d->shape->flag()) {
    case ShapeItemFlags::Placed:
        break;
    case ShapeItemFlags::Resizing:
        // Only the latest position is kept; redoCommand() does the moving and resizing, so several
        // points between two redos count as the last one.
        d->resizePoint = point;
        break;
    case ShapeItemFlags::Moving:
        d->movePoint = point;
        break;
    case ShapeItemFlags::Creating:
        // The first point fixes the start, and each later one replaces the end.
        if (!isUnset(d->startPoint))
            d->endPoint = point;
        else
            d->startPoint = point;
        break;
    }
}

void DrawShapeCommand::redoCommand(QImage& image)
{
    // Has to come before anything else: otherwise the backup taken below would contain the shape's
    // previous painting, and undo would bring that back.
    d->restore(image);
    if (isUnset(d->startPoint) || isUnset(d->endPoint) || image.isNull())
        return;
    QSize const size = image.size();
    // The line scales with the picture's width and so looks equally thick at any size: weight 5 on
    // 1840 pixels gives 40.
    d->penWidth = size.width() * d->shape->weight() / 230.0;
    // A weight that is no number draws nothing rather than a pen of undefined width.
    if (!std::isfinite(d->penWidth))
        d->penWidth = 0.0;
    d->color = d->shape->color();

    switch (d->shape->flag()) {
    case ShapeItemFlags::Creating:
        if (d->modifiers == static_cast<int>(Qt::ShiftModifier))
            d->makeSquare(size);
        break;
    case ShapeItemFlags::Placed:
        // Forgetting the corner here, in the redo between two gestures, lets the next resize pick
        // another one.
        d->grabbedCorner = 1;
        break;
    case ShapeItemFlags::Moving:
        if (!isUnset(d->movePoint)) {
            // The shape's centre goes to the pointer and its extent is kept: a shape from (0.2,
            // 0.2) to (0.6, 0.4) moved to (0.5, 0.5) runs from (0.3, 0.4) to (0.7, 0.6).
            QPointF const extent = d->endPoint - d->startPoint;
            d->startPoint = d->movePoint - extent / 2.0;
            d->endPoint = d->startPoint + extent;
        }
        break;
    case ShapeItemFlags::Resizing:
        if (isUnset(d->resizePoint))
            return;
        d->resize();
        break;
    }

    QPoint const start = floatPointToLocalPoint(d->startPoint, size);
    QPoint const end = floatPointToLocalPoint(d->endPoint, size);
    QRect const shapeRect = QRect(start, end).normalized();
    // Room for the part of the line outside the rectangle and for its smoothed edge. Pixels
    // painted outside the backup would remain after an undo. An arrow adds the spread of its head.
    double margin = std::ceil(d->penWidth) + 2.0;
    if (d->shapeType == ShapeType::Arrow) {
        QVector<QPointF> const head = arrowHead(d->startPoint, d->endPoint);
        if (head.size() == 2)
            margin += QLineF(floatPointToLocalPoint(head[0], size), floatPointToLocalPoint(head[1], size)).length();
        margin = std::trunc(margin);
    }
    // The upper bound keeps the conversion to int defined for a huge weight.
    int const d_ = static_cast<int>(qBound(0.0, margin, 1.0e8));
    QRect const backupRect = shapeRect.adjusted(-d_, -d_, d_, d_).intersected(image.rect());
    d->backupPos = backupRect.topLeft();
    // For a shape wholly off the picture the rectangle is null, and QImage::copy() then takes the
    // whole picture, which restore() puts back at (0, 0).
    d->backupImage = image.copy(backupRect);

    double width = d->penWidth;
    // A line thicker than the shape would swallow it: width 40 on a 100 by 12 rectangle is cut to
    // 12. An arrow is exempt, since a level one has almost no height.
    if (d->shapeType != ShapeType::Arrow)
        width = qMin(qMin(width, double(shapeRect.width())), double(shapeRect.height()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(d->color, Qt::SolidPattern), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    switch (d->shapeType) {
    case ShapeType::Rectangle:
        painter.drawRect(shapeRect);
        break;
    case ShapeType::Ellipse:
        painter.drawEllipse(shapeRect);
        break;
    case ShapeType::Arrow: {
        // Computed from pixels, not from relative points, so the head keeps its angle on a frame
        // that is not square.
        QVector<QPointF> const head = arrowHead(QPointF(start), QPointF(end));
        if (head.size() == 2) {
            painter.setBrush(QBrush(d->color, Qt::SolidPattern));
            QPointF const polygon[] = {head[0], QPointF(end), head[1]};
            painter.drawPolygon(polygon, 3, Qt::OddEvenFill);
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawLine(start, end);
        break;
    }
    }
    painter.end();
    // The sign records the drag's direction: from (0.6, 0.5) to (0.2, 0.3) the width is -0.4 and
    // the height -0.2.
    d->shape->setRectShape(
        QRectF(d->startPoint, QSizeF(d->endPoint.x() - d->startPoint.x(), d->endPoint.y() - d->startPoint.y())));
}

void DrawShapeCommand::undoCommand(QImage& image)
{
    // The two points survive the undo, so a following redo can paint the shape again.
    d->restore(image);
}

} // namespace core::video::paint
