#include "libcore/audio/effects/environment.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core::audio::effects {
namespace {

using Reflections = std::vector<std::pair<int, float>>;

Reflections makeReflections(std::vector<int> const& delaysMs, std::vector<float> const& gains)
{
    if (delaysMs.empty() || delaysMs.size() != gains.size()) {
        throw std::invalid_argument("Invalid reflection count");
    }
    Reflections list;
    for (std::size_t i = 0; i < delaysMs.size(); ++i) {
        list.emplace_back(delaysMs[i], gains[i]);
    }
    return list;
}

// The lists keep the order they were measured in; the order does not change the sum.
Reflections reflectionsOf(Environment::Type type)
{
    switch (type) {
    case Environment::Bathroom:
        return makeReflections(
            {2, 8, 15, 23, 30, 40, 53, 68, 80, 90, 103, 120, 143, 163, 180},
            {0.29f, 0.29f, 0.29f, 0.29f, 0.29f, 0.29f, 0.28f, 0.28f, 0.27f, 0.25f, 0.19f, 0.1f, 0.06f, 0.04f, 0.0f});
    case Environment::Auditorium:
        return makeReflections(
            {2, 23, 38, 61, 12, 93, 114, 50, 134, 77, 157, 180, 204, 228, 252},
            {0.46f, 0.28f, 0.23f, 0.19f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f, 0.17f, 0.14f, 0.12f, 0.11f, 0.09f, 0.06f});
    case Environment::Barrel:
        return makeReflections({30, 60, 90, 120, 150, 180, 210, 240, 270, 300},
                               {0.5f, 0.45f, 0.4f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f, 0.1f, 0.05f});
    case Environment::StoneCorridor:
        return makeReflections(
            {2, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210, 230, 250, 270, 290},
            {0.96f, 0.42f, 0.32f, 0.28f, 0.25f, 0.24f, 0.22f, 0.2f, 0.19f, 0.18f, 0.17f, 0.15f, 0.14f, 0.13f, 0.11f});
    case Environment::Railway:
        return makeReflections({10, 276, 543, 810, 1959, 1343, 1610},
                               {0.96f, 0.39f, 0.17f, 0.07f, 0.02f, 0.0182114f, 0.0f});
    case Environment::Forest:
        return makeReflections({0, 200, 400, 600, 800, 1000, 0}, {0.99f, 0.4f, 0.1f, 0.2f, 0.05f, 0.01f, 0.0f});
    case Environment::SmallStorage:
        return makeReflections({1, 5, 6, 10, 16, 18, 24, 29, 33, 37, 38, 42, 54, 60, 66, 80, 82, 89},
                               {0.025f, 0.05f, 0.025f, 0.35f, 0.3f, 0.15f, 0.075f, 0.17f, 0.19f, 0.35f, 0.4f, 0.19f,
                                0.2f, 0.17f, 0.13f, 0.23f, 0.24f, 0.24f});
    }
    throw std::runtime_error("Invalid environment type");
}

} // namespace

struct Environment::Impl
{
    // Delay in frames and gain.
    std::vector<std::pair<std::size_t, float>> reflections;
    std::size_t historyFrames = 0;
    // The history followed by the block; grows to the largest block once.
    std::vector<float> combined;
};

Environment::Environment(Type type) : d(std::make_unique<Impl>())
{
    for (auto const& [delayMs, gain] : reflectionsOf(type)) {
        std::size_t const frames = std::size_t(delayMs) * 44100 / 1000;
        d->reflections.emplace_back(frames, gain);
        d->historyFrames = std::max(d->historyFrames, frames);
    }
    d->combined.assign(d->historyFrames * 2, 0.0f);
}

Environment::~Environment() = default;

void Environment::process(float* dst, float const* src, unsigned int frames)
{
    std::size_t const history = d->historyFrames * 2;
    std::size_t const count = std::size_t(frames) * 2;
    d->combined.resize(history + count);
    std::copy(src, src + count, d->combined.begin() + static_cast<std::ptrdiff_t>(history));
    float const* x = d->combined.data();
    if (dst != src) {
        std::copy(src, src + count, dst);
    }
    for (auto const& [delay, gain] : d->reflections) {
        float const* delayed = x + history - 2 * delay;
        for (std::size_t i = 0; i < count; ++i) {
            dst[i] += gain * delayed[i];
        }
    }
    std::copy(d->combined.end() - static_cast<std::ptrdiff_t>(history), d->combined.end(), d->combined.begin());
}

} // namespace core::audio::effects
