#include "libcore/video/metal/render_engine.h"
#include "platform/metal/device.h"
#include "tests/libcore/video/box/box_pictures_support.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using namespace box_pictures;

// Vulkan's layer painter samples like the OpenGL one (bilinear, twice where a layer's rectangle is not a whole
// number of pixels), so the reference is met within the same gap: in the split modes the two GPU pictures were at
// most 1 level apart; in the free and global modes, whose slots lie on fractions of a pixel, up to 19 levels on
// under 900 pixels, all at the layers' edges, which the edge zone takes.
int const kVulkanReferenceTolerance = kReferenceTolerance + 4;

// The boxes of the GPU side run on the Vulkan back-end as the video core makes it, on lavapipe with the validation
// layer.
class BoxPicturesVulkan : public BoxPicturesTest
{
protected:
    void SetUp() override
    {
        test_support::setUpVulkan();
        m_engine = core::video::metal::createRenderEngine(QString());
        ASSERT_TRUE(m_engine) << "no Vulkan engine on lavapipe";
        m_context = m_engine->createContext(0);
        ASSERT_TRUE(m_context);
        m_gpuCore.m_renderType = core::video::RenderType::Metal;
        m_gpuCore.m_uiContext = m_context.get();
        BoxPicturesTest::SetUp();
    }

    void TearDown() override
    {
        m_boxes.clear();
        m_context.reset();
        m_engine.reset();
    }

    // The box renderer waits 100 ms for the download of a frame before the CPU steps and otherwise goes on from
    // the clear colour, so that a slow GPU costs a frame and not the tick. Lavapipe compiles its pipelines on the
    // first frames of a program and shares the processor with the other tests: a first frame of 122 ms was seen,
    // and came out cleared. The box therefore draws until a frame shows more than the clear colour, as the next
    // ticks of the video thread would; a back-end that draws nothing fails after kFrames of them.
    std::shared_ptr<core::media::ImageSample> renderOnGpu(Box& box)
    {
        int const kFrames = 20;
        QImage cleared(kPictureFrame, QImage::Format_ARGB32_Premultiplied);
        cleared.fill(kClearColor);
        std::shared_ptr<core::media::ImageSample> frame;
        for (int i = 0; i < kFrames; ++i) {
            frame = box.render(nullptr, kPictureFrame, kPictureFrame, m_context.get(), false);
            if (!frame || compare(frame->image(), cleared).outliers > 0.05)
                break;
        }
        return frame;
    }

    std::unique_ptr<core::video::render::IEngine> m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
};

TEST_P(BoxPicturesVulkan, BothBackEndsComposeTheSamePicture)
{
    Box& onCpu = makeBox(m_cpuCore, GetParam());
    Box& onGpu = makeBox(m_gpuCore, GetParam());
    ASSERT_GE(onGpu.layerCount(), 2);

    core::video::render::CpuContext software;
    auto const cpu = onCpu.render(nullptr, kPictureFrame, kPictureFrame, &software, false);
    auto const gpu = renderOnGpu(onGpu);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    expectSamePicture(cpu->image(), gpu->image());
}

TEST_P(BoxPicturesVulkan, BothBackEndsMatchTheImageMagickReference)
{
    core::video::pip::Type const mode = GetParam();
    Box& onCpu = makeBox(m_cpuCore, mode);
    Box& onGpu = makeBox(m_gpuCore, mode);
    ASSERT_NO_FATAL_FAILURE(expectLayout({&onCpu, &onGpu}, mode));

    core::video::render::CpuContext software;
    auto const cpu = onCpu.render(nullptr, kPictureFrame, kPictureFrame, &software, false);
    auto const gpu = renderOnGpu(onGpu);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    expectReference(mode, cpu->image(), gpu->image(), QStringLiteral("vulkan"), kVulkanReferenceTolerance);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, BoxPicturesVulkan, ::testing::ValuesIn(kEveryMode));

} // namespace
