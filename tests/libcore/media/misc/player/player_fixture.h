#pragma once

// Movies for the stream player tests, made once per test program and served by one nginx, and a reader that plays
// a player through and keeps what each frame carried.

#include "libcore/media/misc/mac/movie_player.h"
#include "tests/platform/av/movie_fixtures.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {
class NginxServer;
class TempFolder;
} // namespace test_support

namespace player_fixture {

// What one handed-out frame carried.
struct Taken
{
    int number = -1; // the picture's number, -1 when it does not read
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint32_t audioFrames = 0;
    std::uint32_t audioChannels = 0;
    std::uint32_t audioRate = 0;
    double rms = 0.0; // of the left channel
    QImage picture;   // a copy, for the first picture of a movie only
};

// The movies, under the nginx root: "tone25.mp4" (25 fps, 3 s, 440 Hz tone at 48 kHz stereo), "tone30.mp4" (30 fps,
// 2 s, tone at 44.1 kHz stereo), "silent.mp4" (25 fps, 2 s, no sound), "fast.mp4" (50 fps, 2 s, tone) with its HLS
// "hls/index.m3u8" and the same playlist as "hls/index.M3U8", and "local.m3u8" naming file: segments.
class Served
{
public:
    static Served& instance();

    std::string url(std::string const& path) const;
    test_support::NginxServer& nginx() { return *m_nginx; }
    std::string root() const;

    static test_support::movie_files::MovieSpec tone25();
    static test_support::movie_files::MovieSpec tone30();
    static test_support::movie_files::MovieSpec silent();
    static test_support::movie_files::MovieSpec fast();

private:
    Served();
    std::unique_ptr<test_support::TempFolder> m_folder;
    std::unique_ptr<test_support::NginxServer> m_nginx;
};

// Waits until the player has left loading (false when it never does within the time).
bool waitReady(core::media::misc::mac::MoviePlayer& player, int timeoutMs = 10000);
// One frame, or nothing (null) when none is ready.
bool takeOne(core::media::misc::mac::MoviePlayer& player, Taken& taken);
// Every frame ready now, without waiting.
std::vector<Taken> takeBurst(core::media::misc::mac::MoviePlayer& player);
// Frames as they come until `until` holds or the time passes, polling every few milliseconds.
std::vector<Taken> takeWhile(core::media::misc::mac::MoviePlayer& player, int timeoutMs,
                             bool (*until)(core::media::misc::mac::MoviePlayer& player,
                                           std::vector<Taken> const& taken));
// Frames taken at the pace a viewer shows them: each next one once the previous one's time has passed, from the
// first frame on, until position() reaches duration() or the time passes.
std::vector<Taken> takePaced(core::media::misc::mac::MoviePlayer& player, int timeoutMs);
// Stops once position() has reached duration() and no frame came for 300 ms.
bool atEnd(core::media::misc::mac::MoviePlayer& player, std::vector<Taken> const& taken);

} // namespace player_fixture
