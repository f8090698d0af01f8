/*
 * Drives the voice effects with tones, ramps, impulses and constant levels, then checks the
 * resulting stereo signal against levels, lags or echo positions worked out beforehand. Buffers
 * hold interleaved left and right samples, so a frame is two floats, and process takes a count of
 * frames while the vectors count samples. Effects keep history between calls, which is why a test
 * builds a new object for a new case and feeds long signals in order, block by block. Many of the
 * calls pass one buffer as both source and destination, so working in place is part of what is
 * checked. The expected frame numbers come from 44100 Hz, where 20 ms are 882 frames.
 */
#include "libcore/audio/effects/effect.h"
#include "libcore/audio/effects/environment.h"
#include "libcore/audio/effects/filter.h"
#include "libcore/audio/effects/flanger.h"
#include "libcore/audio/effects/monster.h"
#include "libcore/audio/effects/noise.h"
#include "libcore/audio/effects/pitch_scale.h"
#include "libcore/audio/effects/reverb_tail.h"
#include "libcore/audio/effects/sound.h"
#include "libcore/audio/effects/vocoder.h"
#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fx = core::audio::effects;
using namespace signal_tools;

namespace {

// Feeds the whole input to the effect as a single block with a separate output buffer. The effect
// keeps whatever history this leaves, so a second call on the same object continues the signal
// instead of starting over.
std::vector<float> run(fx::Effect& effect, std::vector<float> const& input)
{
    // Filled with -7 rather than zero, so that a sample the effect fails to write is not mistaken
    // for silence.
    std::vector<float> out(input.size(), -7.0f);
    effect.process(out.data(), input.data(), static_cast<unsigned int>(input.size() / 2));
    return out;
}

// Frame 0 holds the value in both channels and the rest is silence, so whatever comes out later
// shows an effect's delays and gains directly. Needs at least one frame, because the first two
// samples are written without a check.
std::vector<float> impulse(std::size_t frames, float value = 1.0f)
{
    std::vector<float> x(frames * 2, 0.0f);
    x[0] = value;
    x[1] = value;
    return x;
}

// Frames of the left channel that are not (near) zero, with their values.
std::map<std::size_t, float> nonZeroFrames(std::vector<float> const& stereo, float threshold = 1e-6f)
{
    // Keyed by frame, not by sample index, so a key can be compared directly with a delay in
    // frames.
    std::map<std::size_t, float> found;
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        if (std::fabs(stereo[2 * i]) > threshold) {
            found[i] = stereo[2 * i];
        }
    }
    return found;
}

// Has no history and reads each sample before writing the same index, so source and destination
// may be one buffer, as they can be inside a group.
struct Scale : fx::Effect
{
    float factor;
    explicit Scale(float f) : factor(f) {}
    void process(float* dst, float const* src, unsigned int frames) override
    {
        for (unsigned int i = 0; i < 2 * frames; ++i) {
            dst[i] = src[i] * factor;
        }
    }
};

// Adding does not commute with scaling, so a group that mixes this with Scale gives different
// numbers when the order is wrong.
struct AddOne : fx::Effect
{
    void process(float* dst, float const* src, unsigned int frames) override
    {
        for (unsigned int i = 0; i < 2 * frames; ++i) {
            dst[i] = src[i] + 1.0f;
        }
    }
};

TEST(AudioVoiceEffects, GroupRunsItsEffectsInOrderAndAnEmptyOneCopies)
{
    std::vector<float> const input = {1, 2, 3, 4};
    fx::Group empty;
    std::vector<float> out(4, 0.0f);
    empty.process(out.data(), input.data(), 2);
    EXPECT_EQ(out, input);

    // (x x 2 + 1) x 3: the first effect reads the input, the others work on the output.
    fx::Group chain(QSharedPointer<Scale>::create(2.0f), QSharedPointer<AddOne>::create(),
                    QSharedPointer<Scale>::create(3.0f));
    // For the first sample, 1 x 2 + 1 = 3 and 3 x 3 = 9. Run in reverse order, the chain would
    // give (1 x 3 + 1) x 2 = 8.
    chain.process(out.data(), input.data(), 2);
    EXPECT_EQ(out, (std::vector<float>{9, 15, 21, 27}));
    // The source must survive when the output is a different buffer, so the group may not use it
    // as working space.
    EXPECT_EQ(input, (std::vector<float>{1, 2, 3, 4}));

    fx::Group four(QSharedPointer<AddOne>::create(), QSharedPointer<AddOne>::create(),
                   QSharedPointer<Scale>::create(0.5f), QSharedPointer<AddOne>::create());
    std::vector<float> inPlace = input;
    // Here source and destination are the same from the first effect on: 1 becomes 2, then 3, then
    // 1.5, then 2.5.
    four.process(inPlace.data(), inPlace.data(), 2);
    EXPECT_EQ(inPlace, (std::vector<float>{2.5f, 3, 3.5f, 4}));
}

TEST(AudioVoiceEffects, FiltersShapeTonesByType)
{
    struct Case
    {
        char const* name;
        fx::Filter::Type type;
        // In decibels; 30 multiplies the level at the centre by about 31.6.
        float gain;
        double frequency;
        double lowDb; // the tone's level change, within these bounds
        double highDb;
    } const cases[] = {
        {"low-pass passes low", fx::Filter::LowPass, 0, 200, -0.5, 0.5},
        {"low-pass cuts high", fx::Filter::LowPass, 0, 8000, -40, -20},
        {"high-pass passes high", fx::Filter::HighPass, 0, 8000, -0.5, 0.5},
        {"high-pass cuts low", fx::Filter::HighPass, 0, 200, -40, -20},
        // The megaphone's peak: about +30 dB at the centre, nothing far away.
        {"peaking lifts its centre", fx::Filter::Peaking, 30, 1000, 28, 31},
        {"peaking leaves the far band", fx::Filter::Peaking, 30, 15000, -1, 1.5},
        {"notch removes its centre", fx::Filter::Notch, 0, 1000, -200, -30},
        {"notch passes the far band", fx::Filter::Notch, 0, 10000, -0.5, 0.5},
        // The gain matters to a peaking filter only.
        {"high-pass ignores its gain", fx::Filter::HighPass, -20, 8000, -0.5, 0.5},
    };
    for (Case const& c : cases) {
        // A new filter for each row, so the ringing of the previous tone cannot leak into this
        // measurement.
        fx::Filter filter(c.type, 1000, 1.0f, c.gain);
        // The amplitude is small enough that even a 30 dB lift leaves the tone near 0.32, well
        // inside the range of -1 to 1.
        std::vector<float> const tone = stereoTone(c.frequency, 16384, 0.01);
        std::vector<float> const out = run(filter, tone);
        // After the filter has settled.
        double const level =
            magnitudeAt(channel(out, 0, 8192), c.frequency) / magnitudeAt(channel(tone, 0, 8192), c.frequency);
        // The floor keeps the logarithm finite: a level of zero becomes -240 dB. That is below the
        // lowest bound in the table, -200, so complete silence fails even the notch row.
        double const db = 20.0 * std::log10(std::max(level, 1e-12));
        EXPECT_GE(db, c.lowDb) << c.name;
        EXPECT_LE(db, c.highDb) << c.name;
        EXPECT_EQ(channel(out, 0), channel(out, 1)) << c.name;
    }
    // A type outside the known ones has to be refused by the constructor itself; no sample is
    // processed here.
    EXPECT_THROW(fx::Filter(static_cast<fx::Filter::Type>(4), 1000, 1, 0), std::invalid_argument);
    EXPECT_THROW(fx::Filter(static_cast<fx::Filter::Type>(-1), 1000, 1, 0), std::invalid_argument);
}

// Reads the sweep from the signal itself: on a ramp that rises by 1 per frame, the difference
// between input and output is the delay in frames.
TEST(AudioVoiceEffects, FlangerTapSweepsBetweenNowAndItsDelay)
{
    // Both taps on the current frame: twice the input.
    fx::Flanger twice(0, 1.0f, 1, 1.0f);
    std::vector<float> const tone = stereoTone(300, 1000);
    std::vector<float> const doubled = run(twice, tone);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        ASSERT_FLOAT_EQ(doubled[i], 2.0f * tone[i]) << i;
    }

    // Wet only, on a ramp: the output tells how far behind the tap is. At 25 Hz the tap is at the current frame at
    // 0, half the delay behind at 10 ms and the whole delay behind at 20 ms.
    fx::Flanger wet(20, 0.0f, 25, 1.0f);
    // 20 ms at 44100 Hz. One turn at 25 Hz lasts 1764 frames, so frames 441, 882 and 1764 below
    // are a quarter, a half and a whole turn.
    unsigned int const d = 882;
    std::vector<float> ramp(2 * 2000);
    for (std::size_t i = 0; i < 2000; ++i) {
        // Starting at 5000 keeps the ramp far from the zeros of an empty history, and whole
        // numbers of this size are exact in a float.
        ramp[2 * i] = ramp[2 * i + 1] = float(i + 5000);
    }
    std::vector<float> const out = run(wet, ramp);
    // For example, frame 441 holds 5441 on the way in; an output of 5000 means the tap reads frame
    // 0, a lag of 441.
    auto lag = [&](std::size_t i) { return double(i + 5000) - out[2 * i]; };
    EXPECT_EQ(lag(0), 0.0);
    EXPECT_NEAR(lag(441), d / 2.0, 2);
    EXPECT_NEAR(lag(882), double(d), 1);
    EXPECT_NEAR(lag(1764), 0.0, 1);
    EXPECT_EQ(out[2 * 441], out[2 * 441 + 1]);
}

TEST(AudioVoiceEffects, FlangerStillSweepsAfterQuarterOfAnHour)
{
    // A live show runs for hours; the sweep's clock must not stall once it is large.
    fx::Flanger wet(20, 0.0f, 25, 1.0f);
    std::vector<float> block(2 * 882, 0.0f);
    // 45000 blocks of 20 ms make 900 seconds, or 39690000 frames. That is past 16777216, where a
    // float can no longer count single frames.
    for (int n = 0; n < 15 * 60 * 50; ++n) {
        wet.process(block.data(), block.data(), 882);
    }
    std::vector<float> ramp(2 * 3000);
    for (std::size_t i = 0; i < 3000; ++i) {
        ramp[2 * i] = ramp[2 * i + 1] = float(i + 5000);
    }
    std::vector<float> const out = run(wet, ramp);
    // The extremes start beyond any possible lag, so the first frame measured replaces both. A tap
    // still reading the silence from before the ramp would show a lag above 5000, hence the
    // skipped frames.
    double lowest = 1e9;
    double highest = -1e9;
    // Past the first delay's worth, for one whole turn of the sweep (40 ms).
    for (std::size_t i = 882; i < 882 + 1764; ++i) {
        double const lag = double(i + 5000) - out[2 * i];
        lowest = std::min(lowest, lag);
        highest = std::max(highest, lag);
    }
    // A stalled sweep would hold one lag, and a single value cannot meet both bounds.
    EXPECT_LE(lowest, 2.0);
    EXPECT_GE(highest, 880.0);
}

TEST(AudioVoiceEffects, PitchScaleShiftIsHeldToItsRange)
{
    std::vector<float> const tone = stereoTone(700, 9000);
    struct Case
    {
        float asked;
        float held;
    } const cases[] = {{0.7f, 0.5f}, {-3.0f, -1.0f}};
    for (Case const& c : cases) {
        fx::PitchScale asked(c.asked);
        fx::PitchScale held(c.held);
        EXPECT_EQ(run(asked, tone), run(held, tone)) << c.asked;
    }

    // No shift: two taps of w[1102] (about 0.499), 1102 and 3307 frames late.
    fx::PitchScale still(0.0f);
    auto const taps = nonZeroFrames(run(still, impulse(5000)));
    ASSERT_EQ(taps.size(), 2u);
    // The weight is computed with 3.14, not a full pi. The latter would give about 0.4996 instead
    // of 0.4992, a gap far wider than the tolerance of 1e-6.
    float const w = 0.5f - 0.5f * std::cos(1102.0f * 3.14f / 2205.0f);
    EXPECT_NEAR(taps.at(1102), w, 1e-6);
    EXPECT_NEAR(taps.at(3307), w, 1e-6);
}

TEST(AudioVoiceEffects, ReverbTailEchoesWithFeedback)
{
    struct Case
    {
        unsigned int preDelayMs;
        float wet;
        unsigned int loopMs;
        float feedback;
        // Frame to expected value. The first echo comes after pre-delay plus loop, at the wet
        // level, and later ones follow a loop apart, multiplied by the feedback. In the first row
        // 150 ms is 6615 frames, and 0.5 x 0.3 gives 0.15 at 13230.
        std::map<std::size_t, float> echoes;
    } const cases[] = {
        // The megaphone's tail.
        {0, 0.5f, 150, 0.3f, {{0, 1.0f}, {6615, 0.5f}, {13230, 0.15f}, {19845, 0.045f}, {26460, 0.0135f}}},
        // A pre-delay moves the first echo only.
        {100,
         1.0f,
         50,
         0.5f,
         {{0, 1.0f},
          {6615, 1.0f},
          {8820, 0.5f},
          {11025, 0.25f},
          {13230, 0.125f},
          {15435, 0.0625f},
          {17640, 0.03125f},
          {19845, 0.015625f},
          {22050, 0.0078125f},
          {24255, 0.00390625f},
          {26460, 0.001953125f}}},
    };
    for (Case const& c : cases) {
        fx::ReverbTail tail(c.preDelayMs, c.wet, c.loopMs, c.feedback);
        // Blocks of the mix's size: the echoes cross block borders.
        std::vector<float> const input = impulse(882 * 31);
        std::vector<float> out(input.size());
        for (std::size_t at = 0; at < input.size(); at += 2 * 882) {
            tail.process(out.data() + at, input.data() + at, 882);
        }
        // The threshold lies below the smallest echo listed, 0.00195, so none of the expected ones
        // is dropped.
        auto const found = nonZeroFrames(out, 1e-3f);
        // Equal counts together with the lookups below also rule out stray echoes.
        ASSERT_EQ(found.size(), c.echoes.size()) << c.loopMs;
        for (auto const& [frame, value] : c.echoes) {
            ASSERT_TRUE(found.count(frame)) << "no echo at " << frame;
            EXPECT_NEAR(found.at(frame), value, 1e-5) << frame;
        }
    }
}

TEST(AudioVoiceEffects, NoiseAddsTheSameSmallValueToBothChannels)
{
    std::vector<float> const tone = stereoTone(440, 4000);
    // White and brown noise stay within the amplitude; pink's six sections add up to far more.
    struct Case
    {
        fx::Noise::Type type;
        float bound;
    } const cases[] = {{fx::Noise::White, 0.0101f}, {fx::Noise::Brown, 0.0101f}, {fx::Noise::Pink, 0.15f}};
    for (auto const [type, bound] : cases) {
        fx::Noise noise(type, 0.01f);
        std::vector<float> const out = run(noise, tone);
        double energy = 0;
        for (std::size_t i = 0; i < 4000; ++i) {
            float const added = out[2 * i] - tone[2 * i];
            // Subtracting the tone leaves the noise. The channels are compared with a small
            // tolerance because the addition and subtraction round.
            ASSERT_NEAR(out[2 * i + 1] - tone[2 * i + 1], added, 1e-6) << type;
            ASSERT_LE(std::fabs(added), bound) << type;
            energy += added * added;
        }
        // The bound alone would also accept an effect that adds nothing.
        EXPECT_GT(energy, 0.0) << type;
    }
    // An unknown type is not refused: the signal passes through unchanged.
    fx::Noise unknown(static_cast<fx::Noise::Type>(3), 1.0f);
    EXPECT_EQ(run(unknown, tone), tone);
}

TEST(AudioVoiceEffects, SoundRepeatsAfterItsPause)
{
    test_support::TempFolder folder;
    std::string const path = (folder.path() / "ten.wav").string();
    std::vector<std::int16_t> samples;
    for (int i = 1; i <= 10; ++i) {
        // Ten different values, none of them zero, so a skipped, repeated or shifted sample
        // changes the output.
        samples.push_back(static_cast<std::int16_t>(i * 1000));
    }
    writeMonoWave(path, samples);

    struct Case
    {
        unsigned int pauseMs;
        // Frames from one start of the sound to the next: ten samples, the pause, and one more
        // frame even with no pause. One millisecond is 44.1 frames and counts as 44.
        std::size_t period;
    } const cases[] = {{0, 11}, {1, 10 + 44 + 1}};
    for (Case const& c : cases) {
        fx::Sound sound(QString::fromStdString(path), 0.5f, c.pauseMs);
        // On a constant input, in blocks that cut the sound in the middle.
        std::vector<float> out(2 * 3 * c.period, 0.25f);
        // The cuts fall after the seventh and eighth samples, so the play position must carry over
        // between calls. The last block fills up three periods, for example 33 - 8 = 25 frames.
        std::vector<unsigned int> const blocks = {7, 1, unsigned(3 * c.period - 8)};
        std::size_t at = 0;
        for (unsigned int n : blocks) {
            sound.process(out.data() + 2 * at, out.data() + 2 * at, n);
            at += n;
        }
        for (std::size_t i = 0; i < 3 * c.period; ++i) {
            std::size_t const position = i % c.period;
            // The sound is added to the input at half volume: the first frame is 0.25 + 0.5 x 1000
            // / 32767, about 0.2653, and frames in the pause stay at 0.25.
            float const expected = 0.25f + (position < 10 ? 0.5f * float((position + 1) * 1000) / 32767.0f : 0.0f);
            ASSERT_FLOAT_EQ(out[2 * i], expected) << "pause " << c.pauseMs << " frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
    }
    try {
        // The file is opened on construction, so a missing one must be reported there and not on
        // the first block.
        fx::Sound missing(QString::fromStdString((folder.path() / "none.wav").string()), 1.0f, 0);
        ADD_FAILURE() << "a missing sound was read";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Can not open file");
    }
}

TEST(AudioVoiceEffects, MonsterSpeaksAtThreePitches)
{
    fx::Monster monster;
    std::vector<float> const tone = stereoTone(1000, 44100, 0.2);
    std::vector<float> out = tone;
    // The second of tone divides into exactly 50 blocks of 882 frames, so no shorter block is
    // needed at the end.
    for (std::size_t at = 0; at < out.size(); at += 2 * 882) {
        monster.process(out.data() + at, out.data() + at, 882);
    }
    // Measured from frame 8192 on, which leaves out the late starts of the voices.
    std::vector<float> const left = channel(out, 0, 8192);
    double const base = magnitudeAt(left, 1000);
    EXPECT_NEAR(base, 0.2, 0.03);
    EXPECT_GT(magnitudeAt(left, 1200), 0.05);
    EXPECT_GT(magnitudeAt(left, 800), 0.05);
    // Nothing much between the voices.
    EXPECT_LT(magnitudeAt(left, 1100), 0.02);
    EXPECT_LT(magnitudeAt(left, 900), 0.02);
    // Every voice starts late (the delay by 20 ms, the shifters by their window), so the first 20 ms are silent.
    for (std::size_t i = 0; i < 882; ++i) {
        ASSERT_EQ(out[2 * i], 0.0f) << i;
    }
}

TEST(AudioVoiceEffects, VocoderLendsTheVoiceEnvelopeToTheCarrier)
{
    // A 100 Hz buzz as carrier: every harmonic is there to be picked out.
    std::size_t const carrierFrames = 44100;
    std::vector<float> carrier(2 * carrierFrames);
    for (std::size_t i = 0; i < carrierFrames; ++i) {
        double sum = 0;
        for (int k = 1; k <= 60; ++k) {
            // Harmonics from 100 to 6000 Hz, all with amplitude 0.1, so the carrier itself favours
            // none of them and a peak in the output comes from the voice.
            sum += std::sin(2 * kPi * 100.0 * k * double(i) / kRate) / 10.0;
        }
        carrier[2 * i] = carrier[2 * i + 1] = float(sum);
    }
    // Both voices coincide with a carrier harmonic, the 10th and the 30th.
    for (double voice : {1000.0, 3000.0}) {
        fx::Vocoder vocoder(carrier.data(), unsigned(carrierFrames));
        std::vector<float> out = stereoTone(voice, 16384, 0.5);
        for (std::size_t at = 0; at < out.size(); at += 2 * 882) {
            // The offset counts samples, so it is halved to get frames. 16384 is not a multiple of
            // 882, and the last block has the remaining 508 frames.
            vocoder.process(out.data() + at, out.data() + at,
                            unsigned(std::min<std::size_t>(882, out.size() / 2 - at / 2)));
        }
        std::vector<float> const left = channel(out, 0, 4096);
        // The search moves in steps of 50 Hz, so a tolerance of 1 Hz accepts the voice's own grid
        // point and no neighbour.
        EXPECT_NEAR(dominantFrequency(left, 100, 8000, 50), voice, 1) << voice;
    }

    // Silence in, silence out, whatever the carrier.
    fx::Vocoder quiet(carrier.data(), unsigned(carrierFrames));
    std::vector<float> silence(2 * 5000, 0.0f);
    quiet.process(silence.data(), silence.data(), 5000);
    // Exact zeros are expected: the carrier must not leak through when the voice has no level.
    EXPECT_EQ(silence, std::vector<float>(2 * 5000, 0.0f));

    // 1024 frames is the shortest carrier accepted; one frame less must throw.
    EXPECT_NO_THROW(fx::Vocoder(carrier.data(), 1024));
    try {
        fx::Vocoder(carrier.data(), 1023);
        ADD_FAILURE() << "a short carrier was taken";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "Wave sample count must be more then 1024");
    }
}

// Every effect with history gives the same signal whatever the block sizes, in place or not.
TEST(AudioVoiceEffects, HistoryCarriesAcrossBlocks)
{
    struct Case
    {
        char const* name;
        // Builds a new effect on each call, so the single run and the run in pieces both start
        // from empty history.
        std::function<std::unique_ptr<fx::Effect>()> make;
    } const cases[] = {
        {"filter", [] { return std::make_unique<fx::Filter>(fx::Filter::Peaking, 1000, 1.0f, 30.0f); }},
        {"flanger", [] { return std::make_unique<fx::Flanger>(23, 0.3f, 15, 0.5f); }},
        {"pitch", [] { return std::make_unique<fx::PitchScale>(-0.3f); }},
        {"tail", [] { return std::make_unique<fx::ReverbTail>(20, 0.5f, 30, 0.6f); }},
        {"monster", [] { return std::make_unique<fx::Monster>(); }},
        {"room", [] { return std::make_unique<fx::Environment>(fx::Environment::SmallStorage); }},
    };
    std::vector<float> input = stereoTone(523, 12000);
    for (std::size_t i = 0; i < 12000; ++i) {
        // With different channels, an effect that swaps them or shares one history between them at
        // a block border gives a different result.
        input[2 * i + 1] = 0.3f * input[2 * i] + float(i % 7) * 0.01f; // the channels differ
    }
    // The sizes add up to the 12000 frames of the input and range from a single frame to several
    // thousand, so borders fall at uneven places in the effects' delays.
    std::vector<unsigned int> const blocks = {1, 882, 5000, 3, 4410, 1704};
    for (Case const& c : cases) {
        auto whole = c.make();
        std::vector<float> const once = run(*whole, input);
        auto pieces = c.make();
        std::vector<float> inPlace = input;
        std::size_t at = 0;
        for (unsigned int n : blocks) {
            pieces->process(inPlace.data() + 2 * at, inPlace.data() + 2 * at, n);
            at += n;
        }
        ASSERT_EQ(at, 12000u);
        // Compared for exact equality: neither the block borders nor working in place may change
        // even the rounding of a sample.
        EXPECT_EQ(once, inPlace) << c.name;
    }
}

} // namespace
