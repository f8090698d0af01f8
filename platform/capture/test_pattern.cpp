/*
 * Draws a frame counter into a picture as 32 black or white blocks above colour bars, and reads it
 * back from 4-byte pixels or from luma samples. Drawing and reading share the same band and column
 * arithmetic, so both agree on where each bit lies. The two public readers differ only in the
 * sampling function they pass to one common decoder, which returns no value when a block is
 * neither clearly dark nor clearly bright.
 */
#include "platform/capture/test_pattern.h"

#include "platform/capture/synthetic_camera.h"

#include <algorithm>
#include <cstring>

namespace platform::capture {

namespace {

constexpr int kBits = 32;

// Height 720 gives a band of 90 rows; below 8 rows the division yields 0, so one row is the
// minimum.
int bandHeight(int height)
{
    return std::max(1, height / 8);
}

// The columns of block i: [begin, end).
void blockColumns(int width, int block, int* begin, int* end)
{
    *begin = int(std::int64_t(block) * width / kBits);
    *end = int(std::int64_t(block + 1) * width / kBits);
}

void setPixel(std::uint8_t* pixel, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
    pixel[3] = 255;
}

// Reads the bits from a grey level per pixel.
template <class Sample> std::optional<std::uint32_t> readBits(int width, int height, Sample const& sample)
{
    // Below 32 columns some blocks would have no column of their own, so there is nothing reliable
    // to read.
    if (width < kBits || height < 8) {
        return std::nullopt;
    }
    int const band = bandHeight(height);
    // Only the middle of each block is sampled, since scaling and compression blur the edges. At
    // 1280x720 the rows are 22, 33, 44, 55 and 66, and block 0 uses columns 10 to 29 of its 40.
    int const top = band / 4;
    int const bottom = std::max(top + 1, band * 3 / 4);
    std::uint32_t value = 0;
    for (int block = 0; block < kBits; ++block) {
        int begin;
        int end;
        blockColumns(width, block, &begin, &end);
        int const margin = (end - begin) / 4;
        int const left = begin + margin;
        int const right = std::max(left + 1, end - margin);
        long sum = 0;
        long count = 0;
        for (int y = top; y < bottom; y += std::max(1, (bottom - top) / 4)) {
            for (int x = left; x < right; ++x) {
                sum += sample(x, y);
                ++count;
            }
        }
        long const level = sum / std::max(1L, count);
        // Limited-range luma puts black at 16 and white at 235; converted and scaled frames stay near them.
        if (level > 170) {
            // Block 0 holds the highest bit: counter 5 lights blocks 29 and 31.
            value |= 1u << (kBits - 1 - block);
        } else if (level >= 85) {
            // One block averaging 85 to 170 rejects the whole reading, because a single wrong bit
            // would give a quite different number.
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

void drawTestPattern(std::uint8_t* bgra, int width, int height, std::size_t stride, std::uint32_t counter)
{
    if (!bgra || width <= 0 || height <= 0) {
        return;
    }
    int const band = std::min(height, bandHeight(height));
    // The counter band: one row drawn, then copied.
    for (int block = 0; block < kBits; ++block) {
        int begin;
        int end;
        blockColumns(width, block, &begin, &end);
        std::uint8_t const level = (counter >> (kBits - 1 - block)) & 1 ? 255 : 0;
        for (int x = begin; x < end; ++x) {
            setPixel(bgra + std::size_t(x) * 4, level, level, level);
        }
    }
    for (int y = 1; y < band; ++y) {
        std::memcpy(bgra + std::size_t(y) * stride, bgra, std::size_t(width) * 4);
    }
    if (band >= height) {
        return;
    }
    // Colour bars: white, yellow, cyan, green, magenta, red, blue, black (75 % intensity), and the moving bar.
    static std::uint8_t const bars[8][3] = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0},
                                            {191, 0, 191},   {0, 0, 191},   {191, 0, 0},   {0, 0, 0}};
    std::uint8_t* first = bgra + std::size_t(band) * stride;
    // Widened to 64 bits so that a large counter does not overflow when multiplied. At width 640
    // the bar returns to column 0 at counter 80; near the right edge it is cut off, not wrapped.
    int const barX = int((std::uint64_t(counter) * 8) % std::uint64_t(width));
    for (int x = 0; x < width; ++x) {
        auto const& colour = bars[std::min(7, x * 8 / width)];
        if (x >= barX && x < barX + 16) {
            setPixel(first + std::size_t(x) * 4, 255, 255, 255);
        } else {
            setPixel(first + std::size_t(x) * 4, colour[0], colour[1], colour[2]);
        }
    }
    for (int y = band + 1; y < height; ++y) {
        std::memcpy(bgra + std::size_t(y) * stride, first, std::size_t(width) * 4);
    }
}

namespace synthetic {

std::optional<std::uint32_t> readFrameCounter(std::uint8_t const* pixels, int width, int height, std::size_t stride)
{
    if (!pixels) {
        return std::nullopt;
    }
    return readBits(width, height, [&](int x, int y) {
        std::uint8_t const* pixel = pixels + std::size_t(y) * stride + std::size_t(x) * 4;
        // Any two of the colour bytes: the blocks are grey, and the fourth byte (alpha) may be first or last.
        return (int(pixel[1]) + int(pixel[2])) / 2;
    });
}

std::optional<std::uint32_t> readFrameCounterFromLuma(std::uint8_t const* firstLuma, int width, int height,
                                                      std::size_t stride, std::size_t lumaStep)
{
    if (!firstLuma || lumaStep == 0) {
        return std::nullopt;
    }
    // The step is the distance in bytes between luma samples: 1 in a separate luma plane, 2 in
    // packed 4:2:2.
    return readBits(width, height,
                    [&](int x, int y) { return int(firstLuma[std::size_t(y) * stride + std::size_t(x) * lumaStep]); });
}

} // namespace synthetic

} // namespace platform::capture
