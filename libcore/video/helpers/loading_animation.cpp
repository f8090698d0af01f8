#include "libcore/video/helpers/loading_animation.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTime>

#include <stdexcept>

namespace core::video::helpers {

namespace {

constexpr int dotCount = 5;
constexpr qreal dotSize = 10.0;
constexpr qreal dotSpacing = 15.0;
// From the left edge of the first dot to the right edge of the last.
constexpr qreal rowWidth = 70.0;
constexpr int cycleMs = 500;
// Seven phases a cycle; in the last two no dot is bright, a short pause before the run starts again.
constexpr int phaseCount = 7;

} // namespace

void draw_loading_animation(QPainter* painter, QRectF const& rect)
{
    draw_loading_animation(painter, rect, QTime::currentTime());
}

void draw_loading_animation(QPainter* painter, QRectF const& rect, QTime const& time)
{
    if (!painter)
        throw std::invalid_argument("draw_loading_animation: no painter");
    int const t = time.isValid() ? (time.second() * 1000 + time.msec()) % cycleMs : 0;
    int const phase = phaseCount * t / cycleMs;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    qreal const left = rect.x() + (rect.width() - rowWidth) / 2;
    qreal const top = rect.y() + (rect.height() - dotSize) / 2;
    for (int i = 0; i < dotCount; ++i) {
        QRectF const dot(left + dotSpacing * i, top, dotSize, dotSize);
        painter->setBrush(QColor(0, 0, 0, 20));
        painter->drawEllipse(dot);
        painter->setBrush(QColor(255, 255, 255, i == phase ? 200 : 100));
        painter->drawEllipse(dot.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

} // namespace core::video::helpers
