// A movie in the live layer of the real engine on a machine where no sound server runs: the playback output cannot
// start, so nothing pulls the mix, and the movie's pictures still come out of the engine, in order and at the
// movie's pace. The composed frames are taken as the engine hands them to its renderers; the pictures carry their
// numbers.

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "libcore/video/i_custom_video_render.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/engine_root.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace movie_without_sound_test {

namespace files = test_support::movie_files;
using Clock = std::chrono::steady_clock;

// The number of each composed frame that shows one (a fading or torn one does not) with the time it came, and a
// count of the mixed blocks.
class FrameTaker : public core::video::ICustomVideoRender, public core::audio::ICustomAudioRender
{
public:
    struct Seen
    {
        Clock::time_point at;
        int picture;
    };

    bool render(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        int const picture = frame ? files::frameNumber(frame->image()) : -1;
        if (picture < 0)
            return true;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_seen.empty() || m_seen.back().picture != picture)
            m_seen.push_back({Clock::now(), picture});
        return true;
    }
    bool isActive() const override { return true; }

    void render(float const*, unsigned int, long long) override { ++blocks; }
    bool isActive() override { return true; }

    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

    std::atomic<int> blocks{0};

private:
    mutable std::mutex m_lock;
    std::vector<Seen> m_seen;
};

TEST(MovieSourceWithoutSoundServer, PicturesComeOutInOrderAtTheMoviesPace)
{
    test_support::TempFolder folder;
    files::MovieSpec spec;
    spec.seconds = 6.0;
    spec.fps = 25;
    spec.audio = files::Audio::Tone;
    QString const moviePath = QString::fromStdString((folder.path() / "numbered.mp4").string());
    files::makeNumberedMovie(moviePath, spec);

    // The test's runtime folder holds no sound server.
    test_support::Root r;
    r.root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
    r.video()->setResolutionType(core::video::resolution::Type::P240);
    r.root->settings()->video()->setFps(30);
    FrameTaker taker;
    r.video()->registerRenderer(&taker);
    r.root->audioCore()->registerRenderer(&taker);

    core::video::box::ICollection* const collection = r.video()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    ASSERT_TRUE(live);
    auto const layer = live->activeLayer();
    ASSERT_TRUE(layer);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    ASSERT_TRUE(layer->player()->playlist()->pushSource(
        QSharedPointer<core::video::source::info::MovieInfo>::create(moviePath)));
    layer->player()->play();

    // Two seconds of the movie: 50 pictures.
    bool const played = QTest::qWaitFor(
        [&] {
            std::vector<FrameTaker::Seen> const seen = taker.seen();
            return !seen.empty() && seen.back().picture - seen.front().picture >= 50;
        },
        15000);
    r.video()->deleteRenderer(&taker);
    r.root->audioCore()->deleteRenderer(&taker);
    EXPECT_EQ(taker.blocks.load(), 0) << "a sound server ran: the mix was pulled";
    std::vector<FrameTaker::Seen> const seen = taker.seen();
    ASSERT_FALSE(seen.empty()) << "no picture of the movie came out";
    ASSERT_TRUE(played) << "the movie stood at picture " << seen.back().picture;
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_GT(seen[i].picture, seen[i - 1].picture) << "backwards after " << i << " pictures";
    // 40 ms a picture, on the steady clock: the frames come at 30 a second, so each picture may show a frame late.
    double const ms = std::chrono::duration<double, std::milli>(seen.back().at - seen.front().at).count();
    double const movieMs = 40.0 * (seen.back().picture - seen.front().picture);
    EXPECT_GE(ms, movieMs - 70.0) << "faster than the movie";
    EXPECT_LE(ms, movieMs * 1.5 + 200.0) << "slower than the movie";
}

} // namespace movie_without_sound_test
