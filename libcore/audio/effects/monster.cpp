/*
 * Adds a raised and a lowered copy of each block to a delayed one. The two shifters fill scratch
 * buffers, the delay writes dst, and the loop then sums all three there.
 */
#include "libcore/audio/effects/monster.h"

#include "libcore/audio/delay_line.h"
#include "libcore/audio/effects/pitch_scale.h"

#include <algorithm>
#include <vector>

namespace core::audio::effects {
struct Monster::Impl
{
    // A shift of -0.2 multiplies the pitch by 1.2, and 0.2 by 0.8.
    PitchScale higher{-0.2f};
    PitchScale lower{0.2f};
    helpers::Delay delay{20, 44100, 2};
    std::vector<float> shiftedUp;
    std::vector<float> shiftedDown;
};

Monster::Monster() : d(std::make_unique<Impl>()) {}

Monster::~Monster() = default;

void Monster::process(float* dst, float const* src, unsigned int frames)
{
    std::size_t const count = std::size_t(frames) * 2;
    // Both shifters read the input before dst (which may be src) is written.
    d->shiftedUp.resize(count);
    d->shiftedDown.resize(count);
    d->higher.process(d->shiftedUp.data(), src, frames);
    d->lower.process(d->shiftedDown.data(), src, frames);
    d->delay.process(dst, src, frames);
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] += d->shiftedUp[i] + d->shiftedDown[i];
    }
}

} // namespace core::audio::effects
