// B's call window on each back-end the engine composes on, chosen as the settings page stores it before the engine
// starts: the renderer of that back-end (the painter, OpenGL, Vulkan on lavapipe), and on screen the program's own
// colour in the bottom-left box over the noise of the connecting call.

#include "libcore/media/texture_sample.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/metal/sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

VZ_USE_TEST_MAIN(call_renderer_application);

namespace im_test {
namespace {

using core::video::RenderType;

class FullscreenOnBackEnd : private StoredBackEnd,
                            public FullscreenFixture,
                            public ::testing::WithParamInterface<RenderType>
{
protected:
    // The window's picture at the middle of the own-picture box.
    QColor ownBoxMiddle()
    {
        renderer()->updateView();
        QApplication::processEvents();
        // What the X server shows: a grab of the widgets leaves out what a painter drew into the OpenGL widget.
        QImage const shot = window()->screen()->grabWindow(window()->winId()).toImage();
        QPoint const middle(px(24) + px(272) / 2, area().height() - px(24) - px(153) / 2);
        return shot.pixelColor(middle * shot.devicePixelRatio());
    }

    static bool near(QColor const& a, QColor const& b)
    {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    }
};

TEST_P(FullscreenOnBackEnd, TheBackEndsRendererShowsTheOwnPictureInItsBox)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    int const expected = GetParam() == RenderType::OpenGL  ? core::facade::Calls::OpenGL
                         : GetParam() == RenderType::Metal ? core::facade::Calls::Vulkan
                                                           : core::facade::Calls::Software;
    ASSERT_EQ(calls().renderType(), expected) << "the engine runs on the stored back-end";
    switch (expected) {
    case core::facade::Calls::OpenGL:
        EXPECT_NE(dynamic_cast<ui::controls7::gl::SampleRenderer*>(renderer()), nullptr);
        EXPECT_EQ(renderer()->name, QStringLiteral("Fullscreen video call GL renderer"));
        break;
    case core::facade::Calls::Vulkan:
        EXPECT_NE(dynamic_cast<ui::controls7::metal::SampleRenderer*>(renderer()), nullptr);
        EXPECT_EQ(renderer()->name, QStringLiteral("Fullscreen video call Metal renderer"));
        break;
    default:
        EXPECT_NE(dynamic_cast<ui::controls7::ImageSampleRenderer*>(renderer()), nullptr);
        break;
    }

    QColor const program(0x2e, 0x9c, 0xa6);
    ASSERT_NO_FATAL_FAILURE(showProgramColor(program));
    ASSERT_TRUE(ownPictureShown());
    if (expected == core::facade::Calls::Vulkan) {
        // The Vulkan renderer draws only the back-end's textures: the composed frame reaches it converted.
        auto const* const own = dynamic_cast<core::media::TextureSample const*>(items().value(1).sample.get());
        EXPECT_NE(own, nullptr) << "the own picture is a texture of the interface's context";
    }
    QString const test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto const keepShot = [&] {
        test_support::keepPicture(window()->screen()->grabWindow(window()->winId()).toImage(),
                                  QStringLiteral("fullscreen_call_back_end_") + test.section('/', -1));
    };
    QColor seen;
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        seen = ownBoxMiddle();
        return near(seen, program);
    })) << "the box shows "
        << seen.name().toStdString();
    keepShot();

    ASSERT_NO_FATAL_FAILURE(resizeArea(QSize(px(600), px(340))));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !near(ownBoxMiddle(), program); }))
        << "too small: noise where the box was";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FullscreenOnBackEnd,
                         ::testing::Values(RenderType::Software, RenderType::OpenGL, RenderType::Metal),
                         [](::testing::TestParamInfo<RenderType> const& info) {
                             switch (info.param) {
                             case RenderType::OpenGL:
                                 return std::string("OpenGL");
                             case RenderType::Metal:
                                 return std::string("Vulkan");
                             default:
                                 return std::string("Software");
                             }
                         });

} // namespace
} // namespace im_test
