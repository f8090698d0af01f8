#include "libcore/audio/effects/monster.h"

#include "libcore/audio/effects/pitch_scale.h"

#include <algorithm>
#include <vector>

namespace core::audio::effects {
namespace {

constexpr std::size_t kDelayFrames = 20 * 44100 / 1000;

} // namespace

struct Monster::Impl
{
    PitchScale higher{-0.2f};
    PitchScale lower{0.2f};
    // The last 20 ms of input followed by the block.
    std::vector<float> delayed = std::vector<float>(kDelayFrames * 2, 0.0f);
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

    std::size_t const history = kDelayFrames * 2;
    d->delayed.resize(history + count);
    std::copy(src, src + count, d->delayed.begin() + static_cast<std::ptrdiff_t>(history));
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] = d->delayed[i] + d->shiftedUp[i] + d->shiftedDown[i];
    }
    std::copy(d->delayed.end() - static_cast<std::ptrdiff_t>(history), d->delayed.end(), d->delayed.begin());
}

} // namespace core::audio::effects
