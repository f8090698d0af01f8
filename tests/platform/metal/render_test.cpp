// Render passes that clear, load, draw triangle strips with blending, viewport, scissor and sampled textures, and
// compute passes that write storage images.

#include "tests/platform/metal/metal_test_helpers.h"

#include "tests/support/pictures.h"

#include <array>
#include <cmath>
#include <vector>

using namespace metal_test;
using metal::PixelFormat;

namespace {

// Draws or dispatches into small images, reads them back and compares the pixels with values
// worked out by hand. The flat-colour draws take their vertices from strip() and their pipeline
// from colourPipeline(), and misplaced() reduces a picture to a count of wrong pixels that should
// be 0. A pass must be over before its command buffer copies the target or is committed.
// readBack() commits a command buffer of its own, so it comes after run() has waited for the
// drawing.
struct Vertex
{
    float x, y, u, v;
};
// Vertices are handed over as raw bytes, so padding would shift each vertex after the first. A
// strip of four takes 64 bytes.
static_assert(sizeof(Vertex) == 16);

// A strip over the clip rectangle from (left, top) to (right, bottom), with the texture from (0, 0) at the top left
// to (1, 1) at the bottom right.
std::array<Vertex, 4> strip(float left = -1, float top = -1, float right = 1, float bottom = 1)
{
    // A strip forms its triangles from vertices 0, 1, 2 and 1, 2, 3, so the corners go in a
    // zigzag. With the last two swapped the triangles would overlap and leave part of the
    // rectangle bare. Top is -1 because y points down in Vulkan's clip space.
    return {{{left, top, 0, 0}, {right, top, 1, 0}, {left, bottom, 0, 1}, {right, bottom, 1, 1}}};
}

std::shared_ptr<metal::RenderPipeline> colourPipeline(std::shared_ptr<metal::Device> const& device,
                                                      metal::Blending blending)
{
    QString why;
    auto pipeline = metal::RenderPipeline::create(device, shader(device, "strip.vert"), shader(device, "colour.frag"),
                                                  blending, &why);
    // A failure is reported here with its reason, but the null pointer is still returned, so
    // callers have to assert on it before drawing.
    EXPECT_TRUE(pipeline) << why.toStdString();
    return pipeline;
}

// Every pixel of the picture inside the rectangle is inside, every other outside; the count of those that are not.
int misplaced(QImage const& picture, QRect const& rect, Bytes4 inside, Bytes4 outside)
{
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // A wrong pixel adds 1, and a difference of one step per byte is tolerated. An empty
            // rectangle contains no pixel, so the whole picture must then match the outside
            // colour.
            wrong += !near(bytesAt(picture, x, y), rect.contains(x, y) ? inside : outside);
        }
    }
    return wrong;
}

// Clear colours are given as red, green, blue, alpha, so a clear to {0, 0, 1, 1} reads back as
// these bytes.
Bytes4 const kBlueBytes{255, 0, 0, 255};

} // namespace

TEST(MetalRender, ClearsATargetAndReadsItBack)
{
    auto device = test_support::vulkanDevice();
    auto target = image(device, {64, 64});
    ASSERT_TRUE(target);
    auto commands = device->createCommandBuffer();
    // Nothing is drawn, so the clear has to take effect through beginning and ending the pass
    // alone.
    commands->beginRender(target, std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f}).end();
    run(*commands);
    QImage const picture = readBack(device, target);
    test_support::keepPicture(picture, QStringLiteral("metal_clear_orange"));
    // The green of 0.5 is 127.5 in bytes and may come back as 127 or 128, both within the
    // tolerance. The outside colour is left empty because the rectangle covers the whole picture.
    EXPECT_EQ(misplaced(picture, picture.rect(), {0, 128, 255, 255}, {}), 0);
}

TEST(MetalRender, WithoutAClearThePassKeepsWhatTheTargetHolds)
{
    auto device = test_support::vulkanDevice();
    auto target = image(device, {8, 8});
    ASSERT_TRUE(target);
    auto first = device->createCommandBuffer();
    first->beginRender(target, std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}).end();
    run(*first);
    auto second = device->createCommandBuffer();
    // This pass neither clears nor draws, so the blue survives only if the target's contents are
    // loaded at its start and stored at its end.
    second->beginRender(target, std::nullopt).end();
    run(*second);
    EXPECT_EQ(misplaced(readBack(device, target), QRect(0, 0, 8, 8), kBlueBytes, {}), 0);
}

TEST(MetalRender, BlendsAsThePipelineSays)
{
    auto device = test_support::vulkanDevice();
    struct Case
    {
        metal::Blending blending;
        // Without blending the source replaces the blue: 0.5 * 255 gives 128 in red and alpha.
        // Premultiplied over adds the target times 1 - 0.5: blue 0 + 127.5, red 127.5 + 0, alpha
        // 0.5 + 0.5 = 1, hence 128, 0, 128, 255.
        Bytes4 expected;
    };
    // Half-covering red, premultiplied, over opaque blue.
    Case const cases[] = {
        {metal::Blending::None, {0, 0, 128, 128}},
        {metal::Blending::PremultipliedOver, {128, 0, 128, 255}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blending));
        auto target = image(device, {4, 4});
        auto pipeline = colourPipeline(device, c.blending);
        ASSERT_TRUE(target && pipeline);
        auto commands = device->createCommandBuffer();
        auto pass = commands->beginRender(target, std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f});
        pass.setPipeline(pipeline);
        auto const vertices = strip();
        pass.setVertexBytes(0, vertices.data(), sizeof vertices);
        float const colour[4] = {0.5f, 0.0f, 0.0f, 0.5f};
        pass.setFragmentBytes(1, colour, sizeof colour);
        pass.drawTriangleStrip(4);
        pass.end();
        run(*commands);
        EXPECT_EQ(misplaced(readBack(device, target), QRect(0, 0, 4, 4), c.expected, {}), 0);
    }
}

// Viewport and scissor are in target pixels from the top, clip y = -1 is the top, and the scissor is clamped.
TEST(MetalRender, ViewportAndScissorCountFromTheTop)
{
    auto device = test_support::vulkanDevice();
    auto pipeline = colourPipeline(device, metal::Blending::None);
    ASSERT_TRUE(pipeline);
    struct Case
    {
        char const* what;
        std::array<float, 4> clip;
        std::optional<QRectF> viewport;
        std::optional<QRect> scissor;
        QRect drawn;
    };
    // A viewport squeezes the whole strip into its rectangle, while a scissor cuts off what lies
    // outside. Viewport columns 16 to 31 under a scissor of columns 0 to 19 leave 16 to 19, and
    // the rows likewise, so 4 by 4 pixels. The scissor from 24 with a width of 100 ends at the
    // target's edge, 32, and leaves 8.
    Case const cases[] = {
        {"the whole target", {-1, -1, 1, 1}, {}, {}, QRect(0, 0, 32, 32)},
        {"the top half of clip space", {-1, -1, 1, 0}, {}, {}, QRect(0, 0, 32, 16)},
        {"a viewport at the top left", {-1, -1, 1, 1}, QRectF(0, 0, 16, 8), {}, QRect(0, 0, 16, 8)},
        {"a viewport at the bottom right", {-1, -1, 1, 1}, QRectF(16, 24, 16, 8), {}, QRect(16, 24, 16, 8)},
        {"a scissor at the top", {-1, -1, 1, 1}, {}, QRect(8, 0, 8, 4), QRect(8, 0, 8, 4)},
        {"viewport and scissor", {-1, -1, 1, 1}, QRectF(16, 16, 16, 16), QRect(0, 0, 20, 20), QRect(16, 16, 4, 4)},
        {"a scissor past the target", {-1, -1, 1, 1}, {}, QRect(24, 24, 100, 100), QRect(24, 24, 8, 8)},
        {"a scissor outside the target", {-1, -1, 1, 1}, {}, QRect(40, 40, 4, 4), QRect()},
        {"an empty viewport", {-1, -1, 1, 1}, QRectF(0, 0, 0, 8), {}, QRect()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = image(device, {32, 32});
        ASSERT_TRUE(target);
        auto commands = device->createCommandBuffer();
        auto pass = commands->beginRender(target, std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f});
        pass.setPipeline(pipeline);
        // Vulkan requires a viewport's width to be above zero, so the pass has to deal with the
        // empty one itself, and the case expects nothing drawn.
        if (c.viewport) {
            pass.setViewport(*c.viewport);
        }
        if (c.scissor) {
            pass.setScissor(*c.scissor);
        }
        auto const vertices = strip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        pass.setVertexBytes(0, vertices.data(), sizeof vertices);
        float const white[4] = {1, 1, 1, 1};
        pass.setFragmentBytes(1, white, sizeof white);
        pass.drawTriangleStrip(4);
        pass.end();
        run(*commands);
        EXPECT_EQ(misplaced(readBack(device, target), c.drawn, {255, 255, 255, 255}, kBlueBytes), 0);
    }
}

// A 2x2 texture uploaded, drawn over a 4x4 target and read back in one command buffer. The corners take the texels
// whole (clamped to the edge: repeating would blend in the opposite edge), v runs downwards, and the pixels between
// blend linearly.
TEST(MetalRender, SamplesFragmentTexturesLinearlyClampedToTheEdge)
{
    auto device = test_support::vulkanDevice();
    QString why;
    auto pipeline = metal::RenderPipeline::create(device, shader(device, "strip.vert"), shader(device, "texture.frag"),
                                                  metal::Blending::None, &why);
    ASSERT_TRUE(pipeline) << why.toStdString();
    auto texture = image(device, {2, 2}, PixelFormat::BGRA8, metal::ImageSampled);
    auto target = image(device, {4, 4});
    auto up = buffer(device, 16);
    auto down = buffer(device, 64);
    ASSERT_TRUE(texture && target && up && down);
    // Top left red, top right green, bottom left blue, bottom right white, as BGRA bytes.
    unsigned char const texels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(up->data(), texels, sizeof texels);

    auto commands = device->createCommandBuffer();
    commands->copyBufferToImage(up, 0, 0, texture, QRect(0, 0, 2, 2));
    {
        // There is no end() here: the pass finishes when the block is left. The copy that follows
        // depends on it, since Vulkan allows no image copy inside a render pass.
        auto pass = commands->beginRender(target, std::array<float, 4>{0, 0, 0, 0});
        pass.setPipeline(pipeline);
        auto const vertices = strip();
        pass.setVertexBytes(0, vertices.data(), sizeof vertices);
        pass.setFragmentTexture(1, texture);
        pass.drawTriangleStrip(4);
    }
    commands->copyImageToBuffer(target, QRect(0, 0, 4, 4), down, 0);
    // Drops the test's own reference before the commit, so the command buffer itself has to keep
    // the texture alive until the work is done.
    texture.reset();
    run(*commands);

    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    // One copy will do because rows of four 32-bit pixels have no padding in a QImage: 4 * 4 * 4 =
    // 64 bytes.
    std::memcpy(picture.bits(), down->data(), 64);
    test_support::keepPicture(picture.scaled(64, 64), QStringLiteral("metal_sampled_texture"));
    EXPECT_EQ(bytesAt(picture, 0, 0), (Bytes4{0, 0, 255, 255}));
    EXPECT_EQ(bytesAt(picture, 3, 0), (Bytes4{0, 255, 0, 255}));
    EXPECT_EQ(bytesAt(picture, 0, 3), (Bytes4{255, 0, 0, 255}));
    EXPECT_EQ(bytesAt(picture, 3, 3), (Bytes4{255, 255, 255, 255}));
    // A quarter of the way from red to green.
    EXPECT_TRUE(near(bytesAt(picture, 1, 0), Bytes4{0, 64, 191, 255})) << bytesAt(picture, 1, 0);
}

TEST(MetalRender, RefusesTargetsThatAreNoBgraRenderTargets)
{
    auto device = test_support::vulkanDevice();
    auto sampledOnly = image(device, {4, 4}, PixelFormat::BGRA8, metal::ImageSampled);
    auto rgba = image(device, {4, 4}, PixelFormat::RGBA8, metal::ImageSampled | metal::ImageRenderTarget);
    // In turn: a target without render usage, one in another pixel format, and none at all.
    for (auto const& target : {sampledOnly, rgba, std::shared_ptr<metal::Image>()}) {
        auto commands = device->createCommandBuffer();
        // The refusal must not break the recording: a pass still comes back and can be ended, and
        // the error shows in the status after the commit.
        commands->beginRender(target, std::nullopt).end();
        // Commits by hand because run() demands the Completed status. A buffer that ended in an
        // error still counts as finished, so the wait returns true.
        commands->commit();
        EXPECT_TRUE(commands->waitUntilCompleted(10s));
        EXPECT_EQ(commands->status(), metal::CommandStatus::Error);
    }
}

// Two dispatches in one pass, the second over part of what the first wrote, each with bytes of its own.
TEST(MetalCompute, WritesStorageImagesInDispatchOrder)
{
    auto device = test_support::vulkanDevice();
    QString why;
    auto pipeline = metal::ComputePipeline::create(device, shader(device, "fill.comp"), &why);
    ASSERT_TRUE(pipeline) << why.toStdString();
    struct Fill
    {
        std::int32_t x, y, width, height;
        float blue, alpha;
    };
    // The struct is passed to the shader as raw bytes: four integers and two floats, 24 bytes
    // without padding.
    static_assert(sizeof(Fill) == 24);
    struct Case
    {
        PixelFormat format;
        // Where red and blue lie in a pixel's bytes.
        int red, blue;
    };
    Case const cases[] = {{PixelFormat::BGRA8, 2, 0}, {PixelFormat::RGBA8, 0, 2}};
    // The check below expects a pixel's x in red and its y in green, so both sides must stay below
    // 256 to fit a byte. Unequal sides also reveal swapped axes.
    QSize const size(20, 12);
    QRect const second(4, 4, 4, 4);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.red);
        auto target = image(device, size, c.format, metal::ImageStorage);
        auto down = buffer(device, static_cast<std::size_t>(size.width() * size.height() * 4));
        ASSERT_TRUE(target && down);
        auto commands = device->createCommandBuffer();
        {
            auto pass = commands->beginCompute();
            pass.setPipeline(pipeline);
            pass.setTexture(0, target);
            Fill const whole{0, 0, size.width(), size.height(), 0.0f, 1.0f};
            pass.setBytes(0, &whole, sizeof whole);
            // Three by two groups have to cover all 20 by 12 pixels, which takes groups of at
            // least 7 by 6.
            pass.dispatch(3, 2);
            Fill const part{second.x(), second.y(), second.width(), second.height(), 1.0f, 1.0f};
            // New bytes for the second dispatch must not reach back to the first, which still
            // needs its own when the GPU runs it later. Pipeline and texture stay set from before.
            pass.setBytes(0, &part, sizeof part);
            pass.dispatch(1, 1);
        }
        commands->copyImageToBuffer(target, QRect(QPoint(0, 0), size), down, 0);
        run(*commands);
        auto const* bytes = static_cast<unsigned char const*>(down->data());
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Rows lie tightly packed in the buffer: pixel (5, 6) starts at byte (6 * 20 + 5)
                // * 4 = 500.
                auto const* p = bytes + (y * size.width() + x) * 4;
                int const blue = second.contains(x, y) ? 255 : 0;
                // Pixel (5, 6) lies in the second fill, so BGRA8 holds 255, 6, 5, 255 and RGBA8
                // holds 5, 6, 255, 255. Had the whole fill run last, its blue would be 0.
                wrong += p[c.red] != x || p[1] != y || p[c.blue] != blue || p[3] != 255;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
