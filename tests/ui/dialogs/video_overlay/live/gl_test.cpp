// The live window over an engine composing on OpenGL (Mesa on the test's own X display): the scene's picture, the
// synthetic camera's picture read back from its GPU frames on the interface's context, and the background removed
// by the matting engine on that context.

#include "libcore/settings/types/render_type.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/background_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_gl_test {

using namespace live_background;

QString const camera = QStringLiteral("Vezmora Test Camera");

class OverlayLiveOnOpenGL : public EngineLiveTest
{
protected:
    OverlayLiveOnOpenGL() { renderType = core::video::RenderType::OpenGL; }
};

TEST_F(OverlayLiveOnOpenGL, TheSceneAndTheCameraAreDrawn)
{
    ASSERT_EQ(root->video()->renderType(), core::video::RenderType::OpenGL);
    LiveWindow window(facades());
    window.show();
    QImage picture;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            picture = grabbed(*window.liveWidget());
            return sameColour(picture.pixel(picture.width() / 2, picture.height() / 2), blue);
        },
        10000))
        << "the live scene";
    QRect const r = window.liveWidget()->pictureRect();
    EXPECT_EQ(qAlpha(picture.pixel(r.topLeft() + QPoint(2, 2))), 0) << "outside the circle";

    window.renderSettings()->setViewType(ViewType::Rectangular);
    window.renderSettings()->selectCamera(camera);
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            picture = grabbed(*window.liveWidget());
            QRgb const middle = picture.pixel(picture.width() / 2, picture.height() / 2);
            return qAlpha(middle) == 255 && !sameColour(middle, blue);
        },
        20000))
        << "the camera's pattern, read back from its GPU frames";
    test_support::keepPicture(picture, QStringLiteral("overlay_live_camera_opengl"));
}

class OverlayBackgroundRemovalOnOpenGL : public BackgroundRemoval
{
protected:
    OverlayBackgroundRemovalOnOpenGL()
    {
        renderType = core::video::RenderType::OpenGL;
        backEnd = QStringLiteral("opengl");
    }
};

TEST_F(OverlayBackgroundRemovalOnOpenGL, TheGroundBecomesTransparentAndTheFigureStays)
{
    ASSERT_EQ(root->video()->renderType(), core::video::RenderType::OpenGL);
    groundGoesAndComesBack();
}

} // namespace live_gl_test
