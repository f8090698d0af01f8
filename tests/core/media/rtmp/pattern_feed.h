#pragma once

// The test pattern of the broadcasting tests, pushed through a sample sender at the pace of the clock.

#include "core/core/sample_sender.h"
#include "libcore/media/image_sample.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace broadcast_tests {

inline constexpr int kFps = 30;
inline constexpr int kBlockFrames = 441; // 10 ms at 44100 Hz
inline constexpr QSize kSize(320, 240);

inline std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A white picture and a 1 kHz beep for the first 100 ms of every second, dark and quiet otherwise, pushed through
// a sample sender at the pace of the clock, the way the video and audio threads send them, with times of the
// monotonic clock.
class PatternFeed
{
public:
    // Noisy pictures keep the encoder at its bit rate, for tests that need the stream to weigh what it should; noisy
    // sound does the same for the sound's encoder, which spends next to nothing on silence.
    explicit PatternFeed(core::SampleSender& sender, bool noisy = false, QSize size = kSize, bool noisySound = false)
        : m_sender(sender), m_start(steadyMs()), m_noisy(noisy), m_size(size), m_noisySound(noisySound)
    {}

    // Sends what falls due within the next `duration`.
    void run(std::chrono::milliseconds duration)
    {
        std::int64_t const end = steadyMs() + duration.count();
        for (;;) {
            std::int64_t const nextVideo = m_start + m_frames * 1000 / kFps;
            std::int64_t const nextAudio = m_start + m_blocks * 10;
            std::int64_t const next = std::min(nextVideo, nextAudio);
            if (next >= end)
                return;
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::milliseconds(next)));
            if (nextVideo > nextAudio)
                sendBlock(nextAudio);
            else if (steadyMs() - nextVideo > 500 / kFps)
                // As the engine's frame clock does, a frame that is due too late is left out rather than sent
                // right behind the one before.
                ++m_frames;
            else
                sendFrame(nextVideo);
        }
    }
    // Pictures sent so far, and the time of the last one from the start.
    int sentFrames() const { return m_sent; }
    double lastFrameSeconds() const { return double(m_lastFrame - m_start) / 1000.0; }
    // Lets the clock run on without sending anything.
    void skip(std::chrono::milliseconds duration)
    {
        std::this_thread::sleep_for(duration);
        std::int64_t const now = steadyMs() - m_start;
        m_frames = now * kFps / 1000 + 1;
        m_blocks = now / 10 + 1;
    }

private:
    static bool lit(std::int64_t sinceStart) { return sinceStart % 1000 < 100; }

    void sendFrame(std::int64_t at)
    {
        QImage image(m_size, QImage::Format_ARGB32);
        bool const bright = lit(at - m_start);
        image.fill(bright ? QColor(255, 255, 255) : QColor(24, 24, 24));
        if (m_noisy) {
            // Grey noise of a quarter of the range, around the picture's brightness.
            int const base = bright ? 192 : 0;
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    m_seed = m_seed * 1664525u + 1013904223u;
                    std::uint32_t const v = static_cast<std::uint32_t>(base) + (m_seed >> 26);
                    row[x] = 0xff000000u | (v << 16) | (v << 8) | v;
                }
            }
        }
        auto frame = std::make_shared<core::media::ImageSample>(image);
        frame->m_startTime = std::chrono::milliseconds(at);
        frame->m_endTime = std::chrono::milliseconds(at + 1000 / kFps);
        m_sender.sendVideoFrame(frame);
        ++m_frames;
        ++m_sent;
        m_lastFrame = at;
    }

    void sendBlock(std::int64_t at)
    {
        std::vector<float> block(kBlockFrames * 2, 0.0f);
        for (int i = 0; i < kBlockFrames; ++i) {
            std::int64_t const sample = m_blocks * kBlockFrames + i;
            if (m_noisySound) {
                m_soundSeed = m_soundSeed * 1664525u + 1013904223u;
                block[2 * i] = 0.25f * (static_cast<float>(m_soundSeed >> 8) / float(1u << 24) - 0.5f);
                m_soundSeed = m_soundSeed * 1664525u + 1013904223u;
                block[2 * i + 1] = 0.25f * (static_cast<float>(m_soundSeed >> 8) / float(1u << 24) - 0.5f);
                continue;
            }
            if (!lit(sample * 1000 / 44100))
                continue;
            float const value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * sample / 44100.0));
            block[2 * i] = block[2 * i + 1] = value;
        }
        m_sender.sendAudioFrame(block.data(), kBlockFrames, std::chrono::milliseconds(at));
        ++m_blocks;
    }

    core::SampleSender& m_sender;
    std::int64_t const m_start;
    std::int64_t m_frames = 0;
    int m_sent = 0;
    std::int64_t m_lastFrame = 0;
    std::int64_t m_blocks = 0;
    bool const m_noisy;
    QSize const m_size;
    bool const m_noisySound;
    std::uint32_t m_seed = 1;
    std::uint32_t m_soundSeed = 7;
};

} // namespace broadcast_tests
