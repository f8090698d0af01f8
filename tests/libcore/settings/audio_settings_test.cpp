#include "libcore/settings/audio.h"
#include "libcore/settings/devices/device_monitor.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using core::settings::Audio;
using test_support::StoredValues;

namespace {

QStringList const kAudioKeys = {"noise_suppressor_enabled", "noise_suppressor_value",  "sound_muted",
                                "playback_device",          "playback_volume",         "listen_microphones",
                                "listen_audio_playlist",    "listen_live_video_source"};

void setOutputDevices(QStringList const& names)
{
    core::audio::DeviceMonitor::instance()->setAvailableOutputDevices(names);
}

// Every test starts from an empty "audio" object and no output device, as on a first start.
class AudioSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (QString const& key : kAudioKeys)
            store.deleteValue(key);
        setOutputDevices({});
    }

    StoredValues store{QStringLiteral("audio")};
};

TEST_F(AudioSettings, FirstStartGivesDefaultsAndWritesNothing)
{
    Audio audio;
    EXPECT_FALSE(audio.noiseSuppressorEnabled());
    EXPECT_EQ(audio.noiseSuppressorValue(), 0);
    EXPECT_FALSE(audio.isSoundMuted());
    EXPECT_TRUE(audio.playbackDevice().isEmpty());
    EXPECT_EQ(audio.playbackVolume(), 1.0f);
    EXPECT_FALSE(audio.isListenMicrophones());
    EXPECT_TRUE(audio.isListenAudioPlaylist());
    EXPECT_TRUE(audio.isListenLiveVideoSource());
    EXPECT_EQ(Audio::minNoiseSuppressorValue(), 0);
    EXPECT_EQ(Audio::maxNoiseSuppressorValue(), -50);

    for (QString const& key : kAudioKeys)
        EXPECT_FALSE(store.stored(key).has_value()) << key.toStdString();
}

// ---- Values stored out of range or of the wrong type are normalised at load, in memory only -------------------

struct AudioLoadCase
{
    char const* name;
    char const* key;
    QVariant stored;
    std::function<double(Audio const&)> read;
    double expected;
};

double suppression(Audio const& audio)
{
    return audio.noiseSuppressorValue();
}

double volume(Audio const& audio)
{
    return audio.playbackVolume();
}

class AudioLoad : public AudioSettings, public ::testing::WithParamInterface<AudioLoadCase>
{
};

TEST_P(AudioLoad, NormalisesWithoutWritingBack)
{
    AudioLoadCase const& c = GetParam();
    ASSERT_TRUE(store.setValue(QString::fromLatin1(c.key), c.stored));

    Audio audio;
    EXPECT_FLOAT_EQ(c.read(audio), c.expected);

    auto const kept = store.stored(QString::fromLatin1(c.key));
    ASSERT_TRUE(kept.has_value());
    if (c.stored.userType() == QMetaType::Float && std::isnan(c.stored.toFloat())) {
        EXPECT_TRUE(std::isnan(kept->toFloat()));
    } else {
        EXPECT_EQ(*kept, c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clamps, AudioLoad,
    ::testing::Values(
        AudioLoadCase{"SuppressorAboveZero", "noise_suppressor_value", 20, suppression, 0},
        AudioLoadCase{"SuppressorBelowRange", "noise_suppressor_value", -80, suppression, -50},
        // 200's low byte is -56 as a signed value, below the range.
        AudioLoadCase{"SuppressorLowByteBelowRange", "noise_suppressor_value", 200, suppression, -50},
        // 226's low byte is -30, inside the range.
        AudioLoadCase{"SuppressorLowByteInRange", "noise_suppressor_value", 226, suppression, -30},
        AudioLoadCase{"SuppressorInRange", "noise_suppressor_value", -20, suppression, -20},
        AudioLoadCase{"SuppressorStrongest", "noise_suppressor_value", -50, suppression, -50},
        AudioLoadCase{"SuppressorJustBelowRange", "noise_suppressor_value", -51, suppression, -50},
        AudioLoadCase{"SuppressorNotANumber", "noise_suppressor_value", QStringLiteral("loud"), suppression, 0},
        AudioLoadCase{"VolumeAboveOne", "playback_volume", 1.5f, volume, 1.0},
        AudioLoadCase{"VolumeNegative", "playback_volume", -0.2f, volume, 0.0},
        AudioLoadCase{"VolumeInRange", "playback_volume", 0.25f, volume, 0.25},
        AudioLoadCase{"VolumeNotANumberText", "playback_volume", QStringLiteral("x"), volume, 0.0},
        AudioLoadCase{"VolumeNaN", "playback_volume", std::numeric_limits<float>::quiet_NaN(), volume, 1.0}),
    [](auto const& info) { return std::string(info.param.name); });

// ---- Setters clamp before they compare -----------------------------------------------------------------------

TEST_F(AudioSettings, NoiseSuppressorSetterClampsComparesAndReportsNonZero)
{
    struct Step
    {
        int request;
        int held;
        int emitted; // 0 or 1
        bool nonZero;
    };
    Step const steps[] = {
        {10, 0, 0, false},                      // clamped to the 0 already held: nothing
        {-20, -20, 1, true},                    // 0 -> -20 reports non-zero
        {-20, -20, 0, false}, {0, 0, 1, false}, // -20 -> 0 reports zero
        {-80, -50, 1, true},                    // clamped to the strongest
        {-50, -50, 0, false}, {127, 0, 1, false}, {-128, -50, 1, true},
    };

    Audio audio;
    for (Step const& step : steps) {
        SCOPED_TRACE(step.request);
        QSignalSpy spy(&audio, &Audio::noiseSuppressorValueChanged);
        audio.setNoiseSuppressorValue(static_cast<signed char>(step.request));
        EXPECT_EQ(audio.noiseSuppressorValue(), step.held);
        ASSERT_EQ(spy.count(), step.emitted);
        if (step.emitted) {
            EXPECT_EQ(spy.at(0).at(0).toBool(), step.nonZero);
        }
    }
    // The first request changed nothing, so nothing was ever written for it; the last one is stored as int.
    EXPECT_EQ(store.stored(QStringLiteral("noise_suppressor_value")), QVariant(-50));
}

TEST_F(AudioSettings, VolumeSetterClampsStoresAndRefusesNaN)
{
    struct Step
    {
        float request;
        float held;
        bool signalled;
    };
    Step const steps[] = {
        {1.5f, 1.0f, false}, // clamped to the default already held: nothing
        {0.5f, 0.5f, true},
        {1.5f, 1.0f, true},
        {-0.2f, 0.0f, true},
        {-0.2f, 0.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, false},
        {std::numeric_limits<float>::infinity(), 1.0f, true},
    };

    Audio audio;
    EXPECT_FALSE(store.stored(QStringLiteral("playback_volume")).has_value());
    for (Step const& step : steps) {
        SCOPED_TRACE(step.request);
        QSignalSpy spy(&audio, &Audio::playbackVolumeChanged);
        audio.setPlaybackVolume(step.request);
        EXPECT_EQ(audio.playbackVolume(), step.held);
        ASSERT_EQ(spy.count(), step.signalled ? 1 : 0);
        if (step.signalled) {
            EXPECT_EQ(spy.at(0).at(0).toFloat(), step.held);
            EXPECT_EQ(store.stored(QStringLiteral("playback_volume")), QVariant(step.held));
        }
    }
}

// ---- The switches follow the common form ----------------------------------------------------------------------

struct AudioSwitch
{
    char const* key;
    void (Audio::*set)(bool);
    bool (Audio::*get)() const;
    void (Audio::*changed)(bool);
    bool byDefault;
};

AudioSwitch const kSwitches[] = {
    {"noise_suppressor_enabled", &Audio::setNoiseSuppressorEnabled, &Audio::noiseSuppressorEnabled,
     &Audio::noiseSuppressorEnabledChanged, false},
    {"sound_muted", &Audio::setSoundMuted, &Audio::isSoundMuted, &Audio::soundMutedChanged, false},
    {"listen_microphones", &Audio::setListenMicrophones, &Audio::isListenMicrophones,
     &Audio::listenMicrophonesStateChanged, false},
    {"listen_audio_playlist", &Audio::setListenAudioPlaylist, &Audio::isListenAudioPlaylist,
     &Audio::listenAudioPlaylistStateChanged, true},
    {"listen_live_video_source", &Audio::setListenLiveVideoSource, &Audio::isListenLiveVideoSource,
     &Audio::listenLiveVideoSourceStateChanged, true},
};

TEST_F(AudioSettings, SwitchesWriteAndSignalOnlyRealChanges)
{
    Audio audio;
    for (AudioSwitch const& s : kSwitches) {
        SCOPED_TRACE(s.key);
        QString const key = QString::fromLatin1(s.key);
        QSignalSpy spy(&audio, s.changed);

        (audio.*s.set)(s.byDefault);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_FALSE(store.stored(key).has_value());

        (audio.*s.set)(!s.byDefault);
        EXPECT_EQ((audio.*s.get)(), !s.byDefault);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toBool(), !s.byDefault);
        EXPECT_EQ(store.stored(key), QVariant(!s.byDefault));

        (audio.*s.set)(!s.byDefault);
        EXPECT_EQ(spy.count(), 1);
    }
}

// ---- Playback device against the devices present --------------------------------------------------------------

TEST_F(AudioSettings, StoredDeviceCountsOnlyWhenPresentAtStart)
{
    ASSERT_TRUE(store.setValue(QStringLiteral("playback_device"), QStringLiteral("USB Headset")));

    struct Case
    {
        QStringList present;
        QString expected;
    };
    Case const cases[] = {
        {{}, QString()},
        {{QStringLiteral("usb headset")}, QString()}, // names match exactly
        {{QStringLiteral("Speakers"), QStringLiteral("USB Headset")}, QStringLiteral("USB Headset")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.present.join(QStringLiteral(",")).toStdString());
        setOutputDevices(c.present);
        Audio audio;
        EXPECT_EQ(audio.playbackDevice(), c.expected);
        // Forgotten for this run only: the store keeps the name for a start where the device is back.
        EXPECT_EQ(store.stored(QStringLiteral("playback_device")), QVariant(QStringLiteral("USB Headset")));
    }
}

// A device unplugged for a moment keeps the user's choice: nothing is written, and it is the choice again when it
// is back (the output plays on the default meanwhile).
TEST_F(AudioSettings, DeviceThatVanishesWhileRunningStaysChosen)
{
    setOutputDevices({QStringLiteral("Speakers"), QStringLiteral("USB Headset")});
    Audio audio;
    audio.setPlaybackDevice(QStringLiteral("USB Headset"));
    QSignalSpy spy(&audio, &Audio::playbackDeviceChanged);

    for (QStringList const& present :
         {QStringList{QStringLiteral("USB Headset")}, QStringList{QStringLiteral("Speakers")}, QStringList{},
          QStringList{QStringLiteral("USB Headset")}}) {
        SCOPED_TRACE(present.join(QStringLiteral(",")).toStdString());
        setOutputDevices(present);
        QCoreApplication::processEvents();
        EXPECT_EQ(audio.playbackDevice(), QStringLiteral("USB Headset"));
        EXPECT_EQ(store.stored(QStringLiteral("playback_device")), QVariant(QStringLiteral("USB Headset")));
    }
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(AudioSettings, DeviceSetterTakesAbsentDevicesAndTellsCaseApart)
{
    Audio audio;
    QSignalSpy spy(&audio, &Audio::playbackDeviceChanged);

    audio.setPlaybackDevice(QStringLiteral("Speakers")); // not present: still taken
    audio.setPlaybackDevice(QStringLiteral("Speakers"));
    audio.setPlaybackDevice(QStringLiteral("speakers"));

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Speakers"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("speakers"));
    EXPECT_EQ(store.stored(QStringLiteral("playback_device")), QVariant(QStringLiteral("speakers")));
}

TEST(AudioDeviceMonitor, SignalsOnlyWhenTheSetOfDevicesChanges)
{
    auto* monitor = core::audio::DeviceMonitor::instance();
    monitor->setAvailableOutputDevices({});
    QSignalSpy spy(monitor, &core::audio::DeviceMonitor::availableDevicesChanged);

    monitor->setAvailableOutputDevices({QStringLiteral("B"), QStringLiteral("A")});
    monitor->setAvailableOutputDevices({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    monitor->setAvailableOutputDevices({});

    // The argument is always false, whether devices came or went.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// ---- Further starts of the program ----------------------------------------------------------------------------

TEST(AudioRestart, ValuesSurviveANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("AudioWriteAll", dataHome);
    test_support::runChild("AudioReadAll", dataHome);
}

TEST(AudioUnwritableStore, FailedWritesKeepValuesAndSignalNothing)
{
    test_support::TempFolder home;
    test_support::runChild("AudioUnwritableStore", QString::fromStdString(home.str()));
}

TEST(Child, DISABLED_AudioWriteAll)
{
    setOutputDevices({QStringLiteral("USB Headset")});
    Audio audio;
    audio.setNoiseSuppressorEnabled(true);
    audio.setNoiseSuppressorValue(-35);
    audio.setSoundMuted(true);
    audio.setPlaybackDevice(QStringLiteral("USB Headset"));
    audio.setPlaybackVolume(0.75f);
    audio.setListenMicrophones(true);
    audio.setListenAudioPlaylist(false);
    audio.setListenLiveVideoSource(false);
}

TEST(Child, DISABLED_AudioReadAll)
{
    setOutputDevices({QStringLiteral("USB Headset")});
    Audio audio;
    EXPECT_TRUE(audio.noiseSuppressorEnabled());
    EXPECT_EQ(audio.noiseSuppressorValue(), -35);
    EXPECT_TRUE(audio.isSoundMuted());
    EXPECT_EQ(audio.playbackDevice(), QStringLiteral("USB Headset"));
    EXPECT_EQ(audio.playbackVolume(), 0.75f);
    EXPECT_TRUE(audio.isListenMicrophones());
    EXPECT_FALSE(audio.isListenAudioPlaylist());
    EXPECT_FALSE(audio.isListenLiveVideoSource());
}

TEST(Child, DISABLED_AudioUnwritableStore)
{
    test_support::makeSettingsStoreUnopenable();
    setOutputDevices({QStringLiteral("USB Headset")});
    Audio audio;
    QSignalSpy suppressor(&audio, &Audio::noiseSuppressorValueChanged);
    QSignalSpy device(&audio, &Audio::playbackDeviceChanged);
    QSignalSpy volumeSpy(&audio, &Audio::playbackVolumeChanged);

    audio.setNoiseSuppressorValue(-20);
    audio.setPlaybackDevice(QStringLiteral("USB Headset"));
    audio.setPlaybackVolume(0.5f);
    EXPECT_EQ(audio.noiseSuppressorValue(), 0);
    EXPECT_TRUE(audio.playbackDevice().isEmpty());
    EXPECT_EQ(audio.playbackVolume(), 1.0f);
    EXPECT_EQ(suppressor.count() + device.count() + volumeSpy.count(), 0);

    for (AudioSwitch const& s : kSwitches) {
        SCOPED_TRACE(s.key);
        QSignalSpy spy(&audio, s.changed);
        (audio.*s.set)(!s.byDefault);
        EXPECT_EQ((audio.*s.get)(), s.byDefault);
        EXPECT_EQ(spy.count(), 0);
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
