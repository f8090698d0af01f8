/*
 * Turns elapsed time into the offsets of one cell in a sprite sheet, with all lengths as fractions
 * of the whole picture. The still variant returns zero offsets and unchanged points, so a caller
 * can treat both kinds alike. The animated variant checks its numbers once at construction, and
 * its later divisions rely on that.
 */
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace core::video::effects::face_modifications {

AtlasAnimationDelegateAbstract::~AtlasAnimationDelegateAbstract() = default;

void AtlasFakeAnimationDelegate::getOffsets(double& x, double& y)
{
    x = 0;
    y = 0;
}

std::vector<TPoint<double>> AtlasFakeAnimationDelegate::processControlPoints(std::vector<TPoint<double>> const& points)
{
    return points;
}

namespace {

bool fraction(double value)
{
    return std::isfinite(value) && value > 0 && value <= 1;
}

} // namespace

struct DiscreteAtlasAnimationDelegate::Impl
{
    double frameWidth = 0;
    double frameHeight = 0;
    std::uint64_t framePeriod = 0;
    std::uint32_t frameCount = 0;
    std::uint64_t cycleLength = 0;
    // Cells per row. More columns than cells change nothing, so the count is held to the cells, which keeps a
    // tiny cell width from overflowing.
    std::uint32_t columns = 1;
    Clock clock;
};

DiscreteAtlasAnimationDelegate::DiscreteAtlasAnimationDelegate(double frameWidth, double frameHeight,
                                                               unsigned int framesPerSecond, unsigned int frameCount,
                                                               Clock clock)
    : d(std::make_unique<Impl>())
{
    // The upper rate limit keeps the period below at least 1 microsecond; a period of 0 would make
    // getOffsets divide by zero.
    if (!fraction(frameWidth) || !fraction(frameHeight) || framesPerSecond < 1 || framesPerSecond > 1000000 ||
        frameCount < 1)
        throw std::runtime_error("Invalid atlas animation");
    d->frameWidth = frameWidth;
    d->frameHeight = frameHeight;
    d->framePeriod = 1000000u / framesPerSecond;
    d->frameCount = frameCount;
    d->cycleLength = std::uint64_t(frameCount) * d->framePeriod;
    // At least 1, since the width is at most 1 and there is at least one frame.
    d->columns = std::uint32_t(std::min(std::floor(1.0 / frameWidth), double(frameCount)));
    if (clock) {
        d->clock = std::move(clock);
    } else {
        auto const start = std::chrono::steady_clock::now();
        d->clock = [start] {
            return std::uint64_t(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count());
        };
    }
}

DiscreteAtlasAnimationDelegate::~DiscreteAtlasAnimationDelegate() = default;

// With cells of 0.25 by 0.5, 8 frames and 10 per second, the period is 100,000 and the cycle
// 800,000. A clock of 1,350,000 leaves 550,000, so index 5: column 1, row 1, offsets 0.25 and 0.5.
void DiscreteAtlasAnimationDelegate::getOffsets(double& x, double& y)
{
    std::uint64_t const index = (d->clock() % d->cycleLength) / d->framePeriod;
    x = double(index % d->columns) * d->frameWidth;
    y = double(index / d->columns) * d->frameHeight;
}

// Scales a copy: with those cells, (1, 1) becomes (0.25, 0.5), the far corner of the first cell.
std::vector<TPoint<double>>
DiscreteAtlasAnimationDelegate::processControlPoints(std::vector<TPoint<double>> const& points)
{
    std::vector<TPoint<double>> cell = points;
    for (auto& point : cell) {
        point.x *= d->frameWidth;
        point.y *= d->frameHeight;
    }
    return cell;
}

} // namespace core::video::effects::face_modifications
