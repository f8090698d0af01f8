/*
 * Copies, mixes, resamples and converts audio samples, and turns frame counts into times and back.
 * The convert overloads tie the rest together: they first bring the samples to the destination's
 * type, then choose the order of channel change and resampling. The template workers sit in an
 * unnamed namespace, and the public float and short overloads forward to them. Nothing here keeps
 * state between calls.
 */
#include "libcore/audio/helpers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace core::audio::helpers {

namespace {

std::size_t valueCount(unsigned int frameCount, unsigned int channelCount)
{
    // In size_t, so that a long multi-channel buffer cannot wrap to a short one.
    return std::size_t(frameCount) * channelCount;
}

// The callers test for an empty block first, so a null buffer is accepted when there is nothing to
// read or write.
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
        // 32767 maps to 1.0 and -32767 to -1.0; -32768 lands just below -1.0.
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
    // memcpy must not be given overlapping ranges, so copying onto itself is skipped; buffers that
    // overlap in part are not allowed.
    if (destination != source) {
        std::memcpy(destination, source, count * sizeof(float));
    }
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

// The source comes first here, unlike in copy. Each sample is read before its place is written, so
// scaling in place works.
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

// The weights are applied as given: 0.4 and 0.8 at 0.5 each make 0.6. The output may be either
// input.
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

void copy(short* destination, short const* source, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count != 0 && destination != source) {
        std::memcpy(destination, source, count * sizeof(short));
    }
}

void copy(short* destination, float const* source, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    for (std::size_t i = 0; i < count; ++i) {
        float const sample = source[i];
        if (sample <= -1.0f) {
            destination[i] = -32767;
        } else if (sample >= 1.0f) {
            destination[i] = 32767;
        } else if (sample == sample) {
            // A NaN differs from itself and so never gets here; in double the product is exact
            // before it is truncated.
            destination[i] = short(double(sample) * 32767.0);
        } else {
            // A NaN has no integer value; silence is the harmless reading.
            destination[i] = 0;
        }
    }
}

// Each AudioBuffer is read as one channel of floats. They are interleaved: with two channels,
// frame 3 of channel 1 goes to index 7.
void copy(float* destination, AudioBuffer const* buffers, unsigned int frameCount, unsigned int channelCount)
{
    for (unsigned int c = 0; c < channelCount; ++c) {
        auto const* channel = static_cast<float const*>(buffers[c].mData);
        for (unsigned int f = 0; f < frameCount; ++f) {
            destination[std::size_t(f) * channelCount + c] = channel[f];
        }
    }
}

void zero(float* destination, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    if (count != 0) {
        std::memset(destination, 0, count * sizeof(float));
    }
}

void combine(float* output, float const* first, float const* second, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    for (std::size_t i = 0; i < count; ++i) {
        output[i] = first[i] + second[i];
    }
}

// Takes one part back out of a combine: 0.75 less 0.25 leaves 0.5.
void uncombine(float* output, float const* mix, float const* part, unsigned int frameCount, unsigned int channelCount)
{
    std::size_t const count = valueCount(frameCount, channelCount);
    for (std::size_t i = 0; i < count; ++i) {
        output[i] = mix[i] - part[i];
    }
}

// Stereo only. Both sides get the sum, so 0.25 and 0.5 become 0.75 twice; it is taken before
// either side is written, which lets source and destination be the same buffer.
void makeChannelsEqual(float* destination, float const* source, unsigned int frameCount)
{
    for (std::size_t f = 0; f < frameCount; ++f) {
        float const sum = source[2 * f] + source[2 * f + 1];
        destination[2 * f] = sum;
        destination[2 * f + 1] = sum;
    }
}

namespace {

// Destination channels take the source channels in turn and start over when these run out: mono to
// stereo doubles the sample, two to three gives channels 0, 1, 0. Going down, the extra channels
// are dropped, not mixed. Widening needs separate buffers, because writes would overtake the
// reads.
template <typename T>
void changeChannelsOf(T* destination, unsigned int destinationChannels, T const* source, unsigned int sourceChannels,
                      unsigned int frameCount)
{
    if (destinationChannels == 0 || sourceChannels == 0) {
        return;
    }
    if (destinationChannels == sourceChannels) {
        std::size_t const count = valueCount(frameCount, sourceChannels);
        if (count != 0 && destination != source) {
            std::memmove(destination, source, count * sizeof(T));
        }
        return;
    }
    for (std::size_t f = 0; f < frameCount; ++f) {
        T const* in = source + f * sourceChannels;
        T* out = destination + f * destinationChannels;
        for (unsigned int c = 0; c < destinationChannels; ++c) {
            out[c] = in[c % sourceChannels];
        }
    }
}

// The pointer is never read; its type picks the overload, so resampleOf can end in either sample
// type.
float fromDouble(double value, float const*)
{
    return float(value);
}

short fromDouble(double value, short const*)
{
    return short(value); // truncated toward zero
}

// Linear interpolation between neighbouring frames. From 4 frames to 8, output 3 falls at x = 1.5,
// halfway between source frames 1 and 2. Stretching needs separate buffers, or frames would be
// overwritten before they are read.
template <typename T>
void resampleOf(T* destination, unsigned int destinationFrames, T const* source, unsigned int sourceFrames,
                unsigned int channelCount)
{
    if (destinationFrames == 0 || sourceFrames == 0 || channelCount == 0) {
        return;
    }
    if (destinationFrames == sourceFrames) {
        if (destination != source) {
            std::memmove(destination, source, valueCount(sourceFrames, channelCount) * sizeof(T));
        }
        return;
    }
    for (unsigned int i = 0; i < destinationFrames; ++i) {
        double const x = double(i) / double(destinationFrames) * double(sourceFrames);
        // i is below destinationFrames, so x stays below sourceFrames and k is a valid frame.
        auto const k = static_cast<unsigned int>(x);
        // The last source frame has no successor and is held: from 4 frames to 8, output 7 at x =
        // 3.5 repeats frame 3.
        unsigned int const next = k + 1 < sourceFrames ? k + 1 : k;
        double const t = x - double(k);
        for (unsigned int c = 0; c < channelCount; ++c) {
            double const s0 = source[std::size_t(k) * channelCount + c];
            double const s1 = source[std::size_t(next) * channelCount + c];
            // The result lies between s0 and s1, so for shorts the cast stays in range.
            destination[std::size_t(i) * channelCount + c] = fromDouble(t * (s1 - s0) + s0, destination);
        }
    }
}

// Resampling runs on the smaller channel count, which saves work: stereo to mono drops a channel
// first, mono to stereo resamples first and doubles after. With equal counts no temporary buffer
// is needed.
template <typename T>
void convertSameType(T* destination, unsigned int destinationFrames, unsigned int destinationChannels, T const* source,
                     unsigned int sourceFrames, unsigned int sourceChannels)
{
    if (destinationChannels == 0 || sourceChannels == 0 || destinationFrames == 0 || sourceFrames == 0) {
        return;
    }
    if (destinationChannels == sourceChannels) {
        resampleOf(destination, destinationFrames, source, sourceFrames, sourceChannels);
    } else if (destinationChannels < sourceChannels) {
        std::vector<T> fewer(valueCount(sourceFrames, destinationChannels));
        changeChannelsOf(fewer.data(), destinationChannels, source, sourceChannels, sourceFrames);
        resampleOf(destination, destinationFrames, fewer.data(), sourceFrames, destinationChannels);
    } else {
        std::vector<T> resampled(valueCount(destinationFrames, sourceChannels));
        resampleOf(resampled.data(), destinationFrames, source, sourceFrames, sourceChannels);
        changeChannelsOf(destination, destinationChannels, resampled.data(), sourceChannels, destinationFrames);
    }
}

// The type change comes first, at the source's size, so resampling works wholly on samples of type
// T. Going from float to short, samples are therefore clamped before they are interpolated.
template <typename T, typename U>
void convertOtherType(T* destination, unsigned int destinationFrames, unsigned int destinationChannels, U const* source,
                      unsigned int sourceFrames, unsigned int sourceChannels)
{
    if (destinationChannels == 0 || sourceChannels == 0 || destinationFrames == 0 || sourceFrames == 0) {
        return;
    }
    std::vector<T> converted(valueCount(sourceFrames, sourceChannels));
    copy(converted.data(), source, sourceFrames, sourceChannels);
    convertSameType(destination, destinationFrames, destinationChannels, converted.data(), sourceFrames,
                    sourceChannels);
}

} // namespace

void changeChannels(float* destination, unsigned int destinationChannels, float const* source,
                    unsigned int sourceChannels, unsigned int frameCount)
{
    changeChannelsOf(destination, destinationChannels, source, sourceChannels, frameCount);
}

void changeChannels(short* destination, unsigned int destinationChannels, short const* source,
                    unsigned int sourceChannels, unsigned int frameCount)
{
    changeChannelsOf(destination, destinationChannels, source, sourceChannels, frameCount);
}

void resample(float* destination, unsigned int destinationFrames, float const* source, unsigned int sourceFrames,
              unsigned int channelCount)
{
    resampleOf(destination, destinationFrames, source, sourceFrames, channelCount);
}

void resample(short* destination, unsigned int destinationFrames, short const* source, unsigned int sourceFrames,
              unsigned int channelCount)
{
    resampleOf(destination, destinationFrames, source, sourceFrames, channelCount);
}

// With equal frame and channel counts this ends as a plain move of the samples, or as nothing when
// both buffers are the same.
void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels, float const* source,
             unsigned int sourceFrames, unsigned int sourceChannels)
{
    convertSameType(destination, destinationFrames, destinationChannels, source, sourceFrames, sourceChannels);
}

void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels, short const* source,
             unsigned int sourceFrames, unsigned int sourceChannels)
{
    convertOtherType(destination, destinationFrames, destinationChannels, source, sourceFrames, sourceChannels);
}

void convert(short* destination, unsigned int destinationFrames, unsigned int destinationChannels, float const* source,
             unsigned int sourceFrames, unsigned int sourceChannels)
{
    convertOtherType(destination, destinationFrames, destinationChannels, source, sourceFrames, sourceChannels);
}

// Stays in shorts throughout, so no scaling by 32767 takes place; interpolated values are
// truncated toward zero.
void convert(short* destination, unsigned int destinationFrames, unsigned int destinationChannels, short const* source,
             unsigned int sourceFrames, unsigned int sourceChannels)
{
    convertSameType(destination, destinationFrames, destinationChannels, source, sourceFrames, sourceChannels);
}

// The workers expect interleaved samples, so the separate channel buffers are merged first; each
// of the sourceChannels buffers must hold sourceFrames floats.
void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels,
             AudioBuffer const* buffers, unsigned int sourceFrames, unsigned int sourceChannels)
{
    if (destinationChannels == 0 || sourceChannels == 0 || destinationFrames == 0 || sourceFrames == 0) {
        return;
    }
    std::vector<float> interleaved(valueCount(sourceFrames, sourceChannels));
    copy(interleaved.data(), buffers, sourceFrames, sourceChannels);
    convertSameType(destination, destinationFrames, destinationChannels, interleaved.data(), sourceFrames,
                    sourceChannels);
}

// 20 ms at 44100 make 882 frames. The division truncates toward zero, so 1 ms gives 44, not 44.1.
std::int64_t durToSamples(std::chrono::milliseconds duration, unsigned int rate)
{
    return std::int64_t(duration.count()) * std::int64_t(rate) / 1000;
}

std::int64_t durToSamples(std::chrono::microseconds duration, unsigned int rate)
{
    return std::int64_t(duration.count()) * std::int64_t(rate) / 1000000;
}

// A rate of 0 gives 0 in place of a division by zero. Truncation can lose time on a round trip: 1
// ms at 44100 is 44 frames, which come back as 0 ms.
std::chrono::milliseconds samplesToMilliSecs(unsigned int frameCount, unsigned int rate)
{
    if (rate == 0) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::milliseconds(std::int64_t(frameCount) * 1000 / std::int64_t(rate));
}

std::chrono::microseconds samplesToMicSecs(unsigned int frameCount, unsigned int rate)
{
    if (rate == 0) {
        return std::chrono::microseconds(0);
    }
    return std::chrono::microseconds(std::int64_t(frameCount) * 1000000 / std::int64_t(rate));
}

// The first factor is widened, so the whole product is formed in 64 bits: 1000 frames of 4 bytes
// in 2 channels are 8000.
std::uint64_t samplesToBytes(unsigned int frameCount, unsigned long bytesPerSample, unsigned int channelCount)
{
    return std::uint64_t(frameCount) * bytesPerSample * channelCount;
}

// Gives the highest signed sample of one channel, starting from 0: 0.2, -0.9 and 0.5 give 0.5, and
// an empty block gives 0. channel must be below channelCount.
float detect_volume(float const* block, unsigned int frameCount, unsigned int channelCount, unsigned int channel)
{
    float peak = 0.0f;
    for (std::size_t k = 0; k < frameCount; ++k) {
        float const sample = block[channel + k * channelCount];
        if (sample > peak) {
            peak = sample;
        }
    }
    return peak;
}

} // namespace core::audio::helpers
