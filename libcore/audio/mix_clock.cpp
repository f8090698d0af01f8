#include "libcore/audio/mix_clock.h"

#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace core::audio {

namespace {

constexpr std::size_t kWindowBlocks = 50; // about one second of 20 ms blocks
constexpr double kSlewUp = 5.0;           // ms a block
constexpr double kLeastStep = 1.0;        // ms between two stamps when they come back
constexpr double kStall = 200.0;          // ms
constexpr double kFrameRate = 44100.0;
// A lag that has not come back for this long is over.
constexpr long long kLagQuiet = 10000; // ms

long long steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MixClock::MixClock() : MixClock(steadyMilliseconds) {}

MixClock::MixClock(Now now) : m_now(std::move(now)), m_lag(kLagQuiet) {}

long long MixClock::beginBlock()
{
    long long const now = m_now();
    if (m_blockClock == -1) {
        m_start = now;
        m_blockClock = now;
        m_offsets.assign(1, 0.0);
        m_next = 1;
        return m_blockClock;
    }
    double const counted = double(m_frames) * 1000.0 / kFrameRate;
    double const offset = double(now - m_start) - counted;
    if (offset - m_correction >= kStall) {
        // The device stood still (or started again): what the pulls say now holds, and the window starts afresh.
        // A device that keeps doing so is said once, when it starts, and once when it has kept its pace again.
        long long const late = std::llround(offset - m_correction);
        if (m_lag.occurred(now, late)) {
            VZ_LOG(P7::Warning, vz::log::Channel::Audio) << "core audio lag: the playback device stood still for "
                                                         << qint64(late) << " ms, the block stamps jump after it";
        }
        m_correction = offset;
        m_offsets.assign(1, offset);
        m_next = 1;
    } else {
        if (m_offsets.size() < kWindowBlocks) {
            m_offsets.push_back(offset);
        } else {
            m_offsets[m_next % kWindowBlocks] = offset;
        }
        ++m_next;
        // The median: a few late pulls, or the blocks of a refill, do not move it.
        m_sorted = m_offsets;
        auto const middle = m_sorted.begin() + static_cast<std::ptrdiff_t>(m_sorted.size() / 2);
        std::nth_element(m_sorted.begin(), middle, m_sorted.end());
        // Forward by a few ms a block; back as fast as the stamps may go without standing still, so that the
        // blocks of the start's burst are soon behind.
        double const block = counted - m_lastCounted;
        m_correction += std::clamp(*middle - m_correction, kLeastStep - block, kSlewUp);
    }
    if (m_lag.endedBy(now)) {
        VZ_LOG(P7::Info, vz::log::Channel::Audio) << "core audio lag is gone: " << qint64(m_lag.count())
                                                  << " corrections, the largest " << qint64(m_lag.largest()) << " ms";
    }
    m_lastCounted = counted;
    long long const stamp = m_start + std::llround(counted + m_correction);
    m_blockClock = std::max(stamp, m_blockClock + 1);
    return m_blockClock;
}

void MixClock::endBlock(unsigned int frames)
{
    m_frames += frames;
}

} // namespace core::audio
