#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace core::audio {

// A level between 0 and 1 for the level displays: instant rise, a 48 dB scale and a linear fall to zero over
// 400 ms after each peak. The audio thread feeds every block and any thread reads; the level and the time it was
// set are read and written as one 16-byte unit, so a reader never pairs a level with another update's time.
class VUMeter
{
public:
    using Clock = std::chrono::steady_clock;

    // The time a peak takes to fall to zero.
    static constexpr std::chrono::nanoseconds kFallTime{400'000'000};
    // The quietest peak that still shows, in dB below full scale.
    static constexpr double kRangeDb = 48.0;

    VUMeter();

    // Nothing for null samples.
    void updateLoudness(float const* samples, unsigned long frames, unsigned long channels);
    // The same as if the block came at `now`.
    void updateLoudness(float const* samples, unsigned long frames, unsigned long channels, Clock::time_point now);
    // The level fallen to the time t; negative once the fall is over, not clamped.
    double valueForTime(Clock::time_point t) const;
    // The level now, in [0, 1].
    double currentLoudness() const;

    // The meter's scale: 0 at -48 dBFS and below (and for silence), 1 at full scale and above.
    static double levelOfPeak(float peak);

private:
    struct Record
    {
        double level;
        std::int64_t stamp; // nanoseconds of Clock
    };

    static double decayed(Record const& record, std::int64_t now);

    std::atomic<Record> m_record;
};

} // namespace core::audio
