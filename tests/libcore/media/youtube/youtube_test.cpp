/*
 * Runs a web video against a local resolver and nginx and judges it by its state, its error and
 * the stream paths nginx logged. A test sets the resolver's answer first and makes the video
 * second, because the video starts resolving as soon as it is constructed. The state then leaves 0
 * (loading) for 1 (failed) or 2 (ready to play), and the tests wait for that before they read
 * anything that depends on a player. The log only grows while a set of servers lives, so whether
 * servers are shared between cases decides what a check of it proves.
 */
#include "libcore/media/youtube/youtube.h"

#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/misc/mac/movie_player.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace youtube_test {

using core::media::YoutubeQuality;
using core::media::youtube::Youtube;
using web_video_servers::kPageUrl;
using web_video_servers::Streams;
using web_video_servers::WebVideoServers;
using Clock = std::chrono::steady_clock;

// The error when no player was ever made, because the page was not resolved or the answer lists no
// known tag. When a stream was tried and failed, the video passes on that player's own error
// instead.
constexpr int kInvalidSourceMedia = 12;

QString page()
{
    return QString::fromUtf8(kPageUrl);
}

// Waits until the web video has left loading; its state then.
int settledState(Youtube const& video, int timeoutMs = 15000)
{
    // The result of the wait is dropped on purpose: after a time-out the state is still 0, which
    // fails the callers' comparison with 1 or 2.
    test_support::eventually([&] { return video.state() != 0; }, timeoutMs);
    return video.state();
}

// Compares whole paths, so the argument needs its leading slash, as the constants of Streams have
// it.
bool fetched(std::vector<std::string> const& paths, std::string const& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The request time-outs, short for one test and put back after it.
class ShortRequestTimeouts
{
public:
    // The old limits are read in the initializer list, before the body replaces them; the other
    // way round the short limit would be saved and put back.
    explicit ShortRequestTimeouts(std::chrono::milliseconds limit) : m_saved(core::network::requestTimeouts())
    {
        core::network::setRequestTimeouts({limit, limit});
    }
    // Runs as well when a failed ASSERT leaves the test early, so the short limits never reach the
    // next test.
    ~ShortRequestTimeouts() { core::network::setRequestTimeouts(m_saved); }

private:
    core::network::RequestTimeouts m_saved;
};

class WebVideo : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so each test begins with an empty log of
    // fetched streams.
    WebVideoServers servers;
};

TEST_F(WebVideo, QualityDecidesWhichOfTheListedStreamsIsPlayed)
{
    struct Case
    {
        YoutubeQuality quality;
        std::string played;
        std::string notFetched;
        QSize size;
    };
    Case const cases[] = {
        {YoutubeQuality::Standard, Streams::kStandard, Streams::kHigh, QSize(320, 240)},
        {YoutubeQuality::High, Streams::kHigh, Streams::kStandard, QSize(640, 360)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(static_cast<int>(c.quality)));
        // New servers for each case, hiding the fixture's. With shared ones the log of the second
        // case would still hold /sd.mp4 from the first, and its check that /sd.mp4 was not fetched
        // would fail.
        WebVideoServers servers;
        // The high stream is listed first: the order of the table, not of the answer, decides.
        servers.answer({{22, servers.streamUrl(Streams::kHigh)}, {18, servers.streamUrl(Streams::kStandard)}});
        Youtube video(page(), c.quality, nullptr);
        ASSERT_EQ(settledState(video), 2) << "error " << video.error();
        EXPECT_EQ(video.error(), 0);
        EXPECT_EQ(video.frameSize(), c.size);
        EXPECT_TRUE(video.hasAudio());
        EXPECT_GT(video.duration(), 2500u);
        std::vector<std::string> const media = servers.fetchedMedia();
        EXPECT_TRUE(fetched(media, c.played));
        EXPECT_FALSE(fetched(media, c.notFetched));
        // The resolver checked the signature of the page address, "&" and "=" and all, or it would not have answered.
        EXPECT_EQ(servers.askedPages(), std::vector<std::string>{kPageUrl});
    }
}

TEST_F(WebVideo, TagListedTwiceIsTriedOnceAndWhenEveryStreamFailsTheLastPlayerIsInstalled)
{
    // Tag 18 is first met with a missing file, and that entry alone stands for the tag. Standard
    // quality therefore tries /missing-first.mp4, passes over the playable second entry, falls
    // back to tag 22 with /missing-last.mp4 and ends in state 1.
    servers.answer({{18, servers.streamUrl("/missing-first.mp4")},
                    {18, servers.streamUrl(Streams::kStandard)},
                    {22, servers.streamUrl("/missing-last.mp4")}});
    Youtube video(page(), YoutubeQuality::Standard, nullptr);
    ASSERT_EQ(settledState(video), 1);

    // The error is the one a player of the last stream reports.
    core::media::misc::mac::MoviePlayer last(QString::fromStdString(servers.streamUrl("/missing-last.mp4")), 0, nullptr,
                                             2, 44100);
    // A player opened directly on the same address supplies the expected error, so no error number
    // has to be written down here. It loads on its own time and must have settled before its error
    // is compared.
    ASSERT_TRUE(test_support::eventually([&] { return !last.isLoading() || last.error() != 0; }, 10000));
    // Without this check two zeros would count as equal errors below.
    EXPECT_NE(last.error(), 0);
    EXPECT_EQ(video.error(), last.error());

    EXPECT_EQ(video.popBufferedFrame(), nullptr);
    std::vector<std::string> const media = servers.fetchedMedia();
    EXPECT_TRUE(fetched(media, "/missing-first.mp4"));
    EXPECT_TRUE(fetched(media, "/missing-last.mp4"));
    EXPECT_FALSE(fetched(media, Streams::kStandard)) << "the second stream of tag 18 is never tried";
}

TEST_F(WebVideo, UnresolvedPageOrNoStreamToPlayFailsAsInvalidSourceMedia)
{
    // Ends the request to "/sleep" after a second, well inside the 15 seconds settledState waits.
    // It has to be in force before the first video is made.
    ShortRequestTimeouts const timeouts(std::chrono::milliseconds(1000));
    struct Case
    {
        char const* what;
        std::function<void(WebVideoServers&)> resolver;
    };
    Case const cases[] = {
        {"no stream of any known tag",
         [](WebVideoServers& s) {
             // Neither 9999 nor 0 is a tag the program knows, so the playable file listed under
             // 9999 must stay untouched.
             s.answer({{9999, s.streamUrl(Streams::kStandard)}, {0, s.streamUrl("/x.mp4")}});
         }},
        {"an answer without streams", [](WebVideoServers& s) { s.answerText(R"({"title": "nothing"})"); }},
        {"an answer that is no JSON", [](WebVideoServers& s) { s.answerText("{\"streams\": [{\"itag\": 18,"); }},
        {"a web page for an answer", [](WebVideoServers& s) { s.useResolverPath("/html"); }},
        {"a refused signature", [](WebVideoServers& s) { s.useResolverPath("/answer/none-such"); }},
        {"a resolver that never answers", [](WebVideoServers& s) { s.useResolverPath("/sleep"); }},
        {"no resolver at all", [](WebVideoServers& s) { s.useResolverAddress("http://127.0.0.1:9/geturl.php"); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the video is constructed, which asks the resolver at once. The servers
        // are shared by all cases here, so each call replaces the answer of the case before.
        c.resolver(servers);
        Youtube video(page(), YoutubeQuality::High, nullptr);
        ASSERT_EQ(settledState(video), 1);
        EXPECT_EQ(video.error(), kInvalidSourceMedia);
        // The size reported while there is no player, the same as during loading.
        EXPECT_EQ(video.frameSize(), QSize(-1, -1));
        EXPECT_FALSE(video.hasAudio());
        EXPECT_EQ(video.popBufferedFrame(), nullptr);
        EXPECT_EQ(video.duration(), 0u);
        EXPECT_EQ(video.position(), 0u);
        EXPECT_FALSE(video.isPaused());
        // With no player to pass them to, play and setPosition must neither crash nor move the
        // video out of its failed state.
        video.play();
        video.setPosition(1000);
        EXPECT_EQ(video.state(), 1) << "the calls without a player change nothing";
    }
    // One check after the loop covers every case, since the log holds all that was fetched since
    // the servers started.
    EXPECT_FALSE(fetched(servers.fetchedMedia(), Streams::kStandard));
}

TEST_F(WebVideo, ProgressiveAndHlsStreamsPlayWithSound)
{
    for (std::string const& stream : {std::string(Streams::kStandard), std::string(Streams::kHls)}) {
        SCOPED_TRACE(stream);
        // The playlist is offered under tag 18 as well: the tag only selects the entry, and what
        // lies at the address may be a single file or HLS.
        servers.answer({{18, servers.streamUrl(stream)}});
        Youtube video(page(), YoutubeQuality::Standard, nullptr);
        ASSERT_EQ(settledState(video), 2) << "error " << video.error();
        EXPECT_TRUE(video.hasAudio());
        video.play();
        std::vector<float> sound;
        std::shared_ptr<core::media::Frame> lastPicture;
        int pictures = 0;
        // The outcome is not tested here; the ASSERT_GE below fails on the same condition and
        // prints how far the playback came.
        test_support::eventually(
            [&] {
                // Empties the queue at each poll, so frames do not pile up between two polls.
                while (auto frame = video.popBufferedFrame()) {
                    // A frame may carry a picture, sound or both, so the two are looked at
                    // independently.
                    if (frame->videoSample) {
                        ++pictures;
                        lastPicture = frame;
                    }
                    // The samples are interleaved stereo floats and sampleCount counts per
                    // channel: 1024 samples are 2048 floats. That is why the sizes below are
                    // divided by 2.
                    if (auto const* audio = frame->audioFrame())
                        sound.insert(sound.end(), audio->data(0), audio->data(0) + audio->sampleCount() * 2);
                }
                return pictures >= 25;
            },
            10000);
        ASSERT_GE(pictures, 25) << "frames of sound " << sound.size() / 2 << " position " << video.position()
                                << " error " << video.error();
        // Silence would give 0. A sine needs an amplitude of about 0.14 to reach an rms of 0.1, so
        // stray noise does not pass for the tone.
        EXPECT_GT(test_support::audio_files::rms(sound.data(), sound.size() / 2, 2, 0), 0.1) << "the tone is heard";
        EXPECT_GT(video.position(), 0u);
        // A sample of another kind gives a null pointer here; then no picture is kept and the test
        // goes on.
        if (auto image = std::dynamic_pointer_cast<core::media::ImageSample>(lastPicture->videoSample)) {
            test_support::keepPicture(image->image().copy(),
                                      QStringLiteral("web_video_") + (stream == Streams::kHls ? "hls" : "mp4"));
        }
        video.pause();
        EXPECT_TRUE(video.isPaused());
    }
}

TEST_F(WebVideo, CallsWhileLoadingAreHarmlessAndReportNothing)
{
    // Keeps the video in loading through the whole test. The request time-outs are left as they
    // are, because a short one could turn the state to 1 before the last check.
    servers.useResolverPath("/sleep");
    Youtube video(page(), YoutubeQuality::Low, nullptr);
    EXPECT_EQ(video.state(), 0);
    EXPECT_EQ(video.error(), 0);
    EXPECT_EQ(video.frameSize(), QSize(-1, -1));
    EXPECT_FALSE(video.hasAudio());
    EXPECT_FALSE(video.isPaused());
    EXPECT_EQ(video.duration(), 0u);
    EXPECT_EQ(video.position(), 0u);
    EXPECT_EQ(video.popBufferedFrame(), nullptr);
    video.play();
    video.pause();
    video.setPosition(500);
    // None of the three calls may end the loading or count as a failure.
    EXPECT_EQ(video.state(), 0);
}

} // namespace youtube_test
