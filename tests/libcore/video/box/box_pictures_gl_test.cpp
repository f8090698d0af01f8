#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "tests/libcore/video/box/box_pictures_support.h"
#include "tests/support/test_main.h"

#include <QOpenGLContext>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gl_application);

namespace {

using namespace box_pictures;

// OpenGL samples the picture with the GPU's bilinear filter and, where a layer's rectangle is not a whole number of
// pixels (the default slots of the free and global modes), twice: into a scratch frame of whole pixels, then onto
// the frame at the fraction. On the plasma picture's sharpest steps that comes to up to 3 levels more.
int const kOpenGlReferenceTolerance = kReferenceTolerance + 4;

class BoxPictures : public BoxPicturesTest
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        m_gpuCore.m_renderType = core::video::RenderType::OpenGL;
        m_gpuCore.m_uiContext = m_context.get();
        BoxPicturesTest::SetUp();
    }

    void TearDown() override
    {
        if (m_context)
            m_context->makeCurrent();
        m_boxes.clear();
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    std::unique_ptr<core::gl::OffscreenContext> m_context;
};

TEST_P(BoxPictures, BothBackEndsComposeTheSamePicture)
{
    Box& onCpu = makeBox(m_cpuCore, GetParam());
    Box& onGpu = makeBox(m_gpuCore, GetParam());
    ASSERT_GE(onGpu.layerCount(), 2);

    core::video::render::CpuContext software;
    auto const cpu = onCpu.render(nullptr, kPictureFrame, kPictureFrame, &software, false);
    ASSERT_TRUE(m_context->makeCurrent());
    auto const gpu = onGpu.render(nullptr, kPictureFrame, kPictureFrame, m_context.get(), false);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    expectSamePicture(cpu->image(), gpu->image());
}

TEST_P(BoxPictures, BothBackEndsMatchTheImageMagickReference)
{
    core::video::pip::Type const mode = GetParam();
    Box& onCpu = makeBox(m_cpuCore, mode);
    Box& onGpu = makeBox(m_gpuCore, mode);
    ASSERT_NO_FATAL_FAILURE(expectLayout({&onCpu, &onGpu}, mode));

    core::video::render::CpuContext software;
    auto const cpu = onCpu.render(nullptr, kPictureFrame, kPictureFrame, &software, false);
    ASSERT_TRUE(m_context->makeCurrent());
    auto const gpu = onGpu.render(nullptr, kPictureFrame, kPictureFrame, m_context.get(), false);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    expectReference(mode, cpu->image(), gpu->image(), QStringLiteral("opengl"), kOpenGlReferenceTolerance);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, BoxPictures, ::testing::ValuesIn(kEveryMode));

} // namespace
