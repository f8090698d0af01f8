#pragma once

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/pixel_format.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio_test {

// A consumer of the sample sender that keeps every audio block it is given, with its stamp and the steady clock's
// time when it came; it takes no video. Blocks come on the audio thread; read them with blocks().
class RecordingStealer : public core::ISampleStealer
{
public:
    struct Block
    {
        std::vector<float> samples;
        long long stamp = 0;
        long long arrived = 0;
        std::uint32_t frames = 0;
    };

    core::media::PixelFormat requiredVideoFormat() const override { return core::media::PixelFormat(0); }
    bool canReceiveNextVideoFrame() const override { return false; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const&) override {}
    bool canReceiveNextAudioFrame() const override { return true; }
    void pushAudioFrame(float const* samples, std::uint32_t frames, std::chrono::milliseconds stamp) override
    {
        auto const now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocks.push_back({std::vector<float>(samples, samples + 2 * frames), stamp.count(), now.count(), frames});
    }

    std::vector<Block> blocks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks;
};

} // namespace audio_test
