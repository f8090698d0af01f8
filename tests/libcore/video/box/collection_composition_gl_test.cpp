#include "libcore/video/box/collection.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/box/box.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

VZ_USE_TEST_MAIN(gl_application);

// Named: the folder's tests share one translation unit.
namespace composition_gl_test {

using core::video::box::Box;

QSize const kGlCompositionFrame(320, 180);

bool isNearColor(QRgb pixel, QColor const& color)
{
    // The OpenGL layer painter may round a channel by a step or two.
    int const tolerance = 3;
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance && qAlpha(pixel) == 255;
}

// The engine reports OpenGL before the first box exists: layers choose their painters as they are made.
struct GlScenes
{
    explicit GlScenes(core::video::render::IContext* context)
    {
        core.m_renderType = core::video::RenderType::OpenGL;
        core.m_uiContext = context;
    }

    collection_test::CollectionCore core;
    core::video::box::Collection collection{&core};
};

class CompositionGl : public gl_test::GlContextTest
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        gl_test::GlContextTest::SetUp();
        ASSERT_TRUE(m_context->factory());
        m_scenes = std::make_unique<GlScenes>(m_context.get());
        m_scenes->core.m_collection = &m_scenes->collection;
        m_scenes->collection.initIntoSettings();
        m_scenes->collection.loadFromSettings();
    }

    void TearDown() override
    {
        // The boxes' textures go while their context is current.
        if (m_context)
            m_context->makeCurrent();
        m_scenes.reset();
        gl_test::GlContextTest::TearDown();
    }

    std::unique_ptr<GlScenes> m_scenes;
};

// On OpenGL the boxes render into textures and hand back main-memory pictures; the live frame is composed from them
// as on the software back-end: the live scene, the global box's quarter over it.
TEST_F(CompositionGl, LiveSceneUnderTheGlobalBox)
{
    core::video::box::Collection& collection = m_scenes->collection;
    auto* const live = dynamic_cast<Box*>(collection.boxByID(collection.liveBoxID()));
    ASSERT_TRUE(live);
    box_test::showColor(*live->layers().front(), Qt::red);
    auto* const global = dynamic_cast<Box*>(collection.globalBox());
    auto const layer = global->createLayer();
    ASSERT_TRUE(layer);
    layer->setGeometryIfAllowed(QRectF(0, 0, 0.5, 0.5));
    box_test::showColor(*layer, Qt::blue);

    // The blank sources made their textures on the engine's UI context, here the same one, and released it.
    ASSERT_TRUE(m_context->makeCurrent());
    // With GPU buffers the downloads run a frame late.
    std::shared_ptr<core::media::ImageSample> frame;
    for (int tick = 0; tick < 3; ++tick)
        frame = collection.render(nullptr, kGlCompositionFrame, m_context.get());
    ASSERT_TRUE(frame);
    QImage const& image = frame->image();
    ASSERT_EQ(image.size(), kGlCompositionFrame);
    EXPECT_TRUE(isNearColor(image.pixel(20, 10), Qt::blue)) << std::hex << image.pixel(20, 10);
    EXPECT_TRUE(isNearColor(image.pixel(300, 170), Qt::red)) << std::hex << image.pixel(300, 170);
    EXPECT_TRUE(isNearColor(image.pixel(300, 10), Qt::red)) << std::hex << image.pixel(300, 10);
    EXPECT_EQ(collection.currentLiveFrame(), frame);
}

} // namespace composition_gl_test
