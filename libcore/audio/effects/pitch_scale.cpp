/*
 * Shifts pitch by reading recent input through two taps, kWindow frames apart, whose delay slides
 * by shift frames per output frame. Each block is appended to the kept history, so the taps can
 * look back across block borders and dst may be src. The crossfade makes the loud tap hand over to
 * the other at about the same input frame when the delay wraps.
 */
#include "libcore/audio/effects/pitch_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core::audio::effects {
namespace {

constexpr unsigned int kWindow = 2205; // 50 ms
constexpr unsigned int kHistory = 2 * kWindow;

} // namespace

struct PitchScale::Impl
{
    float shift = 0.0f;
    float table[kWindow];
    // Half of kWindow, where both taps weigh about the same.
    float position = 1102.5f;
    // The last kHistory input frames followed by the block; grows to the largest block once.
    std::vector<float> combined;
};

PitchScale::PitchScale(float shift) : d(std::make_unique<Impl>())
{
    // The limit also keeps a step far below kWindow, so a single wrap in process is enough.
    d->shift = std::clamp(shift, -1.0f, 0.5f);
    for (unsigned int i = 0; i < kWindow; ++i) {
        // Rises from 0 to nearly 1; an entry and its mirror add up to about 1.
        d->table[i] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * 3.14f / static_cast<float>(kWindow));
    }
    d->combined.assign(std::size_t(kHistory) * 2, 0.0f);
}

PitchScale::~PitchScale() = default;

void PitchScale::process(float* dst, float const* src, unsigned int frames)
{
    std::size_t const history = std::size_t(kHistory) * 2;
    d->combined.resize(history + std::size_t(frames) * 2);
    std::copy(src, src + std::size_t(frames) * 2, d->combined.begin() + static_cast<std::ptrdiff_t>(history));
    float const* x = d->combined.data();
    for (unsigned int i = 0; i < frames; ++i) {
        float p = d->position + d->shift;
        if (p < 0.0f) {
            p += float(kWindow);
        }
        if (p >= float(kWindow)) {
            p -= float(kWindow);
        }
        d->position = p;
        // A position a hair below 0 can round up to the window length itself when wrapped.
        auto const b = std::min(static_cast<unsigned int>(p), kWindow - 1);
        std::size_t const now = std::size_t(kHistory) + i;
        // The far tap looks back at most 2204 + 2205 = 4409 frames, inside the 4410 of history.
        float const far = d->table[kWindow - 1 - b];
        float const near = d->table[b];
        for (unsigned int ch = 0; ch < 2; ++ch) {
            dst[2 * i + ch] = far * x[2 * (now - b - kWindow) + ch] + near * x[2 * (now - b) + ch];
        }
    }
    std::copy(d->combined.end() - static_cast<std::ptrdiff_t>(history), d->combined.end(), d->combined.begin());
}

} // namespace core::audio::effects
