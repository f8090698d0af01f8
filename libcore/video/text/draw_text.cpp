#include "libcore/video/text/draw_text.h"

#include "libcore/misc/geometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextOption>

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
    float const step = float(letterSize * std::int64_t(speed)) / float(divisor);
    float next = float(start + double(step) / extent);
    if (next > 1.0f)
        next = 0.0f;
    else if (next < 0.0f)
        next = 1.0f;
    position = next;
}

} // namespace

int scrollingTypeToInt(ScrollingType type)
{
    return static_cast<int>(type);
}

ScrollingType intToScrollingType(int value)
{
    return value >= 0 && value <= 4 ? static_cast<ScrollingType>(value) : ScrollingType::None;
}

void drawText(QPainter* painter, QRectF const& rect, QString const& text, ScrollingType type, Alignment alignment,
              float& position, int speed)
{
    if (!painter)
        return;
    Qt::Alignment const flag = alignmentFlag(alignment);
    switch (type) {
    case ScrollingType::None:
        painter->drawText(rect, text, QTextOption(flag));
        return;
    case ScrollingType::HorizontalRightToLeft:
        drawTextWithHorizontalScrolling(painter, rect, text, flag, position, speed);
        return;
    case ScrollingType::HorizontalLeftToRight:
        drawTextWithHorizontalScrolling(painter, rect, text, flag, position, negated(speed));
        return;
    case ScrollingType::VerticalTopToBottom:
        drawTextWithVerticalScrolling(painter, rect, text, flag, position, speed);
        return;
    case ScrollingType::VerticalBottomToTop:
        drawTextWithVerticalScrolling(painter, rect, text, flag, position, negated(speed));
        return;
    }
}

void drawTextWithHorizontalScrolling(QPainter* painter, QRectF const& rect, QString const& text,
                                     Qt::Alignment alignment, float& position, int speed)
{
    if (!painter || !isUsableRect(rect, rect.width()))
        return;
    QFontMetrics const metrics = painter->fontMetrics();
    double const textWidth = metrics.boundingRect(core::misc::floatRectToIntRect(rect), Qt::AlignCenter, text).width();
    double const start = usablePosition(position);
    QRectF const drawing(rect.x() + rect.width() - start * (rect.width() + textWidth) + 1.0, rect.y(), textWidth,
                         rect.height());
    // The drawing rectangle is exactly as wide as the measured line: a word wrap there could only break it.
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    painter->save();
    painter->setClipRect(rect);
    painter->drawText(drawing, text, option);
    painter->restore();
    advance(position, start, metrics.horizontalAdvance(QStringLiteral("w")), speed, 500.0, rect.width());
}

void drawTextWithVerticalScrolling(QPainter* painter, QRectF const& rect, QString const& text, Qt::Alignment alignment,
                                   float& position, int speed)
{
    if (!painter || !isUsableRect(rect, rect.height()))
        return;
    QFontMetrics const metrics = painter->fontMetrics();
    double const textHeight =
        metrics.boundingRect(core::misc::floatRectToIntRect(rect), Qt::TextWordWrap | Qt::AlignCenter, text).height();
    double const start = usablePosition(position);
    QRectF const drawing(rect.x(), rect.y() - textHeight + start * (rect.height() + textHeight) - 1.0, rect.width(),
                         textHeight);
    painter->save();
    painter->setClipRect(rect);
    // The option's default wrap mode breaks the text at words, as it was measured.
    painter->drawText(drawing, text, QTextOption(alignment));
    painter->restore();
    advance(position, start, metrics.height(), speed, 1000.0, rect.height());
}

} // namespace core::video::text
