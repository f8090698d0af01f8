/*
 * Cuts interleaved sound into short overlapping spectra, lets a receiver change them and adds the
 * results back together as sound; window shapes and noise sources complete the set. analyze splits
 * a block into hops, and processOne feeds each hop to the input history, delivers output gathered
 * by earlier hops, then takes every channel through the forward transform, the receiver and the
 * inverse transform. The input history and the output accumulator carry over between calls, so one
 * analyser serves one continuous stream, in order. The transforms leave their gain in the data,
 * and processOne removes it.
 */
#include "libcore/audio/helpers/spectral.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

// Puts the values in bit-reversed order, then merges runs of 1, 2, 4 and so on into runs twice as
// long. A forward pass followed by an inverse one returns the data multiplied by n.
void fft(float* data, unsigned int n, float sign)
{
    // True from n = 3 on; one or two values are already in bit-reversed order.
    if (2 * n > 5) {
        unsigned int bits = 0;
        while ((1u << bits) < n) {
            ++bits;
        }
        for (unsigned int j = 1; j + 1 < n; ++j) {
            unsigned int partner = 0;
            for (unsigned int b = 0; b < bits; ++b) {
                partner |= ((j >> b) & 1u) << (bits - 1 - b);
            }
            // Swapping only towards a higher partner moves each pair once: with n = 8, index 1
            // (001) swaps with 4 (100), and index 4 is then left alone. Without the test the
            // second swap would undo the first.
            if (partner > j) {
                std::swap(data[2 * j], data[2 * partner]);
                std::swap(data[2 * j + 1], data[2 * partner + 1]);
            }
        }
    }
    // Base-2 logarithm by way of natural ones; the added 0.5 keeps a result just under a whole
    // number from being truncated to one stage too few, so 1024 gives 10.
    auto const stages = static_cast<unsigned int>(logf(static_cast<float>(n)) / 0.6931472f + 0.5f);
    for (unsigned int s = 0; s < stages; ++s) {
        unsigned int const h = 1u << s;
        float const angle = 3.1415927f / static_cast<float>(h);
        float const sn = sinf(angle);
        float const cs = cosf(angle);
        float wr = 1.0f;
        float wi = 0.0f;
        for (unsigned int m = 0; m < h; ++m) {
            for (unsigned int j = m; j < n; j += 2 * h) {
                float* a = data + 2 * j;
                float* b = data + 2 * (j + h);
                float const tr = wr * b[0] - wi * b[1];
                float const ti = wr * b[1] + wi * b[0];
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
            // Rotates the factor by one more angle step, which avoids a sine and cosine for each
            // m. nr is needed because wi is still computed from the old wr.
            float const nr = wr * cs - wi * sign * sn;
            wi = wr * sign * sn + wi * cs;
            wr = nr;
        }
    }
}

namespace core::audio::helpers {
namespace {

float draw()
{
    // rand() lies in [0, 2^31), so the value lies in (-1, 1].
    return 1.0f - static_cast<float>(rand()) / 1073741824.0f;
}

// Multiplies what dst already holds, so a buffer of ones turns into the window itself; the
// FourierTransformation and Window constructors rely on that.
template <typename Weight> void applyWindow(float* dst, unsigned int frames, unsigned int channels, Weight weight)
{
    if (frames == 0 || channels == 0) {
        return;
    }
    for (unsigned int i = 0; i < frames; ++i) {
        float const w = weight(static_cast<float>(i), static_cast<float>(frames));
        for (unsigned int c = 0; c < channels; ++c) {
            dst[std::size_t(i) * channels + c] *= w;
        }
    }
}

void addPerFrame(float* block, unsigned int frames, unsigned int channels, unsigned int frame, float value)
{
    for (unsigned int c = 0; c < channels; ++c) {
        block[std::size_t(frame) * channels + c] += value;
    }
}

} // namespace

void fourier_transform(float* data, unsigned int n)
{
    fft(data, n, -1.0f);
}

void inverse_fourier_transform(float* data, unsigned int n)
{
    fft(data, n, 1.0f);
}

FourierTransformation::FourierTransformation(unsigned int frameSize)
    : m_frameSize(frameSize), m_window(frameSize, 1.0f), m_scratch(2 * std::size_t(frameSize), 0.0f)
{
    hamming_window(m_window.data(), m_window.data(), frameSize, 1);
}

void FourierTransformation::directTransform(float* spectrum, float const* block, unsigned int step,
                                            unsigned int channel) const
{
    for (unsigned int i = 0; i < m_frameSize; ++i) {
        spectrum[2 * i] = block[channel + std::size_t(i) * step] * m_window[i];
        spectrum[2 * i + 1] = 0.0f;
    }
    fft(spectrum, m_frameSize, -1.0f);
}

// Works on a copy because fft overwrites its input and the caller's spectrum must stay intact. The
// copy lives in a member, so calls on one object must not overlap in time.
void FourierTransformation::inverseTransform(float* block, float const* spectrum, unsigned int step,
                                             unsigned int channel)
{
    std::copy(spectrum, spectrum + m_scratch.size(), m_scratch.begin());
    fft(m_scratch.data(), m_frameSize, 1.0f);
    for (unsigned int i = 0; i < m_frameSize; ++i) {
        block[channel + std::size_t(i) * step] += m_scratch[2 * i] * m_window[i];
    }
}

SpectrumAnalyzer::SpectrumAnalyzer(SpectrumReceiver* receiver, unsigned int frameSize, unsigned int channels)
    : m_receiver(receiver), m_transform(frameSize), m_input(frameSize, channels), m_output(frameSize, channels),
      m_spectrum(2 * std::size_t(frameSize), 0.0f), m_channels(channels), m_frameSize(frameSize)
{
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992. Below 4 the quarter-frame hop in analyze would be 0 and become a divisor.
    if (frameSize < 4 || (frameSize & (frameSize - 1)) != 0) {
        throw std::invalid_argument("Frame size must be a power of two of at least 4");
    }
    if (channels == 0) {
        throw std::invalid_argument("Channel count must be more then 0");
    }
}

void SpectrumAnalyzer::analyze(float* out, float const* in, unsigned int frames)
{
    unsigned int const hop = m_frameSize / 4;
    auto const pieces = static_cast<unsigned int>(std::ceil(static_cast<float>(frames) / static_cast<float>(hop)));
    unsigned int start = 0;
    for (unsigned int k = 0; k < pieces; ++k) {
        // Spreads the frames evenly instead of leaving a short last hop: 882 frames with a frame
        // size of 1024 give 4 pieces ending at 220, 441, 661 and 882. The 64-bit product cannot
        // overflow, and the last end is exactly frames.
        auto const end = static_cast<unsigned int>(std::uint64_t(frames) * (k + 1) / pieces);
        std::size_t const offset = std::size_t(start) * m_channels;
        processOne(out + offset, in + offset, end - start);
        start = end;
    }
}

void SpectrumAnalyzer::processOne(float* out, float const* in, unsigned int frames)
{
    // A hop longer than the frame would read past the accumulator; such a hop is made of frame-long ones.
    while (frames > m_frameSize) {
        processOne(out, in, m_frameSize);
        out += std::size_t(m_frameSize) * m_channels;
        in += std::size_t(m_frameSize) * m_channels;
        frames -= m_frameSize;
    }
    // The input is taken in before out is written, which is what allows both to be the same
    // buffer.
    m_input.pushAndShift(in, frames);
    // For a full hop this is 1 / frame size, cancelling the transform gain: 256 frames at 1024
    // give 1/1024. Shorter hops overlap more often, so the factor shrinks with them: 128 frames
    // give 1/2048.
    float const scale = 4.0f * static_cast<float>(frames) / (static_cast<float>(m_frameSize) * m_frameSize);
    std::size_t const count = std::size_t(frames) * m_channels;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = m_output.samples()[i] * scale;
    }
    // Must come after the copy above and before the loop below, so that delivered frames make way
    // and the new spectra are added at their new position.
    m_output.pushAndShift(0.0f, frames);
    // All channels share m_spectrum, so each one finishes its round trip before the next begins.
    for (unsigned int c = 0; c < m_channels; ++c) {
        m_transform.directTransform(m_spectrum.data(), m_input.samples(), m_channels, c);
        m_receiver->processSpectrum(m_spectrum.data(), m_frameSize, c, frames);
        m_transform.inverseTransform(m_output.samples(), m_spectrum.data(), m_channels, c);
    }
}

// The constant is 6.28 rather than 2 pi and the denominator N rather than N - 1: the spectral effects were tuned
// with these windows, and the resynthesis gain they give is part of their sound.
void hamming_window(float* dst, float const*, unsigned int frames, unsigned int channels)
{
    // A raised cosine that starts at 0, the shape usually called Hann: 4 frames give about 0, 0.5,
    // 1, 0.5. Applied on the way in and out at quarter-frame hops, its squares add up to about
    // 1.5.
    applyWindow(dst, frames, channels, [](float i, float n) { return 0.5f - 0.5f * cosf(6.28f * i / n); });
}

void blackman_window(float* dst, float const*, unsigned int frames, unsigned int channels)
{
    applyWindow(dst, frames, channels, [](float i, float n) {
        float const a = 6.28f / n;
        return 0.42f - 0.5f * cosf(a * i) + 0.08f * cosf(2.0f * a * i);
    });
}

void triangular_window(float* dst, float const*, unsigned int frames, unsigned int channels)
{
    // Rises from 0 to 1 at the middle and falls again without returning to 0: 4 frames give 0,
    // 0.5, 1, 0.5.
    applyWindow(dst, frames, channels, [](float i, float n) { return 1.0f - std::fabs(1.0f - 2.0f * i / n); });
}

Window::Window(WindowFunction const& fn, unsigned int frames, unsigned int channels)
    : m_block(std::size_t(frames) * channels, 1.0f), m_frames(frames), m_channels(channels)
{
    fn(m_block.data(), m_block.data(), frames, channels);
}

void Window::process(float* dst, float const* src) const
{
    for (std::size_t i = 0; i < m_block.size(); ++i) {
        dst[i] = src[i] * m_block[i];
    }
}

void modulate(float* dst, float const* a, float const* b, unsigned int frames, unsigned int channels)
{
    std::size_t const count = std::size_t(frames) * channels;
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] = a[i] * b[i];
    }
}

void white_noise(float* block, unsigned int frames, unsigned int channels, float amplitude)
{
    for (unsigned int i = 0; i < frames; ++i) {
        addPerFrame(block, frames, channels, i, draw() * amplitude);
    }
}

void brown_noise(float* block, unsigned int frames, unsigned int channels, float amplitude)
{
    float s = 0.0f;
    for (unsigned int i = 0; i < frames; ++i) {
        // The two factors add up to about 1, so the smoothed value stays within the amplitude. It
        // restarts from 0 on each call.
        s = s * 0.9858605f + draw() * amplitude * 0.014139473f;
        addPerFrame(block, frames, channels, i, s);
    }
}

void pink_noise(float* block, unsigned int frames, unsigned int channels, float amplitude)
{
    static constexpr float poles[6] = {0.997f, 0.985f, 0.95f, 0.85f, 0.62f, 0.25f};
    static constexpr float gains[6] = {0.029591f, 0.032534f, 0.048056f, 0.090579f, 0.10899f, 0.255784f};
    float state[6] = {};
    for (unsigned int i = 0; i < frames; ++i) {
        float const w = draw() * amplitude;
        float v = 0.0f;
        for (int k = 0; k < 6; ++k) {
            // Six smoothing filters of different speed run on the same draw and are summed. The
            // sum is not held within the amplitude: a constant w would settle near 14 times w. The
            // filters start from 0 on each call.
            state[k] = state[k] * poles[k] + w * gains[k];
            v += state[k];
        }
        addPerFrame(block, frames, channels, i, v);
    }
}

void clicks_noise(float* block, unsigned int frames, unsigned int channels, float amplitude, float probability)
{
    auto const threshold = static_cast<int>(probability * 100.0f);
    for (unsigned int i = 0; i < frames; ++i) {
        int const t = rand() % 100;
        // The comparison includes the threshold, so probability 0.25 passes 26 of the 100 values
        // of t, and probability 0 still passes t = 0.
        if (t <= threshold) {
            addPerFrame(block, frames, channels, i, draw() * amplitude);
        }
    }
}

} // namespace core::audio::helpers
