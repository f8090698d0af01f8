// The whole way of a microphone's sound through the engine, on a private sound server: a fake microphone (a
// loopback node fed a tone file) is captured, mixed by the audio core paced by its real playback output, sent
// through the sample sender and the virtual device to the virtual microphone, and recorded from there by
// pw-record, as any application would; the test speakers are recorded too.

#include "core/core/sample_sender.h"
#include "core/virtual_device/virtual_device.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/audio/core.h"
#include "libcore/audio/driver/mac/driver.h"
#include "libcore/audio/live_source.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "platform/audio/virtual_microphone.h"
#include "tests/libcore/audio/recording_stealer.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine_chain_test {

using namespace std::chrono_literals;

char const kMicrophoneDescription[] = "Vezmora Test Microphone";
char const kVirtualMicrophone[] = "vezmora-virtual-microphone";

class SilentScene : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        std::memset(live, 0, 2 * frames * sizeof(float));
        std::memset(preview, 0, 2 * frames * sizeof(float));
    }
};

// What the virtual microphone gives an application over `duration`, as pw-record records it (48 kHz stereo),
// without its first half second, in which the recorder's stream settles.
std::vector<float> recordVirtualMicrophone(std::chrono::milliseconds duration)
{
    return test_support::recordNode(kVirtualMicrophone, std::size_t(duration.count()) * 48);
}

// Two minutes of a 1 kHz tone at half scale into the fake microphone: longer than a test takes on a loaded
// machine, where half a minute once ran out before the last check.
void playTone(capture_test::FakeMicrophone& feed)
{
    std::string const tone = capture_test::scratchFolder() + "/tone-1k.wav";
    capture_test::writeToneWav(tone, 1000.0, 120.0, 48000, 2);
    feed.play(tone);
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The engine as the engine root wires it, on the stack's server.
struct Chain
{
    Chain()
    {
        settings.setSoundMuted(false);
        settings.setListenMicrophones(true);
        settings.setPlaybackDevice(QString());
        platform::audio::VirtualMicrophone::Options options;
        options.description = "Vezmora Virtual Microphone";
        virtualMicrophone = std::make_unique<platform::audio::VirtualMicrophone>(options);
        virtualMicrophone->start();

        core::VirtualDevice::Environment environment;
        environment.clock = [] { return std::chrono::milliseconds(0); };
        device = std::make_unique<core::VirtualDevice>(std::move(environment));
        sender.registerStealer(device.get());

        core::audio::Core::Environment audio;
        audio.driver.reset(new core::audio::Driver);
        audioCore = std::make_unique<core::audio::Core>(&scene, &settings, &sender, std::move(audio));
        device->setAudioCore(audioCore.get());
    }
    ~Chain()
    {
        audioCore->stop();
        device->setAudioCore(nullptr);
        audioCore->microphoneMixer()->removeAll();
        audioCore.reset();
        sender.unregisterStealer(device.get());
        virtualMicrophone->stop();
    }

    // Adds the fake microphone and waits until its sound is in the mix.
    QSharedPointer<core::audio::microphone::IMicrophone> addMicrophone()
    {
        auto mixer = audioCore->microphoneMixer();
        QString const name = QString::fromLatin1(kMicrophoneDescription);
        // The sound server's device list reaches the program a moment after the device appears.
        QElapsedTimer listed;
        listed.start();
        while (!mixer->enumerateAvailableMicrophones().contains(name) && listed.elapsed() < 10000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(20ms);
        }
        mixer->add(name);
        auto microphone = mixer->microphoneInterface(QString::fromLatin1(kMicrophoneDescription));
        if (!microphone)
            return microphone;
        QElapsedTimer waited;
        waited.start();
        while (microphone->energy() <= 0.01f && waited.elapsed() < 10000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(20ms);
        }
        return microphone;
    }

    core::settings::Audio& settings = *core::settings::globalSettings()->audio();
    SilentScene scene;
    core::SampleSender sender;
    std::unique_ptr<platform::audio::VirtualMicrophone> virtualMicrophone;
    std::unique_ptr<core::VirtualDevice> device;
    std::unique_ptr<core::audio::Core> audioCore;
};

void processEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < duration.count()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

TEST(AudioEngineChain, AMicrophoneReachesTheVirtualMicrophoneWithItsVolumeEffectAndMute)
{
    test_support::PulseStack stack;
    capture_test::FakeMicrophone feed(kMicrophoneDescription);
    playTone(feed);

    Chain chain;
    auto const microphone = chain.addMicrophone();
    ASSERT_TRUE(microphone) << "the fake microphone was not added";
    ASSERT_GT(microphone->energy(), 0.01f) << "the microphone's sound never reached the mix";
    EXPECT_FLOAT_EQ(microphone->volume(), 0.75f);

    {
        SCOPED_TRACE("plain, at the default volume");
        std::vector<float> const heard = recordVirtualMicrophone(1500ms);
        ASSERT_GT(heard.size(), 2u * 48000u);
        EXPECT_NEAR(capture_test::dominantFrequency(heard, 2, 0, 48000), 1000.0, capture_test::toneTolerance(1000.0));
        // The tone file is at half scale: its RMS is 0.5 / sqrt(2); the volume takes 2.5 dB off.
        EXPECT_NEAR(decibels(capture_test::typicalRms(heard, 2, 48000) / (0.5 / std::sqrt(2.0))), -2.5, 0.5);
    }

    struct Effect
    {
        char const* name;
        double frequency;
    };
    for (Effect const effect : {Effect{"Helium Soft", 1100.0}, Effect{"Witness Hard", 750.0}}) {
        SCOPED_TRACE(effect.name);
        microphone->setEffect(QString::fromLatin1(effect.name));
        processEventsFor(200ms);
        std::vector<float> const heard = recordVirtualMicrophone(1500ms);
        ASSERT_GT(heard.size(), 2u * 48000u);
        EXPECT_NEAR(capture_test::dominantFrequency(heard, 2, 0, 48000), effect.frequency,
                    capture_test::toneTolerance(effect.frequency));
    }
    microphone->setEffect(QStringLiteral("None"));

    {
        SCOPED_TRACE("muted");
        microphone->mute();
        processEventsFor(200ms);
        std::vector<float> const heard = recordVirtualMicrophone(1000ms);
        ASSERT_GT(heard.size(), 48000u);
        EXPECT_LT(capture_test::rms(heard), 1e-3);
        EXPECT_GT(microphone->energy(), 0.01f) << "the level keeps showing the muted microphone";
        microphone->unmute();
    }
}

// The local speakers get the microphones only while the user listens to them; the virtual microphone always.
TEST(AudioEngineChain, ListeningToTheMicrophonesDecidesWhetherTheSpeakersGetThem)
{
    test_support::PulseStack stack;
    capture_test::FakeMicrophone feed(kMicrophoneDescription);
    playTone(feed);

    Chain chain;
    ASSERT_TRUE(chain.addMicrophone());
    for (bool const listen : {true, false}) {
        SCOPED_TRACE(listen ? "listening" : "not listening");
        chain.settings.setListenMicrophones(listen);
        processEventsFor(300ms);
        auto const recordSpeakers = [&] {
            test_support::SinkRecorder speakers(test_support::PulseStack::kSpeakers);
            EXPECT_TRUE(speakers.waitStarted());
            processEventsFor(1500ms);
            std::vector<std::int16_t> const recorded = speakers.stop();
            EXPECT_GT(recorded.size(), 44100u);
            std::vector<float> played;
            // Without the first half second, in which the recorder settles.
            for (std::size_t i = std::min(recorded.size(), std::size_t(44100)); i < recorded.size(); ++i)
                played.push_back(recorded[i] / 32767.0f);
            return played;
        };
        if (listen) {
            // On a loaded machine the speakers' stream can take a while to carry the microphones: a few tries.
            double frequency = 0;
            for (int attempt = 0; attempt < 4 && std::abs(frequency - 1000.0) > capture_test::toneTolerance(1000.0);
                 ++attempt)
                frequency = capture_test::dominantFrequency(recordSpeakers(), 2, 0, 44100);
            EXPECT_NEAR(frequency, 1000.0, capture_test::toneTolerance(1000.0));
        } else {
            EXPECT_LT(capture_test::rms(recordSpeakers()), 1e-3);
        }
    }
}

// A microphone unplugged while it is in use is reported once, as the error record the interface shows; the mix
// goes on without it.
TEST(AudioEngineChain, AnUnpluggedMicrophoneQueuesItsError)
{
    test_support::PulseStack stack;
    capture_test::FakeMicrophone feed(kMicrophoneDescription);
    playTone(feed);

    Chain chain;
    auto const microphone = chain.addMicrophone();
    ASSERT_TRUE(microphone);
    EXPECT_TRUE(microphone->isActive());
    auto& queue = core::error::ErrorNotificationQueue::instance();
    while (queue.popError()) {
    }

    feed.unplug();
    std::shared_ptr<core::error::IError> error;
    QElapsedTimer waited;
    waited.start();
    while (!error && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        error = queue.popError();
        std::this_thread::sleep_for(20ms);
    }
    auto const reported = std::dynamic_pointer_cast<core::error::Microphone>(error);
    ASSERT_TRUE(reported) << "no microphone error was queued";
    EXPECT_EQ(reported->name(), QString::fromLatin1(kMicrophoneDescription));
    EXPECT_FALSE(microphone->isActive());
    processEventsFor(300ms);
    EXPECT_FALSE(queue.popError()) << "one record for one unplugging";
    EXPECT_NEAR(chain.audioCore->audioSignalEnergy(), 0.0f, 1e-3f) << "the mix goes on, silent";
}

// The playback device paces everything, and the sample sender's blocks carry the moment they were mixed on the
// steady clock, the clock of the frames: over 20 seconds their stamps come 15 to 25 ms apart, and in every second
// the middle block came within 10 ms of its stamp (the device fills its buffer in a burst at the start, which puts a
// count of blocks 80 ms ahead of the pulls).
TEST(AudioEngineClock, TheSampleSendersBlocksKeepTheSteadyClock)
{
    test_support::PulseStack stack;

    audio_test::RecordingStealer watch;

    Chain chain;
    chain.sender.registerStealer(&watch);
    processEventsFor(20s);
    chain.audioCore->stop();
    chain.sender.unregisterStealer(&watch);

    auto const blocks = watch.blocks();
    ASSERT_GT(blocks.size(), 900u) << "about 1000 blocks in 20 s";
    // From the second second on, once the burst is over.
    std::size_t const from = 50;
    for (std::size_t i = from; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].frames, 882u);
        long long const step = blocks[i].stamp - blocks[i - 1].stamp;
        if (step < 15 || step > 25)
            ADD_FAILURE() << "block " << i << " is " << step << " ms after the one before";
    }
    // A block can arrive late, when the receiving thread is not scheduled at once (a loaded machine); the middle of
    // each second's arrivals shows where the stamps stand without that delay.
    std::size_t const window = 50;
    long long worst = 0;
    for (std::size_t first = from; first + window <= blocks.size(); first += window) {
        std::vector<long long> late;
        for (std::size_t i = first; i < first + window; ++i)
            late.push_back(blocks[i].arrived - blocks[i].stamp);
        std::nth_element(late.begin(), late.begin() + window / 2, late.end());
        worst = std::max(worst, std::llabs(late[window / 2]));
    }
    EXPECT_LE(worst, 10) << "the blocks' stamps stood " << worst << " ms from the moments they were mixed";
}

} // namespace engine_chain_test

VZ_USE_TEST_MAIN(core_application);
