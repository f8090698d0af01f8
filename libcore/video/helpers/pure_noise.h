#pragma once

#include <cstdint>

class QImage;
class QPainter;
class QRectF;

namespace core::video::helpers {

// A picture of grey noise: 2 x 2 pixel blocks of random dark greys (0 to 39), opaque.
QImage generateNoiseImage(int width, int height);

// The noise is a still picture that changes about three times a second, not on every frame: an empty scene costs a few
// pictures a second to compose and to show, and a frame composed within one step shows what the last one showed.
constexpr int kNoiseStepMs = 300;
// The band sweeps down once every three seconds, in this many steps; the pictures repeat with it.
constexpr int kNoiseStepsPerSweep = 3000 / kNoiseStepMs;

// The step of the local clock at that moment (milliseconds since the epoch), and now.
std::int64_t noiseStepAt(std::int64_t msecsSinceEpoch);
std::int64_t currentNoiseStep();

// Fills the rectangle with tiled noise and a faint white band, one fifth of the rectangle high, at the step's place
// in its sweep down. The noise is one of a few 200 x 200 noise pictures made once, tiled from the painter's origin
// and shifted by whole blocks, the picture and the shift given by the step's place in the sweep: every draw of one
// step shows the same picture, on any thread. Clips to the rectangle; the painter's state is restored afterwards.
// Throws std::invalid_argument for a null painter.
void pure_noise(QPainter* painter, QRectF const& rect);
// The same at the given step.
void pure_noise(QPainter* painter, QRectF const& rect, std::int64_t step);

} // namespace core::video::helpers
