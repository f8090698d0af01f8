/*
 * Drives a real audio core, sample sender and virtual device by hand and checks which mixed blocks
 * arrive at a recording driver. Each pull on the core's mix stream asks the scene for samples, and
 * the sender hands the result to the registered device. The device passes a block on only between
 * setAudioCore(&core) and setAudioCore(nullptr), so of four pulls just the middle two are
 * recorded.
 */
#include "core/virtual_device/virtual_device.h"

#include "core/core/sample_sender.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/audio/core.h"
#include "libcore/audio/driver/mac/i_driver.h"
#include "libcore/audio/i_stream.h"
#include "libcore/audio/live_source.h"
#include "libcore/settings/settings.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

class Scene : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        // Both buffers hold two floats per frame, so 882 frames fill 1764 entries.
        for (unsigned int i = 0; i < 2 * frames; ++i) {
            // Live and preview differ so that a recorded 0.25 can only stem from the live buffer.
            live[i] = 0.25f;
            preview[i] = 0.0f;
        }
    }
};

// What reached the link to the virtual audio device: the size and first sample of every block.
class RecordingDriver : public core::audio::IDriver
{
public:
    // Reads frames[0] unconditionally, so a block must hold at least one frame.
    void push(float const* frames, unsigned long frameCount) override { blocks.push_back({frameCount, frames[0]}); }
    std::vector<std::pair<unsigned long, float>> blocks;
};

// The whole way of a mixed block to the virtual microphone's link: audio core, sample sender, virtual device.
TEST(VirtualDeviceAudio, EveryMixedBlockReachesTheAudioCoresLinkWhileItIsSet)
{
    core::VirtualDevice::Environment environment;
    environment.clock = [] { return std::chrono::milliseconds(0); };
    core::VirtualDevice device(std::move(environment));
    core::SampleSender sender;
    sender.registerStealer(&device);

    Scene scene;
    // The environment's pointer takes ownership below; this raw one stays usable only while that
    // owner lives.
    auto* const driver = new RecordingDriver;
    core::audio::Core::Environment audio;
    audio.driver.reset(driver);
    audio.playback = false;
    core::audio::Core core(&scene, core::settings::globalSettings()->audio(), &sender, std::move(audio));
    auto const pull = [&core] {
        std::vector<float> speakers(2 * 882);
        core.mixStream().readAudio(speakers.data(), 882);
    };

    pull();
    EXPECT_TRUE(driver->blocks.empty()) << "no audio core is set yet";
    device.setAudioCore(&core);
    pull();
    pull();
    ASSERT_EQ(driver->blocks.size(), 2u);
    for (auto const& block : driver->blocks) {
        EXPECT_EQ(block.first, 882u);
        EXPECT_FLOAT_EQ(block.second, 0.25f);
    }
    // The core is declared after the device and destroyed before it, so it is detached here first.
    device.setAudioCore(nullptr);
    pull();
    EXPECT_EQ(driver->blocks.size(), 2u);
    sender.unregisterStealer(&device);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
