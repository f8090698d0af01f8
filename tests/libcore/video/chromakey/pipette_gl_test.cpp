#include "libcore/video/chromakey/pipette.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pipette_gl_test {

using core::video::chromakey::Pipette;

// Four columns and two rows: pixel (x, y) has red 60·x + 10, green 100·y + 40, blue 200 − 40·x and is opaque,
// except pixel (3, 0), whose alpha is 90.
QColor gridColor(int x, int y)
{
    return QColor(60 * x + 10, 100 * y + 40, 200 - 40 * x, x == 3 && y == 0 ? 90 : 255);
}

// The grid as the RGBA bytes a texture sample is made from, top row first.
std::vector<char> gridBytes()
{
    std::vector<char> bytes;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            QColor const c = gridColor(x, y);
            for (int component : {c.red(), c.green(), c.blue(), c.alpha()})
                bytes.push_back(static_cast<char>(component));
        }
    }
    return bytes;
}

QImage gridImage()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, gridColor(x, y));
    }
    return image;
}

// The colour a click emits, or an invalid colour when the click was not taken or emitted nothing.
QColor clickedColor(Pipette& pipette)
{
    QSignalSpy picked(&pipette, &Pipette::colorPicked);
    if (!pipette.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)) || picked.count() != 1)
        return QColor();
    return picked.at(0).at(0).value<QColor>();
}

// The engine's "UI Shared" OpenGL context with the back-end's factory, current on the test's thread (Mesa under
// the test's own X server), and an engine that hands it out as its UI render context.
class PipetteTexture : public testing::Test
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("UI Shared"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr))) << "no OpenGL context under Xvfb";
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        m_core = std::make_unique<test_support::GlNeutralCore>(m_context.get(), nullptr);
    }

    void TearDown() override
    {
        if (m_context)
            m_context->makeCurrent();
        m_frame.reset();
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    std::shared_ptr<core::media::IVideoSample> const& textureFrame()
    {
        if (!m_frame) {
            std::vector<char> const bytes = gridBytes();
            m_frame.reset(m_context->factory()->createSample(4, 2, bytes.data()));
        }
        return m_frame;
    }

    std::unique_ptr<core::gl::OffscreenContext> m_context;
    std::unique_ptr<test_support::GlNeutralCore> m_core;
    std::shared_ptr<core::media::IVideoSample> m_frame;
};

TEST_F(PipetteTexture, TheColourUnderThePointerIsReadBackFromTheTextureAndAClickEmitsIt)
{
    ASSERT_EQ(textureFrame()->m_sampleType, core::media::VideoSampleType::Texture);
    struct Case
    {
        QPointF position;
        QColor expected;
    };
    // One after the other on one pipette, so that each read replaces the one before.
    Case const cases[] = {
        {{0.6, 0.75}, gridColor(2, 1)},
        {{0.0, 0.0}, gridColor(0, 0)},
        {{0.99, 0.99}, gridColor(3, 1)},
        {{0.24, 0.49}, gridColor(0, 0)},
        // The texture's alpha comes back as it is.
        {{0.8, 0.2}, gridColor(3, 0)},
        // A point off the texture reads as opaque black.
        {{1.0, 0.5}, QColor(0, 0, 0, 255)},
        {{0.3, -0.6}, QColor(0, 0, 0, 255)},
        {{0.3, 0.6}, gridColor(1, 1)},
    };
    Pipette pipette(m_core.get());
    pipette.setEnabled(true);
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x() << ", " << c.position.y());
        pipette.mouseMoveEvent(c.position);
        pipette.updateColor(textureFrame());
        QColor const picked = clickedColor(pipette);
        ASSERT_TRUE(picked.isValid());
        EXPECT_EQ(picked.spec(), QColor::Hsl);
        EXPECT_EQ(picked.rgba(), c.expected.rgba());
    }
    EXPECT_EQ(m_context->functions()->glGetError(), 0u) << "the read-backs left no OpenGL error";

    // A move alone reads nothing: the click gives the colour of the last frame's read.
    pipette.mouseMoveEvent(QPointF(0.1, 0.1));
    EXPECT_EQ(clickedColor(pipette).rgba(), gridColor(1, 1).rgba());

    // The circle shows the colour read back at (2, 1) under the pointer, now over cell (0, 0), whose colour
    // differs; kept over the grid for a person to look at.
    pipette.mouseMoveEvent(QPointF(0.6, 0.75));
    pipette.updateColor(textureFrame());
    pipette.mouseMoveEvent(QPointF(0.1, 0.25));
    pipette.mouseEnterEvent();
    QImage view = gridImage().convertToFormat(QImage::Format_RGB32).scaled(400, 200);
    {
        QPainter painter(&view);
        pipette.drawForUser(&painter, QRectF(0, 0, 400, 200));
    }
    test_support::keepPicture(view, QStringLiteral("pipette_texture_colour"));
    EXPECT_EQ(view.pixelColor(40, 50), gridColor(2, 1)) << "the centre of the circle";
    EXPECT_EQ(view.pixelColor(40, 62), gridColor(2, 1));
    EXPECT_EQ(view.pixelColor(40, 30), gridColor(0, 0)) << "above the circle";
    EXPECT_EQ(view.pixelColor(62, 50), gridColor(0, 0)) << "right of the circle";
}

TEST_F(PipetteTexture, TextureFramesLeaveTheColourWithoutAGpuContextOrWhileDisabled)
{
    core::video::render::CpuContext software;
    struct Case
    {
        char const* what;
        core::video::render::IContext* context;
    };
    Case const cases[] = {{"software UI context", &software}, {"no UI context", nullptr}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::GlNeutralCore core(c.context, nullptr);
        Pipette pipette(&core);
        pipette.setEnabled(true);
        pipette.mouseMoveEvent(QPointF(0.6, 0.75));
        // A picture frame is sampled whatever the context.
        pipette.updateColor(std::make_shared<core::media::ImageSample>(gridImage()));
        pipette.updateColor(textureFrame());
        EXPECT_EQ(clickedColor(pipette).rgba(), gridColor(2, 1).rgba());
    }

    // With the OpenGL context but disabled, nothing is read either.
    Pipette pipette(m_core.get());
    pipette.setEnabled(true);
    pipette.mouseMoveEvent(QPointF(0.1, 0.1));
    pipette.setEnabled(false);
    pipette.updateColor(textureFrame());
    pipette.setEnabled(true);
    EXPECT_EQ(clickedColor(pipette).rgba(), qRgba(0, 0, 0, 0));
}

} // namespace pipette_gl_test

VZ_USE_TEST_MAIN(gl_application);
