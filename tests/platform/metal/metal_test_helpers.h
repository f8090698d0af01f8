#pragma once

// What the device layer's tests share: the test shaders, and images read back into QImage.

#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"
#include "tests/support/vulkan_env.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace metal_test {

using namespace std::chrono_literals;
namespace metal = platform::metal;

// The SPIR-V of a test shader ("strip.vert"); empty when the build made none.
inline QByteArray shaderBytes(QString const& name)
{
    QFile file(qEnvironmentVariable("VZ_TEST_SHADERS") + QLatin1Char('/') + name + QStringLiteral(".spv"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no test shader " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

inline metal::ShaderFunction shader(std::shared_ptr<metal::Device> const& device, QString const& name)
{
    QString why;
    metal::ShaderFunction function;
    function.module = metal::ShaderModule::create(device, shaderBytes(name), &why);
    EXPECT_TRUE(function.module) << name.toStdString() << ": " << why.toStdString();
    return function;
}

inline std::shared_ptr<metal::Image> image(std::shared_ptr<metal::Device> const& device, QSize size,
                                           metal::PixelFormat format = metal::PixelFormat::BGRA8,
                                           unsigned usage = metal::ImageSampled | metal::ImageRenderTarget)
{
    QString why;
    auto made = metal::Image::create(device, size, format, usage, &why);
    EXPECT_TRUE(made) << why.toStdString();
    return made;
}

inline std::shared_ptr<metal::Buffer> buffer(std::shared_ptr<metal::Device> const& device, std::size_t size)
{
    QString why;
    auto made = metal::Buffer::create(device, size, &why);
    EXPECT_TRUE(made) << why.toStdString();
    return made;
}

// Commits and waits; the buffer must complete without an error.
inline void run(metal::CommandBuffer& buffer)
{
    buffer.commit();
    ASSERT_TRUE(buffer.waitUntilCompleted(10s));
    ASSERT_EQ(buffer.status(), metal::CommandStatus::Completed) << buffer.errorDescription().toStdString();
}

// A 32-bit image's pixels as QImage's premultiplied ARGB, which has BGRA8's bytes.
inline QImage readBack(std::shared_ptr<metal::Device> const& device, std::shared_ptr<metal::Image> const& image)
{
    QSize const size = image->size();
    auto staging = buffer(device, static_cast<std::size_t>(size.width() * size.height() * 4));
    if (!staging) {
        return {};
    }
    auto commands = device->createCommandBuffer();
    commands->copyImageToBuffer(image, QRect(QPoint(0, 0), size), staging, 0);
    run(*commands);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(picture.scanLine(y), static_cast<char const*>(staging->data()) + y * size.width() * 4,
                    static_cast<std::size_t>(size.width() * 4));
    }
    return picture;
}

// A pixel's bytes in memory order: blue, green, red, alpha for BGRA8.
struct Bytes4
{
    int b0, b1, b2, b3;
    bool operator==(Bytes4 const& other) const
    {
        return b0 == other.b0 && b1 == other.b1 && b2 == other.b2 && b3 == other.b3;
    }
};

inline Bytes4 bytesAt(QImage const& picture, int x, int y)
{
    auto const* p = picture.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::ostream& operator<<(std::ostream& out, Bytes4 const& p)
{
    return out << "(" << p.b0 << ", " << p.b1 << ", " << p.b2 << ", " << p.b3 << ")";
}

// Within one step of 255 in each byte, as GPUs round.
inline bool near(Bytes4 const& a, Bytes4 const& b)
{
    return std::abs(a.b0 - b.b0) <= 1 && std::abs(a.b1 - b.b1) <= 1 && std::abs(a.b2 - b.b2) <= 1 &&
           std::abs(a.b3 - b.b3) <= 1;
}

} // namespace metal_test
