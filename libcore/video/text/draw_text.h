#pragma once

#include <Qt>

#include <memory>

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

// The layout of one text kept by a caller that draws the same text frame after frame, so that a long text is laid
// out once instead of on every call. It is laid out again when the text, the painter's font, the rectangle's size,
// the axis or the alignment change. Belongs to the caller's drawing thread, like the position.
class TextLayoutCache
{
public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(TextLayoutCache const&) = delete;
    TextLayoutCache& operator=(TextLayoutCache const&) = delete;

    // How many layouts were made so far.
    int layoutCount() const;

    // Opaque outside the drawing functions.
    struct Impl;

private:
    friend struct TextLayoutAccess;
    std::unique_ptr<Impl> d;
};

int scrollingTypeToInt(ScrollingType type);
// Values outside 0..4 give no scrolling.
ScrollingType intToScrollingType(int value);

// Draws text into rect with the painter's current font, still or as a ticker, and advances the ticker's position
// (0..1, owned by the caller) by one step of speed. The functions keep no state: callers sharing one position
// serialise their calls themselves. A type outside 0..4 draws nothing and leaves the position alone.
void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed);
// The same, reusing the layout the cache holds while it fits (null: lays out on every call).
void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed, TextLayoutCache* cache);

// The moving cases of drawText: clipped to rect, entering at the right (top) edge for a positive speed.
void drawTextWithHorizontalScrolling(QPainter* painter, QRectF const& rect, QString const& text,
                                     Qt::Alignment alignment, float& position, int speed);
void drawTextWithVerticalScrolling(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment,
                                   float& position, int speed);

} // namespace core::video::text
