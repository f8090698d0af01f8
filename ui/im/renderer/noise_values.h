#pragma once

#include <QImage>

#include <cstdint>

class QPainter;
class QRectF;

namespace ui::controls7 {

// The noise picture every call renderer shows where no frame is there yet: grey grain that changes with each new
// random value, and a faint bright band that travels from just above the top to just below the bottom every three
// seconds. The GPU renderers compute it per pixel from these values; the painter renderer draws it with drawNoise.
struct NoiseValues
{
    // The grain's seed, in 0..1; a fresh one for every frame.
    float random = 0;
    // The brightest grain.
    float glow = 0.15f;
    // Where the band is in its sweep: from -0.2 (above the top) to 1.0 (at the bottom) in each three seconds.
    float progress = 0;
};

// A fresh random value, and the band's place at this moment of the local clock. Any thread.
NoiseValues currentNoiseValues();
// Starts the random values again from a seed, so that the grain of a run can be repeated (the pictures that tests
// compare); until then they follow a seed of their own.
void seedNoiseRandom(std::uint32_t seed);
// The band's place for a moment given as milliseconds since the start of the local day (or of any whole minute).
float noiseProgressAt(std::int64_t msecsOfDay);

// The grey (0..glow) of the grain at a point: x from 0 at the left to 1 at the right, y from 0 at the bottom to 1
// at the top of the area the noise fills.
float noiseGrey(float x, float y, NoiseValues const& values);
// Whether the point (y as above) lies on the band, which is a fifth of the area high.
bool onNoiseBand(float y, NoiseValues const& values);
// The band's brightening, added to the grain's grey.
constexpr float kNoiseBandLift = 7.0f / 255.0f;

// A square of grain, size x size pixels, from the values' seed (the painter renderer tiles one of 200 x 200).
QImage noiseGrainImage(int size, NoiseValues const& values);
// Fills the rectangle with tiled grain and lays the band over it (white at alpha 7/255, a fifth of the rectangle's
// height, placed by the values' progress). Clips to the rectangle and restores the painter afterwards.
void drawNoise(QPainter* painter, QRectF const& rect, NoiseValues const& values);

} // namespace ui::controls7
