#pragma once

#include "libcore/video/paint/commands.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <memory>

namespace core::video {

// The shape the shape tool draws.
enum class ShapeType
{
    Rectangle = 0,
    Ellipse = 1,
    // A line from the first point to the second with a filled head at the second.
    Arrow = 2,
};

} // namespace core::video

namespace core::video::paint {

// Where a shape is in its editing.
enum class ShapeItemFlags
{
    // Being dragged out by its first gesture, or completed.
    Creating = 0,
    // Released and editable, shown with its selection frame.
    Placed = 1,
    // Being dragged by its inside.
    Moving = 2,
    // Being dragged by a corner.
    Resizing = 3,
};

// A rectangle, ellipse or arrow the user can still move, resize and restyle. Its rectangle is frame-relative and
// may have a negative width or height: the second corner is where the drag ended.
// Shared by the drawing overlay and the command that draws it; no lock of its own, both use it under the overlay's
// buffer lock.
class Shape
{
public:
    Shape(ShapeType shapeType, double weight, QColor const& color);
    ~Shape();

    Shape(Shape const&) = delete;
    Shape& operator=(Shape const&) = delete;

    void setColor(QColor const& color);
    QColor color() const;
    void setShapeType(ShapeType shapeType);
    ShapeType shapeType() const;
    void setFlag(ShapeItemFlags flag);
    ShapeItemFlags flag() const;
    void setWeight(double weight);
    double weight() const;
    void setRectShape(QRectF const& rect);
    QRectF rectShape() const;

    // A press at a frame-relative point on a buffer of `size`: on a corner's 20-pixel handle the shape starts
    // resizing, inside it moving; either returns true. A miss returns false and leaves the flag alone.
    bool contains(QPointF const& point, QSize const& size);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Draws a shape into the drawing and carries out its moving and resizing, following the shape's flag.
class DrawShapeCommand : public Command
{
public:
    explicit DrawShapeCommand(std::shared_ptr<Shape> shape);
    ~DrawShapeCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;

    // The keyboard modifiers of the latest pointer move, given before its point: Shift alone makes a square.
    void setModifiers(Qt::KeyboardModifiers modifiers);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::paint
