#include "libcore/audio/effects/flanger.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core::audio::effects {

struct Flanger::Impl
{
    unsigned int delayFrames;
    float dryGain;
    unsigned int rateHz;
    float wetGain;
    float time = 0.0f;
    // One turn of the sweep in seconds. The time is a float: left to grow it would stop moving after some twelve
    // minutes (its step falls under half a unit of its last place) and the sweep would freeze, so it goes round.
    float period;
    // The history followed by the block; it grows to the largest block once and is reused.
    std::vector<float> combined;
};

Flanger::Flanger(unsigned int delayMs, float dryGain, unsigned int rateHz, float wetGain)
    : d(std::make_unique<Impl>(Impl{delayMs * 44100 / 1000, dryGain, rateHz, wetGain, 0.0f, 0.0f, {}}))
{
    d->period = rateHz > 0 ? static_cast<float>(2.0 * 3.14159265358979 / (6.28 * rateHz)) : 0.0f;
    d->combined.assign(std::size_t(d->delayFrames) * 2, 0.0f);
}

Flanger::~Flanger() = default;

void Flanger::process(float* dst, float const* src, unsigned int frames)
{
    std::size_t const history = std::size_t(d->delayFrames) * 2;
    d->combined.resize(history + std::size_t(frames) * 2);
    std::copy(src, src + std::size_t(frames) * 2, d->combined.begin() + static_cast<std::ptrdiff_t>(history));
    float const* x = d->combined.data();
    float const rate = 6.28f * static_cast<float>(d->rateHz);
    for (unsigned int i = 0; i < frames; ++i) {
        float const c = std::cos(d->time * rate);
        d->time += 2.2675737e-5f;
        if (d->period > 0.0f && d->time >= d->period) {
            d->time -= d->period;
        }
        std::size_t const k = i + static_cast<std::size_t>((c + 1.0f) * static_cast<float>(d->delayFrames) * 0.5f);
        std::size_t const now = std::size_t(d->delayFrames) + i;
        for (unsigned int ch = 0; ch < 2; ++ch) {
            dst[2 * i + ch] = d->wetGain * x[2 * k + ch] + d->dryGain * x[2 * now + ch];
        }
    }
    // The last delay's worth of frames is the next block's history.
    std::copy(d->combined.end() - static_cast<std::ptrdiff_t>(history), d->combined.end(), d->combined.begin());
}

} // namespace core::audio::effects
