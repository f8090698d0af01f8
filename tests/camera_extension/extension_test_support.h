#pragma once

#include "camera_extension/log.h"
#include "camera_extension/pixel_buffer.h"
#include "camera_extension/sample_buffer.h"
#include "camera_extension/stream_source.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace extension_test {

// A picture as the extension's pools make them (64-byte rows, zeroed), held by the caller alone.
inline camera_extension::Ref<camera_extension::media::PixelBuffer> makePicture(std::uint32_t pixelFormat, int width,
                                                                               int height)
{
    auto const pool = camera_extension::createPixelBufferPool(pixelFormat, width, height);
    camera_extension::Ref<camera_extension::media::PixelBuffer> picture;
    camera_extension::createPixelBuffer(pool.get(), 0, picture);
    return picture;
}

// Collects every record the extension logs while it lives, of every level.
class LogCollector
{
public:
    LogCollector()
    {
        camera_extension::setLogHandler([this](camera_extension::LogLevel, std::string const& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(text);
        });
    }
    ~LogCollector() { camera_extension::setLogHandler({}); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int count(std::string const& text) const
    {
        int n = 0;
        for (auto const& line : lines())
            n += line == text ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Preferences of the test's own: a configuration folder that goes with the test.
class PreferencesHome
{
public:
    PreferencesHome() : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder_.str()));
    }
    ~PreferencesHome() { qputenv("XDG_CONFIG_HOME", saved_); }
    std::string path() const { return folder_.str(); }

private:
    test_support::TempFolder folder_;
    QByteArray saved_;
};

// One frame as the source stream sent it, copied out (rows packed).
struct SentFrame
{
    int width = 0;
    int height = 0;
    std::int64_t hostTime = 0;
    std::int64_t presentationTime = 0;
    std::uint8_t const* sourcePointer = nullptr;
    std::vector<std::uint8_t> bytes;

    // B, G, R, A of one pixel.
    std::uint32_t pixel(int x, int y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + (std::size_t(y) * width + x) * 4, 4);
        return value;
    }
};

// Packs B, G, R, A into the value SentFrame::pixel reads.
constexpr std::uint32_t bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// The waiting picture's stripe.
constexpr std::uint32_t kStripe = bgra(0x88, 0xFF, 0xFF, 0xFF);

// Plays the published node: keeps what the source stream sends and the format lists it offers.
class RecordingOutput : public camera_extension::ISourceStreamOutput
{
public:
    void formatsChanged(std::vector<camera_extension::StreamFormatPtr> const& formats) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        formatLists_.push_back(formats);
    }

    // Takes every frame, unless told to drop all but every n-th, as readers that hold the buffers make the node do.
    bool sendSampleBuffer(camera_extension::SampleBuffer const& sample, bool,
                          std::int64_t hostTimeInNanoseconds) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (takeEvery_ > 1 && offered_++ % takeEvery_ != 0)
                return false;
        }
        SentFrame frame;
        auto& image = *sample.pixelBuffer();
        camera_extension::PixelBufferLock const lock(image);
        frame.width = image.width();
        frame.height = image.height();
        frame.hostTime = hostTimeInNanoseconds;
        frame.presentationTime = camera_extension::hostTimeNanoseconds(sample.presentationTimeStamp());
        frame.sourcePointer = image.baseAddress();
        frame.bytes.resize(std::size_t(frame.width) * frame.height * 4);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(frame.bytes.data() + std::size_t(y) * frame.width * 4,
                        image.baseAddress() + std::size_t(y) * image.bytesPerRow(), std::size_t(frame.width) * 4);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(std::move(frame));
        }
        changed_.notify_all();
        return true;
    }

    // Set before frames flow.
    void takeEvery(int n)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        takeEvery_ = n;
    }

    std::size_t frameCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    std::vector<SentFrame> frames() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    std::size_t formatListCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return formatLists_.size();
    }
    // True when at least `count` frames arrived within the time.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
    }

private:
    int takeEvery_ = 1;
    std::uint64_t offered_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<SentFrame> frames_;
    std::vector<std::vector<camera_extension::StreamFormatPtr>> formatLists_;
};

} // namespace extension_test
