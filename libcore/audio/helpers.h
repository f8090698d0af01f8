#pragma once

namespace core::audio::helpers {

// Sample-buffer operations of the audio engine. Buffers hold frameCount x channelCount interleaved values.
// A null buffer with values to process raises std::invalid_argument.

// Converts signed 16-bit samples to floats (each divided by 32767).
void copy(float* destination, short const* source, unsigned int frameCount, unsigned int channelCount);
void copy(float* destination, float const* source, unsigned int frameCount, unsigned int channelCount);
void fill(float* destination, unsigned int frameCount, unsigned int channelCount, float value);
// destination[i] = source[i] x factor; source and destination may be the same buffer.
void scale(float const* source, float* destination, unsigned int frameCount, unsigned int channelCount, float factor);
// output[i] = first[i] x firstWeight + second[i] x secondWeight; output may be one of the inputs.
void combine(float* output, float const* first, float const* second, unsigned int frameCount, unsigned int channelCount,
             float firstWeight, float secondWeight);

} // namespace core::audio::helpers
