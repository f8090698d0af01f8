// Batches: consecutive draws into one target in one render pass, and the device's queue keeping the order in which
// batches and command buffers were recorded.

#include "tests/platform/metal/metal_test_helpers.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

using namespace metal_test;

namespace {

using Colour = std::array<float, 4>;

// A failed creation is recorded with its reason and a null pipeline is returned, because a fatal
// assertion cannot be used in a function that returns a value. Callers have to assert on the
// result before drawing.
std::shared_ptr<metal::RenderPipeline> batchPipeline(std::shared_ptr<metal::Device> const& device)
{
    QString why;
    auto pipeline = metal::RenderPipeline::create(device, shader(device, "strip.vert"), shader(device, "colour.frag"),
                                                  metal::Blending::None, &why);
    EXPECT_TRUE(pipeline) << why.toStdString();
    return pipeline;
}

// The colour over the clip rectangle from x = left to x = right, the whole height.
void drawBatchColour(metal::RenderEncoder& pass, std::shared_ptr<metal::RenderPipeline> const& pipeline, Colour colour,
                     float left = -1, float right = 1)
{
    // Four vertices of four floats: the clip position, then a pair running from 0 to 1 across the
    // rectangle. Two lie at y = -1 and two at y = 1, in the order a strip needs for two triangles.
    // On a 4-pixel-wide target, left = -1 and right = 0 cover columns 0 and 1.
    float const vertices[16] = {left, -1, 0, 0, right, -1, 1, 0, left, 1, 0, 1, right, 1, 1, 1};
    pass.setPipeline(pipeline);
    pass.setVertexBytes(0, vertices, sizeof vertices);
    pass.setFragmentBytes(1, colour.data(), sizeof colour);
    pass.drawTriangleStrip(4);
}

Colour const kBatchRed{1, 0, 0, 1};
Colour const kBatchBlue{0, 0, 1, 1};
Colour const kBatchGreen{0, 1, 0, 1};
// Expected pixels list blue first, unlike the colours above: red {1, 0, 0, 1} reads back as {0, 0,
// 255, 255}.
Bytes4 const kBatchRedBytes{0, 0, 255, 255};
Bytes4 const kBatchBlueBytes{255, 0, 0, 255};
Bytes4 const kBatchGreenBytes{0, 255, 0, 255};

} // namespace

// Each step draws into the target of its index, with or without a clear; the pictures say what the steps left, in
// their order, whether a step shared the pass before it or began a new one.
TEST(MetalBatch, DrawsInOrderAndClearsWhereAsked)
{
    auto device = test_support::vulkanDevice();
    auto pipeline = batchPipeline(device);
    ASSERT_TRUE(pipeline);
    struct Step
    {
        int target;
        // Without a value the step keeps what the target already holds; with one, the whole target
        // is cleared before the draw.
        std::optional<Colour> clear;
        Colour colour;
        float left, right;
    };
    struct Case
    {
        char const* name;
        std::vector<Step> steps;
        // Expected colours of the left and right halves of both targets. A case that leaves target
        // 1 alone gives {}, so an image never drawn into is expected to read as zeros.
        Bytes4 left0, right0, left1, right1;
    };
    // In the second case the green clear must wipe the earlier blue half, leaving green and red.
    // In the third the last step returns to target 0 without a clear, so the blue half drawn
    // before the switch to target 1 must survive.
    Case const cases[] = {
        {"two draws into one target",
         {{0, kBatchGreen, kBatchBlue, -1, 0}, {0, std::nullopt, kBatchRed, 0, 1}},
         kBatchBlueBytes,
         kBatchRedBytes,
         {},
         {}},
        {"a clear between them",
         {{0, kBatchBlue, kBatchBlue, -1, 0}, {0, kBatchGreen, kBatchRed, 0, 1}},
         kBatchGreenBytes,
         kBatchRedBytes,
         {},
         {}},
        {"another target between them",
         {{0, kBatchGreen, kBatchBlue, -1, 0}, {1, kBatchGreen, kBatchRed, -1, 1}, {0, std::nullopt, kBatchRed, 0, 1}},
         kBatchBlueBytes,
         kBatchRedBytes,
         kBatchRedBytes,
         kBatchRedBytes},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // New images for each case keep one case's colours from satisfying the next.
        std::array<std::shared_ptr<metal::Image>, 2> const targets{image(device, {4, 4}), image(device, {4, 4})};
        ASSERT_TRUE(targets[0] && targets[1]);
        metal::CommandBatch batch(device);
        for (auto const& step : c.steps) {
            // The recording lives for one loop turn, so each step is recorded separately and it is
            // up to the batch whether a pass is continued.
            auto recording = batch.record();
            drawBatchColour(recording.renderInto(targets[std::size_t(step.target)], step.clear), pipeline, step.colour,
                            step.left, step.right);
        }
        // The read-back's own commit runs the batch first.
        QImage const first = readBack(device, targets[0]);
        // Column 0 lies in the left half and column 3 in the right, both away from the edge
        // between them.
        EXPECT_TRUE(near(bytesAt(first, 0, 2), c.left0)) << bytesAt(first, 0, 2);
        EXPECT_TRUE(near(bytesAt(first, 3, 2), c.right0)) << bytesAt(first, 3, 2);
        QImage const second = readBack(device, targets[1]);
        EXPECT_TRUE(near(bytesAt(second, 0, 2), c.left1)) << bytesAt(second, 0, 2);
        EXPECT_TRUE(near(bytesAt(second, 3, 2), c.right1)) << bytesAt(second, 3, 2);
        // The batch was committed on behalf of the read-back, so nothing remains and commit
        // returns null.
        EXPECT_EQ(batch.commit(), nullptr);
    }
}

TEST(MetalBatch, RecordingIntoAnotherBatchCommitsTheOpenOneFirst)
{
    auto device = test_support::vulkanDevice();
    auto pipeline = batchPipeline(device);
    auto target = image(device, {4, 4});
    // 4 x 4 pixels of 4 bytes each, 64 bytes.
    auto staging = buffer(device, 4 * 4 * 4);
    ASSERT_TRUE(pipeline && target && staging);
    metal::CommandBatch drawing(device);
    metal::CommandBatch reading(device);
    drawBatchColour(drawing.record().renderInto(target, kBatchGreen), pipeline, kBatchRed);
    {
        // Starting this recording is what commits the drawing batch. If the copy were queued ahead
        // of the draw, the staging buffer would not hold the red that is expected below.
        auto recording = reading.record();
        recording.buffer().copyImageToBuffer(target, QRect(0, 0, 4, 4), staging, 0);
    }
    // Committed by the other batch's recording: nothing is left in it.
    EXPECT_EQ(drawing.commit(), nullptr);
    auto const committed = reading.commit();
    ASSERT_TRUE(committed);
    // The staging memory may be read once the copy has finished on the device, so the wait has to
    // come first.
    ASSERT_TRUE(committed->waitUntilCompleted(10s));
    EXPECT_EQ(committed->status(), metal::CommandStatus::Completed);
    auto const* pixel = static_cast<unsigned char const*>(staging->data());
    EXPECT_TRUE(near({pixel[0], pixel[1], pixel[2], pixel[3]}, kBatchRedBytes));
}

TEST(MetalBatch, IsCommittedByItselfOrByTheDeviceWaitNeverThroughItsBuffer)
{
    auto device = test_support::vulkanDevice();
    std::atomic<int> prepared{0};
    std::atomic<int> completed{0};
    // The callback runs once for each command buffer the batch starts, not once for each commit.
    metal::CommandBatch batch(device, [&](metal::CommandBuffer&) { ++prepared; });
    {
        auto recording = batch.record();
        recording.buffer().addCompletedHandler([&](metal::CommandBuffer& done) {
            // One sum checks two things: it is 1 just when the handler ran once with a completed
            // status. A second run would give 2, and any other status adds 100.
            completed += done.status() == metal::CommandStatus::Completed ? 1 : 100;
        });
        // Committing through the batch's buffer has no effect, as the unchanged status shows. The
        // batch keeps control of when its work is submitted.
        recording.buffer().commit();
        EXPECT_EQ(recording.buffer().status(), metal::CommandStatus::NotCommitted);
    }
    // Waiting for the device also commits the open batch; otherwise the handler would not have run
    // and the commit below would return a buffer.
    device->waitIdle();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(batch.commit(), nullptr);

    // A new buffer for the next recording, prepared as the first was.
    batch.record();
    // The recording above was empty and ended at once, yet it opened a new command buffer, so this
    // commit returns one.
    auto const next = batch.commit();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->waitUntilCompleted(10s));
    EXPECT_EQ(prepared, 2);
}

// Passes in one command buffer that sample what an earlier pass drew, or draw over what an earlier pass sampled or
// drew: each sees the earlier work done, within a shared pass too.
TEST(MetalBatch, OrdersPassesAfterTheWorkWhoseImagesTheyUse)
{
    auto device = test_support::vulkanDevice();
    auto colour = batchPipeline(device);
    QString why;
    // Shares the vertex shader with the colour pipeline, so both take the same vertex layout.
    auto sampling = metal::RenderPipeline::create(device, shader(device, "strip.vert"), shader(device, "texture.frag"),
                                                  metal::Blending::None, &why);
    ASSERT_TRUE(colour && sampling) << why.toStdString();
    enum Op
    {
        ClearX,
        ClearXBlue,
        ColourYLeftBlue,
        SampleXIntoY,
        SampleXIntoYRight,
        ColourXLeftBlue,
        ClearYGreen,
    };
    struct Case
    {
        char const* name;
        std::vector<Op> ops;
        Bytes4 xLeft, xRight, yLeft, yRight;
    };
    // In the third case y is cleared to green, its left half turns blue, and its right half then
    // samples the red x. The last two steps use y without a clear and so may share a pass, but the
    // sampling must still see the clear of x done.
    Case const cases[] = {
        {"a pass samples what the pass before drew",
         {ClearX, SampleXIntoY},
         kBatchRedBytes,
         kBatchRedBytes,
         kBatchRedBytes,
         kBatchRedBytes},
        {"a pass clears what the pass before sampled",
         {ClearX, SampleXIntoY, ClearXBlue},
         kBatchBlueBytes,
         kBatchBlueBytes,
         kBatchRedBytes,
         kBatchRedBytes},
        {"a shared pass samples what an earlier pass drew",
         {ClearX, ClearYGreen, ColourYLeftBlue, SampleXIntoYRight},
         kBatchRedBytes,
         kBatchRedBytes,
         kBatchBlueBytes,
         kBatchRedBytes},
        {"a pass draws over what an earlier pass drew",
         {ClearX, ClearYGreen, ColourXLeftBlue},
         kBatchBlueBytes,
         kBatchRedBytes,
         kBatchGreenBytes,
         kBatchGreenBytes},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = image(device, {4, 4});
        auto y = image(device, {4, 4});
        ASSERT_TRUE(x && y);
        metal::CommandBatch batch(device);
        // The right edge is fixed at 1: left = -1 covers the whole target and left = 0 its right
        // half. The texture is the x of the current case.
        auto sample = [&](metal::RenderEncoder& pass, float left) {
            float const vertices[16] = {left, -1, 0, 0, 1, -1, 1, 0, left, 1, 0, 1, 1, 1, 1, 1};
            pass.setPipeline(sampling);
            pass.setVertexBytes(0, vertices, sizeof vertices);
            pass.setFragmentTexture(1, x);
            pass.drawTriangleStrip(4);
        };
        for (Op const op : c.ops) {
            auto recording = batch.record();
            switch (op) {
            case ClearX:
                // A clear must take effect even when no draw follows it in the recording.
                recording.renderInto(x, kBatchRed);
                break;
            case ClearXBlue:
                recording.renderInto(x, kBatchBlue);
                break;
            case ClearYGreen:
                recording.renderInto(y, kBatchGreen);
                break;
            case ColourYLeftBlue:
                drawBatchColour(recording.renderInto(y, std::nullopt), colour, kBatchBlue, -1, 0);
                break;
            case ColourXLeftBlue:
                drawBatchColour(recording.renderInto(x, std::nullopt), colour, kBatchBlue, -1, 0);
                break;
            case SampleXIntoY:
                // No clear is needed, because the rectangle covers every pixel of y.
                sample(recording.renderInto(y, std::nullopt), -1);
                break;
            case SampleXIntoYRight:
                sample(recording.renderInto(y, std::nullopt), 0);
                break;
            }
        }
        // Nothing has forced a commit yet, so this one returns the buffer. Checking its status
        // before the pictures separates a failed submission from work done in the wrong order.
        auto const committed = batch.commit();
        ASSERT_TRUE(committed);
        ASSERT_TRUE(committed->waitUntilCompleted(10s));
        ASSERT_EQ(committed->status(), metal::CommandStatus::Completed);
        QImage const first = readBack(device, x);
        QImage const second = readBack(device, y);
        EXPECT_TRUE(near(bytesAt(first, 0, 2), c.xLeft)) << bytesAt(first, 0, 2);
        EXPECT_TRUE(near(bytesAt(first, 3, 2), c.xRight)) << bytesAt(first, 3, 2);
        EXPECT_TRUE(near(bytesAt(second, 0, 2), c.yLeft)) << bytesAt(second, 0, 2);
        EXPECT_TRUE(near(bytesAt(second, 3, 2), c.yRight)) << bytesAt(second, 3, 2);
    }
}
