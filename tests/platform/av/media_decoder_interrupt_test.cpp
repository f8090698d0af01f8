/*
 * Checks the two ways to stop a decoder that is stuck on a network wait: interrupt() from another
 * thread during read(), and the cancel flag in the options during construction. Both cases serve a
 * generated movie from a local nginx throttled to a byte a second, so the wait is real, and
 * compare steady-clock stamps taken on the two threads. An interrupted decoder must fail with
 * noAsset and stay failed until clearInterrupt().
 */
#include "platform/av/media_decoder.h"

#include "platform/media/sample_buffer.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace media_decoder_interrupt_test {

using platform::av::MediaDecoder;
namespace media_error = platform::av::media_error;
namespace movies = test_support::movie_files;
using Clock = std::chrono::steady_clock;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// nginx sends the start of the movie at once and then a byte a second: read() soon blocks in the socket.
TEST(MediaDecoderInterrupt, EndsABlockedReadFromAnotherThreadAtOnce)
{
    test_support::NginxServer nginx("location /slow/ { alias @ROOT@/; limit_rate_after 24k; limit_rate 1; }");
    movies::MovieSpec spec;
    spec.seconds = 8;
    spec.keyInterval = 5;
    spec.flashes = true;
    movies::makeServedMovie(QString::fromStdString((nginx.root() / "movie.mp4").string()), spec);
    MediaDecoder::Options options;
    options.input = MediaDecoder::Input::Network;
    MediaDecoder decoder(nginx.url("/slow/movie.mp4"), options);
    ASSERT_EQ(decoder.error(), media_error::none);

    // Starts at the present time, not at 0, or the wait below would see a long silence before the
    // first read had returned.
    std::atomic<std::int64_t> lastResultMs{nowMs()};
    std::atomic<std::int64_t> endedMs{0};
    std::atomic<int> pictures{0};
    // A plain variable will do: the reader alone writes it while it runs, and this thread looks at
    // it only after join().
    MediaDecoder::Result last = MediaDecoder::Result::Picture;
    std::thread reader([&] {
        while (true) {
            MediaDecoder::Picture picture;
            MediaDecoder::Sound sound;
            last = decoder.read(picture, sound);
            lastResultMs = nowMs();
            if (last == MediaDecoder::Result::Picture) {
                ++pictures;
            } else if (last != MediaDecoder::Result::Sound) {
                break;
            }
        }
        endedMs = nowMs();
    });
    // Blocked: nothing came for half a second.
    for (int i = 0; i < 200 && nowMs() - lastResultMs.load() < 500; ++i) {
        // At most 200 waits of 50 ms, about 10 s, should the reader keep getting results.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // 0 means the reader has not left its loop, so the silence is a blocked read and not an end or
    // error that came by itself.
    bool const blocked = endedMs.load() == 0;
    std::int64_t const interruptedMs = nowMs();
    decoder.interrupt();
    // Joined before the next ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    reader.join();
    ASSERT_TRUE(blocked) << "the read should block on the slow server";
    std::int64_t const tookMs = endedMs.load() - interruptedMs;
    EXPECT_LT(tookMs, 400) << "read() went on for " << tookMs << " ms after interrupt()";
    EXPECT_EQ(last, MediaDecoder::Result::Error);
    EXPECT_EQ(decoder.error(), media_error::noAsset);
    EXPECT_TRUE(decoder.isInterrupted());
    EXPECT_GT(pictures.load(), 0);

    // It keeps failing until cleared; a seek after that reads again from what the server sends.
    MediaDecoder::Picture picture;
    MediaDecoder::Sound sound;
    EXPECT_EQ(decoder.read(picture, sound), MediaDecoder::Result::Error);
    EXPECT_FALSE(decoder.seek(0));
    decoder.clearInterrupt();
    EXPECT_FALSE(decoder.isInterrupted());
    ASSERT_TRUE(decoder.seek(0));
    MediaDecoder::Result result = MediaDecoder::Result::Sound;
    while (result == MediaDecoder::Result::Sound) {
        result = decoder.read(picture, sound);
    }
    EXPECT_EQ(result, MediaDecoder::Result::Picture);
    EXPECT_EQ(picture.timeUs, 0);
}

// The owner cannot reach a decoder that is still being made, so an opening that hangs on a slow server ends through
// the shared cancel flag.
TEST(MediaDecoderInterrupt, TheCancelFlagEndsAnOpeningThatHangs)
{
    test_support::NginxServer nginx("location /slow/ { alias @ROOT@/; limit_rate_after 1k; limit_rate 1; }");
    movies::MovieSpec spec;
    spec.seconds = 2;
    movies::makeServedMovie(QString::fromStdString((nginx.root() / "movie.mp4").string()), spec);
    MediaDecoder::Options options;
    options.input = MediaDecoder::Input::Network;
    // Set before the decoder is made, since the constructor is the call that hangs; the thread
    // reaches the flag through the same options.
    options.cancel = std::make_shared<std::atomic<bool>>(false);
    std::atomic<std::int64_t> cancelledMs{0};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // Stamped before the flag is set, so an opening ended by the flag cannot seem to end
        // before the cancel. One that failed by itself within the 600 ms would, and the first
        // check on endMs catches it.
        cancelledMs = nowMs();
        options.cancel->store(true);
    });
    std::int64_t const startMs = nowMs();
    MediaDecoder decoder(nginx.url("/slow/movie.mp4"), options);
    std::int64_t const endMs = nowMs();
    canceller.join();
    ASSERT_GT(cancelledMs.load(), 0);
    EXPECT_GE(endMs, cancelledMs.load()) << "the opening should still be waiting for the server when cancelled";
    EXPECT_LT(endMs - cancelledMs.load(), 400) << "opened for " << (endMs - startMs) << " ms in all";
    EXPECT_EQ(decoder.error(), media_error::noAsset);
    EXPECT_TRUE(decoder.isInterrupted());
}

} // namespace media_decoder_interrupt_test
