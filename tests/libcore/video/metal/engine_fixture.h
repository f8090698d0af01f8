#pragma once

// What the engine's tests share: the test device on lavapipe, and reading an image back without the downloaders
// under test.

#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include "tests/support/vulkan_env.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace metal_engine_fixture {

inline std::shared_ptr<platform::metal::Device> device()
{
    return test_support::vulkanDevice();
}

// The image's bytes, rows tightly packed; empty when the copy failed.
inline QByteArray readBack(std::shared_ptr<platform::metal::Image> const& image)
{
    auto const owner = image->device().shared_from_this();
    QSize const size = image->size();
    std::size_t const length =
        std::size_t(size.width()) * std::size_t(size.height()) * std::size_t(platform::metal::bytesPerPixel(image->format()));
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

} // namespace metal_engine_fixture
