#pragma once

// A movie of beeps and flashes made the way the program makes one: the audio engine mixes a scene whose sound
// beeps for 100 ms at each whole second of the steady clock, paced by its real playback output on the private
// sound server (test_support::PulseStack, made by the caller on its own thread), while a video thread composes a
// frame every 40 ms on the same clock, white at each whole second and dark between. Both go through the sample
// sender to the movie back end. Then ffprobe and ffmpeg read the file back and every flash is paired with its beep.
//
//     test_support::PulseStack stack;
//     beep_flash::Timing const timing = beep_flash::record(path, 25s, 500ms);
//
// The playback can start after the recording (`playbackDelay`), as when the engine's output comes up late or
// restarts. Used by the recorder's tests and by vz_recording_sync_bench.

#include "core/core/sample_sender.h"
#include "core/media/recorder/dictionary.h"
#include "core/media/recorder/recorder.h"
#include "core/media/recorder/state.h"
#include "libcore/audio/core.h"
#include "libcore/audio/driver/mac/null_driver.h"
#include "libcore/audio/live_source.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/support/movie_probe.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace beep_flash {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFrameMs = 40;
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// The live scene: its sound belongs to the moment it is mixed, as a microphone's or a camera's does.
class BeepScene : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        std::int64_t const start = SteadyClock::now().time_since_epoch().count();
        static_assert(std::is_same<SteadyClock::duration, std::chrono::nanoseconds>::value, "nanoseconds");
        for (unsigned int i = 0; i < frames; ++i) {
            std::int64_t const at = start + std::int64_t(i) * 1000000000 / 44100;
            std::int64_t const intoSecond = at % 1000000000;
            float value = 0.0f;
            if (intoSecond < 100000000)
                value = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(intoSecond) / 1e9));
            live[2 * i] = live[2 * i + 1] = value;
            preview[2 * i] = preview[2 * i + 1] = 0.0f;
        }
    }
};

// Composes a frame every 40 ms of the steady clock, on a grid through the whole seconds, stamped with its time as
// the video engine stamps its frames.
class FrameFeeder
{
public:
    explicit FrameFeeder(core::SampleSender& sender)
        : m_sender(sender), m_white(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied),
          m_dark(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied)
    {
        m_white.fill(qRgb(255, 255, 255));
        m_dark.fill(qRgb(16, 16, 16));
        m_thread = std::thread([this] { run(); });
    }
    ~FrameFeeder() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        using namespace std::chrono;
        auto const now = duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count();
        std::int64_t due = (now / kFrameMs + 1) * kFrameMs;
        while (!m_stop) {
            std::this_thread::sleep_until(SteadyClock::time_point(milliseconds(due)));
            // A frame due too long ago is left out, as the engine's frame clock does.
            auto const late = duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count() - due;
            if (late < kFrameMs / 2) {
                auto frame = std::make_shared<core::media::ImageSample>(due % 1000 == 0 ? m_white : m_dark);
                frame->m_startTime = milliseconds(due);
                frame->setEndTime(milliseconds(due + kFrameMs));
                m_sender.sendVideoFrame(frame);
            }
            due += kFrameMs;
        }
    }

    core::SampleSender& m_sender;
    QImage m_white;
    QImage m_dark;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Timing
{
    // Beep minus flash, in seconds, for each flash that has a beep within half a second.
    std::vector<double> flashes;
    std::vector<double> offsets;
    // The straight line through the offsets against the flashes' times: its value at the first flash and its
    // slope (seconds of offset per second of movie).
    double startOffset = 0.0;
    double drift = 0.0;
    double largest = 0.0;
    int lastError = 0;
    bool stopped = false;
    double movieDuration = 0.0;
};

inline core::media::recorder::Dictionary movieSettings()
{
    core::media::recorder::Dictionary settings;
    settings.setInputVideoFormat(core::media::PixelFormat::ARGB32_Premultiplied);
    settings.setVideoWidth(kWidth);
    settings.setVideoHeight(kHeight);
    settings.setVideoBitRate(500000);
    settings.setAudioEnabled(true);
    settings.setAudioChannelCount(2);
    settings.setAudioSampleRate(44100);
    return settings;
}

// Flashes before `from` seconds of the movie are left out: the sound did not run yet, and its first sound could
// begin in the middle of a beep.
inline Timing analyse(QString const& path, double from = 0.0)
{
    Timing timing;
    timing.movieDuration = test_support::movie::probe(path).duration;
    std::vector<double> const flashes =
        test_support::movie::flashTimesAfterWholeFrames(test_support::movie::frames(path));
    std::vector<double> const beeps = test_support::movie::beepTimes(test_support::movie::sound(path));
    for (double const flash : flashes) {
        if (flash < from)
            continue;
        double nearest = 1e9;
        for (double const beep : beeps)
            if (std::fabs(beep - flash) < std::fabs(nearest - flash))
                nearest = beep;
        if (std::fabs(nearest - flash) < 0.5) {
            timing.flashes.push_back(flash);
            timing.offsets.push_back(nearest - flash);
            timing.largest = std::max(timing.largest, std::fabs(nearest - flash));
        }
    }
    std::size_t const n = timing.flashes.size();
    if (n >= 2) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sx += timing.flashes[i];
            sy += timing.offsets[i];
            sxx += timing.flashes[i] * timing.flashes[i];
            sxy += timing.flashes[i] * timing.offsets[i];
        }
        double const dn = double(n);
        timing.drift = (dn * sxy - sx * sy) / (dn * sxx - sx * sx);
        timing.startOffset = (sy - timing.drift * sx) / dn + timing.drift * timing.flashes.front();
    } else if (n == 1) {
        timing.startOffset = timing.offsets.front();
    }
    return timing;
}

// Records for `duration`; the playback output starts `playbackDelay` after the recording. `wait` is called while
// the recording runs (a test turns its event loop there); it must return after the time it is given.
template <typename Wait>
Timing record(QString const& path, std::chrono::milliseconds duration, std::chrono::milliseconds playbackDelay,
              Wait wait)
{
    core::settings::Audio& settings = *core::settings::globalSettings()->audio();
    settings.setSoundMuted(false);
    settings.setPlaybackDevice(QString());

    core::SampleSender sender;
    core::media::recorder::Recorder recorder;
    recorder.setOutputSettings(movieSettings());
    recorder.setOutputFile(path);
    recorder.start();
    sender.registerStealer(&recorder);

    BeepScene scene;
    FrameFeeder feeder(sender);
    wait(playbackDelay);
    core::audio::Core::Environment environment;
    environment.driver.reset(new core::audio::NullDriver);
    auto audio = std::make_unique<core::audio::Core>(&scene, &settings, &sender, std::move(environment));
    wait(duration - playbackDelay);
    feeder.stop();
    audio->stop();
    audio.reset();
    sender.unregisterStealer(&recorder);
    recorder.stop();

    auto const deadline = SteadyClock::now() + std::chrono::seconds(30);
    while (recorder.state() != core::media::recorder::State::Stopped && SteadyClock::now() < deadline)
        wait(std::chrono::milliseconds(20));
    bool const stopped = recorder.state() == core::media::recorder::State::Stopped;
    int const error = recorder.lastError();
    // A quarter of a second for the playback's own start.
    Timing timing = stopped ? analyse(path, double(playbackDelay.count()) / 1000.0 + 0.25) : Timing{};
    timing.stopped = stopped;
    timing.lastError = error;
    return timing;
}

} // namespace beep_flash
