/*
 * Records strokes as commands and replays them in order to paint the canvas. A stroke is started,
 * extended point by point and then ended, which commits it to the list; until then it is kept
 * apart and drawn last. Undo and redo only move a count of applied commands along that list, so
 * nothing is removed until a new stroke is committed. When the list outgrows its limit, the oldest
 * command is painted into a base image, which is drawn beneath the rest.
 */
#include "libcore/media/desktop/drawer/canvas.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <cstdlib>

namespace core::media::desktop::drawer {

namespace {

// One stroke. The bounding rectangle stays null until the stroke is ended.
struct DrawCommand
{
    QColor color;
    double width = 0.0;
    QVector<QPoint> points;
    QRect boundingRect;
};

// The square a point of a stroke of that width may touch, antialiasing included.
QRect pointSquare(QPoint const& point, double width)
{
    // A width of 19 gives a side of 21 and a gap of 10, so the square reaches 10 pixels to either
    // side of the point.
    int const side = int(width + 2);
    int const gap = (side - 1) / 2;
    return QRect(point.x() - gap, point.y() - gap, side, side);
}

QRect unite(QRect const& a, QRect const& b)
{
    return a.isNull() ? b : a.united(b);
}

void drawCommand(QPainter& painter, DrawCommand const& command)
{
    if (command.points.isEmpty())
        return;
    if (command.points.size() == 1) {
        // A click without a move has no segment to stroke, so it becomes a filled ellipse about as
        // wide as the stroke.
        int const side = int(command.width);
        int const gap = (side - 1) / 2;
        QPoint const& point = command.points.first();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(command.color, Qt::SolidPattern));
        painter.drawEllipse(QRect(point.x() - gap, point.y() - gap, side, side));
        return;
    }
    QPainterPath path;
    path.moveTo(command.points.first());
    for (QPoint const& point : command.points)
        path.lineTo(point);
    painter.setPen(
        QPen(QBrush(command.color, Qt::SolidPattern), command.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

struct Canvas::Impl
{
    QSize size{-1, -1};
    // Null until more than maxCommands strokes have been committed since the last reset.
    QImage baseImage;
    QList<std::shared_ptr<DrawCommand>> commands;
    // The first appliedCount commands are shown; those after it are undone and wait for a redo. It
    // never exceeds the size of the list.
    int appliedCount = 0;
    std::shared_ptr<DrawCommand> current;
};

Canvas::Canvas() : d(std::make_unique<Impl>()) {}

Canvas::~Canvas() = default;

void Canvas::reset(QSize const& size)
{
    d->baseImage = QImage();
    d->size = size;
    d->commands.clear();
    d->appliedCount = 0;
    d->current.reset();
}

bool Canvas::isEmpty() const
{
    return d->baseImage.isNull() && !d->current && d->commands.isEmpty();
}

QRect Canvas::startDrawCommand(QPoint const& point, QColor const& color, double width)
{
    d->current = std::make_shared<DrawCommand>();
    d->current->color = color;
    d->current->width = width;
    d->current->points.append(point);
    return pointSquare(point, width);
}

QRect Canvas::addPoint(QPoint const& point, bool constrain)
{
    if (!d->current)
        return QRect();
    DrawCommand& command = *d->current;
    QVector<QPoint>& points = command.points;
    int const count = points.size();
    // The second point is taken as it is, even with constrain, because there is no earlier point
    // to align a segment with yet.
    if (count <= 1) {
        points.append(point);
        QRect dirty;
        for (QPoint const& p : points)
            dirty = unite(dirty, pointSquare(p, command.width));
        return dirty;
    }
    if (!constrain) {
        QPoint const previous = points.last();
        points.append(point);
        return pointSquare(previous, command.width).united(pointSquare(point, command.width));
    }
    // The last point is moved, not added to. With the anchor at (10, 10) and the pointer at (30,
    // 14), the vertical distance 4 is below the horizontal 20, so the point becomes (30, 10).
    // Equal distances also give a horizontal segment.
    QPoint const anchor = points.at(count - 2);
    QPoint const oldLast = points.last();
    QPoint const newLast = std::abs(point.y() - anchor.y()) > std::abs(point.x() - anchor.x())
                               ? QPoint(anchor.x(), point.y())
                               : QPoint(point.x(), anchor.y());
    points.last() = newLast;
    // The old end is included so that the segment drawn there before is wiped.
    return pointSquare(oldLast, command.width)
        .united(pointSquare(newLast, command.width))
        .united(pointSquare(anchor, command.width));
}

void Canvas::endDrawCommand()
{
    if (!d->current)
        return;
    // A new stroke ends the chance to redo: with five commands and three applied, two are dropped
    // and the list then holds four.
    while (d->commands.size() > d->appliedCount)
        d->commands.removeLast();
    DrawCommand& command = *d->current;
    command.points.squeeze();
    QRect bounds;
    for (QPoint const& point : command.points)
        bounds = unite(bounds, pointSquare(point, command.width));
    command.boundingRect = bounds;
    d->commands.append(d->current);
    d->appliedCount = d->commands.size();
    d->current.reset();

    if (d->commands.size() > maxCommands) {
        if (d->baseImage.isNull()) {
            d->baseImage = QImage(d->size, QImage::Format_ARGB32_Premultiplied);
            d->baseImage.fill(Qt::transparent);
        }
        // All commands are applied at this point, so moving the first one into the base image
        // keeps the painting order and the picture.
        std::shared_ptr<DrawCommand> const oldest = d->commands.takeFirst();
        d->appliedCount = d->commands.size();
        if (!d->baseImage.isNull()) {
            QPainter painter(&d->baseImage);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            drawCommand(painter, *oldest);
        }
    }
}

void Canvas::render(QPainter& painter, QRect const& dirtyRect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode lets a transparent stroke clear what lies beneath it; blending would leave that
    // unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!d->baseImage.isNull())
        painter.drawImage(dirtyRect.topLeft(), d->baseImage, dirtyRect);
    for (int i = 0; i < d->appliedCount; ++i) {
        DrawCommand const& command = *d->commands.at(i);
        if (command.boundingRect.intersects(dirtyRect))
            drawCommand(painter, command);
    }
    // Drawn without the intersection test, as its bounding rectangle is not known yet.
    if (d->current)
        drawCommand(painter, *d->current);
    painter.restore();
}

QRect Canvas::undo()
{
    if (d->appliedCount < 1)
        return QRect();
    // After the decrement the count is the index of the command just undone: from 3 applied to 2,
    // it is the one at index 2.
    --d->appliedCount;
    return d->commands.at(d->appliedCount)->boundingRect;
}

QRect Canvas::redo()
{
    if (d->appliedCount >= d->commands.size())
        return QRect();
    // Read before the increment, while the count still points at the first undone command.
    QRect const rect = d->commands.at(d->appliedCount)->boundingRect;
    ++d->appliedCount;
    return rect;
}

} // namespace core::media::desktop::drawer
