#include "libcore/audio/effects/equalizer.h"
#include "tests/libcore/audio/effects/signal_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace fx = core::audio::effects;
using fx::EqualizerType;
using namespace signal_tools;

namespace {

std::vector<float> equalize(fx::Equalizer& equalizer, std::vector<float> signal)
{
    for (std::size_t at = 0; at < signal.size(); at += 2 * 882) {
        auto const n = static_cast<unsigned int>(std::min<std::size_t>(882, signal.size() / 2 - at / 2));
        equalizer.process(signal.data() + at, signal.data() + at, n);
    }
    return signal;
}

TEST(AudioEqualizer, TypeConversionsAndNames)
{
    struct Case
    {
        int value;
        EqualizerType type;
    } const cases[] = {{0, EqualizerType::Normal},   {1, EqualizerType::Rock},    {6, EqualizerType::Techno},
                       {17, EqualizerType::Speech},  {18, EqualizerType::Normal}, {-1, EqualizerType::Normal},
                       {1000, EqualizerType::Normal}};
    for (Case const& c : cases) {
        EXPECT_EQ(fx::intToEqualizerType(c.value), c.type) << c.value;
    }
    EXPECT_EQ(fx::equalizerTypeToInt(EqualizerType::Speech), 17);
    EXPECT_EQ(fx::equalizerTypeToInt(EqualizerType::Reggae), 14);

    char const* const names[] = {"Normal", "Rock",    "Rap",    "Grunge",    "Metal", "Dance",
                                 "Techno", "Country", "Jazz",   "Acoustics", "Folk",  "Classical",
                                 "Blues",  "Retro",   "Reggae", "Opera",     "Swing", "Speech"};
    auto const map = fx::equalizerTypeNames();
    ASSERT_EQ(map.size(), 18u);
    int expectedKey = 0;
    for (auto const& [type, name] : map) {
        EXPECT_EQ(fx::equalizerTypeToInt(type), expectedKey);
        EXPECT_EQ(name, QString(names[expectedKey]));
        ++expectedKey;
    }
}

TEST(AudioEqualizer, BandsOfAPresetAndTheirRefusal)
{
    EXPECT_EQ(fx::bandsByType(EqualizerType::Rock), (std::array<int, 10>{-3, 3, 6, 9, -3, -3, 0, 0, 12, 12}));
    EXPECT_EQ(fx::bandsByType(EqualizerType::Speech), (std::array<int, 10>{-6, 0, 6, 3, 0, 0, 0, 0, -6, -15}));
    for (int value : {18, -1}) {
        try {
            fx::bandsByType(static_cast<EqualizerType>(value));
            ADD_FAILURE() << value << " has bands";
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "Invalid equalizer type.");
        }
    }
}

TEST(AudioEqualizer, BinsFallIntoTheirBands)
{
    // The band of every bin of a 1024-point frame, from the first bin of each band on.
    int const firstBinOfBand[10] = {0, 1, 2, 3, 6, 12, 24, 47, 93, 186};
    auto bandOf = [&](int bin) {
        int band = 0;
        while (band < 9 && bin >= firstBinOfBand[band + 1]) {
            ++band;
        }
        return band;
    };
    // Between them these presets give neighbouring bands different gains everywhere.
    for (EqualizerType type : {EqualizerType::Techno, EqualizerType::Opera, EqualizerType::Rap}) {
        auto const gains = fx::binGainsByType(type);
        auto const bands = fx::bandsByType(type);
        for (int bin = 0; bin < 512; ++bin) {
            ASSERT_NEAR(gains[bin], std::pow(10.0, bands[bandOf(bin)] / 20.0), 1e-5)
                << fx::equalizerTypeToInt(type) << " bin " << bin;
        }
    }
    auto const techno = fx::binGainsByType(EqualizerType::Techno);
    EXPECT_NEAR(techno[0], 0.126f, 5e-4);
    EXPECT_NEAR(techno[186], 5.62f, 5e-3);
    EXPECT_NEAR(techno[511], 5.62f, 5e-3);
    for (float g : fx::binGainsByType(EqualizerType::Normal)) {
        ASSERT_EQ(g, 1.0f);
    }
}

TEST(AudioEqualizer, NormalPassesTheBlockThroughUntouched)
{
    fx::Equalizer equalizer;
    EXPECT_EQ(equalizer.type(), EqualizerType::Normal);
    std::vector<float> input = stereoTone(1000, 3000);
    input[1] = 0.7f;
    std::vector<float> out(input.size());
    equalizer.process(out.data(), input.data(), 3000);
    EXPECT_EQ(out, input);
    EXPECT_EQ(equalize(equalizer, input), input);

    // Back to Normal after a preset: no delay again.
    equalizer.setType(EqualizerType::Rock);
    EXPECT_EQ(equalizer.type(), EqualizerType::Rock);
    equalize(equalizer, input);
    equalizer.setType(EqualizerType::Normal);
    EXPECT_EQ(equalize(equalizer, input), input);
}

TEST(AudioEqualizer, ZeroDecibelBandLeavesThreeQuartersOneFrameLate)
{
    // Country has 0 dB from 500 Hz to 4 kHz, so all of a 1 kHz tone's bins are left at their level. Hops of 220
    // and 221 frames do not divide the frame, so the level ripples a little from hop to hop; measured over many
    // hops it is three quarters of the input's.
    fx::Equalizer equalizer;
    equalizer.setType(EqualizerType::Country);
    std::vector<float> const input = stereoTone(1000, 20000, 0.5);
    std::vector<float> const out = equalize(equalizer, input);
    std::vector<float> const left = channel(out, 0, 3000);
    EXPECT_NEAR(magnitudeAt(left, 1000), 0.75 * 0.5, 0.01);
    EXPECT_EQ(channel(out, 0), channel(out, 1));

    // One frame late: the output lines up best with the input of 1024 frames before.
    auto mismatch = [&](std::size_t lag) {
        double sum = 0;
        for (std::size_t i = 3000; i < 20000; ++i) {
            double const e = out[2 * i] - 0.75 * input[2 * (i - lag)];
            sum += e * e;
        }
        return sum;
    };
    std::size_t best = 0;
    for (std::size_t lag = 1000; lag <= 1050; ++lag) {
        if (best == 0 || mismatch(lag) < mismatch(best)) {
            best = lag;
        }
    }
    EXPECT_EQ(best, 1024u);
}

// The level difference, in dB, of two tones sounding together, after the equaliser has settled.
double separationDb(EqualizerType type, double low, double high)
{
    fx::Equalizer equalizer;
    equalizer.setType(type);
    std::vector<float> input = stereoTone(low, 44100, 0.1);
    std::vector<float> const second = stereoTone(high, 44100, 0.1);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] += second[i];
    }
    std::vector<float> const left = channel(equalize(equalizer, input), 0, 8192);
    return 20.0 * std::log10(magnitudeAt(left, high) / magnitudeAt(left, low));
}

TEST(AudioEqualizer, PresetsSetTonesApartByTheirBandGains)
{
    struct Case
    {
        EqualizerType type;
        double low;
        double high;
        double db; // high over low, less the same under Normal
    } const cases[] = {
        {EqualizerType::Rock, 1500, 12000, 12},
        // Techno: 15 dB at 12 kHz over -6 dB at 700 Hz.
        {EqualizerType::Techno, 700, 12000, 21},
        // Speech turns the top down: -15 dB at 12 kHz against 0 at 1500 Hz.
        {EqualizerType::Speech, 1500, 12000, -15},
    };
    for (Case const& c : cases) {
        double const normal = separationDb(EqualizerType::Normal, c.low, c.high);
        double const shaped = separationDb(c.type, c.low, c.high);
        EXPECT_NEAR(shaped - normal, c.db, 1.5) << fx::equalizerTypeToInt(c.type);
    }
}

} // namespace
