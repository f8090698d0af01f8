#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform::audio {

// What the virtual microphone's node plays: 48 kHz stereo float frames, written by the link thread and read by the
// node's process callback. One writer, one reader, no lock.
//
// The engine's blocks come about every 20 ms and the node's cycles at their own pace (a few ms to about 20), each
// with its own jitter, so the reader starts (and starts again after running dry) only once 20 ms would be left after
// its cycle, and with no more than that: what came beyond it in one go (the playback device filling its buffer at
// the start, a stalled link catching up) would stand as delay. For the same reason the reader watches the smallest
// spare it had left after a cycle over about one second of reading; when even that was above 5 ms, the surplus is
// skipped.
class JitterBuffer
{
public:
    static constexpr std::size_t kCapacity = 48000;       // frames: one second
    static constexpr std::uint64_t kPrime = 960;          // 20 ms left after the first cycle
    static constexpr std::uint64_t kSpare = 240;          // 5 ms left after the leanest cycle of a window
    static constexpr std::uint64_t kWindowFrames = 48000; // about one second of reading, whatever the cycle size

    JitterBuffer() : m_samples(kCapacity * 2, 0.0f) {}

    // Link thread. What does not fit is dropped (the reader is far behind and will skip anyway).
    void write(float const* frames, std::size_t count)
    {
        std::uint64_t const w = m_write.load(std::memory_order_relaxed);
        std::uint64_t const r = m_read.load(std::memory_order_acquire);
        std::size_t const room = kCapacity - static_cast<std::size_t>(w - r);
        count = std::min(count, room);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t const at = static_cast<std::size_t>((w + i) % kCapacity) * 2;
            m_samples[at] = frames[2 * i];
            m_samples[at + 1] = frames[2 * i + 1];
        }
        m_write.store(w + count, std::memory_order_release);
    }

    // Process callback: fills count frames, silence where nothing is buffered; the number of silent frames.
    std::size_t read(float* out, std::size_t count)
    {
        std::uint64_t r = m_read.load(std::memory_order_relaxed);
        std::uint64_t const w = m_write.load(std::memory_order_acquire);
        std::uint64_t available = w - r;
        // At most half the buffer: a cycle near its size could never start otherwise.
        std::uint64_t const start = std::min<std::uint64_t>(kPrime + count, kCapacity / 2);
        if (!m_primed && available >= start) {
            r += available - start;
            available = start;
            m_primed = true;
            m_leanest = available;
            m_windowRead = 0;
        }
        std::size_t const take = m_primed ? static_cast<std::size_t>(std::min<std::uint64_t>(available, count)) : 0;
        for (std::size_t i = 0; i < take; ++i) {
            std::size_t const at = static_cast<std::size_t>((r + i) % kCapacity) * 2;
            out[2 * i] = m_samples[at];
            out[2 * i + 1] = m_samples[at + 1];
        }
        std::fill(out + 2 * take, out + 2 * count, 0.0f);
        r += take;
        available -= take;
        if (take < count) {
            m_primed = false; // ran dry: build up the margin again before playing on
        } else {
            m_leanest = std::min(m_leanest, available);
            m_windowRead += count;
            if (m_windowRead >= kWindowFrames) {
                if (m_leanest > kSpare)
                    r += m_leanest - kSpare;
                m_leanest = std::numeric_limits<std::uint64_t>::max();
                m_windowRead = 0;
            }
        }
        m_read.store(r, std::memory_order_release);
        return count - take;
    }

    // Either thread: frames written and not yet read or skipped.
    std::uint64_t buffered() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }

private:
    std::vector<float> m_samples;
    std::atomic<std::uint64_t> m_write{0};
    std::atomic<std::uint64_t> m_read{0};
    // The reader's own.
    bool m_primed = false;
    std::uint64_t m_leanest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_windowRead = 0;
};

} // namespace platform::audio
