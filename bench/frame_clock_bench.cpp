// How closely the video thread's frame clock holds its period: runs tick() / simulated frame work / waitTick() at
// 30 and 60 frames per second and reports, per rate, how far each wake-up lands from the end of its period.
//
//     vz_frame_clock_bench [seconds per rate, default 3] [frame work in ms, default 5]
//
// A negative deviation is an early wake-up; the timer may end up to 0.1 ms early by design.

#include "bench/percentile.h"
#include "libcore/misc/accurate_timers/blocking_timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void run(int fps, double seconds, double workMs)
{
    core::misc::accurate_timers::BlockingTimer timer;
    timer.startWithFPS(fps);
    auto const period = std::chrono::nanoseconds(1000000000 / fps);
    int const frames = std::max(1, static_cast<int>(seconds * fps));
    auto const work = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(workMs));

    std::vector<double> deviation; // µs, wake-up minus end of period
    std::vector<double> interval;  // µs, tick to tick
    deviation.reserve(frames);
    interval.reserve(frames);
    Clock::time_point previousTick{};
    for (int i = 0; i < frames; ++i) {
        auto const tick = Clock::now();
        timer.tick();
        if (i > 0) {
            interval.push_back(microseconds(tick - previousTick));
        }
        previousTick = tick;
        if (work.count() > 0) {
            std::this_thread::sleep_for(work);
        }
        timer.waitTick();
        deviation.push_back(microseconds(Clock::now() - tick - period));
    }

    double meanInterval = 0;
    for (double v : interval) {
        meanInterval += v;
    }
    meanInterval = interval.empty() ? 0 : meanInterval / interval.size();
    long const earlyBeyondTenth =
        std::count_if(deviation.begin(), deviation.end(), [](double v) { return v < -100.0; });

    std::printf("%3d fps  %5d frames  period %9.1f us  mean interval %9.1f us\n", fps, frames,
                std::chrono::duration<double, std::micro>(period).count(), meanInterval);
    std::printf("         wake-up deviation us: min %8.1f  median %8.1f  p99 %8.1f  max %8.1f  early>0.1ms %ld\n",
                bench::percentile(deviation, 0.0), bench::percentile(deviation, 0.5),
                bench::percentile(deviation, 0.99), bench::percentile(deviation, 1.0), earlyBeyondTenth);
}

} // namespace

int main(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    double const workMs = argc > 2 ? std::atof(argv[2]) : 5.0;
    if (seconds <= 0 || workMs < 0) {
        std::fprintf(stderr, "usage: %s [seconds per rate > 0] [frame work in ms >= 0]\n", argv[0]);
        return 2;
    }
    std::printf("frame clock: %.1f s per rate, %.1f ms of work per frame\n", seconds, workMs);
    for (int fps : {30, 60}) {
        run(fps, seconds, workMs);
    }
    return 0;
}
