#include "libcore/audio/vu_meter.h"

#include <algorithm>
#include <cmath>

namespace core::audio {
namespace {

std::int64_t nanoseconds(VUMeter::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

VUMeter::VUMeter() : m_record(Record{0.0, nanoseconds(Clock::now())}) {}

double VUMeter::levelOfPeak(float peak)
{
    // log10 of 0 is -inf, which the clamp turns into 0 like any level under the floor.
    double const level = (20.0 * std::log10(double(peak)) + kRangeDb) / kRangeDb;
    if (!(level > 0.0))
        return 0.0;
    return std::min(level, 1.0);
}

double VUMeter::decayed(Record const& record, std::int64_t now)
{
    double const elapsed = double(now - record.stamp);
    return record.level * (1.0 - elapsed / double(kFallTime.count()));
}

void VUMeter::updateLoudness(float const* samples, unsigned long frames, unsigned long channels)
{
    updateLoudness(samples, frames, channels, Clock::now());
}

void VUMeter::updateLoudness(float const* samples, unsigned long frames, unsigned long channels, Clock::time_point now)
{
    if (!samples)
        return;
    // The largest signed value, not the largest magnitude: a block that only swings below zero reads as silence.
    auto const count = std::uint32_t(frames * channels);
    float peak = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (samples[i] > peak)
            peak = samples[i];
    }
    double const level = levelOfPeak(peak);
    std::int64_t const stamp = nanoseconds(now);
    Record current = m_record.load();
    while (level > decayed(current, stamp)) {
        if (m_record.compare_exchange_weak(current, Record{level, stamp}))
            return;
    }
}

double VUMeter::valueForTime(Clock::time_point t) const
{
    return decayed(m_record.load(), nanoseconds(t));
}

double VUMeter::currentLoudness() const
{
    return std::clamp(valueForTime(Clock::now()), 0.0, 1.0);
}

} // namespace core::audio
