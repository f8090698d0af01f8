#pragma once

#include <Qt>

class QPainter;
class QRectF;
class QString;

namespace core::video::text {

// How a text moves through its rectangle; stored and exchanged as the integer value, so any int may arrive.
enum class ScrollingType : int
{
    None = 0,
    HorizontalRightToLeft = 1,
    VerticalTopToBottom = 2,
    HorizontalLeftToRight = 3,
    VerticalBottomToTop = 4,
};

// Horizontal placement of a text; any other stored value means no alignment flag at all.
enum class Alignment : int
{
    Left = 1,
    Center = 2,
    Right = 3,
};

int scrollingTypeToInt(ScrollingType type);
// Values outside 0..4 give no scrolling.
ScrollingType intToScrollingType(int value);

// Draws text into rect with the painter's current font, still or as a ticker, and advances the ticker's position
// (0..1, owned by the caller) by one step of speed. The functions keep no state: callers sharing one position
// serialise their calls themselves. A type outside 0..4 draws nothing and leaves the position alone.
void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed);

// The moving cases of drawText: clipped to rect, entering at the right (top) edge for a positive speed.
void drawTextWithHorizontalScrolling(QPainter* painter, QRectF const& rect, QString const& text,
                                     Qt::Alignment alignment, float& position, int speed);
void drawTextWithVerticalScrolling(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment,
                                   float& position, int speed);

} // namespace core::video::text
