/*
 * Generates the movies and playlists that the player tests stream over HTTP, and pulls frames out
 * of a player while noting what each one held. The movies are built on the first call to
 * instance() and then shared by the whole test program. A test waits for loading to finish, calls
 * play() and then takes frames; the longer loops all go through takeOne(), which turns one popped
 * frame into a Taken.
 */
#include "tests/libcore/media/misc/player/player_fixture.h"

#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/image_sample.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace player_fixture {

namespace mf = test_support::movie_files;
using core::media::misc::mac::MoviePlayer;

// The 48000 Hz sound differs from the 44100 Hz the tests open their players with. One picture
// lasts 40 ms, which is 40 * 44100 / 1000 = 1764 sound frames at the player's rate.
mf::MovieSpec Served::tone25()
{
    mf::MovieSpec spec;
    spec.fps = 25;
    spec.seconds = 3.0;
    spec.audio = mf::Audio::Tone;
    spec.audioRate = 48000;
    return spec;
}

mf::MovieSpec Served::tone30()
{
    mf::MovieSpec spec;
    spec.fps = 30;
    spec.seconds = 2.0;
    spec.audio = mf::Audio::Tone;
    spec.audioRate = 44100;
    return spec;
}

mf::MovieSpec Served::silent()
{
    mf::MovieSpec spec;
    spec.fps = 25;
    spec.seconds = 2.0;
    spec.audio = mf::Audio::None;
    return spec;
}

mf::MovieSpec Served::fast()
{
    mf::MovieSpec spec;
    spec.fps = 50;
    spec.seconds = 2.0;
    spec.keyInterval = 25;
    spec.audio = mf::Audio::Tone;
    spec.audioRate = 44100;
    return spec;
}

Served& Served::instance()
{
    static Served served;
    return served;
}

Served::Served()
{
    // The server comes first because its root is the folder the served files are written to.
    m_nginx = std::make_unique<test_support::NginxServer>("");
    QString const root = QString::fromStdString(m_nginx->root().string());
    mf::makeNumberedMovie(root + "/tone25.mp4", tone25());
    mf::makeNumberedMovie(root + "/tone30.mp4", tone30());
    mf::makeNumberedMovie(root + "/silent.mp4", silent());
    // fast.mp4 is only the source for the HLS files, so it lies in a folder outside the served
    // root.
    m_folder = std::make_unique<test_support::TempFolder>();
    QString const fastPath = QString::fromStdString(m_folder->str()) + "/fast.mp4";
    mf::makeNumberedMovie(fastPath, fast());
    QDir().mkpath(root + "/hls");
    QString const playlist = mf::makeHls(root + "/hls", fastPath, 1.0);
    // Same content in the same folder: only the case of the suffix differs between the two
    // addresses.
    QFile::copy(playlist, root + "/hls/index.M3U8");
    QFile local(root + "/local.m3u8");
    local.open(QIODevice::WriteOnly);
    local.write("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                "#EXTINF:1.0,\nfile:///etc/passwd\n#EXTINF:1.0,\nfile://" +
                (root + "/tone25.mp4").toUtf8() + "\n#EXT-X-ENDLIST\n");
}

std::string Served::url(std::string const& path) const
{
    return m_nginx->url(path);
}

std::string Served::root() const
{
    return m_nginx->root().string();
}

bool waitReady(MoviePlayer& player, int timeoutMs)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // An error ends the wait too, so a true result does not mean the stream opened: callers check
    // error() as well.
    while (player.isLoading() && player.error() == 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !player.isLoading();
}

bool takeOne(MoviePlayer& player, Taken& taken)
{
    // The popped frame belongs to the caller and is freed on return, so whatever outlives it must
    // be copied out.
    std::unique_ptr<core::media::Frame> frame(player.popNextMovieFrame());
    if (!frame)
        return false;
    // Callers reuse one Taken, so old values must not show through when a frame lacks a picture or
    // sound.
    taken = Taken{};
    if (frame->videoSample) {
        taken.start = frame->videoSample->startTime().count();
        taken.end = frame->videoSample->endTime().count();
        if (auto* const image = dynamic_cast<core::media::ImageSample*>(frame->videoSample.get())) {
            taken.number = mf::frameNumber(image->image());
            if (taken.number == 0)
                taken.picture = image->image().copy();
        }
    }
    if (core::media::AudioFrame* const audio = frame->audioFrame()) {
        taken.audioFrames = audio->sampleCount();
        taken.audioChannels = audio->channels();
        taken.audioRate = audio->sampleRate();
        if (audio->sampleCount() > 0)
            taken.rms = test_support::audio_files::rms(audio->data(), audio->sampleCount(), audio->channels(), 0);
    }
    return true;
}

std::vector<Taken> takeBurst(MoviePlayer& player)
{
    std::vector<Taken> all;
    Taken taken;
    while (takeOne(player, taken))
        all.push_back(taken);
    return all;
}

std::vector<Taken> takeWhile(MoviePlayer& player, int timeoutMs,
                             bool (*until)(MoviePlayer& player, std::vector<Taken> const& taken))
{
    std::vector<Taken> all;
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked between bursts, not after each frame, and the result looks the same
    // whether it held or the time ran out.
    while (std::chrono::steady_clock::now() < end && !until(player, all)) {
        Taken taken;
        while (takeOne(player, taken))
            all.push_back(taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return all;
}

std::vector<Taken> takePaced(MoviePlayer& player, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Taken> all;
    auto const end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Clock::time_point first;
    while (Clock::now() < end) {
        if (!all.empty() && player.duration() > 0 && player.position() >= player.duration())
            break;
        // Due times count from the first frame, so small delays do not add up: with a first start
        // of 0 and a last end of 120, the next frame is due 120 ms after the first was taken.
        bool const due =
            all.empty() || Clock::now() - first >= std::chrono::milliseconds(all.back().end - all.front().start);
        Taken taken;
        if (due && takeOne(player, taken)) {
            if (all.empty())
                first = Clock::now();
            all.push_back(taken);
            // No sleep after a taken frame, so a late loop can catch up.
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return all;
}

bool atEnd(MoviePlayer& player, std::vector<Taken> const& taken)
{
    // These statics outlive a call and are shared by all players, so only one loop may use this at
    // a time. The empty list at the start of each takeWhile() resets them; while no frame has
    // come, the end is never reported.
    static std::size_t lastCount = 0;
    static auto since = std::chrono::steady_clock::now();
    if (taken.size() != lastCount || taken.empty()) {
        lastCount = taken.size();
        since = std::chrono::steady_clock::now();
        return false;
    }
    return player.duration() > 0 && player.position() >= player.duration() &&
           std::chrono::steady_clock::now() - since > std::chrono::milliseconds(300);
}

} // namespace player_fixture
