#pragma once

// What several benchmark programs measure against: a frame of pseudo-random bytes, and copying one frame's bytes
// into another with memcpy.

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

// The same bytes for the same seed, so that runs compare like with like.
inline void fillRandom(std::uint8_t* bytes, std::size_t count, std::uint32_t seed)
{
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = std::uint8_t(state >> 24);
    }
}

inline QImage randomFrame(int width, int height, QImage::Format format, std::uint32_t seed)
{
    QImage image(width, height, format);
    fillRandom(image.bits(), std::size_t(image.sizeInBytes()), seed);
    return image;
}

// The baseline: one frame's bytes copied into another frame of the same size and format per iteration.
inline void copyFrames(benchmark::State& state, int width, int height, QImage::Format format)
{
    QImage const source = randomFrame(width, height, format, 1);
    QImage target(width, height, format);
    target.fill(0);
    std::size_t const bytes = std::size_t(source.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

} // namespace bench
