#pragma once

#include "libcore/audio/sliding_buffer.h"

#include <functional>
#include <vector>

// Transforms n complex values (2n floats, real and imaginary parts interleaved) in place. sign -1 is the forward
// transform, +1 the inverse; neither direction scales the result. n must be a power of two.
void fft(float* data, unsigned int n, float sign);

namespace core::audio::helpers {

void fourier_transform(float* data, unsigned int n);
void inverse_fourier_transform(float* data, unsigned int n);

// A transform of frameSize values with a window applied on the way in and on the way out, so that overlapping frames
// resynthesise by overlap-add.
class FourierTransformation
{
public:
    explicit FourierTransformation(unsigned int frameSize);

    unsigned int frameSize() const { return m_frameSize; }

    // spectrum[i] = block[channel + i x step] x window[i] (imaginary part 0), then the forward transform.
    void directTransform(float* spectrum, float const* block, unsigned int step, unsigned int channel) const;
    // Adds the real part of the inverse transform, times the window, to block[channel + i x step].
    void inverseTransform(float* block, float const* spectrum, unsigned int step, unsigned int channel);

private:
    unsigned int m_frameSize;
    std::vector<float> m_window;
    std::vector<float> m_scratch;
};

class SpectrumReceiver
{
public:
    virtual ~SpectrumReceiver() = default;
    // Gets the frameSize complex values of the current frame of one channel and changes them in place; frames is the
    // number of new frames that entered the analysis window with this frame.
    virtual void processSpectrum(float* spectrum, unsigned int frameSize, unsigned int channel,
                                 unsigned int frames) = 0;
};

// Short-time analysis with hops of at most a quarter frame; each frame's spectrum goes to the receiver and the
// result is resynthesised by overlap-add, one frame size late.
class SpectrumAnalyzer
{
public:
    // receiver is not owned (it owns the analyser); frameSize is a power of two of at least 4.
    SpectrumAnalyzer(SpectrumReceiver* receiver, unsigned int frameSize, unsigned int channels);

    // out may equal in.
    void analyze(float* out, float const* in, unsigned int frames);
    // One hop of frames new frames.
    void processOne(float* out, float const* in, unsigned int frames);

private:
    SpectrumReceiver* m_receiver;
    FourierTransformation m_transform;
    Buffer m_input;
    Buffer m_output;
    std::vector<float> m_spectrum;
    unsigned int m_channels;
    unsigned int m_frameSize;
};

// Windows: each multiplies every sample of frame i of dst by w(i) with N = frames; src is not read.
void hamming_window(float* dst, float const* src, unsigned int frames, unsigned int channels);
void blackman_window(float* dst, float const* src, unsigned int frames, unsigned int channels);
void triangular_window(float* dst, float const* src, unsigned int frames, unsigned int channels);

using WindowFunction = std::function<void(float*, float const*, unsigned int, unsigned int)>;

// A precomputed window of frames x channels values.
class Window
{
public:
    Window(WindowFunction const& fn, unsigned int frames, unsigned int channels);

    unsigned int sampleCount() const { return m_frames; }
    unsigned int channels() const { return m_channels; }
    // dst = src x window, sample by sample.
    void process(float* dst, float const* src) const;

private:
    std::vector<float> m_block;
    unsigned int m_frames;
    unsigned int m_channels;
};

// dst = a x b, sample by sample.
void modulate(float* dst, float const* a, float const* b, unsigned int frames, unsigned int channels);

// Noise generators: one value per frame, added to every channel of that frame. They draw from the C library's
// rand(), which they never seed.
void white_noise(float* block, unsigned int frames, unsigned int channels, float amplitude);
void brown_noise(float* block, unsigned int frames, unsigned int channels, float amplitude);
void pink_noise(float* block, unsigned int frames, unsigned int channels, float amplitude);
// Clicks on about probability x 100 + 1 frames in 100.
void clicks_noise(float* block, unsigned int frames, unsigned int channels, float amplitude, float probability);

} // namespace core::audio::helpers
