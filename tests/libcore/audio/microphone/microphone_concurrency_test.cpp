/*
 * Two stress tests drive the engine microphone and the mixer from several threads at once and
 * check what must hold whatever the interleaving. In the first, a device thread, an audio thread
 * and a meter thread loop while the test's own thread changes settings; in the second, the mixer's
 * list is filled and emptied during reads. The threads loop until a shared atomic flag is set, and
 * they are joined before the results are judged.
 */
#include "libcore/audio/microphone/microphone.h"
#include "libcore/audio/microphone/mixer.h"

#include "libcore/audio/effects/catalogue.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace microphone_concurrency_test {

using namespace std::chrono_literals;

// 882 frames are 20 ms at 44.1 kHz; as interleaved stereo a block takes 2 * 882 = 1764 floats.
constexpr unsigned int kFrames = 882;

// A device thread fills the capture, the audio thread reads the microphone block by block, and the UI thread
// changes every setting the audio thread reads while it does.
TEST(MicrophoneConcurrency, SettingsChangeWhileTheAudioThreadReads)
{
    auto const capture =
        std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Mic"), QStringLiteral("Mic"));
    core::audio::microphone::Microphone microphone(capture);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};

    std::thread device([&] {
        std::vector<float> const tone = signal_tools::stereoTone(700.0, kFrames, 0.5);
        while (!stop.load()) {
            capture->writeAudio(tone.data(), kFrames);
            std::this_thread::sleep_for(2ms);
        }
    });
    std::thread audio([&] {
        std::vector<float> block(2 * kFrames);
        while (!stop.load()) {
            microphone.readAudio(block.data(), kFrames);
            for (float v : block) {
                // NaN compares false with everything, so the magnitude test alone would let it
                // through. The input peaks at 0.5, so 4.0 leaves effects ample room.
                if (!std::isfinite(v) || std::abs(v) > 4.0f)
                    finite.store(false);
            }
            blocks.fetch_add(1);
        }
    });
    std::thread meter([&] {
        while (!stop.load()) {
            float const e = microphone.energy();
            // Written as a negation so that NaN fails as well.
            if (!(e >= 0.0f && e <= 1.0f))
                finite.store(false);
            std::this_thread::sleep_for(1ms);
        }
    });

    QStringList const effects = core::audio::effects::enumerateEffects();
    std::chrono::milliseconds const delays[] = {0ms, 60ms, 300ms, 20ms};
    for (int round = 0; round < 24; ++round) {
        // The settings cycle with different periods, so their combinations keep shifting: round 7
        // has the second effect, 20 ms, muted, volume 0.5 and mixing off.
        microphone.setEffect(effects.at(round % std::min<int>(effects.size(), 6)));
        microphone.setSyntheticAudioDelay(delays[round % 4]);
        if (round % 2)
            microphone.mute();
        else
            microphone.unmute();
        microphone.setVolume(float(round % 5) / 4.0f);
        microphone.setMixChannels(round % 3 == 0);
        std::this_thread::sleep_for(5ms);
    }
    // The audio thread went on meanwhile.
    while (blocks.load() < 50)
        std::this_thread::sleep_for(1ms);
    // The lambdas hold references to these locals, so all three threads must end before the locals
    // go.
    stop.store(true);
    device.join();
    audio.join();
    meter.join();
    EXPECT_TRUE(finite.load());
}

// The mixer's list changes while the audio thread mixes it; a microphone taken out during a mix lives on until that
// mix is done with it.
TEST(MicrophoneConcurrency, MicrophonesComeAndGoWhileTheMixerReads)
{
    core::audio::microphone::Mixer mixer;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> block(2 * kFrames);
        while (!stop.load()) {
            mixer.readAudio(block.data(), kFrames);
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        mixer.add(core::audio::microphone::IMicrophone::systemSoundName());
        std::this_thread::sleep_for(2ms);
        mixer.removeAll();
    }
    // The rounds may pass before the audio thread has done much; this guarantees at least 20
    // mixes.
    while (blocks.load() < 20)
        std::this_thread::sleep_for(1ms);
    stop.store(true);
    audio.join();
    // Each round ends with removeAll, so nothing may be left over.
    EXPECT_TRUE(mixer.microphones().isEmpty());
}

} // namespace microphone_concurrency_test

VZ_USE_TEST_MAIN(core_application);
