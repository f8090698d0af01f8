#pragma once

// What the engine's tests share: the test device on lavapipe, reading an image back without the downloaders
// under test, and a texture of another back-end.

#include "libcore/media/i_texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include "tests/support/vulkan_env.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

namespace metal_engine_fixture {

inline std::shared_ptr<platform::metal::Device> device()
{
    return test_support::vulkanDevice();
}

// A test on the shared device that leaves nothing behind: when it ends, every command buffer it committed has
// completed and let the device go. The completion thread releases a buffer a moment after its completion is
// reported, and a buffer holds its device: were the last of them released there after the program's last test,
// the device would be destroyed on that thread while the program exits.
class DeviceTest : public ::testing::Test
{
protected:
    DeviceTest() : m_device(device()), m_baseline(m_device.use_count()) {}

    // Runs after the members of the test's own fixture are gone.
    ~DeviceTest() override
    {
        m_device->waitIdle();
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_device.use_count() > m_baseline && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_LE(m_device.use_count(), m_baseline) << "something the test made still holds the device";
    }

    std::shared_ptr<platform::metal::Device> const m_device;

private:
    long const m_baseline;
};

// The image's bytes, rows tightly packed; empty when the copy failed.
inline QByteArray readBack(std::shared_ptr<platform::metal::Image> const& image)
{
    auto const owner = image->device().shared_from_this();
    QSize const size = image->size();
    std::size_t const length = std::size_t(size.width()) * std::size_t(size.height()) *
                               std::size_t(platform::metal::bytesPerPixel(image->format()));
    QString why;
    auto staging = platform::metal::Buffer::create(owner, length, &why);
    if (!staging) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    auto buffer = owner->createCommandBuffer();
    buffer->copyImageToBuffer(image, QRect(QPoint(0, 0), size), staging, 0);
    buffer->commit();
    if (!buffer->waitUntilCompleted(std::chrono::seconds(10)) ||
        buffer->status() != platform::metal::CommandStatus::Completed) {
        ADD_FAILURE() << "the read-back did not complete: " << buffer->errorDescription().toStdString();
        return {};
    }
    return QByteArray(static_cast<char const*>(staging->data()), int(length));
}

// A picture whose every byte tells where it lies: blue x, green y, red x + 16 y, alpha 255 (opaque, so that
// premultiplying changes nothing).
inline QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = static_cast<unsigned char>(x);
            row[4 * x + 1] = static_cast<unsigned char>(y);
            row[4 * x + 2] = static_cast<unsigned char>(x + 16 * y);
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

inline QByteArray bytesOf(QImage const& image)
{
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<char const*>(image.constScanLine(y)), image.width() * 4);
    return bytes;
}

// A texture of another back-end, which the back-end's objects must leave alone.
class ForeignTexture : public core::media::ITexture
{
public:
    std::uint32_t width() const override { return 16; }
    std::uint32_t height() const override { return 16; }
    QSize size() const override { return QSize(16, 16); }
    void setSize(QSize const&) override {}
    void setSize(unsigned int, unsigned int) override {}
    void setClearColor(QColor const&) override {}
    QColor clearColor() const override { return {}; }
    void setNeedClearing(bool) override {}
    bool isNeedClearing() const override { return false; }
};

} // namespace metal_engine_fixture
