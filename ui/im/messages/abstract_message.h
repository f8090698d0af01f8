#pragma once

#include <QCursor>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QFont;
class QMouseEvent;
class QPainter;
class QStyleOptionViewItem;

namespace core::im {
class Message;
}

namespace ui::im {

// One painted chat row: it knows its size for a viewport width, paints itself into the row rectangle and, for
// text, follows the mouse. Items are made and cached by MessageCreator and held by std::shared_ptr.
class AbstractMessage
{
public:
    AbstractMessage();
    virtual ~AbstractMessage();

    AbstractMessage(AbstractMessage const&) = delete;
    AbstractMessage& operator=(AbstractMessage const&) = delete;

    // Takes the message's data and computes the item for that viewport width (px).
    virtual void updateSize(std::shared_ptr<core::im::Message> const& message, int width) = 0;
    // Paints into the option's row rectangle.
    virtual void draw(QPainter* painter, QStyleOptionViewItem const& option) = 0;
    // The row size.
    virtual QSize size() const = 0;

    virtual QCursor cursor() const;
    // The selected text; empty by default.
    virtual QString selected() const;

    // Positions are in viewport coordinates. They do nothing by default.
    virtual void mouseButtonPress(QMouseEvent* event);
    virtual void mouseMove(QMouseEvent* event);
    virtual void mouseButtonDblClick(QMouseEvent* event);
    virtual void mouseButtonRelease(QMouseEvent* event);

    // The message bubble: rounded, with the corner on the sender's side square.
    virtual void drawPopup(QPainter* painter, bool outgoing, QRect const& bubble);
    // A time label in the sender's colour.
    virtual void drawTime(QPainter* painter, bool outgoing, QRect const& rect, QString const& text, QFont const& font);

protected:
    // The side, in points, of the square that squares the bubble's corner on the sender's side.
    int cornerRadius = 17;

private:
    // The outline of the last bubble drawn, at (0, 0): rows are painted again and again at the same size, and
    // simplifying the united outline is the costly part of a paint.
    struct BubbleOutline;
    std::unique_ptr<BubbleOutline> m_bubble;
};

} // namespace ui::im
