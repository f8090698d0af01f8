#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QDataStream;
class QPainter;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::effects {

// The rectangle an object effect takes in the frame, in fractions of the frame (so that it survives a change of the
// output size), with the pointer handling that moves it and resizes it with its proportions kept. After every
// change the area is at most the frame's size and lies inside the frame as far as its size allows.
//
// Belongs to one thread at a time: the effect's owner routes the pointer events and draws on the video thread.
class DraggedArea
{
public:
    // The whole frame.
    DraggedArea();
    ~DraggedArea();

    DraggedArea(DraggedArea const&) = delete;
    DraggedArea& operator=(DraggedArea const&) = delete;

    void setPosition(QRectF const& rect);
    QRectF position() const;
    // The top-left corner stays unless keeping the area in the frame moves it.
    void setSize(QSizeF const& size);
    QSizeF size() const;
    QPointF topLeft() const;
    // Moves the top-left corner and keeps the bottom-right one.
    void setTopLeft(QPointF const& point);
    // Changes the width so that the area has the proportions of `size`.
    void updateAspectRatio(QSizeF const& size);
    // A rectangle in pixels, and the pixels per frame width and height alike.
    void updatePosition(QRect const& rect, double scale);

    // Points in fractions of the frame. A press on the area or its edges starts a move or a resize and returns
    // true; elsewhere it returns false.
    bool mouseLeftButtonPressEvent(QPointF const& point);
    void mouseMoveEvent(QPointF const& point);
    void mouseLeftButtonReleaseEvent(QPointF const& point);
    misc::CursorShape cursorShape() const;

    // The area's frame in the preview: a ring two pixels wide inside the area mapped into `rect`.
    void drawForUser(QPainter* painter, QRectF const& rect) const;

    // x, y, width and height as four doubles.
    void saveSettings(QDataStream& stream) const;
    // False, and nothing changes, for a stream already at its end, one cut short, and values that give no area.
    bool loadSettings(QDataStream& stream);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
