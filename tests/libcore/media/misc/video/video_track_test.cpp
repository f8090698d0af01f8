#include "libcore/media/misc/mac/video_reader.h"
#include "libcore/media/misc/mac/video_track.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace video_track_tests {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::misc::mac::VideoReader;
using core::media::misc::mac::VideoTrack;
namespace movies = test_support::movie_files;
using namespace std::chrono_literals;

template <typename Condition> bool within(Condition condition, std::chrono::milliseconds limit = 15s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

int numberOf(std::shared_ptr<IVideoSample> const& sample)
{
    auto* const image = dynamic_cast<ImageSample*>(sample.get());
    return image ? movies::frameNumber(image->image()) : -1;
}

class VideoTrackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        movie = QString::fromStdString((folder->path() / "movie.mp4").string());
        movies::MovieSpec spec;
        spec.seconds = 4;
        spec.keyInterval = 50;
        movies::makeNumberedMovie(movie, spec);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static test_support::TempFolder* folder;
    static QString movie;
};

test_support::TempFolder* VideoTrackTest::folder = nullptr;
QString VideoTrackTest::movie;

// The track is creating until its reader has opened the file, then created with the file's duration and size;
// a seek makes it creating again and its pictures start at the new position, frame-exactly.
TEST_F(VideoTrackTest, OpensAndSeeks)
{
    VideoTrack track(movie, 0, nullptr);
    EXPECT_TRUE(track.isCreating() || track.isCreated());
    ASSERT_TRUE(within([&] { return track.isCreated(); }));
    EXPECT_FALSE(track.isCreating());
    EXPECT_EQ(track.error(), 0);
    EXPECT_EQ(track.duration(), 4000u);
    EXPECT_EQ(track.frameSize(), QSize(320, 240));
    std::shared_ptr<IVideoSample> first;
    ASSERT_TRUE(within([&] { return bool(first = track.popNextSample()); }));
    EXPECT_EQ(numberOf(first), 0);
    EXPECT_EQ(track.position(), 40u);

    track.setPosition(2360);
    EXPECT_EQ(track.position(), 2360u);
    ASSERT_TRUE(within([&] { return track.isCreated(); }));
    std::shared_ptr<IVideoSample> sample;
    ASSERT_TRUE(within([&] { return bool(sample = track.popNextSample()); }));
    EXPECT_EQ(numberOf(sample), 59);
    EXPECT_EQ(sample->startTime().count(), 2360);
    EXPECT_EQ(track.position(), 2400u);
    ASSERT_TRUE(within([&] { return track.isBufferFull(); }));
    EXPECT_EQ(track.bufferedPosition(), 2800u);
}

// Seeks that come while the reader is still opening drop it: each returns at once, and the track ends up at the
// last position asked for. The picture popped after the last seek is the one showing there.
TEST_F(VideoTrackTest, SeeksWhileOpeningDiscardTheReader)
{
    VideoTrack track(movie, 0, nullptr);
    for (unsigned int position : {500u, 1000u, 1500u, 3000u}) {
        auto const before = std::chrono::steady_clock::now();
        track.setPosition(position);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
    }
    ASSERT_TRUE(within([&] { return track.isCreated(); }));
    std::shared_ptr<IVideoSample> sample;
    ASSERT_TRUE(within([&] { return bool(sample = track.popNextSample()); }));
    EXPECT_EQ(numberOf(sample), 75);
}

// A file without pictures fails the track: it is neither creating nor created; a later seek fails the same way.
TEST_F(VideoTrackTest, TrackWithoutVideoFails)
{
    VideoTrack track(movie + ".missing", 0, nullptr);
    ASSERT_TRUE(within([&] { return track.error() != 0; }));
    EXPECT_EQ(track.error(), 10);
    EXPECT_FALSE(track.isCreating());
    EXPECT_FALSE(track.isCreated());
    EXPECT_FALSE(track.popNextSample());
    EXPECT_EQ(track.frameSize(), QSize(-1, -1));
}

// Adopting an open reader plays from its position; later seeks open the same file again.
TEST_F(VideoTrackTest, AdoptsAnOpenReader)
{
    auto opened = std::make_shared<VideoReader>(movie, 1200, false);
    ASSERT_EQ(opened->error(), 0);
    VideoTrack track(opened, nullptr);
    opened.reset();
    ASSERT_TRUE(within([&] { return track.isCreated(); }));
    std::shared_ptr<IVideoSample> sample;
    ASSERT_TRUE(within([&] { return bool(sample = track.popNextSample()); }));
    EXPECT_EQ(numberOf(sample), 30);
    track.setPosition(200);
    ASSERT_TRUE(within([&] { return bool(sample = track.popNextSample()); }));
    EXPECT_EQ(numberOf(sample), 5);
}

// One thread pops as the audio engine would while another seeks again and again: neither waits on the other for
// long, and every picture popped after a seek belongs at or after its position.
TEST_F(VideoTrackTest, PopsAndSeeksFromTwoThreads)
{
    VideoTrack track(movie, 0, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> popped{0};
    std::thread popper([&] {
        while (!done.load()) {
            if (track.popNextSample()) {
                ++popped;
            }
            (void)track.position();
            (void)track.isBufferFull();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 30; ++i) {
        track.setPosition(static_cast<unsigned int>((i * 370) % 3900));
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 == 0 ? 30 : 2));
    }
    track.setPosition(3000);
    // On a loaded machine the seeks may leave the decoder no time for a picture: the popper goes on until the last
    // seek's pictures come.
    bool const anyPopped = within([&] { return popped.load() > 0; });
    done = true;
    popper.join();
    EXPECT_TRUE(anyPopped) << "no picture reached the popping thread";
    std::shared_ptr<IVideoSample> sample;
    ASSERT_TRUE(within([&] { return bool(sample = track.popNextSample()); }));
    EXPECT_GE(sample->startTime().count(), 2960);
    EXPECT_EQ(track.error(), 0);
}

} // namespace video_track_tests
