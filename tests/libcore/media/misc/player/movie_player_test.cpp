#include "libcore/media/misc/mac/movie_player.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/media/misc/player/player_fixture.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/pictures.h"
#include "tests/support/process_cpu.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace movie_player_test {

namespace mf = test_support::movie_files;
using core::media::misc::mac::MoviePlayer;
using player_fixture::Served;
using player_fixture::Taken;

std::unique_ptr<MoviePlayer> openPlayer(std::string const& path)
{
    return std::make_unique<MoviePlayer>(QString::fromStdString(Served::instance().url(path)), 0, nullptr, 2, 44100);
}

// The frames of a burst, sound and picture, as one frame of the player must be.
void expectFrameShape(std::vector<Taken> const& taken)
{
    for (Taken const& t : taken) {
        EXPECT_EQ(t.audioChannels, 2u);
        EXPECT_EQ(t.audioRate, 44100u);
        EXPECT_EQ(t.audioFrames, std::uint32_t(std::max<std::int64_t>(0, t.end - t.start) * 44100 / 1000))
            << "picture " << t.number << " from " << t.start << " to " << t.end;
    }
}

void expectIncreasing(std::vector<Taken> const& taken)
{
    for (std::size_t i = 1; i < taken.size(); ++i) {
        EXPECT_GT(taken[i].number, taken[i - 1].number) << "at " << i;
        EXPECT_EQ(taken[i].start, taken[i - 1].end) << "at " << i;
    }
}

struct ProgressiveCase
{
    char const* path;
    mf::MovieSpec spec;
    // The sound frames of most pictures.
    std::set<std::uint32_t> usualAudioFrames;
};

class ProgressivePlayback : public ::testing::TestWithParam<ProgressiveCase>
{
};

// Pre-roll, picture order and timing, and the sound each picture carries, through to the end.
TEST_P(ProgressivePlayback, PlaysThroughWithSoundAfterPreroll)
{
    ProgressiveCase const& c = GetParam();
    auto player = openPlayer(c.path);
    ASSERT_EQ(player->error(), 0);
    ASSERT_TRUE(player_fixture::waitReady(*player));
    ASSERT_EQ(player->error(), 0);
    EXPECT_TRUE(player->isAudioAvailable());
    EXPECT_EQ(player->frameSize(), QSize(c.spec.width, c.spec.height));
    EXPECT_NEAR(double(player->duration()), c.spec.seconds * 1000.0, 50.0);
    EXPECT_EQ(player->popNextMovieFrame(), nullptr) << "nothing before play";

    player->play();
    EXPECT_FALSE(player->isPaused());
    std::vector<Taken> burst;
    ASSERT_TRUE(test_support::eventually([&] { return !(burst = player_fixture::takeBurst(*player)).empty(); }));
    // The first frames come only once 10 pictures and 400 ms of sound wait; all of them carry the tone.
    EXPECT_GE(burst.size(), 10u);
    std::uint32_t burstSound = 0;
    for (Taken const& t : burst) {
        burstSound += t.audioFrames;
        EXPECT_GT(t.rms, 0.25) << "picture " << t.number;
    }
    EXPECT_GE(burstSound, 400u * 44100 / 1000 - 1764);
    EXPECT_LE(burst.front().number, 1);
    if (!burst.front().picture.isNull())
        test_support::keepPicture(burst.front().picture, QString("movie_player_first_picture_%1fps").arg(c.spec.fps));

    std::vector<Taken> rest = player_fixture::takeWhile(*player, 15000, player_fixture::atEnd);
    std::vector<Taken> all = burst;
    all.insert(all.end(), rest.begin(), rest.end());
    expectFrameShape(all);
    expectIncreasing(all);
    std::size_t usual = 0;
    std::size_t loud = 0;
    for (Taken const& t : all) {
        usual += c.usualAudioFrames.count(t.audioFrames);
        loud += t.rms > 0.25;
    }
    EXPECT_GE(usual * 10, all.size() * 8) << "most pictures last one picture period";
    EXPECT_GE(loud * 10, all.size() * 8) << "most pictures carry the tone";
    EXPECT_GE(all.size() * 10, std::size_t(mf::frameCount(c.spec)) * 8) << "few pictures are skipped";
    // The last picture lasts until the end of the movie, and then the position reads as the duration.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().end, std::int64_t(player->duration()));
    EXPECT_EQ(player->position(), player->duration());
    EXPECT_EQ(player->popNextMovieFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Movies, ProgressivePlayback,
                         ::testing::Values(ProgressiveCase{"/tone25.mp4", Served::tone25(), {1764}},
                                           ProgressiveCase{"/tone30.mp4", Served::tone30(), {1455, 1499}}));

// A stream without sound plays (it does not wait for sound that never comes), its frames silent.
TEST(MoviePlayer, StreamWithoutSoundPlays)
{
    auto player = openPlayer("/silent.mp4");
    ASSERT_TRUE(player_fixture::waitReady(*player));
    ASSERT_EQ(player->error(), 0);
    EXPECT_FALSE(player->isAudioAvailable());
    player->play();
    std::vector<Taken> all = player_fixture::takeWhile(*player, 10000, player_fixture::atEnd);
    ASSERT_GE(all.size(), std::size_t(mf::frameCount(Served::silent())) * 8 / 10);
    expectFrameShape(all);
    expectIncreasing(all);
    for (Taken const& t : all)
        EXPECT_EQ(t.rms, 0.0);
    EXPECT_EQ(player->position(), player->duration());
}

// HLS does not wait for sound before the first frames; the same playlist under ".M3U8" is no HLS and waits for
// 400 ms of sound, which at 50 pictures a second is about 20 pictures rather than 10.
TEST(MoviePlayer, OnlyLowerCaseM3u8IsHlsAndSkipsTheSoundPreroll)
{
    struct Case
    {
        char const* path;
        std::size_t minBurst;
        std::size_t maxBurst;
    } const cases[] = {{"/hls/index.m3u8", 10, 14}, {"/hls/index.M3U8", 16, 40}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        auto player = openPlayer(c.path);
        ASSERT_TRUE(player_fixture::waitReady(*player));
        ASSERT_EQ(player->error(), 0);
        EXPECT_TRUE(player->isAudioAvailable());
        player->play();
        std::vector<Taken> burst;
        ASSERT_TRUE(test_support::eventually([&] { return !(burst = player_fixture::takeBurst(*player)).empty(); }));
        EXPECT_GE(burst.size(), c.minBurst);
        EXPECT_LE(burst.size(), c.maxBurst);
        // Shown at their own pace from here on, as a source shows them.
        std::vector<Taken> rest = player_fixture::takePaced(*player, 10000);
        std::vector<Taken> all = burst;
        all.insert(all.end(), rest.begin(), rest.end());
        expectFrameShape(all);
        expectIncreasing(all);
        std::size_t const loud = std::count_if(all.begin(), all.end(), [](Taken const& t) { return t.rms > 0.25; });
        EXPECT_GE(loud * 10, all.size() * 7) << "the sound reaches the frames";
        EXPECT_GE(all.size() * 10, std::size_t(mf::frameCount(Served::fast())) * 8);
    }
}

// A seek restarts the pictures at the target; after the end, a seek before the duration plays again, one to the
// duration leaves the player at its end.
TEST(MoviePlayer, SeekRestartsAtTargetAndClearsTheEndOnlyBeforeTheDuration)
{
    mf::MovieSpec const spec = Served::tone25();
    auto player = openPlayer("/tone25.mp4");
    ASSERT_TRUE(player_fixture::waitReady(*player));
    player->play();
    ASSERT_TRUE(test_support::eventually([&] { return !player_fixture::takeBurst(*player).empty(); }));

    player->setPosition(2000);
    EXPECT_EQ(player->position(), 2000u);
    std::vector<Taken> after;
    ASSERT_TRUE(test_support::eventually([&] { return !(after = player_fixture::takeBurst(*player)).empty(); }));
    EXPECT_NEAR(after.front().number, mf::frameAt(spec, 2000000), 1);
    EXPECT_NEAR(double(after.front().start), 2000.0, 40.0);
    expectIncreasing(after);
    std::vector<Taken> tail = player_fixture::takeWhile(*player, 10000, player_fixture::atEnd);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(player->position(), player->duration());

    // At the duration: still ended, nothing comes.
    player->setPosition(player->duration());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(player->popNextMovieFrame(), nullptr);
    EXPECT_EQ(player->position(), player->duration());

    // Before it: plays again from there.
    player->setPosition(1000);
    std::vector<Taken> again;
    ASSERT_TRUE(test_support::eventually([&] { return !(again = player_fixture::takeBurst(*player)).empty(); }));
    EXPECT_NEAR(again.front().number, mf::frameAt(spec, 1000000), 1);
    std::vector<Taken> end = player_fixture::takeWhile(*player, 10000, player_fixture::atEnd);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back().end, std::int64_t(player->duration()));
}

// A pause stops the clock: nothing new comes while paused, and play goes on from the picture where it stopped.
TEST(MoviePlayer, PauseHoldsThePictureAndPlayResumes)
{
    auto player = openPlayer("/tone25.mp4");
    ASSERT_TRUE(player_fixture::waitReady(*player));
    player->play();
    std::vector<Taken> before;
    ASSERT_TRUE(test_support::eventually([&] { return !(before = player_fixture::takeBurst(*player)).empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    player->pause();
    EXPECT_TRUE(player->isPaused());
    std::vector<Taken> const tail = player_fixture::takeBurst(*player);
    before.insert(before.end(), tail.begin(), tail.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(player->popNextMovieFrame(), nullptr) << "nothing comes while paused";
    unsigned const pausedAt = player->position();

    player->play();
    EXPECT_FALSE(player->isPaused());
    std::vector<Taken> resumed;
    ASSERT_TRUE(test_support::eventually([&] { return !(resumed = player_fixture::takeBurst(*player)).empty(); }));
    // The clock stood still for the 600 ms: the pictures go on from where they were.
    EXPECT_LE(resumed.front().number - before.back().number, 3);
    EXPECT_GT(resumed.front().number, before.back().number);
    EXPECT_LE(std::llabs(resumed.front().start - std::int64_t(pausedAt)), 80);
}

// Addresses that are no stream addresses are refused at once, and a playlist naming local files fails without
// anything but the playlist being fetched.
TEST(MoviePlayer, RefusesWhatIsNoStreamAddress)
{
    for (char const* address :
         {"ftp://127.0.0.1/tone25.mp4", "file:///etc/passwd", "/etc/passwd", "http://", "not an address at all"}) {
        SCOPED_TRACE(address);
        MoviePlayer player(address, 0, nullptr, 2, 44100);
        EXPECT_EQ(player.error(), 10);
        EXPECT_TRUE(player.url().isEmpty());
        EXPECT_EQ(player.popNextMovieFrame(), nullptr);
    }

    auto& nginx = Served::instance().nginx();
    std::size_t const before = nginx.accessLog().size();
    auto player = openPlayer("/local.m3u8");
    ASSERT_TRUE(player_fixture::waitReady(*player));
    // FFmpeg's playlist reader refuses the local names itself, before anything is opened: the playlist fails to
    // parse.
    EXPECT_EQ(player->error(), 14);
    player->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(player->popNextMovieFrame(), nullptr);
    player.reset();
    std::vector<test_support::AccessLogEntry> const log = nginx.accessLog(before + 1);
    ASSERT_GE(log.size(), before + 1);
    for (std::size_t i = before; i < log.size(); ++i)
        EXPECT_EQ(log[i].uri, "/local.m3u8");
}

// A stream that stops sending shows loading, then fails with error 12 once the stall limit passed; its player goes
// at once and leaves no thread behind.
TEST(MoviePlayer, StalledStreamFailsAfterTheStallLimit)
{
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    test_support::ScriptedHttpServer server;
    int const threadsBefore = test_support::threadCount();
    {
        auto player =
            std::make_unique<MoviePlayer>(QString::fromStdString(server.url("/stall/100")), 0, nullptr, 2, 44100);
        EXPECT_EQ(player->error(), 0);
        player->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(player->isLoading()) << "still buffering before the stall limit";
        EXPECT_TRUE(test_support::eventually([&] { return !player->isLoading(); }, 8000));
        EXPECT_EQ(player->error(), 12);
        EXPECT_EQ(player->popNextMovieFrame(), nullptr);
        auto const start = std::chrono::steady_clock::now();
        player.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(test_support::eventually([&] { return test_support::threadCount() <= threadsBefore; }, 5000));

    // Gone while the opening is still stalled: the destructor does not wait for the stall limit.
    core::network::setRequestTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
    {
        auto player =
            std::make_unique<MoviePlayer>(QString::fromStdString(server.url("/stall/100")), 0, nullptr, 2, 44100);
        player->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto const start = std::chrono::steady_clock::now();
        player.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(test_support::eventually([&] { return test_support::threadCount() <= threadsBefore; }, 8000));
    core::network::setRequestTimeouts(saved);
}

// A stream that stops sending after it started playing: its frames run out (buffering), then it fails with error 12
// once the stall limit passed, never buffering for ever; its player still goes at once.
TEST(MoviePlayer, StreamStallingWhilePlayingFailsAfterTheStallLimit)
{
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(1500)});
    // With the index first, as streamed movies are made, so that playing needs only the bytes before the stall.
    test_support::TempFolder folder;
    std::string const movie = folder.str() + "/faststart.mp4";
    test_support::audio_files::make(QString::fromStdString(movie),
                                    {"-i", QString::fromStdString(Served::instance().root() + "/tone25.mp4"), "-c",
                                     "copy", "-movflags", "+faststart"});
    qint64 const size = QFileInfo(QString::fromStdString(movie)).size();
    test_support::PythonServer server("../libcore/media/misc/player/stall_server.py",
                                      {movie, std::to_string(size / 2)});
    auto player = std::make_unique<MoviePlayer>(QString("http://127.0.0.1:%1/tone25.mp4").arg(server.port()), 0,
                                                nullptr, 2, 44100);
    ASSERT_TRUE(player_fixture::waitReady(*player));
    ASSERT_EQ(player->error(), 0);
    player->play();
    std::vector<Taken> played = player_fixture::takeWhile(
        *player, 10000, [](MoviePlayer& p, std::vector<Taken> const&) { return p.error() != 0; });
    EXPECT_EQ(player->error(), 12);
    EXPECT_FALSE(player->isLoading());
    // It played the first part before it stalled, and no further than the bytes that came.
    ASSERT_FALSE(played.empty());
    EXPECT_LT(played.back().number, mf::frameCount(Served::tone25()) - 1);
    expectIncreasing(played);
    EXPECT_EQ(player->popNextMovieFrame(), nullptr);
    auto const start = std::chrono::steady_clock::now();
    player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    core::network::setRequestTimeouts(saved);
}

// Opening at a position, and seeking in HLS (which the reader cannot seek: it reads again from the start), both
// start the pictures at the target.
TEST(MoviePlayer, StartsAtTheGivenPositionAndSeeksInHls)
{
    {
        MoviePlayer player(QString::fromStdString(Served::instance().url("/tone25.mp4")), 1500, nullptr, 2, 44100);
        EXPECT_EQ(player.position(), 1500u);
        ASSERT_TRUE(player_fixture::waitReady(player));
        player.play();
        std::vector<Taken> first;
        ASSERT_TRUE(test_support::eventually([&] { return !(first = player_fixture::takeBurst(player)).empty(); }));
        EXPECT_NEAR(first.front().number, mf::frameAt(Served::tone25(), 1500000), 1);
    }
    {
        auto player = openPlayer("/hls/index.m3u8");
        ASSERT_TRUE(player_fixture::waitReady(*player));
        player->play();
        ASSERT_TRUE(test_support::eventually([&] { return !player_fixture::takeBurst(*player).empty(); }));
        player->setPosition(1200);
        std::vector<Taken> after;
        ASSERT_TRUE(test_support::eventually([&] { return !(after = player_fixture::takeBurst(*player)).empty(); }));
        // HLS times follow the segments' own clock, which may lie a picture or two off the numbers of the movie.
        EXPECT_NEAR(after.front().number, mf::frameAt(Served::fast(), 1200000), 3);
        expectIncreasing(after);
    }
}

} // namespace movie_player_test
