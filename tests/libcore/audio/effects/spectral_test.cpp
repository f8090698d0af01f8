#include "libcore/audio/helpers/spectral.h"
#include "tests/libcore/audio/effects/signal_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace helpers = core::audio::helpers;

namespace {

TEST(AudioSpectral, SmallTransformsAreUnscaledBothWays)
{
    struct Case
    {
        float sign;
        std::vector<float> in;
        std::vector<float> out;
    } const cases[] = {
        {-1.0f, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0}},
        {-1.0f, {1, 0, 1, 0, 1, 0, 1, 0}, {4, 0, 0, 0, 0, 0, 0, 0}},
        // The inverse does not divide by n.
        {1.0f, {4, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 4, 0, 4, 0, 4, 0}},
        // (0, 1, 0, 0) forward is e^(-i pi k / 2): 1, -i, -1, i; the inverse turns the other way.
        {-1.0f, {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, -1, -1, 0, 0, 1}},
        {1.0f, {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 1, -1, 0, 0, -1}},
        // Two points have no bit reversal to do; one point is left as it is.
        {-1.0f, {3, 1, 1, 2}, {4, 3, 2, -1}},
        {-1.0f, {5, 7}, {5, 7}},
    };
    for (Case const& c : cases) {
        std::vector<float> data = c.in;
        fft(data.data(), static_cast<unsigned int>(data.size() / 2), c.sign);
        for (std::size_t i = 0; i < data.size(); ++i) {
            EXPECT_NEAR(data[i], c.out[i], 1e-6) << "sign " << c.sign << " value " << i;
        }
    }
}

TEST(AudioSpectral, LargeTransformMatchesADirectDft)
{
    // A 1024-point transform against a direct DFT in double precision: any fault of the bit reversal or of the
    // twiddle factors of a late stage shows in some bin.
    unsigned int const n = 1024;
    std::vector<float> data(2 * n);
    std::srand(7);
    for (float& v : data) {
        v = static_cast<float>(std::rand()) / RAND_MAX - 0.5f;
    }
    std::vector<float> const input = data;
    helpers::fourier_transform(data.data(), n);
    double worst = 0.0;
    for (unsigned int k = 0; k < n; ++k) {
        std::complex<double> sum;
        for (unsigned int j = 0; j < n; ++j) {
            sum += std::complex<double>(input[2 * j], input[2 * j + 1]) *
                   std::polar(1.0, -2.0 * signal_tools::kPi * double(k) * double(j) / n);
        }
        worst = std::max(worst, std::abs(sum - std::complex<double>(data[2 * k], data[2 * k + 1])));
    }
    EXPECT_LT(worst, 1e-3);

    // Back again: n times the input.
    helpers::inverse_fourier_transform(data.data(), n);
    for (unsigned int i = 0; i < 2 * n; ++i) {
        ASSERT_NEAR(data[i], input[i] * n, 5e-3) << i;
    }
}

TEST(AudioSpectral, WindowsUseTheirOwnConstants)
{
    struct Case
    {
        char const* name;
        void (*fn)(float*, float const*, unsigned int, unsigned int);
        std::vector<float> weights; // over 4 frames
    } const cases[] = {
        // 6.28 is not 2 pi, so the weights are off the textbook ones by a little.
        {"hamming", helpers::hamming_window, {0.0f, 0.4996f, 1.0f, 0.5012f}},
        {"blackman", helpers::blackman_window, {0.0f, 0.3396f, 1.0f, 0.3412f}},
        {"triangular", helpers::triangular_window, {0.0f, 0.5f, 1.0f, 0.5f}},
    };
    for (Case const& c : cases) {
        // Two channels of 3.0: every sample of frame i is scaled by w(i).
        std::vector<float> block(8, 3.0f);
        c.fn(block.data(), nullptr, 4, 2);
        for (unsigned int i = 0; i < 4; ++i) {
            EXPECT_NEAR(block[2 * i], 3.0f * c.weights[i], 3e-4) << c.name << " frame " << i;
            EXPECT_EQ(block[2 * i], block[2 * i + 1]) << c.name << " frame " << i;
        }
        // Zero frames or zero channels touch nothing.
        std::vector<float> untouched(8, 3.0f);
        c.fn(untouched.data(), untouched.data(), 0, 2);
        c.fn(untouched.data(), untouched.data(), 4, 0);
        EXPECT_EQ(untouched, std::vector<float>(8, 3.0f)) << c.name;
    }
}

TEST(AudioSpectral, WindowObjectAndModulate)
{
    helpers::Window window(helpers::hamming_window, 4, 2);
    EXPECT_EQ(window.sampleCount(), 4u);
    EXPECT_EQ(window.channels(), 2u);
    std::vector<float> const src = {2, 2, 2, 2, 2, 2, 2, 2};
    std::vector<float> dst(8, -1.0f);
    window.process(dst.data(), src.data());
    EXPECT_NEAR(dst[2], 2.0f * 0.4996f, 3e-4);
    EXPECT_NEAR(dst[5], 2.0f, 1e-5);
    EXPECT_EQ(dst[0], 0.0f);

    EXPECT_THROW(helpers::Window(helpers::WindowFunction(), 4, 2), std::bad_function_call);

    std::vector<float> const a = {1, 2, 3, -4};
    std::vector<float> const b = {0.5f, -1, 2, 2};
    std::vector<float> out(4);
    helpers::modulate(out.data(), a.data(), b.data(), 2, 2);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -2, 6, -8}));
}

// Records every hop and leaves the spectrum alone.
struct RecordingReceiver : helpers::SpectrumReceiver
{
    std::vector<unsigned int> hops;
    std::vector<unsigned int> channels;
    void processSpectrum(float*, unsigned int frameSize, unsigned int channel, unsigned int frames) override
    {
        EXPECT_EQ(frameSize, 1024u);
        channels.push_back(channel);
        if (channel == 0) {
            hops.push_back(frames);
        }
    }
};

TEST(AudioSpectral, AnalyzerCutsAMixBlockIntoFourHops)
{
    RecordingReceiver receiver;
    helpers::SpectrumAnalyzer analyzer(&receiver, 1024, 2);
    std::vector<float> block(882 * 2, 0.25f);
    analyzer.analyze(block.data(), block.data(), 882);
    EXPECT_EQ(receiver.hops, (std::vector<unsigned int>{220, 221, 220, 221}));
    EXPECT_EQ(receiver.channels, (std::vector<unsigned int>{0, 1, 0, 1, 0, 1, 0, 1}));

    // A block no longer than a hop is one hop; an empty block is none.
    receiver.hops.clear();
    analyzer.analyze(block.data(), block.data(), 256);
    analyzer.analyze(block.data(), block.data(), 0);
    analyzer.analyze(block.data(), block.data(), 257);
    EXPECT_EQ(receiver.hops, (std::vector<unsigned int>{256, 128, 129}));
}

TEST(AudioSpectral, UntouchedSpectrumGivesTheInputOneFrameLateAndScaled)
{
    RecordingReceiver receiver;
    helpers::SpectrumAnalyzer analyzer(&receiver, 1024, 2);
    // Left a tone, right another one: the channels are analysed apart.
    std::size_t const frames = 8192;
    std::vector<float> input(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        input[2 * i] = static_cast<float>(0.5 * std::sin(2 * signal_tools::kPi * 440.0 * double(i) / 44100.0));
        input[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * signal_tools::kPi * 3000.0 * double(i) / 44100.0));
    }
    // In place, in blocks of 1024 frames so that every hop is 256 frames.
    std::vector<float> output = input;
    for (std::size_t at = 0; at < frames; at += 1024) {
        analyzer.analyze(output.data() + 2 * at, output.data() + 2 * at, 1024);
    }
    for (std::size_t i = 0; i < 1024 * 2; ++i) {
        // Silent but for the transforms' rounding over the zeros of the window.
        ASSERT_NEAR(output[i], 0.0f, 1e-6) << "the first frame size of output is silence, at " << i;
    }
    // The squared window summed over the four overlapping hops, times 4 m / n^2.
    for (std::size_t i = 2048; i < frames; ++i) {
        for (std::size_t c = 0; c < 2; ++c) {
            ASSERT_NEAR(output[2 * i + c], 1.5008f * input[2 * (i - 1024) + c], 2e-4) << "frame " << i << " ch " << c;
        }
    }
}

TEST(AudioSpectral, AnalyzerRefusesFrameSizesItCannotTransform)
{
    RecordingReceiver receiver;
    for (unsigned int size : {0u, 2u, 3u, 1000u}) {
        EXPECT_THROW(helpers::SpectrumAnalyzer(&receiver, size, 2), std::invalid_argument) << size;
    }
    EXPECT_THROW(helpers::SpectrumAnalyzer(&receiver, 1024, 0), std::invalid_argument);
}

// The value one draw of the generators gives after srand(seed), taken from the C library directly.
std::vector<float> drawsAfter(unsigned int seed, int count)
{
    std::srand(seed);
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(1.0f - static_cast<float>(std::rand()) / 1073741824.0f);
    }
    return out;
}

TEST(AudioSpectral, NoiseAddsOneValuePerFrameToEveryChannel)
{
    std::vector<float> const draws = drawsAfter(11, 3);
    std::vector<float> block(6, 1.0f);
    std::srand(11);
    helpers::white_noise(block.data(), 3, 2, 0.1f);
    for (int i = 0; i < 3; ++i) {
        // Added to what the block held, the same in left and right.
        EXPECT_FLOAT_EQ(block[2 * i], 1.0f + draws[i] * 0.1f) << i;
        EXPECT_EQ(block[2 * i], block[2 * i + 1]) << i;
    }

    // Brown and pink start from a silent filter on every call: the first frame is the first section's step.
    std::vector<float> brown(4, 0.0f);
    std::srand(11);
    helpers::brown_noise(brown.data(), 2, 2, 1.0f);
    EXPECT_FLOAT_EQ(brown[0], draws[0] * 0.014139473f);
    EXPECT_FLOAT_EQ(brown[2], brown[0] * 0.9858605f + draws[1] * 0.014139473f);
    std::vector<float> again(4, 0.0f);
    std::srand(11);
    helpers::brown_noise(again.data(), 2, 2, 1.0f);
    EXPECT_EQ(again, brown);

    std::vector<float> pink(2, 0.0f);
    std::srand(11);
    helpers::pink_noise(pink.data(), 1, 2, 1.0f);
    float const gainSum = 0.029591f + 0.032534f + 0.048056f + 0.090579f + 0.10899f + 0.255784f;
    EXPECT_NEAR(pink[0], draws[0] * gainSum, 1e-6);

    // With no channels the draws are still made.
    std::srand(11);
    helpers::white_noise(nullptr, 2, 0, 1.0f);
    EXPECT_FLOAT_EQ(1.0f - static_cast<float>(std::rand()) / 1073741824.0f, draws[2]);
}

TEST(AudioSpectral, ClickProbabilityCountsInWholePercents)
{
    struct Case
    {
        float probability;
        double lowShare;
        double highShare;
    } const cases[] = {
        // 0 still clicks on one frame in a hundred (t <= 0), 0.99 and above on every frame.
        {0.0f, 0.006, 0.014},
        {0.5f, 0.48, 0.54},
        {0.99f, 1.0, 1.0},
        {2.0f, 1.0, 1.0},
    };
    unsigned int const frames = 100000;
    for (Case const& c : cases) {
        std::vector<float> block(frames, 0.0f);
        std::srand(3);
        helpers::clicks_noise(block.data(), frames, 1, 1.0f, c.probability);
        unsigned int clicks = 0;
        for (float v : block) {
            clicks += v != 0.0f ? 1 : 0;
        }
        double const share = double(clicks) / frames;
        EXPECT_GE(share, c.lowShare - 1e-4) << c.probability;
        EXPECT_LE(share, c.highShare) << c.probability;
    }
}

} // namespace
