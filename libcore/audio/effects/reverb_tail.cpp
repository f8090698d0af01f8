#include "libcore/audio/effects/reverb_tail.h"

#include <algorithm>
#include <vector>

namespace core::audio::effects {

struct ReverbTail::Impl
{
    unsigned int historyFrames;
    unsigned int loopFrames;
    float wet;
    float feedback;
    // The stored tail followed by the block's tail signal; grows to the largest block once.
    std::vector<float> tail;
};

ReverbTail::ReverbTail(unsigned int preDelayMs, float wet, unsigned int loopMs, float feedback)
    : d(std::make_unique<Impl>(Impl{(preDelayMs + loopMs) * 44100 / 1000, loopMs * 44100 / 1000, wet, feedback, {}}))
{
    d->tail.assign(std::size_t(d->historyFrames) * 2, 0.0f);
}

ReverbTail::~ReverbTail() = default;

void ReverbTail::process(float* dst, float const* src, unsigned int frames)
{
    std::size_t const history = std::size_t(d->historyFrames) * 2;
    std::size_t const loop = std::size_t(d->loopFrames) * 2;
    d->tail.resize(history + std::size_t(frames) * 2);
    std::copy(src, src + std::size_t(frames) * 2, d->tail.begin() + static_cast<std::ptrdiff_t>(history));
    float* t = d->tail.data();
    // The loop is never longer than the stored tail, so every echo lands inside the buffer.
    for (std::size_t i = 0; i < std::size_t(frames) * 2; ++i) {
        t[i + loop] += d->feedback * t[i];
        dst[i] = src[i] + d->wet * t[i];
    }
    std::copy(d->tail.end() - static_cast<std::ptrdiff_t>(history), d->tail.end(), d->tail.begin());
}

} // namespace core::audio::effects
