#include "libcore/audio/helpers.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace core::audio::helpers {

namespace {

std::size_t valueCount(unsigned int frameCount, unsigned int channelCount)
{
    // In size_t, so that a long multi-channel buffer cannot wrap to a short one.
    return std::size_t(frameCount) * channelCount;
}

void requireBuffer(void const* buffer, char const* what)
{
    if (!buffer) {
        throw std::invalid_argument(std::string("Audio ") + what + " buffer is null.");
    }
}

} // namespace

void copy(float* destination, short const* source, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count == 0) {
        return;
    }
    requireBuffer(destination, "destination");
    requireBuffer(source, "source");
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = float(source[i]) / 32767.0f;
    }
}

void copy(float* destination, float const* source, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count == 0) {
        return;
    }
    requireBuffer(destination, "destination");
    requireBuffer(source, "source");
    std::copy_n(source, count, destination);
}

void fill(float* destination, unsigned int frameCount, unsigned int channelCount, float value)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count == 0) {
        return;
    }
    requireBuffer(destination, "destination");
    std::fill_n(destination, count, value);
}

void scale(float const* source, float* destination, unsigned int frameCount, unsigned int channelCount, float factor)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count == 0) {
        return;
    }
    requireBuffer(source, "source");
    requireBuffer(destination, "destination");
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = source[i] * factor;
    }
}

void combine(float* output, float const* first, float const* second, unsigned int frameCount, unsigned int channelCount,
             float firstWeight, float secondWeight)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count == 0) {
        return;
    }
    requireBuffer(output, "output");
    requireBuffer(first, "first input");
    requireBuffer(second, "second input");
    for (std::size_t i = 0; i < count; ++i) {
        output[i] = first[i] * firstWeight + second[i] * secondWeight;
    }
}

} // namespace core::audio::helpers
