// The matting effect with the background source the virtual background hands it: the source's movie sound read
// through the effect, and the frames the effect gives while it has no matting engine.

#include "libcore/video/portrait_matting/effect.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace effect_background_test {

using core::video::portrait_matting::Effect;
using core::video::portrait_matting::IEffect;
using core::video::virtual_background::VideoSource;
using namespace video_source_fixtures;
using namespace std::chrono_literals;

// One picture's worth of sound (1/25 s at 44,100 Hz) read through the effect into a buffer of 0.5.
std::vector<float> readThrough(Effect& effect)
{
    std::vector<float> sound(2 * 1764, 0.5f);
    effect.readAudio(sound.data(), 1764);
    return sound;
}

std::vector<float> const untouched(2 * 1764, 0.5f);
std::vector<float> const silence(2 * 1764, 0.0f);

int counterOf(VideoSource& source)
{
    return test_support::movie_files::frameNumber(pictureOf(source.currentSample()));
}

TEST(MattingEffectBackground, TheClipsSoundIsReadThroughTheEffectAndMovesTheClipOn)
{
    test_support::TempFolder folder;
    SoftwareCore core;
    Effect effect(nullptr);
    EXPECT_EQ(readThrough(effect), untouched) << "no source: nothing to read";

    auto clip = std::make_shared<VideoSource>(&core, makeCountingClip(folder, true));
    std::weak_ptr<VideoSource> const watch = clip;
    effect.setBackgroundSource(clip);
    int highest = -1;
    auto const end = std::chrono::steady_clock::now() + 20s;
    while (highest < 10 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(readThrough(effect), silence) << "the clip's tone came through";
        highest = std::max(highest, counterOf(*clip));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(highest, 10) << "the clip did not play on as its sound was read";

    // Without reads it stands still.
    int const standing = counterOf(*clip);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(counterOf(*clip), standing);

    // A still picture has no sound to read.
    effect.setBackgroundSource(std::make_shared<VideoSource>(&core, makePattern(folder, "pattern.png", 160, 90)));
    EXPECT_EQ(readThrough(effect), untouched);
    effect.setBackgroundSource(nullptr);
    EXPECT_EQ(readThrough(effect), untouched);

    // The effect shares the source; it holds it no longer than it is set.
    effect.setBackgroundSource(clip);
    clip.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(readThrough(effect), silence);
    effect.setBackgroundSource(nullptr);
    EXPECT_TRUE(watch.expired());
}

// Without a provider no engine comes: whatever the mode, the source and the back-end, no frame comes, so the
// layer draws its own frame unchanged.
TEST(MattingEffectBackground, WithoutAnEngineNoFrameComesInAnyMode)
{
    test_support::TempFolder folder;
    SoftwareCore core;
    core::video::render::CpuContext context;
    QImage picture(64, 36, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    QImage const original = picture.copy();
    auto const frame = std::make_shared<core::media::ImageSample>(picture);
    auto const background = std::make_shared<VideoSource>(&core, makePattern(folder, "behind.png", 64, 36));

    struct Case
    {
        char const* what;
        IEffect::FilterMode mode;
        std::shared_ptr<VideoSource> source;
    };
    Case const cases[] = {
        {"blur", IEffect::Blur, nullptr},
        {"remove with a picture", IEffect::Remove, background},
        {"remove into transparency", IEffect::Remove, nullptr},
        {"an unknown mode", static_cast<IEffect::FilterMode>(7), background},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Effect effect(nullptr);
        effect.setMode(c.mode);
        effect.setBackgroundSource(c.source);
        EXPECT_EQ(effect.apply(frame, picture.rect(), &context), nullptr) << "off";
        effect.setEnabled(true);
        EXPECT_FALSE(effect.isReady()) << "the engine has not arrived";
        EXPECT_EQ(effect.apply(frame, picture.rect(), &context), nullptr) << "waiting for the engine";
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(effect.isEnabled()) << "the request without an engine switched the effect off";
        EXPECT_EQ(effect.apply(frame, picture.rect(), &context), nullptr);
        EXPECT_EQ(effect.apply(nullptr, QRect(), nullptr), nullptr);
        EXPECT_EQ(frame->image(), original) << "the layer's frame is left as it was";
    }
}

} // namespace effect_background_test

VZ_USE_TEST_MAIN(core_application);
