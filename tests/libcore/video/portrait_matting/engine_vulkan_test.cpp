// The matting engine on the Vulkan back-end (lavapipe under the validation layer): the frame's region is brought
// down on the device, read back and matted on the processor, and the mask goes back to the device as an R8 image.

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/matte.h"
#include "platform/metal/resources.h"

#include "tests/libcore/video/metal/engine_fixture.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

VZ_USE_TEST_MAIN(core_application);

namespace matting_engine_vulkan_test {

using core::video::portrait_matting::IMatte;
using core::video::portrait_matting::mac::MetalMatte;
using core::video::portrait_matting::mac::MPS;
using matting_engine_fixture::installWeights;

class MattingEngineVulkan : public metal_engine_fixture::DeviceTest
{
protected:
    // The weights are set up per suite, while the render engine and context below are made anew
    // for each test.
    static void SetUpTestSuite() { installWeights(QStringLiteral("threshold")); }
    static void TearDownTestSuite() { installWeights(QString()); }

    std::shared_ptr<core::media::IVideoSample> textureOf(QImage const& picture)
    {
        // The back-end's textures hold B, G, R, A bytes, as a 32-bit QImage does.
        QImage const pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QByteArray const bytes = metal_engine_fixture::bytesOf(pixels);
        return std::shared_ptr<core::media::IVideoSample>(
            context->factory()->createSample(unsigned(pixels.width()), unsigned(pixels.height()), bytes.constData()));
    }

    // The matte's image on the device holds its mask.
    void expectDeviceMask(std::shared_ptr<IMatte> const& matte)
    {
        // The cast yields null for a matte that is not a MetalMatte, which the next line reports.
        // A failing ASSERT leaves only this helper, not the test that called it.
        auto const* const metal = dynamic_cast<MetalMatte const*>(matte.get());
        ASSERT_NE(metal, nullptr);
        ASSERT_NE(metal->alphaMask(), nullptr);
        EXPECT_EQ(metal->alphaMask()->format(), platform::metal::PixelFormat::R8);
        EXPECT_EQ(metal->alphaMask()->size(), matte->mask().size());
        QByteArray const onDevice = metal_engine_fixture::readBack(metal->alphaMask());
        QByteArray inMemory;
        // Rows are copied by width, because QImage pads its lines to multiples of four bytes. R8
        // and Grayscale8 both hold one byte per pixel, so a 128 x 72 mask is 9,216 bytes on either
        // side and can be compared directly.
        for (int y = 0; y < matte->mask().height(); ++y)
            inMemory.append(reinterpret_cast<char const*>(matte->mask().constScanLine(y)), matte->mask().width());
        EXPECT_EQ(onDevice, inMemory);
    }

    // The order of these two members matters: the context is made by calling the engine, so the
    // engine must be initialised first. They are destroyed in reverse, the context before the
    // engine.
    core::video::metal::RenderEngine engine{m_device};
    std::shared_ptr<core::video::render::IContext> context = engine.createContext(0);
};

TEST_F(MattingEngineVulkan, TheThresholdNetworkFindsTheRedFigureInATexture)
{
    auto const frame = textureOf(matting_engine_fixture::redFigure(QSize(640, 360)));
    ASSERT_EQ(frame->m_sampleType, core::media::VideoSampleType::Texture);
    for (MPS::Model model : {MPS::Model::Large, MPS::Model::Small}) {
        SCOPED_TRACE(int(model));
        MPS engine(context.get(), model);
        ASSERT_TRUE(engine.isValid()) << engine.failureText().toStdString();
        auto const whole = engine.matte(frame, QRect(0, 0, 640, 360), nullptr, context.get());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->mode(), IMatte::MetalMode);
        EXPECT_EQ(whole->roi(), QRectF(0, 0, 1, 1));
        EXPECT_EQ(whole->mask().size(), matting_engine_fixture::maskSizeOf(model));
        matting_engine_fixture::expectFigure(whole->mask());
        expectDeviceMask(whole);

        // The previous matte is now one that this engine made on the device. The region is the
        // left half, so the figure's right edge, at 0.5 of the frame, falls on the mask's right
        // edge.
        auto const half = engine.matte(frame, QRect(0, 0, 320, 360), whole, context.get());
        ASSERT_NE(half, nullptr);
        matting_engine_fixture::expectFigure(half->mask(), QRectF(0, 0, 0.5, 1));
        // Clamped to 640 x 360, this region is the whole frame, so the figure must sit where the
        // first mask had it.
        auto const outside = engine.matte(frame, QRect(-50, -50, 800, 500), nullptr, context.get());
        ASSERT_NE(outside, nullptr);
        matting_engine_fixture::expectFigure(outside->mask());

        // A picture in main memory on the same context: matted on the processor, handed back on the device.
        auto const picture =
            engine.matte(std::make_shared<core::media::ImageSample>(matting_engine_fixture::redFigure(QSize(640, 360))),
                         QRect(0, 0, 640, 360), nullptr, context.get());
        ASSERT_NE(picture, nullptr);
        // The matte's mode follows the context and not the sample: an ImageSample matted with a
        // CpuContext gives CpuMode instead.
        EXPECT_EQ(picture->mode(), IMatte::MetalMode);
        matting_engine_fixture::expectFigure(picture->mask());
    }
}

TEST_F(MattingEngineVulkan, SmallAndOddTexturesGiveMasksOfTheModelsSize)
{
    MPS engine(context.get(), MPS::Model::Small);
    ASSERT_TRUE(engine.isValid());
    struct Case
    {
        QSize frame;
        QRect roi;
    } const cases[] = {{{1, 1}, {0, 0, 1, 1}}, {{7, 5}, {0, 0, 7, 5}}, {{7, 5}, {5, 3, 9, 9}}, {{7, 5}, {40, 0, 2, 2}}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.frame.width());
        auto const matte =
            engine.matte(textureOf(matting_engine_fixture::redFigure(c.frame)), c.roi, nullptr, context.get());
        ASSERT_NE(matte, nullptr);
        // Only the size and the device copy are checked. One pixel of a 7 x 5 frame is 1 / 7 =
        // 0.14 wide, more than the 0.08 margin expectFigure allows around the figure's edge.
        EXPECT_EQ(matte->mask().size(), QSize(56, 56));
        expectDeviceMask(matte);
    }
}

} // namespace matting_engine_vulkan_test
