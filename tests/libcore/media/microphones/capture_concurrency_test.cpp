#include "libcore/media/microphones/mac/capture_manager.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace microphones = core::media::microphones;

namespace {

using Clock = std::chrono::steady_clock;

bool listedName(microphones::CaptureManager const& manager, QString const& name)
{
    for (auto const& device : manager.enumerateDevices()) {
        if (device.first == name) {
            return true;
        }
    }
    return false;
}

} // namespace

// Three threads meet in a capture: the stream's thread hands the server's bytes to the device thread, which
// converts them and writes the microphone, while the mixer's thread reads it. Meanwhile captures are started and
// dropped at once (the device thread torn down while its stream still connects), and at the end the device is
// removed under the running capture.
TEST(CaptureThreads, TheStreamTheDeviceAndTheMixerShareACapture)
{
    test_support::PulseStack stack;
    int const module = stack.addSource("vz-remapped-mic", "Remapped Microphone");
    std::string const tone = capture_test::scratchFolder() + "/tone-1000.wav";
    capture_test::writeToneWav(tone, 1000, 30, 44100);
    capture_test::Player player(tone, test_support::PulseStack::kSpeakers);

    microphones::CaptureManager manager;
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (!listedName(manager, "Remapped Microphone") && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::shared_ptr<microphones::Microphone> microphone = manager.startCapturing("Remapped Microphone");

    std::atomic<bool> stop{false};
    std::atomic<int> sounding{0};
    std::thread mixer([&] {
        std::vector<float> block(882 * 2);
        while (!stop) {
            microphone->readAudio(block.data(), 882);
            (void)microphone->status();
            if (capture_test::rms(block) > 0.1) {
                ++sounding;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<microphones::Microphone> brief = manager.startCapturing("Remapped Microphone");
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 20));
    }
    while (sounding < 20 && Clock::now() < deadline + std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(sounding.load(), 20);
    EXPECT_EQ(microphone->status(), microphones::Capturing);

    stack.removeModule(module);
    auto const removed = Clock::now() + std::chrono::seconds(10);
    while (microphone->status() != microphones::StoppedByError && Clock::now() < removed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(microphone->status(), microphones::StoppedByError);
    stop = true;
    mixer.join();
}
