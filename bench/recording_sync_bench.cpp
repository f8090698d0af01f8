// Sound against picture in a long recording: the movie of beeps and flashes of
// tests/core/media/recorder/beep_flash_recording.h (the audio engine paced by its playback output on a private
// PipeWire session, a 25 fps frame feed on the steady clock, the movie back end), recorded for the given time and
// read back with ffprobe and ffmpeg. Prints where the first beep lies against its flash, the drift of the beeps
// against the flashes (as a fitted line, and as milliseconds over the whole recording) and the largest distance.
//
//     vz_recording_sync_bench [seconds, default 600] [playback delay in ms, default 0]
//
// Goal: every beep within one frame (40 ms) of its flash.

#include "bench/application_main.h"
#include "bench/audio_bench_support.h"
#include "tests/core/media/recorder/beep_flash_recording.h"
#include "tests/support/pulse_stack.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int run(int argc, char** argv)
{
    int const seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    int const delayMs = argc > 2 ? std::atoi(argv[2]) : 0;
    if (seconds < 5 || delayMs < 0 || delayMs >= seconds * 1000) {
        std::fprintf(stderr, "usage: %s [seconds >= 5, default 600] [playback delay in ms, default 0]\n", argv[0]);
        return 2;
    }
    bench::audio::TemporaryHome home("vz-recording-sync-bench");
    QString const path = QString::fromStdString(home.path() + "/beeps-and-flashes.mp4");
    beep_flash::Timing timing;
    {
        test_support::PulseStack stack;
        timing = beep_flash::record(path, std::chrono::seconds(seconds), std::chrono::milliseconds(delayMs),
                                    [](std::chrono::milliseconds time) {
                                        auto const end = std::chrono::steady_clock::now() + time;
                                        while (std::chrono::steady_clock::now() < end) {
                                            QCoreApplication::processEvents();
                                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                        }
                                    });
    }
    if (!timing.stopped || timing.lastError != 0 || timing.offsets.empty()) {
        std::fprintf(stderr, "the recording failed: stopped %d, error %d, %zu flashes with beeps\n",
                     int(timing.stopped), timing.lastError, timing.offsets.size());
        return 1;
    }
    double const span = timing.flashes.back() - timing.flashes.front();
    std::printf("recording of %d s (playback %d ms after the start): movie %.2f s, %zu flashes paired with beeps\n",
                seconds, delayMs, timing.movieDuration, timing.offsets.size());
    std::printf("first beep after its flash:          %8.1f ms\n", timing.offsets.front() * 1000.0);
    std::printf("last beep after its flash:           %8.1f ms (at %.1f s)\n", timing.offsets.back() * 1000.0,
                timing.flashes.back());
    std::printf("fitted offset at the first flash:    %8.1f ms\n", timing.startOffset * 1000.0);
    std::printf("fitted drift:                        %8.1f ppm (%.1f ms over %.0f s)\n", timing.drift * 1e6,
                timing.drift * span * 1000.0, span);
    std::printf("largest beep-to-flash distance:      %8.1f ms\n", timing.largest * 1000.0);
    std::printf("goal: within one frame (40 ms) throughout: %s\n", timing.largest <= 0.040 ? "met" : "not met");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, "vz_recording_sync_bench", run);
}
