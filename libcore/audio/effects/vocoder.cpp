/*
 * Shapes a looping carrier with the voice by way of the spectrum. process hands each block to the
 * analyzer, which calls back processSpectrum with the voice's spectrum for one channel; there the
 * carrier's spectrum, scaled bin by bin with the voice's magnitude, takes its place.
 */
#include "libcore/audio/effects/vocoder.h"

#include "libcore/audio/helpers/spectral.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace core::audio::effects {
namespace {

constexpr unsigned int kFrameSize = 1024;

} // namespace

struct Vocoder::Impl : helpers::SpectrumReceiver
{
    Impl(float const* carrierFrames, unsigned int frames)
        : carrier(carrierFrames, carrierFrames + std::size_t(frames) * 2), carrierFrameCount(frames),
          analyzer(this, kFrameSize, 2), transform(kFrameSize), carrierBlock(std::size_t(kFrameSize) * 2),
          carrierSpectrum(std::size_t(kFrameSize) * 2)
    {}

    void processSpectrum(float* spectrum, unsigned int, unsigned int channel, unsigned int frames) override
    {
        // The frame of carrier under the voice's frame, continued from the carrier's start where it runs out.
        std::size_t const first = std::min<std::size_t>(kFrameSize, carrierFrameCount - position);
        // With 1500 carrier frames and position 1000, 500 frames come from the end and 524 from
        // the start.
        std::copy_n(carrier.begin() + static_cast<std::ptrdiff_t>(2 * position), 2 * first, carrierBlock.begin());
        std::copy_n(carrier.begin(), 2 * (kFrameSize - first),
                    carrierBlock.begin() + static_cast<std::ptrdiff_t>(2 * first));
        transform.directTransform(carrierSpectrum.data(), carrierBlock.data(), 2, channel);
        for (unsigned int k = 0; k < kFrameSize / 2; ++k) {
            float const re = spectrum[2 * k];
            float const im = spectrum[2 * k + 1];
            // The voice's phase is dropped; the result keeps the phase of the carrier's bin.
            float const magnitude = 0.25f * std::sqrt(re * re + im * im);
            spectrum[2 * k] = carrierSpectrum[2 * k] * magnitude;
            spectrum[2 * k + 1] = carrierSpectrum[2 * k + 1] * magnitude;
        }
        // Clears bins 512 to 1023, the half that the loop above does not fill.
        std::fill(spectrum + kFrameSize, spectrum + 2 * kFrameSize, 0.0f);
        // Both channels must see the same stretch of carrier, so the position moves on after
        // channel 1, which has to come last.
        if (channel == 1) {
            position = (position + frames) % carrierFrameCount;
        }
    }

    std::vector<float> carrier;
    std::size_t carrierFrameCount;
    std::size_t position = 0;
    helpers::SpectrumAnalyzer analyzer;
    helpers::FourierTransformation transform;
    std::vector<float> carrierBlock;
    std::vector<float> carrierSpectrum;
};

Vocoder::Vocoder(float const* carrier, unsigned int frames)
{
    // With at least one full frame of carrier, a block wraps at most once and the modulo in
    // processSpectrum never divides by zero.
    if (frames < kFrameSize) {
        throw std::invalid_argument("Wave sample count must be more then 1024");
    }
    d = std::make_unique<Impl>(carrier, frames);
}

Vocoder::~Vocoder() = default;

void Vocoder::process(float* dst, float const* src, unsigned int frames)
{
    d->analyzer.analyze(dst, src, frames);
}

} // namespace core::audio::effects
