#pragma once

class QPainter;
class QRectF;
class QTime;

namespace core::video::helpers {

// Five dots in a row, centred in the rectangle, along which a bright dot runs every half second of the wall clock.
// The painter's state is restored afterwards. Throws std::invalid_argument for a null painter.
void draw_loading_animation(QPainter* painter, QRectF const& rect);
// The same at the given time of day.
void draw_loading_animation(QPainter* painter, QRectF const& rect, QTime const& time);

} // namespace core::video::helpers
