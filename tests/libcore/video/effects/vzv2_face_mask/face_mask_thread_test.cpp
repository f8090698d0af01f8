// A face mask across the threads it lives on: built on a factory thread, drawn on a video thread that owns a thread
// context and has no OpenGL (so the grounds alone are painted, on every frame), destroyed on a third thread, which
// hands the renderer back to the video thread's context rather than deleting it.

#include "tests/libcore/video/effects/vzv2_face_mask/face_mask_fixtures.h"

#include "libcore/misc/thread_context.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/face/face_mask_effect.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <memory>
#include <thread>

namespace face_mask_thread_test {

namespace vzv2 = core::video::effects::vzv2;
using namespace face_mask_fixtures;

TEST(FaceMaskThreads, DrawnWithoutOpenGLAndHandedBackToTheDrawingThread)
{
    vzv2_face_fixtures::Packages packages;
    std::string const grounds = properties({{"face_mask_data", maskData(pivotsJson(gridPivots()))},
                                            {"face_deformations", oneLineDeformation(27, 30, 33, 2, 1, 1)},
                                            {"backgrounds", "[" + ground("always", 0, "green") + "]"},
                                            {"foregrounds", "[" + ground("has_not_face", 0, "red") + "]"}});
    QString const path = packages.makeOne(maskPackage(grounds, pngOf(effects_test::filledImage(40, 40, Qt::blue))));

    std::unique_ptr<vzv2::FaceMaskEffect> drawn;
    std::unique_ptr<vzv2::FaceMaskEffect> neverDrawn;
    std::thread factory([&] {
        drawn = std::make_unique<vzv2::FaceMaskEffect>(core::video::effects::EffectHash(), path);
        neverDrawn = std::make_unique<vzv2::FaceMaskEffect>(core::video::effects::EffectHash(), path);
    });
    factory.join();
    ASSERT_TRUE(drawn && neverDrawn);

    std::atomic<int> posted{0};
    core::misc::ThreadContext videoThreadJobs([&] { ++posted; });
    int redFrames = 0;
    std::thread video([&] {
        core::video::effects::VideoBoxEffectContext context;
        context.setThreadContext(&videoThreadJobs);
        for (int i = 0; i < 3; ++i) {
            QImage frame(64, 48, QImage::Format_ARGB32);
            frame.fill(Qt::white);
            context.update(&frame);
            drawn->draw(&frame, &context);
            // No face: green under, red over, every frame.
            redFrames += frame.pixel(0, 0) == QColor(Qt::red).rgb() && frame.pixel(63, 47) == QColor(Qt::red).rgb();
            videoThreadJobs.processEvents();
        }
    });
    video.join();
    EXPECT_EQ(redFrames, 3);
    EXPECT_EQ(posted.load(), 0);

    std::thread destroyer([&] {
        drawn.reset();
        neverDrawn.reset();
    });
    destroyer.join();
    // One deletion handed over, by the drawn effect only.
    EXPECT_EQ(posted.load(), 1);
    std::thread videoAgain([&] { videoThreadJobs.processEvents(); });
    videoAgain.join();
    EXPECT_EQ(posted.load(), 1);
}

} // namespace face_mask_thread_test
