// The matting effect on the threads that use it at once: the UI thread switching it, changing its mode and powers
// and handing it background sources; the video thread asking for frames; the thread that reads the layer's sound.

#include "libcore/video/portrait_matting/effect.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace effect_threads_test {

using core::video::portrait_matting::Effect;
using core::video::portrait_matting::IEffect;
using core::video::virtual_background::VideoSource;
using namespace video_source_fixtures;

// Sources replaced and let go while the sound thread reads through the effect: each read goes to a whole source
// (the clip's silence, or nothing from the picture), and a source the effect let go ends only after the read
// that holds it.
TEST(MattingEffectThreads, SourcesSwappedWhileTheSoundIsReadAndFramesAreAskedFor)
{
    test_support::TempFolder folder;
    SoftwareCore core;
    QString const clipPath = makeCountingClip(folder, true);
    QString const picturePath = makePattern(folder, "threads_pattern.png", 160, 90);
    Effect effect(nullptr);
    effect.initIntoSettings();

    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread sound([&] {
        std::vector<float> buffer(2 * 882);
        while (!stop) {
            std::fill(buffer.begin(), buffer.end(), 0.5f);
            effect.readAudio(buffer.data(), 882);
            // All silence (a clip) or all untouched (a picture, or no source).
            for (float const value : buffer) {
                if (value != buffer.front() || (value != 0.0f && value != 0.5f)) {
                    ++badReads;
                    break;
                }
            }
            // A read a millisecond at most, as the sound thread reads a block at a time; without a pause each of
            // these threads would take a core of its own for the test's length.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread video([&] {
        core::video::render::CpuContext context;
        QImage picture(32, 18, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGreen);
        auto const frame = std::make_shared<core::media::ImageSample>(picture);
        while (!stop) {
            if (effect.isReady() || effect.apply(frame, picture.rect(), &context))
                ++badReads;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0)
            effect.setBackgroundSource(std::make_shared<VideoSource>(&core, clipPath));
        else if (i % 3 == 1)
            effect.setBackgroundSource(std::make_shared<VideoSource>(&core, picturePath));
        else
            effect.setBackgroundSource(nullptr);
        effect.setEnabled(i % 2 == 0);
        effect.setMode(i % 4 < 2 ? IEffect::Blur : IEffect::Remove);
        effect.setBlurPower(i * 7 - 50);
        effect.setAlphaDilationPower(i - 20);
        QCoreApplication::processEvents();
    }
    stop = true;
    sound.join();
    video.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(effect.blurPower(), 100) << "the last power set, 223, clamped";
    EXPECT_EQ(effect.alphaDilationPower(), 19);
}

} // namespace effect_threads_test

VZ_USE_TEST_MAIN(core_application);
