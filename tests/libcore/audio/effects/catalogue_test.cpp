#include "libcore/audio/effects/catalogue.h"
#include "libcore/audio/helpers/wave_reader.h"
#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fx = core::audio::effects;
using namespace signal_tools;

namespace {

std::vector<float> throughChain(fx::Group& chain, std::vector<float> signal)
{
    for (std::size_t at = 0; at < signal.size(); at += 2 * 882) {
        auto const n = static_cast<unsigned int>(std::min<std::size_t>(882, signal.size() / 2 - at / 2));
        chain.process(signal.data() + at, signal.data() + at, n);
    }
    return signal;
}

TEST(AudioEffectCatalogue, NamesInTheirFixedOrder)
{
    QStringList const expected = {
        "None",        "Helium Soft", "Helium Medium", "Helium Hard",   "Witness Soft", "Witness Hard",
        "Metallic",    "Bird",        "Scuba",         "Swirling",      "Warped",       "Alien",
        "Monster",     "Blender",     "Electro",       "Fanfare",       "Guitar",       "Harmonica",
        "Mosquito",    "Perforator",  "Phone",         "Piano",         "Pigs",         "Suspense",
        "Synthesizer", "Violine",     "Megaphone",     "Old Telephone", "Dark Mader",   "Auditorium",
        "Barrel",      "Bathroom",    "Forest",        "Railway",       "SmallStorage", "StoneCorridor",
    };
    EXPECT_EQ(fx::enumerateEffects(), expected);
    EXPECT_EQ(fx::enumerateFactories().size(), 36u);
}

TEST(AudioEffectCatalogue, EveryNameBuildsAChainThatProcessesAVoice)
{
    std::vector<float> const voice = stereoTone(440, 44100, 0.3);
    for (QString const& name : fx::enumerateEffects()) {
        QSharedPointer<fx::Group> chain;
        ASSERT_NO_THROW(chain = fx::createEffect(name)) << name.toStdString();
        ASSERT_TRUE(chain) << name.toStdString();
        std::vector<float> const out = throughChain(*chain, voice);
        double const level = rms(out);
        EXPECT_TRUE(std::isfinite(level)) << name.toStdString();
        // Every voice is heard: no chain silences a second of speech.
        EXPECT_GT(level, 0.01) << name.toStdString();
    }
}

TEST(AudioEffectCatalogue, NoneChangesNothing)
{
    auto chain = fx::createEffect("None");
    std::vector<float> voice = stereoTone(440, 3000, 0.3);
    voice[1] = 0.9f; // channels differ
    std::vector<float> out(voice.size());
    chain->process(out.data(), voice.data(), 3000);
    EXPECT_EQ(out, voice);
    EXPECT_EQ(throughChain(*chain, voice), voice);
}

TEST(AudioEffectCatalogue, UnknownNamesAreRefused)
{
    for (char const* name : {"none", "", "Helium soft", "None ", "Harmonica2"}) {
        try {
            fx::createEffect(name);
            ADD_FAILURE() << "'" << name << "' built a chain";
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "Invalid audio effect type.") << name;
        }
    }
}

TEST(AudioEffectCatalogue, PitchVoicesMoveAToneByTheirFactor)
{
    struct Case
    {
        char const* name;
        double frequency;
    } const cases[] = {
        {"Helium Soft", 1100}, {"Helium Medium", 1500}, {"Helium Hard", 1800},
        {"Witness Soft", 900}, {"Witness Hard", 750},
    };
    std::vector<float> const tone = stereoTone(1000, 44100, 0.5);
    for (Case const& c : cases) {
        auto chain = fx::createEffect(c.name);
        std::vector<float> const out = throughChain(*chain, tone);
        // Past the shifter's start, over 16384 frames.
        std::vector<float> left = channel(out, 0, 8820);
        left.resize(16384);
        double const coarse = dominantFrequency(left, 500, 2500, 10);
        double const found = dominantFrequency(left, coarse - 10, coarse + 10, 0.5);
        EXPECT_NEAR(found, c.frequency, c.frequency * 0.01) << c.name;
    }
}

TEST(AudioEffectCatalogue, ChainsOfOneNameKeepSeparateHistories)
{
    auto first = fx::createEffect("Barrel");
    auto second = fx::createEffect("Barrel");
    // An impulse into the first; the second only ever sees silence.
    std::vector<float> signal(2 * 3000, 0.0f);
    signal[0] = signal[1] = 1.0f;
    first->process(signal.data(), signal.data(), 3000);
    std::vector<float> silence(2 * 3000, 0.0f);
    second->process(silence.data(), silence.data(), 3000);
    EXPECT_EQ(silence, std::vector<float>(2 * 3000, 0.0f));
    EXPECT_NEAR(signal[2 * 1323], 0.5f, 1e-6);
}

TEST(AudioEffectCatalogue, VoicesWithASoundOrNoiseAddItToSilence)
{
    std::vector<float> const silence(2 * 44100, 0.0f);
    // The dark voice breathes even when nobody speaks; the old telephone hisses, but softly.
    auto dark = fx::createEffect("Dark Mader");
    EXPECT_GT(rms(throughChain(*dark, silence)), 0.01);
    auto telephone = fx::createEffect("Old Telephone");
    std::vector<float> const hiss = throughChain(*telephone, silence);
    EXPECT_GT(rms(hiss), 0.001);
    for (float v : hiss) {
        ASSERT_LE(std::fabs(v), 0.0101f);
    }
    // A vocoder speaks only while the voice does.
    auto blender = fx::createEffect("Blender");
    EXPECT_EQ(throughChain(*blender, silence), silence);
}

TEST(AudioEffectCatalogue, BuiltInSoundsAreCanonicalMonoWaves)
{
    fx::registerSoundResources();
    std::vector<float> const blender =
        core::audio::helpers::readMonoWaveAsStereoFloatData(":/sounds/vocoder/blender.wav");
    EXPECT_EQ(blender.size(), 20480u);
    for (char const* name :
         {"darth_vader", "vocoder/electro", "vocoder/fanfare", "vocoder/guitar", "vocoder/harmonica2",
          "vocoder/mosquito", "vocoder/perforator", "vocoder/phone", "vocoder/piano", "vocoder/pigs",
          "vocoder/suspense", "vocoder/synthesizer", "vocoder/violine"}) {
        QString const path = QStringLiteral(":/sounds/%1.wav").arg(name);
        std::vector<float> sound;
        ASSERT_NO_THROW(sound = core::audio::helpers::readMonoWaveAsStereoFloatData(path)) << name;
        EXPECT_GE(sound.size(), 2u * 1024) << name;
        EXPECT_GT(rms(sound), 0.05) << name;
    }
}

TEST(AudioEffectCatalogue, UnreadableOrShortCarriersPassTheirErrorsOn)
{
    test_support::TempFolder folder;
    std::string const shortCarrier = (folder.path() / "short.wav").string();
    writeMonoWave(shortCarrier, std::vector<std::int16_t>(1023, 1000));
    std::string const justLongEnough = (folder.path() / "long.wav").string();
    writeMonoWave(justLongEnough, std::vector<std::int16_t>(1024, 1000));

    EXPECT_TRUE(fx::createVocoder(QString::fromStdString(justLongEnough)));
    try {
        fx::createVocoder(QString::fromStdString(shortCarrier));
        ADD_FAILURE() << "a short carrier was taken";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "Wave sample count must be more then 1024");
    }
    try {
        fx::createVocoder(QString::fromStdString((folder.path() / "missing.wav").string()));
        ADD_FAILURE() << "a missing carrier was taken";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Can not open file");
    }
}

} // namespace
