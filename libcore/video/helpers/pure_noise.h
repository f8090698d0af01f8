#pragma once

class QImage;
class QPainter;
class QRectF;
class QTime;

namespace core::video::helpers {

// A picture of grey noise: 2 x 2 pixel blocks of random dark greys (0 to 39), opaque.
QImage generateNoiseImage(int width, int height);

// Fills the rectangle with tiled noise and a faint white band, one fifth of the rectangle high, that sweeps down
// once every three seconds of the local clock. The noise is one of a few 200 x 200 noise pictures made once, tiled
// from the painter's origin and shifted by whole blocks, the picture and the shift drawn from rand() on each call.
// Clips to the rectangle; the painter's state is restored afterwards. Throws std::invalid_argument for a null painter.
void pure_noise(QPainter* painter, QRectF const& rect);
// The same at the given time of day.
void pure_noise(QPainter* painter, QRectF const& rect, QTime const& time);

} // namespace core::video::helpers
