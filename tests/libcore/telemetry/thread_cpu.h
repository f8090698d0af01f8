#pragma once

// Processor time of the calling thread: the telemetry tests load the machine by a known amount of it, so that a
// crowded machine only stretches the wall time.

#include <ctime>

namespace telemetry_test {

// Seconds of processor time the calling thread has used.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Keeps the calling thread busy until it has used seconds of processor time.
inline void burnCpu(double seconds)
{
    double const start = threadCpuSeconds();
    volatile unsigned long sink = 0;
    while (threadCpuSeconds() - start < seconds) {
        for (int i = 0; i < 10000; ++i) {
            sink = sink + i;
        }
    }
}

} // namespace telemetry_test
