#pragma once

#include "libcore/misc/cursor.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <memory>

class QPainter;

namespace ui::dialogs {

// The crop rectangle of a source's preview: what the user drags and resizes, and its drawing with eight handles.
// Positions are normalised to the source's frame ((0, 0) its top-left corner, (1, 1) its bottom-right one); the
// rectangle never leaves the frame, and its width or height may reach 0. It has no widget of its own: the preview
// hands it the mouse and a painter.
class CropArea
{
public:
    // What a press grabbed: edges combine (a corner is two), Inside moves the whole rectangle.
    enum Handle : int
    {
        None = 0,
        Left = 1,
        Top = 2,
        Right = 4,
        Bottom = 8,
        TopLeft = Left | Top,
        TopRight = Top | Right,
        BottomLeft = Left | Bottom,
        BottomRight = Right | Bottom,
        Inside = 13,
    };

    // How far a press may lie from an edge and still grab it, on both axes, in fractions of the frame.
    static constexpr double kGrabBand = 0.045;

    CropArea();
    ~CropArea();

    QRectF area() const;
    void setArea(QRectF const& area);
    // The room in points kept on every side of the frame for the handles.
    static double areaOffset();
    void setFrameColor(QColor const& color);

    // The handle a point would grab.
    int handleAt(QPointF const& point) const;
    int draggedHandle() const;

    void mousePressEvent(QPointF const& point);
    // frameSize is the frame's size on screen, in pixels: Shift squares the rectangle in those pixels.
    void mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, QSizeF const& frameSize);
    void mouseReleaseEvent(QPointF const& point);
    core::misc::CursorShape cursorShape() const;

    // The rectangle and its handles over a frame shown in that rectangle.
    void draw(QPainter& painter, QRectF const& frame) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
