/*
 * Checks how the audio core mixes a scene and inputs into two results: the program mix for
 * renderers and the sample sender, and the monitor mix for the speakers. Each test builds a Rig,
 * which joins a core to fake sources and a recording stealer, then pulls blocks by hand and
 * compares what each side got. Sources deliver constant levels, so one sum per block shows which
 * of them were mixed in. Time moves only when a pull advances the Rig's clock, which makes the
 * expected stamps exact.
 */
#include "libcore/audio/core.h"

#include "core/core/sample_sender.h"
#include "libcore/audio/driver/mac/null_driver.h"
#include "libcore/audio/i_audio_input.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/audio/i_stream.h"
#include "libcore/audio/live_source.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/audio/recording_stealer.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace audio_core_test {

using core::audio::Core;

// At 44100 frames a second this is 20 ms, the step pull() adds to the clock. A stereo block of it
// holds 1764 floats.
constexpr unsigned int kFrames = 882;

// A constant level per channel, so that every source of a mix can be told apart by its sum.
void fillLevel(float* block, unsigned int frames, float left, float right)
{
    for (unsigned int i = 0; i < frames; ++i) {
        block[2 * i] = left;
        block[2 * i + 1] = right;
    }
}

class Scene : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        // The two levels differ, so a result of 0.25 or 0.125 tells which of the scene's mixes
        // reached a listener.
        fillLevel(live, frames, liveLevel, liveLevel);
        fillLevel(preview, frames, previewLevel, previewLevel);
    }
    float liveLevel = 0.25f;
    float previewLevel = 0.125f;
};

class Input : public core::audio::IAudioInput
{
public:
    explicit Input(float level, bool has = true) : level(level), has(has) {}
    bool hasAudio() override { return has; }
    // Fills the block even when has is false, so a core that ignored hasAudio() would show up as a
    // wrong sum.
    void readAudio(float* buffer, unsigned int frames) override { fillLevel(buffer, frames, level, level); }
    float level;
    bool has;
};

struct Block
{
    std::vector<float> samples;
    long long stamp = 0;
};

class Renderer : public core::audio::ICustomAudioRender
{
public:
    explicit Renderer(bool active = true) : active(active) {}
    void render(float const* samples, unsigned int frames, long long timestamp) override
    {
        // Copies the samples, two floats a frame, so the recorded block doesn't depend on the
        // caller's buffer after the call.
        blocks.push_back({std::vector<float>(samples, samples + 2 * frames), timestamp});
    }
    bool isActive() override { return active; }
    bool active;
    std::vector<Block> blocks;
};

// An audio core whose pulls the test makes itself, on a steady clock the test sets.
struct Rig
{
    Rig()
    {
        sender.registerStealer(&stealer);
        // The settings object is global and keeps what an earlier test set, so every switch these
        // tests rely on is set again here.
        settings.setSoundMuted(false);
        settings.setListenLiveVideoSource(true);
        settings.setListenMicrophones(false);
        settings.setListenAudioPlaylist(false);
        Core::Environment environment;
        // Reads the member at each call, so a change to now is the core's next time. The lambda
        // holds this, so a Rig must stay where it was built.
        environment.now = [this] { return now; };
        environment.driver.reset(new core::audio::NullDriver);
        environment.playback = false;
        core.reset(new Core(&scene, &settings, &sender, std::move(environment)));
    }
    ~Rig() { sender.unregisterStealer(&stealer); }

    // One pull of the output; returns what the speakers get.
    std::vector<float> pull()
    {
        // No expected level is negative, so a sample the core leaves unwritten fails the
        // comparison, even where silence is expected.
        std::vector<float> speakers(2 * kFrames, -1.0f);
        core->mixStream().readAudio(speakers.data(), kFrames);
        // Advances after the read, so the first block is stamped 123456, the second 123476.
        now += 20;
        return speakers;
    }

    long long now = 123456;
    Scene scene;
    core::settings::Audio& settings = *core::settings::globalSettings()->audio();
    core::SampleSender sender;
    audio_test::RecordingStealer stealer;
    // Declared last and so destroyed first, while the scene and sender it was given pointers to
    // still exist.
    std::unique_ptr<Core> core;
};

bool allEqual(std::vector<float> const& block, float value)
{
    // The tolerance is far below the smallest level used, 0.03125, so a missing source can't pass.
    // An empty block would pass, and a NaN fails.
    return std::all_of(block.begin(), block.end(), [value](float v) { return std::fabs(v - value) < 1e-6f; });
}

TEST(AudioCore, EveryBlockGoesOutWithTheTimeOfItsFirstFrame)
{
    Rig rig;
    Renderer renderer;
    rig.core->registerRenderer(&renderer);
    rig.core->registerRenderer(&renderer);
    for (int i = 0; i < 5; ++i)
        rig.pull();
    ASSERT_EQ(rig.stealer.blocks().size(), 5u);
    ASSERT_EQ(renderer.blocks.size(), 5u) << "registered twice, called once";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rig.stealer.blocks()[i].stamp, 123456 + 20 * i);
        EXPECT_EQ(renderer.blocks[i].stamp, 123456 + 20 * i);
        EXPECT_EQ(rig.stealer.blocks()[i].samples.size(), 2 * kFrames);
    }
    rig.core->deleteRenderer(&renderer);
    // Removing a renderer that is already gone must do no harm. The next pull then reaches the
    // stealer alone: six blocks against five.
    rig.core->deleteRenderer(&renderer);
    rig.pull();
    EXPECT_EQ(renderer.blocks.size(), 5u);
    EXPECT_EQ(rig.stealer.blocks().size(), 6u);
}

// Who hears what: the program mix (renderers, the sample sender) always carries the live scene and every input; the
// speakers get the preview scene only while listening to it, and the inputs always.
TEST(AudioCore, ProgramAndMonitorMixes)
{
    struct Case
    {
        char const* name;
        bool listenLive;
        bool muted;
        std::vector<Input> inputs;
        float program;
        float speakers;
        float energy; // the peak of the program mix before muting
    };
    // With two inputs the program is 0.25 + 0.0625 + 0.03125 = 0.34375, and the speakers get 0.125
    // + 0.09375 = 0.21875. These are sums of powers of two, exact in a float.
    std::vector<Case> const cases = {
        {"the scenes alone", true, false, {}, 0.25f, 0.125f, 0.25f},
        {"not listening to the scene", false, false, {}, 0.25f, 0.0f, 0.25f},
        {"two inputs, both in both mixes",
         true,
         false,
         {Input(0.0625f), Input(0.03125f)},
         0.34375f,
         0.21875f,
         0.34375f},
        {"an input without sound adds nothing", true, false, {Input(0.5f, false)}, 0.25f, 0.125f, 0.25f},
        {"muted: silence everywhere, the level still shown", true, true, {Input(0.0625f)}, 0.0f, 0.0f, 0.3125f},
    };
    // Copied because registerInput() takes a pointer to a non-const input and the table is const.
    // The copy outlives the Rig made inside the loop.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.settings.setListenLiveVideoSource(c.listenLive);
        rig.settings.setSoundMuted(c.muted);
        for (auto& input : c.inputs)
            rig.core->registerInput(&input);
        Renderer renderer;
        rig.core->registerRenderer(&renderer);
        std::vector<float> const speakers = rig.pull();
        EXPECT_TRUE(allEqual(speakers, c.speakers)) << speakers[0];
        ASSERT_EQ(rig.stealer.blocks().size(), 1u);
        EXPECT_TRUE(allEqual(rig.stealer.blocks()[0].samples, c.program)) << rig.stealer.blocks()[0].samples[0];
        ASSERT_EQ(renderer.blocks.size(), 1u);
        EXPECT_TRUE(allEqual(renderer.blocks[0].samples, c.program));
        EXPECT_FLOAT_EQ(rig.core->audioSignalEnergy(), c.energy);
        for (auto& input : c.inputs)
            rig.core->deleteInput(&input);
    }
}

TEST(AudioCore, AnInactiveRendererGetsNothingWhileTheSenderGetsEveryBlock)
{
    Rig rig;
    Renderer renderer(false);
    rig.core->registerRenderer(&renderer);
    rig.pull();
    rig.pull();
    EXPECT_TRUE(renderer.blocks.empty());
    EXPECT_EQ(rig.stealer.blocks().size(), 2u);
    // The core has to ask isActive() again for each block: switching it on after registration
    // yields the third block without a new registration.
    renderer.active = true;
    rig.pull();
    EXPECT_EQ(renderer.blocks.size(), 1u);
}

TEST(AudioCore, MutedBlocksStillAdvance)
{
    Rig rig;
    rig.settings.setSoundMuted(true);
    rig.pull();
    rig.pull();
    ASSERT_EQ(rig.stealer.blocks().size(), 2u);
    EXPECT_EQ(rig.stealer.blocks()[1].stamp - rig.stealer.blocks()[0].stamp, 20);
    EXPECT_TRUE(allEqual(rig.stealer.blocks()[1].samples, 0.0f));
    rig.settings.setSoundMuted(false);
    rig.pull();
    EXPECT_TRUE(allEqual(rig.stealer.blocks()[2].samples, 0.25f));
}

TEST(AudioCore, AZeroFramePullDoesNothing)
{
    Rig rig;
    float none = 7.0f;
    // Calls the stream directly because pull() asks for a full block. The marker value shows that
    // not even one sample is written.
    rig.core->mixStream().readAudio(&none, 0);
    EXPECT_TRUE(rig.stealer.blocks().empty());
    EXPECT_EQ(none, 7.0f);
}

} // namespace audio_core_test

VZ_USE_TEST_MAIN(core_application);
