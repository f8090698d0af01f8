#pragma once

// A stream callback that records what a stream or parser reports, for the MJPEG tests.

#include "libcore/media/ip_camera/stream.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mjpeg_test {

struct Picture
{
    std::string bytes;
    std::uint64_t timestamp = 0;
};

class RecordingCallback : public core::media::ip_camera::Callback
{
public:
    void failed(core::media::ip_camera::Error error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.push_back(error);
    }
    void initialized(core::media::Codec video, core::media::Codec audio) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialized.emplace_back(video, audio);
    }
    void frameReceived(core::media::Codec codec, unsigned char const* data, std::uint32_t size,
                       std::uint64_t timestampMs) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (codec == core::media::Codec::JPEG)
            m_pictures.push_back({std::string(reinterpret_cast<char const*>(data), size), timestampMs});
    }

    std::vector<Picture> pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    std::size_t pictureCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures.size();
    }
    std::vector<core::media::ip_camera::Error> failures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failures;
    }
    std::vector<std::pair<core::media::Codec, core::media::Codec>> initializations() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_initialized;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Picture> m_pictures;
    std::vector<core::media::ip_camera::Error> m_failures;
    std::vector<std::pair<core::media::Codec, core::media::Codec>> m_initialized;
};

} // namespace mjpeg_test
