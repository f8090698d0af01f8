#pragma once

// Movies made by ffmpeg for the tests of the movie facade, and the waits that let the readers decode ahead: the
// facade never waits for decoding, so a test that counts pictures waits for the queue before each read.

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace movie_test_support {

namespace files = test_support::movie_files;
using namespace std::chrono_literals;
using core::media::movie::Movie;
using core::media::movie::MovieCallback;

inline bool waitUntil(std::function<bool()> const& condition, std::chrono::milliseconds limit = 10s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// One movie per name for the whole program, made on first use.
inline QString movieFile(QString const& name, files::MovieSpec const& spec)
{
    static test_support::TempFolder folder;
    static std::mutex lock;
    static std::map<QString, QString> made;
    std::lock_guard<std::mutex> guard(lock);
    auto const found = made.find(name);
    if (found != made.end())
        return found->second;
    QString const path = QString::fromStdString((folder.path() / name.toStdString()).string());
    files::makeNumberedMovie(path, spec);
    made[name] = path;
    return path;
}

inline QString folderPath(QString const& name)
{
    static test_support::TempFolder folder;
    return QString::fromStdString((folder.path() / name.toStdString()).string());
}

// The number a picture carries; -1 for none or an unreadable one.
inline int pictureNumber(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    return image ? files::frameNumber(image->image()) : -1;
}

inline bool waitOpened(core::media::movie::Movie& movie)
{
    return waitUntil([&] { return movie.state() != core::media::movie::Movie::Loading; });
}

// Waits until the video queue is full and the sound decoded 300 ms ahead (on a loaded machine the sound can come
// well after the pictures), or, near the end, for a moment: the last pictures never fill the queue.
inline void waitDecoded(core::media::movie::Movie& movie)
{
    if (movie.duration() > 0 && movie.position() + 600 >= movie.duration()) {
        waitUntil([&] { return !movie.isBuffering(); }, 150ms);
        return;
    }
    waitUntil([&] { return !movie.isBuffering() && movie.bufferedPosition() >= movie.position() + 300; });
}

// readAudio after the queue filled, into a fresh buffer of `frames` stereo frames.
inline std::vector<float> readDecoded(core::media::movie::Movie& movie, core::media::movie::MovieCallback& callback,
                                      unsigned int frames, bool discard = false)
{
    waitDecoded(movie);
    std::vector<float> out(std::size_t(frames) * 2, 1.0f);
    callback.readAudio(out.data(), frames, discard);
    return out;
}

inline bool allZero(std::vector<float> const& samples)
{
    for (float const value : samples)
        if (value != 0.0f)
            return false;
    return true;
}

// The specs of the movies these tests share.
inline files::MovieSpec spec25(double seconds = 2.0, files::Audio audio = files::Audio::Tone)
{
    files::MovieSpec spec;
    spec.fps = 25;
    spec.seconds = seconds;
    spec.audio = audio;
    return spec;
}

// A video engine that reports a chosen render type.
class RenderCore : public test_support::NeutralCore
{
public:
    explicit RenderCore(core::video::RenderType type) : m_type(type) {}
    core::video::RenderType renderType() const override { return m_type; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    QSize frameSize() const override { return {1280, 720}; }

private:
    core::video::RenderType m_type;
};

// A movie and its clock, as a source holds them.
struct Player
{
    explicit Player(QString const& path, core::video::ICore* core = nullptr)
        : movie(std::make_shared<Movie>(core, path)), callback(core, movie)
    {}
    std::vector<float> read(unsigned int frames, bool discard = false)
    {
        return readDecoded(*movie, callback, frames, discard);
    }
    int shown() const { return pictureNumber(callback.currentVideoFrame()); }

    std::shared_ptr<Movie> movie;
    MovieCallback callback;
};

inline QString toneMovie()
{
    return movieFile("clock_tone.mp4", spec25(2.0));
}

} // namespace movie_test_support
