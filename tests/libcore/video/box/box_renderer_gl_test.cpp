/*
 * Renders boxes through an offscreen OpenGL context and checks single pixels, and in one test the
 * whole picture against the software back-end. The fixture makes the context current, hands it to
 * a test core as the UI context and gives out boxes that show one colour over a green clear
 * colour. The tests then pass the same context to Box::render and read the returned image. Boxes
 * are built on the core, and the core points to the context, so teardown releases the boxes first,
 * with the context current, and the context after them.
 */
#include "libcore/video/box/box.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/pool.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/frame_compare.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QOpenGLContext>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

VZ_USE_TEST_MAIN(gl_application);

namespace {

using box_test::TestCore;
using core::video::box::Box;

QSize const kGlFrame(320, 180);
// The OpenGL and the software layer painters may round a colour differently by a step or two.
int const kChannelTolerance = 3;
// Red at 50 percent over opaque green gives 0.5 * 255 = 127.5 in both channels, rounded to 128;
// with the tolerance, 125 to 131 passes.
QColor const kHalfRedOverGreen(128, 128, 0);

// Compares the three colour channels one by one and leaves alpha out; a difference of exactly
// kChannelTolerance still passes.
bool isNear(QRgb pixel, QColor const& color)
{
    return std::abs(qRed(pixel) - color.red()) <= kChannelTolerance &&
           std::abs(qGreen(pixel) - color.green()) <= kChannelTolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= kChannelTolerance;
}

class BoxRendererGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        ASSERT_TRUE(m_context->factory());
        // The core reports the software type and no UI context until these two are set, so they
        // come before makeBox builds a box on it.
        m_core.m_renderType = core::video::RenderType::OpenGL;
        m_core.m_uiContext = m_context.get();
    }

    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the pointer is checked
        // before it is used.
        if (m_context)
            m_context->makeCurrent();
        m_boxes.clear();
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    // The reference stays good when more boxes are added, because the vector holds pointers and
    // moves only those; it ends with the clear() in TearDown.
    Box& makeBox(QColor const& color)
    {
        m_boxes.push_back(std::make_unique<Box>(&m_core, false, false, nullptr, nullptr));
        Box& box = *m_boxes.back();
        box.setClearColor(Qt::green);
        box_test::showColor(*box.layers().first(), color);
        return box;
    }

    TestCore m_core{kGlFrame};
    std::unique_ptr<core::gl::OffscreenContext> m_context;
    std::vector<std::unique_ptr<Box>> m_boxes;
};

TEST_F(BoxRendererGl, WithoutDownloadBuffersEachFrameShowsItsOwnLayersAndMatchesSoftware)
{
    Box& box = makeBox(Qt::red);
    auto first = box.render(nullptr, kGlFrame, kGlFrame, m_context.get(), false);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->image().size(), kGlFrame);
    EXPECT_TRUE(isNear(first->image().pixel(160, 90), Qt::red)) << std::hex << first->image().pixel(160, 90);

    // Half opaque over the green clear colour.
    box.layers().first()->setOpacity(50);
    // The corners are fractions of the frame: 0.5 of 320 by 180 puts the lower right one at (160,
    // 90), the pixel probed below.
    box.blurInterface()->setVertices({{{0.0, 0.0}, {0.5, 0.5}}});
    box.blurInterface()->setVisible(true);
    auto const second = box.render(nullptr, kGlFrame, kGlFrame, m_context.get(), false);
    ASSERT_TRUE(second);
    EXPECT_TRUE(isNear(second->image().pixel(160, 90), kHalfRedOverGreen))
        << std::hex << second->image().pixel(160, 90);
    QImage const gpu = second->image().copy();

    // The same box on the software back-end.
    TestCore softwareCore(kGlFrame);
    core::video::render::CpuContext software;
    Box twin(&softwareCore, false, false, nullptr, nullptr);
    twin.setClearColor(Qt::green);
    box_test::showColor(*twin.layers().first(), Qt::red);
    twin.layers().first()->setOpacity(50);
    twin.blurInterface()->setVertices({{{0.0, 0.0}, {0.5, 0.5}}});
    twin.blurInterface()->setVisible(true);
    auto const cpu = twin.render(nullptr, kGlFrame, kGlFrame, &software, false);
    ASSERT_TRUE(cpu);
    EXPECT_LE(test_support::largestChannelDifference(gpu, cpu->image()), kChannelTolerance);
}

// With true as the last argument each frame lags one pass behind: the first pass has a red layer
// but returns green, the second has it at 50 percent and returns red, and the third returns (128,
// 128, 0).
TEST_F(BoxRendererGl, SingleBufferedThumbnailsShowThePreviousPass)
{
    Box& box = makeBox(Qt::red);
    auto const first = box.render(nullptr, kGlFrame, kGlFrame, m_context.get(), true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(isNear(first->image().pixel(160, 90), Qt::green)) << "nothing was downloaded before";

    box.layers().first()->setOpacity(50);
    auto const second = box.render(nullptr, kGlFrame, kGlFrame, m_context.get(), true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(isNear(second->image().pixel(160, 90), Qt::red)) << "the layers of the pass before";
    auto const third = box.render(nullptr, kGlFrame, kGlFrame, m_context.get(), true);
    ASSERT_TRUE(third);
    EXPECT_TRUE(isNear(third->image().pixel(160, 90), kHalfRedOverGreen)) << std::hex << third->image().pixel(160, 90);
}

// A pool frees its sources with the UI context current; when the caller had it current already (a render pass on
// the UI thread), it must stay current, or the pass goes on drawing without a context.
TEST_F(BoxRendererGl, APoolLeavesTheCallersCurrentContextCurrent)
{
    ASSERT_EQ(QOpenGLContext::currentContext(), m_context->context());
    {
        // The inner scope makes the pool's destructor run before the current context is checked
        // again.
        core::video::source::Pool pool(&m_core);
        pool.setSource({});
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), m_context->context());

    // Without the context current, the pool makes it current for its scope only.
    m_context->doneCurrent();
    {
        core::video::source::Pool pool(&m_core);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

} // namespace
