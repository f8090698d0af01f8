// The playback clock over real movies: the sound read decides the picture shown.

#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "tests/libcore/media/movie/movie_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace movie_callback_tests {

using core::media::movie::Movie;
using core::media::movie::MovieCallback;
using namespace movie_test_support;

// Whatever the size of the reads, the picture shown is the one whose sound the last read ended in: 1764 frames of
// sound per 40 ms picture.
TEST(MovieCallback, ReadsOfAnySizeAdvanceThePicturesBySound)
{
    for (unsigned int const chunk : {441u, 940u, 1455u, 1764u, 4000u}) {
        SCOPED_TRACE(chunk);
        Player player(toneMovie());
        ASSERT_TRUE(waitOpened(*player.movie));
        EXPECT_EQ(player.callback.currentVideoFrame(), nullptr);
        unsigned long long total = 0;
        for (int i = 0; i < 20; ++i) {
            std::vector<float> const sound = player.read(chunk);
            EXPECT_FALSE(allZero(sound));
            total += chunk;
            // The last frame read belongs to picture (total - 1) / 1764.
            ASSERT_EQ(player.shown(), int((total - 1) / 1764)) << "after " << total;
        }
    }
}

// Four reads of 441 stay on one picture and the fifth moves on; discarding advances alike but leaves silence.
TEST(MovieCallback, FourQuarterReadsPerPictureAndDiscardAdvancesAlike)
{
    Player heard(toneMovie());
    Player discarded(toneMovie());
    ASSERT_TRUE(waitOpened(*heard.movie));
    ASSERT_TRUE(waitOpened(*discarded.movie));
    for (int read = 0; read < 12; ++read) {
        EXPECT_FALSE(allZero(heard.read(441)));
        EXPECT_TRUE(allZero(discarded.read(441, true)));
        EXPECT_EQ(heard.shown(), read / 4) << "read " << read;
        EXPECT_EQ(discarded.shown(), heard.shown()) << "read " << read;
    }
    EXPECT_FALSE(heard.callback.isBuffering());
}

// Paused: silence and the same picture; playing again continues where it was.
TEST(MovieCallback, PausedReadsAreSilentAndKeepThePicture)
{
    Player player(toneMovie());
    ASSERT_TRUE(waitOpened(*player.movie));
    player.read(1764 * 3 + 100);
    ASSERT_EQ(player.shown(), 3);
    player.callback.pause();
    EXPECT_TRUE(player.callback.isPaused());
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(allZero(player.read(1764)));
        EXPECT_EQ(player.shown(), 3);
    }
    player.callback.play();
    EXPECT_FALSE(player.callback.isPaused());
    player.read(1764);
    EXPECT_EQ(player.shown(), 4);
}

// Seeking 2.36 s into a movie whose key frames are 2 s apart shows picture 59 first. On OpenGL the old picture
// stays shown until a new one plays; on software the rest of the current picture's sound plays out first.
TEST(MovieCallback, SeekIsFrameExactAndKeepsAPictureOnScreen)
{
    files::MovieSpec spec = spec25(4.0);
    spec.keyInterval = 50;
    QString const path = movieFile("clock_keys.mp4", spec);
    for (auto const type : {core::video::RenderType::OpenGL, core::video::RenderType::Software}) {
        SCOPED_TRACE(int(type));
        RenderCore core(type);
        Player player(path, &core);
        ASSERT_TRUE(waitOpened(*player.movie));
        player.read(1764 * 2 + 441);
        ASSERT_EQ(player.shown(), 2);
        player.callback.setPosition(2360.0f / float(player.movie->duration()));
        EXPECT_EQ(player.shown(), 2);
        EXPECT_TRUE(waitUntil([&] { return player.movie->state() == Movie::Ready; }));
        EXPECT_EQ(player.shown(), 2);

        std::vector<int> seen;
        for (int i = 0; i < 8; ++i) {
            player.read(441);
            if (seen.empty() || seen.back() != player.shown())
                seen.push_back(player.shown());
        }
        if (type == core::video::RenderType::OpenGL)
            EXPECT_EQ(seen, (std::vector<int>{59, 60}));
        else
            EXPECT_EQ(seen, (std::vector<int>{2, 59, 60}));
    }
}

// To the end: every picture once, the last one stays, position 1 and no buffering; starting over plays again.
TEST(MovieCallback, PlaysToTheEndAndStartsOver)
{
    Player player(toneMovie());
    ASSERT_TRUE(waitOpened(*player.movie));
    EXPECT_EQ(player.callback.position(), 0.0f);
    std::set<int> seen;
    for (int i = 0; i < 200 && player.callback.position() < 1.0f; ++i) {
        player.read(1764);
        seen.insert(player.shown());
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(*seen.rbegin(), 49);
    EXPECT_EQ(player.shown(), 49);
    EXPECT_EQ(player.callback.position(), 1.0f);
    EXPECT_FALSE(player.callback.isBuffering());
    EXPECT_TRUE(allZero(player.read(1764)));

    player.callback.setPosition(0.0f);
    ASSERT_TRUE(waitUntil([&] { return player.movie->state() == Movie::Ready; }));
    player.read(1764);
    EXPECT_EQ(player.shown(), 0);
    EXPECT_LT(player.callback.position(), 0.1f);
}

// Buffering entered within the last ten pictures is left again, although the queue can no longer fill: the movie
// plays to its end instead of staying silent there.
TEST(MovieCallback, BufferingNearTheEndEnds)
{
    Player player(toneMovie());
    ASSERT_TRUE(waitOpened(*player.movie));
    player.callback.setPosition(1800.0f / float(player.movie->duration()));
    // Read at once, before anything is decoded after the seek: the clock buffers.
    std::vector<float> sound(1764 * 2);
    player.callback.readAudio(sound.data(), 1764, false);
    EXPECT_TRUE(player.callback.isBuffering());
    EXPECT_TRUE(waitUntil([&] {
        player.callback.readAudio(sound.data(), 1764, false);
        std::this_thread::sleep_for(5ms);
        return player.callback.position() >= 1.0f;
    })) << "stuck at "
        << player.movie->position() << " ms";
    EXPECT_FALSE(player.callback.isBuffering());
    EXPECT_EQ(player.shown(), 49);
}

// Fractions outside 0..1 seek to the nearer end instead of wrapping round an unsigned millisecond count.
TEST(MovieCallback, FractionsOutsideTheMovieSeekToItsEnds)
{
    Player player(toneMovie());
    ASSERT_TRUE(waitOpened(*player.movie));
    player.read(1764 * 5);
    player.callback.setPosition(-0.5f);
    ASSERT_TRUE(waitUntil([&] { return player.movie->state() == Movie::Ready; }));
    player.read(100);
    player.read(1764);
    EXPECT_EQ(player.shown(), 1);

    player.callback.setPosition(7.0f);
    EXPECT_EQ(player.movie->position(), player.movie->duration());
    EXPECT_EQ(player.callback.position(), 1.0f);
}

// A movie still opening (or one that failed) has no duration: position 0, silence, no picture.
TEST(MovieCallback, NoDurationMeansPositionZero)
{
    Player player(folderPath("nothing-here.mp4"));
    EXPECT_EQ(player.callback.position(), 0.0f);
    ASSERT_TRUE(waitOpened(*player.movie));
    std::vector<float> sound(882, 1.0f);
    player.callback.readAudio(sound.data(), 441, false);
    EXPECT_TRUE(allZero(sound));
    EXPECT_EQ(player.callback.position(), 0.0f);
    EXPECT_EQ(player.callback.currentVideoFrame(), nullptr);
}

// A movie without sound plays silent pictures at the same pace.
TEST(MovieCallback, MovieWithoutSoundPlaysSilently)
{
    Player player(movieFile("clock_silent.mp4", spec25(1.0, files::Audio::None)));
    ASSERT_TRUE(waitOpened(*player.movie));
    EXPECT_FALSE(player.movie->hasAudio());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(allZero(player.read(1764)));
        EXPECT_EQ(player.shown(), i);
    }
}

} // namespace movie_callback_tests
