// The program's own picture on the Vulkan back-end (lavapipe under the validation layer), where each composed frame
// is converted on the render task thread into one of four pooled textures and the GPU's completion thread hands the
// texture back: pictures made and destroyed while conversions are in flight get no texture after their destructor
// returned (also in the ThreadSanitizer tree, which sees a texture stored into a destroyed picture), and a picture
// whose four textures are all held drops the frames without holding up the video thread, and takes them again
// once the textures come back.

#include "core/core/core.h"
#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "libcore/media/texture_sample.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace calls_facade_vulkan_threads_test {

using Frame = std::shared_ptr<core::media::IVideoSample>;

// Stores the Vulkan back-end before the engine root of the test starts, as the settings page stores it.
struct StoredVulkan
{
    StoredVulkan()
    {
        test_support::setUpVulkan();
        core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::Metal);
    }
};

class CallsProgramPictureOnVulkan : public ::testing::Test, private StoredVulkan
{
protected:
    void SetUp() override
    {
        ASSERT_NE(root.root->videoCore(), nullptr);
        ASSERT_EQ(root.root->videoCore()->renderType(), core::video::RenderType::Metal)
            << "the engine composes on lavapipe";
        root.root->settings()->video()->setFps(60);
    }

    static bool isTexture(Frame const& frame)
    {
        return dynamic_cast<core::media::TextureSample const*>(frame.get()) != nullptr;
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
};

TEST_F(CallsProgramPictureOnVulkan, DestroyedWhileConversionsAreInFlightItGetsNoTextureAfterwards)
{
    // One picture lives throughout and is read on a thread of its own while the completion thread stores into it.
    std::unique_ptr<core::facade::ProgramPicture> const kept = facades.calls().programPicture();
    ASSERT_NE(kept, nullptr);
    std::atomic<bool> reading{true};
    std::atomic<int> framesRead{0};
    std::atomic<bool> allTextures{true};
    std::thread reader([&] {
        Frame last;
        while (reading) {
            Frame const now = kept->latest();
            if (now && now != last) {
                last = now;
                ++framesRead;
                if (!isTexture(now))
                    allTextures = false;
            }
            std::this_thread::yield();
        }
    });

    // Half the pictures go as soon as they are made, half right after their first texture, when the next
    // conversion may be on its way; the last texture of each is let go only after its picture (and pool) went, as
    // a window's renderer may still hold it.
    int fed = 0;
    Frame outlived;
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < until; ++round) {
        std::unique_ptr<core::facade::ProgramPicture> picture = facades.calls().programPicture();
        ASSERT_NE(picture, nullptr);
        if (round % 2 == 1 && test_support::eventually([&] { return picture->latest() != nullptr; }, 5000, 1))
            ++fed;
        Frame const last = picture->latest();
        picture.reset();
        outlived = last;
    }
    outlived.reset();
    reading = false;
    reader.join();
    EXPECT_GT(fed, 5) << "hardly any composed frame came back converted";
    EXPECT_GT(framesRead.load(), 5);
    EXPECT_TRUE(allTextures.load()) << "the Vulkan renderers draw only the back-end's textures";
}

TEST_F(CallsProgramPictureOnVulkan, WithEveryTextureHeldFramesAreDroppedAndTheVideoThreadGoesOn)
{
    std::unique_ptr<core::facade::ProgramPicture> const starved = facades.calls().programPicture();
    ASSERT_NE(starved, nullptr);
    // Every texture that becomes the latest is kept, until all four of the pool are held here.
    std::vector<Frame> held;
    ASSERT_TRUE(test_support::eventually(
        [&] {
            Frame const now = starved->latest();
            if (now && std::find(held.begin(), held.end(), now) == held.end())
                held.push_back(now);
            return held.size() >= 4;
        },
        20000, 1))
        << "textures seen: " << held.size();
    EXPECT_EQ(held.size(), 4u) << "a pool of four textures";
    Frame const stuck = starved->latest();
    EXPECT_NE(std::find(held.begin(), held.end(), stuck), held.end());

    // The video thread does not wait for a texture: another picture gets frame after frame meanwhile.
    std::unique_ptr<core::facade::ProgramPicture> const other = facades.calls().programPicture();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(test_support::eventually([&] { return other->latest() != nullptr; }, 20000, 1));
    Frame const first = other->latest();
    ASSERT_TRUE(test_support::eventually([&] { return other->latest() != first; }, 20000, 1));
    EXPECT_EQ(starved->latest(), stuck) << "no texture was free for the starved picture";

    // The textures come back to the pool, and the frames are converted again.
    held.clear();
    EXPECT_TRUE(test_support::eventually([&] { return starved->latest() != stuck; }, 20000, 1));
}

} // namespace calls_facade_vulkan_threads_test
