// The stream player on the OpenGL back-end: H.264 pictures come as NV12, are uploaded and converted into the
// textures of the player's pool on the render task thread, and are handed out as texture frames in order.

#include "libcore/media/frame.h"
#include "libcore/media/misc/mac/movie_player.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/render/task_manager.h"
#include "tests/libcore/media/misc/player/player_fixture.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace movie_player_gl_test {

namespace mf = test_support::movie_files;
using core::media::misc::mac::MoviePlayer;
using player_fixture::Served;

class MoviePlayerGlTest : public gl_transfer_test::GlTest
{
};

struct GlTaken
{
    int number = -1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint32_t audioFrames = 0;
};

TEST_F(MoviePlayerGlTest, PicturesArriveAsTexturesInOrder)
{
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    test_support::GlNeutralCore core(shared(), &manager);
    std::vector<GlTaken> taken;
    QImage firstPicture;
    {
        MoviePlayer player(QString::fromStdString(Served::instance().url("/tone25.mp4")), 0, &core, 2, 44100);
        ASSERT_TRUE(player_fixture::waitReady(player));
        ASSERT_EQ(player.error(), 0);
        player.play();
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until &&
               !(player.duration() > 0 && player.position() >= player.duration())) {
            std::unique_ptr<core::media::Frame> frame(player.popNextMovieFrame());
            if (!frame) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            GlTaken t;
            auto* const sample = dynamic_cast<core::media::TextureSample*>(frame->videoSample.get());
            ASSERT_NE(sample, nullptr) << "not a texture frame";
            t.start = sample->startTime().count();
            t.end = sample->endTime().count();
            t.audioFrames = frame->audioFrame() ? frame->audioFrame()->sampleCount() : 0;
            // Reading every texture back would slow the pull below the player's pace: every fifth one is read.
            if (taken.size() % 5 == 0) {
                auto* const texture = static_cast<core::gl::Texture*>(sample->texture());
                ASSERT_NE(texture, nullptr);
                QImage const pixels = gl_transfer_test::readBack(*texture);
                EXPECT_EQ(pixels.size(), QSize(320, 240));
                t.number = mf::frameNumber(pixels.convertToFormat(QImage::Format_RGB32));
                if (firstPicture.isNull())
                    firstPicture = pixels;
            }
            taken.push_back(t);
        }
        EXPECT_EQ(player.position(), player.duration());
    }
    if (!firstPicture.isNull())
        test_support::keepPicture(firstPicture, "movie_player_gl_first_picture");
    ASSERT_GE(taken.size(), std::size_t(mf::frameCount(Served::tone25())) * 8 / 10);
    int last = -1;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].audioFrames,
                  std::uint32_t(std::max<std::int64_t>(0, taken[i].end - taken[i].start) * 44100 / 1000));
        if (i > 0)
            EXPECT_GE(taken[i].start, taken[i - 1].end - 1) << "at " << i;
        if (taken[i].number >= 0) {
            EXPECT_GT(taken[i].number, last) << "at " << i;
            last = taken[i].number;
        } else if (i % 5 == 0) {
            ADD_FAILURE() << "picture " << i << " does not read";
        }
    }
    EXPECT_EQ(takeErrors(), 0u);
}

// Players destroyed while the render task thread still converts their pictures, and right after a seek cleared
// the queue: nothing of a player is reached after its destructor (the task manager would call a freed callback),
// and the frames handed out stay usable after their player went.
TEST_F(MoviePlayerGlTest, DestroyedWhileTheRenderQueueDelivers)
{
    core::gl::RenderEngine engine(shared());
    core::video::render::TaskManager manager(&engine);
    test_support::GlNeutralCore core(shared(), &manager);
    std::string const url = Served::instance().url("/tone25.mp4");
    for (int delayMs : {0, 20, 300, 700, 1000}) {
        SCOPED_TRACE(delayMs);
        std::shared_ptr<core::media::IVideoSample> kept;
        {
            MoviePlayer player(QString::fromStdString(url), 0, &core, 2, 44100);
            player.play();
            auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
            while (std::chrono::steady_clock::now() < until) {
                std::unique_ptr<core::media::Frame> frame(player.popNextMovieFrame());
                if (frame)
                    kept = frame->videoSample;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            if (delayMs == 700)
                player.setPosition(500);
        }
        if (auto* const sample = dynamic_cast<core::media::TextureSample*>(kept.get())) {
            QImage const pixels = gl_transfer_test::readBack(*static_cast<core::gl::Texture*>(sample->texture()));
            EXPECT_EQ(pixels.size(), QSize(320, 240));
        }
    }
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace movie_player_gl_test
