/*
 * Paints a text into a rectangle, either still or as a ticker that crosses it. drawText chooses
 * the route from the scrolling type; both moving routes measure the text, place it by the caller's
 * position, draw it clipped and then step the position on for the next call. With a cache, prepare
 * hands back the kept layout together with its measured extent, or rebuilds them when the key
 * differs; without one, the text is measured and laid out on the spot.
 */
#include "libcore/video/text/draw_text.h"

#include "libcore/misc/geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace core::video::text {

namespace {

Qt::Alignment alignmentFlag(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left:
        return Qt::AlignLeft;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    }
    return Qt::Alignment();
}

// -INT_MIN does not fit an int.
int negated(int speed)
{
    return speed == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -speed;
}

// A ticker needs a rectangle it can travel through: the step is a share of its size.
bool isUsableRect(QRectF const& rect, double extent)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && extent > 0.0;
}

// A position that came in broken (NaN) would place the text nowhere for ever: start the pass again.
double usablePosition(float position)
{
    return std::isfinite(position) ? double(position) : 0.0;
}

// The step is measured as integers (a letter's size times the speed); in 64 bits a large speed cannot overflow.
void advance(float& position, double start, std::int64_t letterSize, int speed, double divisor, double extent)
{
    // A letter 10 wide, speed 80 and divisor 500 give 800 / 500 = 1.6 pixels; over an extent of
    // 400 the position then grows by 0.004.
    float const step = float(letterSize * std::int64_t(speed)) / float(divisor);
    float next = float(start + double(step) / extent);
    // Past either end the ticker restarts at the opposite one instead of carrying the excess over,
    // so one huge step cannot leave it outside 0..1. Exactly 1 is kept and gets drawn.
    if (next > 1.0f)
        next = 0.0f;
    else if (next < 0.0f)
        next = 1.0f;
    position = next;
}

enum class Axis
{
    Still,
    Horizontal,
    Vertical,
};

// The measured size of the text along the axis it runs on, as the ticker steps over it.
double measure(QFontMetrics const& metrics, QRectF const& rect, QString const& text, Axis axis)
{
    QRect const bounds = core::misc::floatRectToIntRect(rect);
    if (axis == Axis::Horizontal)
        return metrics.boundingRect(bounds, Qt::AlignCenter, text).width();
    // The height depends on where the lines break, so this case wraps at the rectangle's width;
    // the horizontal case above measures the text unwrapped.
    return metrics.boundingRect(bounds, Qt::TextWordWrap | Qt::AlignCenter, text).height();
}

} // namespace

struct TextLayoutCache::Impl
{
    int count = 0;
    // False until the first layout, so that an empty text cannot match the default-built key
    // before anything was laid out.
    bool valid = false;
    QString text;
    QFont font;
    QSizeF size;
    Axis axis = Axis::Still;
    Qt::Alignment flag;
    // Kept with the layout so that a cache hit skips the font measuring as well; 0 for a still
    // text, which does not use it.
    double extent = 0.0;
    QStaticText layout;
};

TextLayoutCache::TextLayoutCache() : d(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is a complete type, because unique_ptr must see the full type to
// delete it.
TextLayoutCache::~TextLayoutCache() = default;

int TextLayoutCache::layoutCount() const
{
    return d->count;
}

// The cache names this type as its friend, which lets the free drawing functions below reach the
// private Impl.
struct TextLayoutAccess
{
    // The cached layout for this call, made anew when anything it depends on changed.
    static TextLayoutCache::Impl& prepare(TextLayoutCache& cache, QPainter* painter, QRectF const& rect,
                                          QString const& text, Axis axis, Qt::Alignment flag)
    {
        TextLayoutCache::Impl& c = *cache.d;
        QFont const font = painter->font();
        // The rectangle's size is compared but not its place, so a text that is merely moved
        // reuses its layout. Anything new that affects the layout has to join both this test and
        // the assignments below, or a stale layout would be drawn.
        if (c.valid && c.axis == axis && c.flag == flag && c.size == rect.size() && c.font == font && c.text == text)
            return c;
        c.valid = true;
        c.axis = axis;
        c.flag = flag;
        c.size = rect.size();
        c.font = font;
        c.text = text;
        c.extent = axis == Axis::Still ? 0.0 : measure(painter->fontMetrics(), rect, text, axis);
        QTextOption option(flag);
        if (axis == Axis::Horizontal)
            option.setWrapMode(QTextOption::NoWrap);
        c.layout = QStaticText();
        c.layout.setTextFormat(Qt::PlainText);
        c.layout.setTextOption(option);
        // A text running sideways gets its own measured width and stays unwrapped; the other cases
        // get the rectangle's width to wrap and align in.
        c.layout.setTextWidth(axis == Axis::Horizontal ? c.extent : rect.width());
        c.layout.setText(text);
        c.layout.prepare(painter->transform(), font);
        ++c.count;
        return c;
    }
};

namespace {

void drawHorizontal(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment,
                    float& position, int speed, TextLayoutCache* cache)
{
    if (!painter || !isUsableRect(rect, rect.width()))
        return;
    QFontMetrics const metrics = painter->fontMetrics();
    TextLayoutCache::Impl* const layout =
        cache ? &TextLayoutAccess::prepare(*cache, painter, rect, text, Axis::Horizontal, alignment) : nullptr;
    double const textWidth = layout ? layout->extent : measure(metrics, rect, text, Axis::Horizontal);
    double const start = usablePosition(position);
    // Position 0 puts the text's left edge one pixel beyond the right edge; position 1 has moved
    // it left by both widths together. With x 0, width 400 and a text 100 wide, x is 401 at 0, 151
    // at 0.5 and -99 at 1.
    QRectF const drawing(rect.x() + rect.width() - start * (rect.width() + textWidth) + 1.0, rect.y(), textWidth,
                         rect.height());
    painter->save();
    painter->setClipRect(rect);
    if (layout) {
        painter->drawStaticText(drawing.topLeft(), layout->layout);
    } else {
        // The drawing rectangle is exactly as wide as the measured line: a word wrap there could only break it.
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::NoWrap);
        painter->drawText(drawing, text, option);
    }
    painter->restore();
    // The step comes after the drawing, so the position passed in is the one shown. Measuring a
    // letter makes the ticker run faster with a larger font.
    advance(position, start, metrics.horizontalAdvance(QStringLiteral("w")), speed, 500.0, rect.width());
}

void drawVertical(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment, float& position,
                  int speed, TextLayoutCache* cache)
{
    if (!painter || !isUsableRect(rect, rect.height()))
        return;
    QFontMetrics const metrics = painter->fontMetrics();
    TextLayoutCache::Impl* const layout =
        cache ? &TextLayoutAccess::prepare(*cache, painter, rect, text, Axis::Vertical, alignment) : nullptr;
    double const textHeight = layout ? layout->extent : measure(metrics, rect, text, Axis::Vertical);
    double const start = usablePosition(position);
    // Position 0 places the text just above the rectangle and growing positions bring it down.
    // With y 0, height 200 and a text 50 high, y is -51 at 0, 74 at 0.5 and 199 at 1.
    QRectF const drawing(rect.x(), rect.y() - textHeight + start * (rect.height() + textHeight) - 1.0, rect.width(),
                         textHeight);
    painter->save();
    painter->setClipRect(rect);
    if (layout) {
        painter->drawStaticText(drawing.topLeft(), layout->layout);
    } else {
        // The option's default wrap mode breaks the text at words, as it was measured.
        painter->drawText(drawing, text, QTextOption(alignment));
    }
    painter->restore();
    advance(position, start, metrics.height(), speed, 1000.0, rect.height());
}

} // namespace

int scrollingTypeToInt(ScrollingType type)
{
    return static_cast<int>(type);
}

ScrollingType intToScrollingType(int value)
{
    // The range is checked before the cast, so 5 or -1 becomes None rather than a value that no
    // case of drawText handles.
    return value >= 0 && value <= 4 ? static_cast<ScrollingType>(value) : ScrollingType::None;
}

void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed)
{
    drawText(painter, rect, text, type, alignment, position, speed, nullptr);
}

void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed, TextLayoutCache* cache)
{
    if (!painter)
        return;
    Qt::Alignment const flag = alignmentFlag(alignment);
    switch (type) {
    case ScrollingType::None:
        // Nothing fits into a rectangle without room; unclipped text would spill out of it.
        if (!isUsableRect(rect, std::min(rect.width(), rect.height())))
            return;
        // A still text is not clipped and leaves the position untouched, so a ticker switched to
        // None and back resumes where it stood.
        if (cache)
            painter->drawStaticText(rect.topLeft(),
                                    TextLayoutAccess::prepare(*cache, painter, rect, text, Axis::Still, flag).layout);
        else
            painter->drawText(rect, text, QTextOption(flag));
        return;
    case ScrollingType::HorizontalRightToLeft:
        drawHorizontal(painter, rect, text, flag, position, speed, cache);
        return;
    case ScrollingType::HorizontalLeftToRight:
        // The opposite direction is the same path walked with a negative step: from position 0 the
        // first step falls below 0 and wraps to 1, and from there the text runs back to the right.
        drawHorizontal(painter, rect, text, flag, position, negated(speed), cache);
        return;
    case ScrollingType::VerticalTopToBottom:
        drawVertical(painter, rect, text, flag, position, speed, cache);
        return;
    case ScrollingType::VerticalBottomToTop:
        drawVertical(painter, rect, text, flag, position, negated(speed), cache);
        return;
    }
}

void drawTextWithHorizontalScrolling(QPainter* painter, QRectF const& rect, QString const& text,
                                     Qt::Alignment alignment, float& position, int speed)
{
    drawHorizontal(painter, rect, text, alignment, position, speed, nullptr);
}

void drawTextWithVerticalScrolling(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment,
                                   float& position, int speed)
{
    drawVertical(painter, rect, text, alignment, position, speed, nullptr);
}

} // namespace core::video::text
