// The background removal on the OpenGL back-end (Mesa under the test's own X server): the effect keeps a render
// task queue of its own for as long as it lives, pictures uploaded through that queue come back to it on the render
// task thread, and without a matting engine (the test's core has no provider) every picture is left exactly as it
// was.

#include "libcore/media/image_sample.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/portrait_matting/remove_background_effect.h"
#include "libcore/video/render/task_manager.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace remove_background_effect_gl_test {

using core::video::portrait_matting::RemoveBackgroundEffect;

class RemoveBackgroundEffectOpenGl : public gl_transfer_test::GlTest
{
protected:
    // A fresh task manager hands out its lowest free queue first: the effect's is the first one made.
    static constexpr unsigned long effectQueue = 0;

    std::shared_ptr<core::media::IVideoSample> textureTarget(QSize size)
    {
        return std::shared_ptr<core::media::IVideoSample>(shared()->factory()->createSample(
            static_cast<unsigned int>(size.width()), static_cast<unsigned int>(size.height()), nullptr));
    }
};

void deliverQueuedCalls()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Pictures are pushed into the effect's queue, converted on the render task thread and handed to the effect there
// (which runs its matting effect on them while the UI thread switches that effect off), and the effect is destroyed
// after a while or at once, deliveries still under way: its queue goes with it and nothing reaches it afterwards.
TEST_F(RemoveBackgroundEffectOpenGl, TheRenderQueueDeliversToTheEffectUntilItIsDestroyed)
{
    core::gl::RenderEngine engine(shared());
    QImage const picture = gl_transfer_test::randomImage(48, 32, QImage::Format_ARGB32_Premultiplied, 50);
    std::vector<std::shared_ptr<core::media::IVideoSample>> targets;
    for (int delayMs : {0, 2, 20, 200}) {
        SCOPED_TRACE(delayMs);
        // A task manager of each round's own, so that the effect's queue is its first one: a removed queue's id
        // is free again only once the render task thread has dropped it.
        core::video::render::TaskManager manager(&engine);
        test_support::GlNeutralCore core(shared(), &manager);
        {
            RemoveBackgroundEffect effect(&core, shared());
            for (int i = 0; i < 4; ++i) {
                targets.push_back(textureTarget(picture.size()));
                EXPECT_TRUE(manager.uploadFrame(std::make_shared<core::media::ImageSample>(picture), targets.back(),
                                                effectQueue))
                    << "the effect's queue takes pictures while the effect lives";
            }
            deliverQueuedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        EXPECT_FALSE(manager.uploadFrame(std::make_shared<core::media::ImageSample>(picture),
                                         textureTarget(picture.size()), effectQueue))
            << "the queue is gone with the effect";
    }
    EXPECT_EQ(takeErrors(), 0u);
}

// Before the engine request is answered and after it failed, with the effect's queue and downloader in place.
TEST_F(RemoveBackgroundEffectOpenGl, PicturesAreLeftAsTheyWere)
{
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    test_support::GlNeutralCore core(shared(), &manager);
    QImage const original = gl_transfer_test::randomImage(64, 48, QImage::Format_ARGB32_Premultiplied, 7);
    RemoveBackgroundEffect effect(&core, shared());
    auto const frame = std::make_shared<core::media::ImageSample>(original.copy());
    QImage& image = frame->image();
    qint64 const key = image.cacheKey();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        effect.apply(frame, frame->rect(), image);
        EXPECT_EQ(image.cacheKey(), key) << "the picture is neither replaced nor written to";
        EXPECT_TRUE(gl_transfer_test::sameBytes(image, original));
        deliverQueuedCalls();
    }
    test_support::keepPicture(image, QStringLiteral("remove_background_opengl_unchanged"));
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace remove_background_effect_gl_test
