#include "ui/im/renderer/noise_values.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRandomGenerator>
#include <QRectF>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ui::controls7 {

namespace {

// One sweep of the band, and how far it travels: from a fifth above the top to the bottom.
constexpr std::int64_t kSweepMs = 3000;
constexpr float kBandHeight = 0.2f;

// The grain's random values: one generator for every renderer, so that a seed repeats the values of all of them.
struct NoiseRandom
{
    std::mutex mutex;
    QRandomGenerator generator{QRandomGenerator::global()->generate()};
};

NoiseRandom& noiseRandom()
{
    static NoiseRandom random;
    return random;
}

float fract(float value)
{
    return value - std::floor(value);
}

} // namespace

float noiseProgressAt(std::int64_t msecsOfDay)
{
    // The milliseconds of the current minute, as the seconds and milliseconds of the clock give them.
    std::int64_t const ofMinute = ((msecsOfDay % 60000) + 60000) % 60000;
    return static_cast<float>(ofMinute % kSweepMs) * (1.0f + kBandHeight) / static_cast<float>(kSweepMs) - kBandHeight;
}

NoiseValues currentNoiseValues()
{
    NoiseValues values;
    // A value in 0..2^31 - 1, scaled into 0..1.
    NoiseRandom& random = noiseRandom();
    std::uint32_t draw = 0;
    {
        std::lock_guard<std::mutex> lock(random.mutex);
        draw = random.generator.generate() & 0x7fffffffu;
    }
    values.random = static_cast<float>(static_cast<double>(draw) / 2147483648.0);
    values.progress = noiseProgressAt(QTime::currentTime().msecsSinceStartOfDay());
    return values;
}

void seedNoiseRandom(std::uint32_t seed)
{
    NoiseRandom& random = noiseRandom();
    std::lock_guard<std::mutex> lock(random.mutex);
    random.generator.seed(seed);
}

float noiseGrey(float x, float y, NoiseValues const& values)
{
    float const dot = x * 12.9898f + y * 78.233f;
    float const r = fract(std::sin(std::fmod(dot, 3.14f) * values.random) * 43758.5453f);
    // Below zero is black, as a colour channel clamps on screen.
    return std::clamp(std::min(r - 0.3f, values.glow), 0.0f, 1.0f);
}

bool onNoiseBand(float y, NoiseValues const& values)
{
    float const p = 1.0f - values.progress;
    return p - kBandHeight <= y && y < p;
}

QImage noiseGrainImage(int size, NoiseValues const& values)
{
    QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_RGB32);
    float const extent = static_cast<float>(image.width());
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Upwards from the bottom row, as the GPU renderers measure it.
        float const y = 1.0f - (static_cast<float>(row) + 0.5f) / extent;
        for (int column = 0; column < image.width(); ++column) {
            float const x = (static_cast<float>(column) + 0.5f) / extent;
            int const grey = static_cast<int>(std::lround(noiseGrey(x, y, values) * 255.0f));
            line[column] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

void drawNoise(QPainter* painter, QRectF const& rect, NoiseValues const& values)
{
    if (painter == nullptr || rect.isEmpty())
        return;
    // The grain is drawn anew for every paint: it flickers with each new random value, as on the GPU renderers.
    constexpr int kGrainSize = 200;
    QBrush grain(noiseGrainImage(kGrainSize, values));
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setBrushOrigin(rect.topLeft());
    painter->fillRect(rect, grain);
    // The band: measured from the top, its upper edge is at progress of the height.
    QRectF const band(rect.left(), rect.top() + static_cast<qreal>(values.progress) * rect.height(), rect.width(),
                      static_cast<qreal>(kBandHeight) * rect.height());
    QRectF const shown = band.intersected(rect);
    if (!shown.isEmpty())
        painter->fillRect(shown, QColor(255, 255, 255, 7));
    painter->restore();
}

} // namespace ui::controls7
