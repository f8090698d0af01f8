#pragma once

// A Vulkan render context on lavapipe for the transition and blur tests, with pictures in and out of its textures.

#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include "tests/support/pictures.h"
#include "tests/support/vulkan_env.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace metal_transitions_gpu {

class GpuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_device = test_support::vulkanDevice();
        ASSERT_NE(m_device, nullptr);
        m_engine = std::make_unique<core::video::metal::RenderEngine>(m_device);
        m_context = std::dynamic_pointer_cast<core::video::metal::RenderContext>(m_engine->createContext(0));
        ASSERT_NE(m_context, nullptr);
        m_factory = dynamic_cast<core::video::metal::RenderFactory*>(m_context->factory().get());
        ASSERT_NE(m_factory, nullptr);
    }

    void TearDown() override
    {
        if (m_device)
            m_device->waitIdle();
    }

    // A frame holding the picture's premultiplied pixels.
    std::shared_ptr<core::media::IVideoSample> frameOf(QImage const& picture) const
    {
        QImage const bytes = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return std::shared_ptr<core::media::IVideoSample>(m_factory->createSample(
            unsigned(bytes.width()), unsigned(bytes.height()), reinterpret_cast<char const*>(bytes.constBits())));
    }

    std::shared_ptr<core::media::IVideoSample> blankFrame(int width, int height) const
    {
        return std::shared_ptr<core::media::IVideoSample>(
            m_factory->createSample(unsigned(width), unsigned(height), nullptr));
    }

    static core::video::metal::Texture* textureOf(std::shared_ptr<core::media::IVideoSample> const& sample)
    {
        auto* const textureSample = dynamic_cast<core::media::TextureSample*>(sample.get());
        return textureSample ? core::video::metal::metalTexture(textureSample->texture()) : nullptr;
    }

    // The texture's premultiplied pixels once everything queued before has been drawn.
    QImage readBack(std::shared_ptr<core::media::IVideoSample> const& sample) const
    {
        core::video::metal::Texture* const texture = textureOf(sample);
        if (!texture || !texture->nativeTexture()) {
            ADD_FAILURE() << "no texture to read";
            return {};
        }
        QSize const size = texture->size();
        QString why;
        auto const buffer =
            platform::metal::Buffer::create(m_device, std::size_t(size.width()) * std::size_t(size.height()) * 4, &why);
        EXPECT_NE(buffer, nullptr) << why.toStdString();
        if (!buffer)
            return {};
        auto const commands = m_context->commandQueue()->createBuffer();
        commands->copyImageToBuffer(texture->nativeTexture(), QRect(QPoint(0, 0), size), buffer, 0);
        commands->commit();
        EXPECT_TRUE(commands->waitUntilCompleted(std::chrono::seconds(10)));
        EXPECT_EQ(commands->status(), platform::metal::CommandStatus::Completed);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(image.scanLine(y), static_cast<char const*>(buffer->data()) + std::size_t(y) * size.width() * 4,
                        std::size_t(size.width()) * 4);
        return image;
    }

    std::shared_ptr<platform::metal::Device> m_device;
    std::unique_ptr<core::video::metal::RenderEngine> m_engine;
    std::shared_ptr<core::video::metal::RenderContext> m_context;
    core::video::metal::RenderFactory* m_factory = nullptr;
};

inline std::string rgbaText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ", " +
           std::to_string(qAlpha(c)) + ")";
}

inline int worstChannel(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Both premultiplied, channel by channel.
inline testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 2)
{
    if (worstChannel(actual, expected) > tolerance)
        return testing::AssertionFailure() << rgbaText(actual) << " instead of " << rgbaText(expected);
    return testing::AssertionSuccess();
}

// Every pixel of the area holds the colour.
inline testing::AssertionResult uniform(QImage const& image, QRect const& area, QRgb expected, int tolerance = 2)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (worstChannel(image.pixel(x, y), expected) > tolerance)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << rgbaText(image.pixel(x, y)) << ", expected "
                                                   << rgbaText(expected);
    return testing::AssertionSuccess();
}

// Where the two differ: black where they agree, the difference of each channel brightened otherwise.
inline QImage difference(QImage const& a, QImage const& b)
{
    QImage out(a.size(), QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb const c = a.pixel(x, y);
            QRgb const d = b.pixel(x, y);
            auto const channel = [](int u, int v) { return std::min(255, 4 * std::abs(u - v)); };
            out.setPixel(x, y,
                         qRgb(std::max(channel(qRed(c), qRed(d)), channel(qAlpha(c), qAlpha(d))),
                              channel(qGreen(c), qGreen(d)), channel(qBlue(c), qBlue(d))));
        }
    return out;
}

} // namespace metal_transitions_gpu
