#include "libcore/audio/effects/filter.h"

#include <cmath>
#include <stdexcept>

namespace core::audio::effects {

struct Filter::Impl
{
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    struct History
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    } channels[2];
};

Filter::Filter(Type type, unsigned int frequency, float bandwidth, float gain) : d(std::make_unique<Impl>())
{
    if (type < LowPass || type > Notch) {
        throw std::invalid_argument("Invalid filter type");
    }
    // The voices were tuned with 6.28 for 2 pi and 0.346 for ln 2 / 2; the exact constants would move them a little.
    auto const omega = static_cast<float>(double(frequency) * 6.28 / 44100.0);
    float const s = std::sin(omega);
    float const c = std::cos(omega);
    auto const alpha = static_cast<float>(double(s) * std::sinh(double(omega) * bandwidth * 0.346 / s));
    auto const a = static_cast<float>(std::pow(10.0, double(gain) / 40.0));
    float a0 = 1.0f + alpha;
    float alphaOfA2 = alpha;
    switch (type) {
    case LowPass:
        d->b0 = 0.5f * (1.0f - c) / a0;
        d->b1 = (1.0f - c) / a0;
        d->b2 = d->b0;
        break;
    case HighPass:
        d->b0 = 0.5f * (1.0f + c) / a0;
        d->b1 = -(1.0f + c) / a0;
        d->b2 = d->b0;
        break;
    case Peaking:
        a0 = 1.0f + alpha / a;
        alphaOfA2 = alpha / a;
        d->b0 = (1.0f + alpha * a) / a0;
        d->b1 = -2.0f * c / a0;
        d->b2 = (1.0f - alpha * a) / a0;
        break;
    case Notch:
        d->b0 = 1.0f / a0;
        d->b1 = -2.0f * c / a0;
        d->b2 = d->b0;
        break;
    }
    d->a1 = -2.0f * c / a0;
    d->a2 = (1.0f - alphaOfA2) / a0;
}

Filter::~Filter() = default;

void Filter::process(float* dst, float const* src, unsigned int frames)
{
    for (unsigned int i = 0; i < frames; ++i) {
        for (unsigned int ch = 0; ch < 2; ++ch) {
            Impl::History& h = d->channels[ch];
            float const x = src[2 * i + ch];
            float const y = d->b0 * x + d->b1 * h.x1 + d->b2 * h.x2 - d->a1 * h.y1 - d->a2 * h.y2;
            h.x2 = h.x1;
            h.x1 = x;
            h.y2 = h.y1;
            h.y1 = y;
            dst[2 * i + ch] = y;
        }
    }
}

} // namespace core::audio::effects
