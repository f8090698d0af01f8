// Images, buffers and shader modules: what they refuse, and pixels of every format through a buffer and back.

#include "tests/platform/metal/metal_test_helpers.h"

#include <cstring>
#include <vector>

using namespace metal_test;
using metal::PixelFormat;

TEST(MetalImage, RefusesSizesWithoutPixelsOrOverTheLimit)
{
    auto device = test_support::vulkanDevice();
    int const limit = static_cast<int>(device->maxImageDimension());
    QSize const sizes[] = {{0, 16}, {16, 0}, {0, 0}, {-1, 16}, {16, -4}, {limit + 1, 1}, {1, limit + 1}};
    for (QSize size : sizes) {
        QString why;
        auto made = metal::Image::create(device, size, PixelFormat::BGRA8, metal::ImageRenderTarget, &why);
        EXPECT_FALSE(made) << size.width() << "x" << size.height();
        EXPECT_FALSE(why.isEmpty()) << size.width() << "x" << size.height();
    }
    QString why;
    EXPECT_FALSE(metal::Image::create(nullptr, {4, 4}, PixelFormat::BGRA8, 0, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(MetalImage, MakesTheLargestSideTheDeviceAllows)
{
    auto device = test_support::vulkanDevice();
    QSize const size(static_cast<int>(device->maxImageDimension()), 1);
    auto made = image(device, size, PixelFormat::R8, metal::ImageSampled);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), size);
}

// Each format's pixels go into an image from rows longer than the region, at an offset, and come back tightly
// packed: a wrong size of pixel or a row length taken for bytes shows as shifted bytes.
TEST(MetalImage, PixelsOfEveryFormatGoThroughABufferAndBack)
{
    auto device = test_support::vulkanDevice();
    struct Case
    {
        PixelFormat format;
        int bytes;
        unsigned usage;
    };
    Case const cases[] = {
        {PixelFormat::BGRA8, 4, metal::ImageSampled | metal::ImageStorage | metal::ImageRenderTarget},
        {PixelFormat::RGBA8, 4, metal::ImageSampled | metal::ImageStorage},
        {PixelFormat::R8, 1, metal::ImageSampled | metal::ImageStorage},
        {PixelFormat::RG8, 2, metal::ImageSampled},
    };
    QSize const size(5, 3);
    int const rowLength = 7;
    std::size_t const offset = 8;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(metal::bytesPerPixel(c.format), c.bytes);
        auto picture = image(device, size, c.format, c.usage);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->format(), c.format);
        EXPECT_EQ(picture->usage(), c.usage);
        std::size_t const upSize = offset + static_cast<std::size_t>(rowLength * size.height() * c.bytes);
        auto up = buffer(device, upSize);
        auto down = buffer(device, static_cast<std::size_t>(size.width() * size.height() * c.bytes));
        ASSERT_TRUE(up && down);
        auto* source = static_cast<unsigned char*>(up->data());
        for (std::size_t i = 0; i < upSize; ++i) {
            source[i] = static_cast<unsigned char>(i * 7 + 3);
        }
        auto commands = device->createCommandBuffer();
        commands->copyBufferToImage(up, offset, rowLength, picture, QRect(QPoint(0, 0), size));
        commands->copyImageToBuffer(picture, QRect(QPoint(0, 0), size), down, 0);
        run(*commands);
        auto const* result = static_cast<unsigned char const*>(down->data());
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width() * c.bytes; ++x) {
                wrong += result[y * size.width() * c.bytes + x] != source[offset + y * rowLength * c.bytes + x];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MetalBuffer, RefusesZeroBytesAndMapsTheRest)
{
    auto device = test_support::vulkanDevice();
    QString why;
    EXPECT_FALSE(metal::Buffer::create(device, 0, &why));
    EXPECT_FALSE(why.isEmpty());
    auto made = buffer(device, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), 1u);
    ASSERT_NE(made->data(), nullptr);
    *static_cast<unsigned char*>(made->data()) = 0xa5;
}

// A copy that does not fit fails the command buffer, which still completes and runs its handler.
TEST(MetalBuffer, CopiesThatDoNotFitFailTheCommandBuffer)
{
    auto device = test_support::vulkanDevice();
    auto picture = image(device, {4, 4});
    auto staging = buffer(device, 4 * 4 * 4);
    ASSERT_TRUE(picture && staging);
    struct Case
    {
        char const* what;
        std::function<void(metal::CommandBuffer&)> record;
    };
    Case const cases[] = {
        {"region past the image", [&](auto& b) { b.copyImageToBuffer(picture, QRect(2, 2, 3, 2), staging, 0); }},
        {"empty region", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 0, 4), staging, 0); }},
        {"buffer too small", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 4, 4), staging, 4); }},
        {"offset inside a pixel", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 1, 1), staging, 2); }},
        {"rows shorter than the region", [&](auto& b) { b.copyBufferToImage(staging, 0, 3, picture, QRect(0, 0, 4, 1)); }},
        {"rows past the buffer", [&](auto& b) { b.copyBufferToImage(staging, 0, 5, picture, QRect(0, 0, 4, 4)); }},
        {"no buffer", [&](auto& b) { b.copyBufferToImage(nullptr, 0, 0, picture, QRect(0, 0, 4, 4)); }},
    };
    for (auto const& c : cases) {
        auto commands = device->createCommandBuffer();
        int handled = 0;
        commands->addCompletedHandler([&](metal::CommandBuffer& b) {
            handled += b.status() == metal::CommandStatus::Error;
        });
        c.record(*commands);
        commands->commit();
        EXPECT_EQ(commands->status(), metal::CommandStatus::Error) << c.what;
        EXPECT_FALSE(commands->errorDescription().isEmpty()) << c.what;
        EXPECT_TRUE(commands->waitUntilCompleted(10s)) << c.what;
        EXPECT_EQ(handled, 1) << c.what;
    }
    EXPECT_TRUE(device->isHealthy());
}

TEST(MetalShaderModule, RefusesBytesThatAreNoModule)
{
    auto device = test_support::vulkanDevice();
    QByteArray const good = shaderBytes("strip.vert");
    ASSERT_GT(good.size(), 20);
    QByteArray swapped = good;
    std::reverse(swapped.begin(), swapped.begin() + 4);
    struct Case
    {
        char const* what;
        QByteArray bytes;
    };
    Case const cases[] = {
        {"nothing", QByteArray()},
        {"the magic number alone", good.left(4)},
        {"an odd size", good + QByteArray(1, '\0')},
        {"a size not of whole words", good.left(good.size() - 2)},
        {"the other byte order's magic number", swapped},
        {"words of zeros", QByteArray(good.size(), '\0')},
    };
    for (auto const& c : cases) {
        QString why;
        EXPECT_FALSE(metal::ShaderModule::create(device, c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    QString why;
    EXPECT_TRUE(metal::ShaderModule::create(device, good, &why)) << why.toStdString();
}

TEST(MetalShaderModule, PipelinesNeedTheirFunctions)
{
    auto device = test_support::vulkanDevice();
    auto const vertex = shader(device, "strip.vert");
    QString why;
    EXPECT_FALSE(metal::RenderPipeline::create(device, vertex, {}, metal::Blending::None, &why));
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_FALSE(metal::RenderPipeline::create(device, {}, vertex, metal::Blending::None, &why));
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_FALSE(metal::ComputePipeline::create(device, {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(metal::ComputePipeline::create(device, shader(device, "fill.comp"), &why)) << why.toStdString();
}
