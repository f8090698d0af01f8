#include "libcore/audio/mix_clock.h"

#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace core::audio {

namespace {

constexpr long long checkInterval = 1000; // ms of blocks between two checks
constexpr int checksBeforeCorrection = 20;
constexpr std::int32_t tolerance = 30; // ms

long long steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MixClock::MixClock() : MixClock(steadyMilliseconds) {}

MixClock::MixClock(Now now) : m_now(std::move(now)) {}

long long MixClock::beginBlock()
{
    if (m_blockClock == -1) {
        m_blockClock = m_now();
        m_lastReference = m_blockClock;
    }
    checkSyncWithReferenceClock();
    return m_blockClock;
}

void MixClock::endBlock(unsigned int frames)
{
    m_blockClock += static_cast<std::uint32_t>(frames * 1000u) / 44100u;
}

void MixClock::checkSyncWithReferenceClock()
{
    if (m_countdown == 0) {
        if (m_blockClock - m_lastReference < checkInterval)
            return;
        m_countdown = checksBeforeCorrection;
    }
    --m_countdown;
    m_lastReference = m_now();
    // The difference of the low 32 bits, as the blocks' own arithmetic is 32-bit.
    auto const d = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_blockClock) -
                                             static_cast<std::uint32_t>(m_lastReference));
    if (std::abs(d) < tolerance) {
        m_countdown = 0;
        return;
    }
    if (m_countdown > 0)
        return;
    VZ_LOG(P7::Warning, "audio") << "Warning: core audio lag:" << ' ' << d;
    if (d < 0)
        m_blockClock = m_lastReference;
}

} // namespace core::audio
