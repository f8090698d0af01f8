// Images, buffers and shader modules: what they refuse, and pixels of every format through a buffer and back.

#include "tests/platform/metal/metal_test_helpers.h"

#include "platform/metal/device_list.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace metal_test;
using metal::PixelFormat;

// Each refusal has to do two things, return nothing and leave a reason in the string. The sizes
// cover zero and negative sides and one pixel past the limit in either direction.
TEST(MetalImage, RefusesSizesWithoutPixelsOrOverTheLimit)
{
    auto device = test_support::vulkanDevice();
    int const limit = static_cast<int>(device->maxImageDimension());
    QSize const sizes[] = {{0, 16}, {16, 0}, {0, 0}, {-1, 16}, {16, -4}, {limit + 1, 1}, {1, limit + 1}};
    for (QSize size : sizes) {
        // The string is new for each size, so a reason left by an earlier refusal cannot pass for
        // this one's.
        QString why;
        auto made = metal::Image::create(device, size, PixelFormat::BGRA8, metal::ImageRenderTarget, &why);
        EXPECT_FALSE(made) << size.width() << "x" << size.height();
        EXPECT_FALSE(why.isEmpty()) << size.width() << "x" << size.height();
    }
    QString why;
    // Without a device there is no limit to compare with, so the null has to be caught before the
    // size is judged.
    EXPECT_FALSE(metal::Image::create(nullptr, {4, 4}, PixelFormat::BGRA8, 0, &why));
    EXPECT_FALSE(why.isEmpty());
}

// Together with the refusal of limit + 1 this pins the limit as inclusive. One row of one-byte
// pixels keeps the image small however long the side is.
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
        // Written out here and not taken from bytesPerPixel, so that a wrong entry there is caught
        // and does not shift both sides of the comparison alike.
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
    // Counted in pixels: for BGRA8 the rows start 28 bytes apart while the region fills only 20 of
    // them.
    int const rowLength = 7;
    // A multiple of 1, 2 and 4, because an offset that falls inside a pixel makes the copy fail.
    std::size_t const offset = 8;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(metal::bytesPerPixel(c.format), c.bytes);
        auto picture = image(device, size, c.format, c.usage);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->format(), c.format);
        EXPECT_EQ(picture->usage(), c.usage);
        // For BGRA8 this is 8 + 7 * 3 * 4 = 92 bytes, for R8 it is 29.
        std::size_t const upSize = offset + static_cast<std::size_t>(rowLength * size.height() * c.bytes);
        auto up = buffer(device, upSize);
        auto down = buffer(device, static_cast<std::size_t>(size.width() * size.height() * c.bytes));
        ASSERT_TRUE(up && down);
        auto* source = static_cast<unsigned char*>(up->data());
        for (std::size_t i = 0; i < upSize; ++i) {
            // The step of 7 is odd, so the pattern repeats only after 256 bytes. The buffer has at
            // most 92, so no two of its bytes are equal and a shift by any distance shows.
            source[i] = static_cast<unsigned char>(i * 7 + 3);
        }
        auto commands = device->createCommandBuffer();
        commands->copyBufferToImage(up, offset, rowLength, picture, QRect(QPoint(0, 0), size));
        // Recorded in the same command buffer as the upload, so this copy must see the pixels the
        // one before it wrote. The target holds exactly 5 * 3 pixels, which leaves no room for
        // padding between rows.
        commands->copyImageToBuffer(picture, QRect(QPoint(0, 0), size), down, 0);
        run(*commands);
        auto const* result = static_cast<unsigned char const*>(down->data());
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width() * c.bytes; ++x) {
                // With BGRA8, the first byte of row 1 is result[20] and must equal source[8 + 28],
                // that is source[36].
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
    // The image is 4 x 4 and the buffer has 64 bytes, just enough for it. Columns 2 to 4 pass the
    // last column, 3. A start at byte 4 needs 4 + 64 = 68 bytes. Byte 2 is no multiple of the
    // pixel's 4. Rows of 3 pixels cannot hold a region 4 wide. Rows of 5 end at (3 * 5 + 4) * 4 =
    // 76 bytes.
    Case const cases[] = {
        {"region past the image", [&](auto& b) { b.copyImageToBuffer(picture, QRect(2, 2, 3, 2), staging, 0); }},
        {"empty region", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 0, 4), staging, 0); }},
        {"buffer too small", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 4, 4), staging, 4); }},
        {"offset inside a pixel", [&](auto& b) { b.copyImageToBuffer(picture, QRect(0, 0, 1, 1), staging, 2); }},
        {"rows shorter than the region",
         [&](auto& b) { b.copyBufferToImage(staging, 0, 3, picture, QRect(0, 0, 4, 1)); }},
        {"rows past the buffer", [&](auto& b) { b.copyBufferToImage(staging, 0, 5, picture, QRect(0, 0, 4, 4)); }},
        {"no buffer", [&](auto& b) { b.copyBufferToImage(nullptr, 0, 0, picture, QRect(0, 0, 4, 4)); }},
    };
    for (auto const& c : cases) {
        auto commands = device->createCommandBuffer();
        int handled = 0;
        // Added before the commit, so that it is in place when the buffer completes. It counts
        // only calls that already see the Error status: a count of 1 proves both a single call and
        // the right status at that time.
        commands->addCompletedHandler(
            [&](metal::CommandBuffer& b) { handled += b.status() == metal::CommandStatus::Error; });
        c.record(*commands);
        commands->commit();
        // Read before any wait: a copy that does not fit has to be known as an error by the time
        // commit returns.
        EXPECT_EQ(commands->status(), metal::CommandStatus::Error) << c.what;
        EXPECT_FALSE(commands->errorDescription().isEmpty()) << c.what;
        EXPECT_TRUE(commands->waitUntilCompleted(10s)) << c.what;
        // Read after the wait, since the handler may not have run until the buffer has completed.
        EXPECT_EQ(handled, 1) << c.what;
    }
    // The failures belong to their command buffers alone; the device must stay usable after all
    // seven.
    EXPECT_TRUE(device->isHealthy());
}

TEST(MetalShaderModule, RefusesBytesThatAreNoModule)
{
    auto device = test_support::vulkanDevice();
    QByteArray const good = shaderBytes("strip.vert");
    // The cases below cut and reverse these bytes, so a shader that could not be loaded has to
    // stop the test here.
    ASSERT_GT(good.size(), 20);
    QByteArray swapped = good;
    // Only the first word is turned round, and the words after it keep their order. QByteArray
    // detaches when a mutable iterator is taken, so good stays as it was.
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
    // The same bytes unchanged are accepted, which shows that the refusals above come from the
    // changes made to them.
    EXPECT_TRUE(metal::ShaderModule::create(device, good, &why)) << why.toStdString();
}

TEST(MetalShaderModule, PipelinesNeedTheirFunctions)
{
    auto device = test_support::vulkanDevice();
    auto const vertex = shader(device, "strip.vert");
    QString why;
    EXPECT_FALSE(metal::RenderPipeline::create(device, vertex, {}, metal::Blending::None, &why));
    EXPECT_FALSE(why.isEmpty());
    // The string is used again, and an old reason left in it would satisfy the next check.
    why.clear();
    // The vertex module only fills the second place, so that the first is the empty one. The test
    // asks for some reason, not for a certain one.
    EXPECT_FALSE(metal::RenderPipeline::create(device, {}, vertex, metal::Blending::None, &why));
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_FALSE(metal::ComputePipeline::create(device, {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(metal::ComputePipeline::create(device, shader(device, "fill.comp"), &why)) << why.toStdString();
}

// A mapped image's rows lie at its row pitch: what the CPU writes there is what the device copies out, and what
// the device copies in is what the CPU reads, for a width whose rows a driver may pad.
TEST(MetalImage, MappedImagesAreWrittenAndReadInPlace)
{
    auto device = test_support::vulkanDevice();
    ASSERT_TRUE(device->mapsImages()) << "lavapipe maps images";
    QSize const size(5, 3);
    auto mapped =
        image(device, size, PixelFormat::BGRA8, metal::ImageSampled | metal::ImageRenderTarget | metal::ImageMapped);
    ASSERT_TRUE(mapped);
    ASSERT_NE(mapped->data(), nullptr);
    // The pitch is in bytes: 5 pixels need 20, and whatever is beyond that is padding.
    ASSERT_GE(mapped->rowPitch(), std::size_t(size.width() * 4));
    auto* const rows = static_cast<unsigned char*>(mapped->data());
    QImage written(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red follows the column and green the row, so every pixel differs and a shifted row
            // or column shows.
            written.setPixel(x, y, qRgba(10 * x, 20 * y, 7, 255));
        }
        // Copied row by row because the two pitches may differ: at a pitch of 64, say, row 2
        // starts at byte 128, but at byte 40 in the QImage.
        std::memcpy(rows + std::size_t(y) * mapped->rowPitch(), written.constScanLine(y),
                    std::size_t(size.width() * 4));
    }
    EXPECT_EQ(readBack(device, mapped), written);

    auto up = buffer(device, std::size_t(size.width() * size.height() * 4));
    ASSERT_TRUE(up);
    // 0x5a is 90, a value no byte of the first picture has (7, 255, and at most 40), so pixels
    // left over from it cannot pass.
    std::memset(up->data(), 0x5a, up->size());
    auto commands = device->createCommandBuffer();
    commands->copyBufferToImage(up, 0, 0, mapped, QRect(QPoint(0, 0), size));
    run(*commands);
    // Read through the pointer taken before the copy, so the mapping has to stay where it was.
    // Padding bytes are not compared.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() * 4; ++x) {
            ASSERT_EQ(rows[std::size_t(y) * mapped->rowPitch() + std::size_t(x)], 0x5a) << x << ", " << y;
        }
    }
    // An image that is not mapped has no pixels in main memory.
    auto plain = image(device, size);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->data(), nullptr);
    EXPECT_EQ(plain->rowPitch(), 0u);
}

// What counts as a write of an image: passes into it and their draws, copies into it and compute work that binds
// it; a copy out of it is none.
TEST(MetalImage, RecordedWritesAreCounted)
{
    auto device = test_support::vulkanDevice();
    auto target =
        image(device, {4, 4}, PixelFormat::BGRA8, metal::ImageSampled | metal::ImageStorage | metal::ImageRenderTarget);
    auto staging = buffer(device, 4 * 4 * 4);
    ASSERT_TRUE(target && staging);
    auto pipeline = metal::RenderPipeline::create(device, shader(device, "strip.vert"), shader(device, "colour.frag"),
                                                  metal::Blending::None, nullptr);
    ASSERT_TRUE(pipeline);
    struct Case
    {
        char const* what;
        std::uint64_t writes;
        std::function<void(metal::CommandBuffer&)> record;
    };
    // A pass counts once when it begins, with or without a clear colour, and each draw adds one: 1
    // + 2 = 3 for the two draws.
    Case const cases[] = {
        {"a copy out", 0, [&](auto& b) { b.copyImageToBuffer(target, QRect(0, 0, 4, 4), staging, 0); }},
        {"a copy in", 1, [&](auto& b) { b.copyBufferToImage(staging, 0, 0, target, QRect(0, 0, 4, 4)); }},
        {"an empty pass", 1, [&](auto& b) { b.beginRender(target, std::nullopt).end(); }},
        {"a pass with two draws", 3,
         [&](auto& b) {
             auto pass = b.beginRender(target, std::array<float, 4>{0, 0, 0, 0});
             pass.setPipeline(pipeline);
             float const strip[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
             float const colour[4] = {1, 0, 0, 1};
             pass.setVertexBytes(0, strip, sizeof strip);
             pass.setFragmentBytes(1, colour, sizeof colour);
             pass.drawTriangleStrip(4);
             pass.drawTriangleStrip(4);
             pass.end();
         }},
        {"compute work", 1,
         [&](auto& b) {
             // Nothing is dispatched between binding and end, so the binding alone makes the
             // count.
             auto compute = b.beginCompute();
             compute.setTexture(0, target);
             compute.end();
         }},
    };
    for (auto const& c : cases) {
        // All cases share the target and its count goes on rising, so each one is judged by the
        // difference.
        std::uint64_t const before = target->writes();
        auto commands = device->createCommandBuffer();
        c.record(*commands);
        run(*commands);
        EXPECT_EQ(target->writes() - before, c.writes) << c.what;
    }
}

// Main memory is imported in whole blocks of the device's alignment; the device copies straight into it.
TEST(MetalBuffer, ImportsMainMemoryOfWholeAlignedBlocks)
{
    auto device = test_support::vulkanDevice();
    std::size_t const alignment = device->hostImportAlignment();
    ASSERT_GT(alignment, 0u) << "lavapipe imports main memory";
    // Two blocks, so that the copy can land in the second while the first shows whether anything
    // strayed.
    std::size_t const length = 2 * alignment;
    // aligned_alloc takes a size that is a multiple of the alignment, and its memory goes back
    // through free. Declared before the buffer that imports it, the memory is also destroyed after
    // it.
    std::unique_ptr<void, decltype(&std::free)> memory(std::aligned_alloc(alignment, length), &std::free);
    ASSERT_TRUE(memory);
    auto* const start = static_cast<unsigned char*>(memory.get());
    struct Case
    {
        char const* what;
        void* data;
        std::size_t size;
    };
    Case const refused[] = {
        {"no memory", nullptr, alignment},
        {"no bytes", start, 0},
        {"a start inside a block", start + 16, alignment},
        {"a size of part of a block", start, alignment + 16},
    };
    for (auto const& c : refused) {
        QString why;
        EXPECT_FALSE(metal::Buffer::importHost(device, c.data, c.size, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }

    QString why;
    auto imported = metal::Buffer::importHost(device, start, length, &why);
    ASSERT_TRUE(imported) << why.toStdString();
    // The same address, not a copy: the test reads the device's output directly from its own
    // memory.
    EXPECT_EQ(imported->data(), start);
    EXPECT_EQ(imported->size(), length);
    QImage picture(QSize(4, 2), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 8; ++i) {
        picture.setPixel(i % 4, i / 4, qRgba(i, 2 * i, 3 * i, 255));
    }
    auto source = image(device, picture.size());
    auto up = buffer(device, 4 * 8);
    ASSERT_TRUE(source && up);
    std::memcpy(up->data(), picture.constBits(), 4 * 8);
    // Cleared after the import, so the pixels found later can only have come from the device.
    std::memset(start, 0, length);
    auto commands = device->createCommandBuffer();
    commands->copyBufferToImage(up, 0, 0, source, QRect(0, 0, 4, 2));
    commands->copyImageToBuffer(source, QRect(0, 0, 4, 2), imported, alignment);
    run(*commands);
    EXPECT_EQ(std::memcmp(start + alignment, picture.constBits(), 4 * 8), 0);
    EXPECT_EQ(start[0], 0) << "nothing written before the offset";
    // The buffer goes while its memory is still there; the memory itself remains the test's to
    // free.
    imported.reset();
}

// A device asked to import no memory and map no images makes neither.
TEST(MetalBuffer, ADeviceWithoutImportsOrMappedImagesRefusesThem)
{
    auto shared = test_support::vulkanDevice();
    auto const listing = metal::listDevices();
    int const index = metal::defaultDeviceIndex(listing.devices);
    ASSERT_GE(index, 0);
    metal::DeviceOptions options;
    options.validation = true;
    options.importHostMemory = false;
    options.mappedImages = false;
    auto device = metal::Device::create(index, options);
    EXPECT_EQ(device->hostImportAlignment(), 0u);
    EXPECT_FALSE(device->mapsImages());
    QString why;
    // The image must be refused outright and not made without its mapping, since a caller would
    // then find no pixels at data().
    EXPECT_FALSE(
        metal::Image::create(device, {4, 4}, PixelFormat::RGBA8, metal::ImageSampled | metal::ImageMapped, &why));
    EXPECT_FALSE(why.isEmpty());
    std::unique_ptr<void, decltype(&std::free)> memory(std::aligned_alloc(4096, 4096), &std::free);
    why.clear();
    // The alignment is 0 here, which no remainder can be taken by, so the refusal has to come
    // before any check of start and size.
    EXPECT_FALSE(metal::Buffer::importHost(device, memory.get(), 4096, &why));
    EXPECT_FALSE(why.isEmpty());
}
