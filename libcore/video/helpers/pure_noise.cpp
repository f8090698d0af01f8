#include "libcore/video/helpers/pure_noise.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace core::video::helpers {

namespace {

// The picture of noise whose blocks the seed gives. Each splitmix64 step gives four blocks, a 16-bit quarter each
// scaled to 0..39.
QImage noiseImage(int width, int height, std::uint64_t state)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    std::uint64_t bits = 0;
    int left = 0;
    auto const nextGrey = [&] {
        if (left == 0) {
            state += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            bits = z ^ (z >> 31);
            left = 4;
        }
        int const grey = int(((bits & 0xFFFFu) * 40u) >> 16);
        bits >>= 16;
        --left;
        return grey;
    };
    for (int y = 0; y < height; y += 2) {
        auto* first = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* second = y + 1 < height ? reinterpret_cast<QRgb*>(image.scanLine(y + 1)) : nullptr;
        for (int x = 0; x < width; x += 2) {
            int const grey = nextGrey();
            QRgb const value = qRgb(grey, grey, grey);
            int const end = x + 2 < width ? x + 2 : width;
            for (int column = x; column < end; ++column) {
                first[column] = value;
                if (second)
                    second[column] = value;
            }
        }
    }
    return image;
}

} // namespace

QImage generateNoiseImage(int width, int height)
{
    // One draw of the C library's generator seeds a local one for the blocks: the picture is repeatable after
    // srand(), and a picture of many blocks costs one call of rand(), which locks and unlocks on every call.
    return noiseImage(width, height, std::uint64_t(std::rand()));
}

namespace {

constexpr int tileSide = 200;
constexpr int tileCount = 8;

// A few noise pictures made once, shared by every draw and every thread (the pictures are only read). Making a new
// 200 x 200 picture on each draw of each layer without a picture of its own took a third of the video thread in a
// project of many such layers; a frame now picks one of these and shifts it, which looks as much like moving noise.
// Their seeds are fixed, so that making them takes nothing from the C library's sequence and every run shows the
// same pictures.
std::array<QImage, tileCount> const& noiseTiles()
{
    static std::array<QImage, tileCount> const tiles = [] {
        std::array<QImage, tileCount> made;
        for (std::size_t k = 0; k < made.size(); ++k)
            made[k] = noiseImage(tileSide, tileSide, 0x5EED0000u + k);
        return made;
    }();
    return tiles;
}

// The picture of one step: the band at the step's place in its sweep, and one of the noise pictures shifted by
// whole blocks (so that the blocks stay where the picture puts them), both given by the step's place in the sweep.
void drawNoise(QPainter* painter, QRectF const& rect, std::int64_t step)
{
    if (!painter)
        throw std::invalid_argument("pure_noise: no painter");
    std::int64_t const place = ((step % kNoiseStepsPerSweep) + kNoiseStepsPerSweep) % kNoiseStepsPerSweep;
    std::uint64_t pick = 0x5EEDF00Du + std::uint64_t(place) * 0x9E3779B97F4A7C15ull;
    pick = (pick ^ (pick >> 30)) * 0xBF58476D1CE4E5B9ull;
    pick = (pick ^ (pick >> 27)) * 0x94D049BB133111EBull;
    pick ^= pick >> 31;
    QImage const& tile = noiseTiles()[pick % tileCount];
    int const dx = 2 * int((pick / tileCount) % (tileSide / 2));
    int const dy = 2 * int((pick / tileCount / (tileSide / 2)) % (tileSide / 2));
    QBrush noise(tile);
    noise.setTransform(QTransform::fromTranslate(-dx, -dy));

    painter->save();
    painter->setClipRect(rect, Qt::ReplaceClip);
    painter->fillRect(rect, noise);
    int const phase = int(place) * kNoiseStepMs;
    qreal const k = phase * 1.2 / 3000.0 - 0.2;
    QRectF const band(rect.x(), rect.y() + k * rect.height(), rect.width(), 0.2 * rect.height());
    painter->fillRect(band, QBrush(QColor::fromRgba64(0xffff, 0xffff, 0xffff, 0x0707)));
    painter->restore();
}

} // namespace

std::int64_t noiseStepAt(std::int64_t msecsSinceEpoch)
{
    // Every time zone is a whole number of minutes off UTC, and a minute is a whole number of sweeps, so the
    // milliseconds since the epoch give the local clock's place in the sweep without converting to local time
    // (which took a twentieth of a frame that shows noise in many layers).
    std::int64_t const step = msecsSinceEpoch / kNoiseStepMs;
    return msecsSinceEpoch < 0 && step * kNoiseStepMs != msecsSinceEpoch ? step - 1 : step;
}

std::int64_t currentNoiseStep()
{
    return noiseStepAt(QDateTime::currentMSecsSinceEpoch());
}

void pure_noise(QPainter* painter, QRectF const& rect)
{
    drawNoise(painter, rect, currentNoiseStep());
}

void pure_noise(QPainter* painter, QRectF const& rect, std::int64_t step)
{
    drawNoise(painter, rect, step);
}

} // namespace core::video::helpers
