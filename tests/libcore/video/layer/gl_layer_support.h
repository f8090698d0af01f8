#pragma once

// What the OpenGL drawing tests of a layer share: the engine as an OpenGL build has it, an HSL key of pure green,
// and a fixture with a real context under the X server, a layer and the read-back of a drawn texture.

#include "libcore/media/texture_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/layer/layer.h"
#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/green_key_settings.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"

#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>

namespace gl_layer_support {

// The engine as an OpenGL build has it: pictures are uploaded through the test's context.
class GlCore : public test_support::NeutralCore
{
public:
    GlCore(core::video::render::IContext* context, QSize frameSize) : m_context(context), m_frameSize(frameSize) {}
    core::video::RenderType renderType() const override { return core::video::RenderType::OpenGL; }
    core::video::render::IContext* uiContext() const override { return m_context; }
    QSize frameSize() const override { return m_frameSize; }

private:
    core::video::render::IContext* m_context;
    QSize m_frameSize;
};

// A layer of an OpenGL engine with a frame of 160 x 90, on the test's context, the source's native size off.
class GlLayerTest : public gl_test::GlContextTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        core::gl::Factory::install();
        gl_test::GlContextTest::SetUp();
        ASSERT_TRUE(m_context->factory());
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
        m_framebuffer = std::make_unique<core::gl::Framebuffer>();
        m_core = std::make_unique<GlCore>(m_context.get(), QSize(160, 90));
        m_layer = std::make_unique<core::video::layer::Layer>(m_core.get(), false);
    }

    void TearDown() override
    {
        m_layer.reset();
        m_framebuffer.reset();
        gl_test::GlContextTest::TearDown();
    }

    // The pixels of a texture frame the layer drew into.
    QImage read(std::shared_ptr<core::media::IVideoSample> const& sample)
    {
        auto const* texture = dynamic_cast<core::media::TextureSample const*>(sample.get());
        EXPECT_TRUE(texture);
        auto* const gl = texture ? dynamic_cast<core::gl::Texture*>(texture->texture()) : nullptr;
        EXPECT_TRUE(gl);
        return gl ? gl_pictures::readTexture(m_functions, m_framebuffer.get(), gl) : QImage();
    }

    std::unique_ptr<core::gl::Framebuffer> m_framebuffer;
    std::unique_ptr<GlCore> m_core;
    std::unique_ptr<core::video::layer::Layer> m_layer;
    test_support::TempFolder m_folder;
};

} // namespace gl_layer_support
