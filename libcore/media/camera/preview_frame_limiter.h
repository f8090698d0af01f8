#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace core::media::camera {

// Thins a camera's frames out by their presentation times while a preview is all that is shown: with a limit of
// n frames a second a frame passes when it is at least 1000 / n ms (whole milliseconds) after the last one that
// passed. The limit may be changed from any thread; take is called by the capture thread alone.
class PreviewFrameLimiter
{
public:
    // 0 or less: every frame passes.
    void setLimit(std::int32_t framesPerSecond) { m_limit.store(framesPerSecond, std::memory_order_relaxed); }
    std::int32_t limit() const { return m_limit.load(std::memory_order_relaxed); }

    // Whether the frame stamped time passes; a frame that passes becomes the last taken.
    bool take(std::chrono::milliseconds time)
    {
        std::int32_t const limit = m_limit.load(std::memory_order_relaxed);
        std::int64_t const t = time.count();
        if (limit > 0 && m_lastTaken != -1 && t < m_lastTaken + 1000 / limit)
            return false;
        m_lastTaken = t;
        return true;
    }

private:
    std::atomic<std::int32_t> m_limit{-1};
    std::int64_t m_lastTaken = -1;
};

} // namespace core::media::camera
