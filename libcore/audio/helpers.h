#pragma once

#include <chrono>
#include <cstdint>

namespace core::audio {

// One channel of non-interleaved sound as capture delivers it: the same layout as the CoreAudio record, so that
// capture code can hand its buffer list straight through.
struct AudioBuffer
{
    unsigned int mNumberChannels;
    unsigned int mDataByteSize;
    void* mData;
};

} // namespace core::audio

namespace core::audio::helpers {

// Sample-buffer operations of the audio engine. Buffers hold frameCount x channelCount interleaved values; sizes are
// always frames. 16-bit samples scale by 32767 both ways, so -32768 is never produced from a float.
// The copy, fill, scale and weighted combine below refuse a null buffer with values to process with
// std::invalid_argument; the other operations trust their caller.

// Converts signed 16-bit samples to floats (each divided by 32767).
void copy(float* destination, short const* source, unsigned int frameCount, unsigned int channelCount);
void copy(float* destination, float const* source, unsigned int frameCount, unsigned int channelCount);
void copy(short* destination, short const* source, unsigned int frameCount, unsigned int channelCount);
// Floats to 16 bits: -1 and below give -32767, 1 and above 32767, the rest x 32767 truncated toward zero.
void copy(short* destination, float const* source, unsigned int frameCount, unsigned int channelCount);
// Interleaves one float buffer per channel.
void copy(float* destination, AudioBuffer const* buffers, unsigned int frameCount, unsigned int channelCount);
void fill(float* destination, unsigned int frameCount, unsigned int channelCount, float value);
void zero(float* destination, unsigned int frameCount, unsigned int channelCount);
// destination[i] = source[i] x factor; source and destination may be the same buffer.
void scale(float const* source, float* destination, unsigned int frameCount, unsigned int channelCount, float factor);
// output[i] = first[i] + second[i]; output may be one of the inputs.
void combine(float* output, float const* first, float const* second, unsigned int frameCount,
             unsigned int channelCount);
// output[i] = first[i] x firstWeight + second[i] x secondWeight; output may be one of the inputs.
void combine(float* output, float const* first, float const* second, unsigned int frameCount, unsigned int channelCount,
             float firstWeight, float secondWeight);
// output[i] = mix[i] - part[i]: takes one signal back out of a mix.
void uncombine(float* output, float const* mix, float const* part, unsigned int frameCount, unsigned int channelCount);
// Stereo only: both channels of every frame become left + right (the sum); may run in place.
void makeChannelsEqual(float* destination, float const* source, unsigned int frameCount);

// Output channel c takes input channel c modulo the input's channel count: mono to stereo duplicates, stereo to
// mono keeps the left channel. Nothing is mixed.
void changeChannels(float* destination, unsigned int destinationChannels, float const* source,
                    unsigned int sourceChannels, unsigned int frameCount);
void changeChannels(short* destination, unsigned int destinationChannels, short const* source,
                    unsigned int sourceChannels, unsigned int frameCount);

// Linear interpolation between neighbouring frames, without filtering; the last input frame is held.
void resample(float* destination, unsigned int destinationFrames, float const* source, unsigned int sourceFrames,
              unsigned int channelCount);
void resample(short* destination, unsigned int destinationFrames, short const* source, unsigned int sourceFrames,
              unsigned int channelCount);

// Type, channel count and length in one call; the rate conversion runs on the smaller channel count.
void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels, float const* source,
             unsigned int sourceFrames, unsigned int sourceChannels);
void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels, short const* source,
             unsigned int sourceFrames, unsigned int sourceChannels);
void convert(short* destination, unsigned int destinationFrames, unsigned int destinationChannels, float const* source,
             unsigned int sourceFrames, unsigned int sourceChannels);
void convert(short* destination, unsigned int destinationFrames, unsigned int destinationChannels, short const* source,
             unsigned int sourceFrames, unsigned int sourceChannels);
void convert(float* destination, unsigned int destinationFrames, unsigned int destinationChannels,
             AudioBuffer const* buffers, unsigned int sourceFrames, unsigned int sourceChannels);

// Durations and sizes, truncating, in signed 64-bit arithmetic.
std::int64_t durToSamples(std::chrono::milliseconds duration, unsigned int rate);
std::int64_t durToSamples(std::chrono::microseconds duration, unsigned int rate);
std::chrono::milliseconds samplesToMilliSecs(unsigned int frameCount, unsigned int rate);
std::chrono::microseconds samplesToMicSecs(unsigned int frameCount, unsigned int rate);
std::uint64_t samplesToBytes(unsigned int frameCount, unsigned long bytesPerSample, unsigned int channelCount);

// The largest value of one channel, starting from 0: the largest signed value, not the largest magnitude, so a
// block that only swings below zero gives 0.
float detect_volume(float const* block, unsigned int frameCount, unsigned int channelCount, unsigned int channel);

} // namespace core::audio::helpers
