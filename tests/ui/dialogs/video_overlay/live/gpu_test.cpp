// The live window over an engine composing on a GPU back-end, OpenGL (Mesa on the test's own X display) and Vulkan
// (lavapipe under the validation layer): the scene's picture, the synthetic camera's picture read back from its GPU
// frames on the interface's context, and the background removed by the matting engine on that context.

#include "libcore/settings/types/render_type.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"
#include "tests/ui/dialogs/video_overlay/live/background_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_gl_test {

using namespace live_background;

QString const camera = QStringLiteral("Vezmora Test Camera");

// The constructor only records the choice: the inherited SetUp() runs later, writes renderType
// into the settings and then builds the engine root. A type set any later would not reach that
// engine.
class LiveOnGpu : public EngineLiveTest
{
protected:
    explicit LiveOnGpu(core::video::RenderType type, QString name) : backEnd(std::move(name))
    {
        if (type == core::video::RenderType::Metal)
            test_support::setUpVulkan();
        renderType = type;
    }

    void sceneAndCameraAreDrawn();

    QString const backEnd;
};

void LiveOnGpu::sceneAndCameraAreDrawn()
{
    // The scene would be just as blue on another back-end, so the test stops here unless the
    // engine really took the stored type. The dereference holds because the constructor always
    // fills renderType.
    ASSERT_EQ(root->video()->renderType(), *renderType);
    LiveWindow window(facades());
    window.show();
    QImage picture;
    // The picture lives outside the lambda, so the corner check below looks at the very grab that
    // passed.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            picture = grabbed(*window.liveWidget());
            return sameColour(picture.pixel(picture.width() / 2, picture.height() / 2), blue);
        },
        10000))
        << "the live scene";
    // The window opens oval: a point two pixels inside the picture's corner is within the
    // rectangle but outside the circle, and must be fully transparent.
    QRect const r = window.liveWidget()->pictureRect();
    EXPECT_EQ(qAlpha(picture.pixel(r.topLeft() + QPoint(2, 2))), 0) << "outside the circle";

    window.renderSettings()->setViewType(ViewType::Rectangular);
    window.renderSettings()->selectCamera(camera);
    // The pattern's colours are not spelled out, so an opaque middle that is no longer the scene's
    // blue stands for the camera's picture.
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            picture = grabbed(*window.liveWidget());
            QRgb const middle = picture.pixel(picture.width() / 2, picture.height() / 2);
            return qAlpha(middle) == 255 && !sameColour(middle, blue);
        },
        20000))
        << "the camera's pattern, read back from its GPU frames";
    // Kept even when the wait above ran out, since EXPECT_TRUE goes on; the back-end's name keeps
    // the runs' pictures apart.
    test_support::keepPicture(picture, QStringLiteral("overlay_live_camera_%1").arg(backEnd));
}

class OverlayLiveOnOpenGL : public LiveOnGpu
{
protected:
    OverlayLiveOnOpenGL() : LiveOnGpu(core::video::RenderType::OpenGL, QStringLiteral("opengl")) {}
};

class OverlayLiveOnVulkan : public LiveOnGpu
{
protected:
    OverlayLiveOnVulkan() : LiveOnGpu(core::video::RenderType::Metal, QStringLiteral("vulkan")) {}
};

TEST_F(OverlayLiveOnOpenGL, TheSceneAndTheCameraAreDrawn)
{
    sceneAndCameraAreDrawn();
}

TEST_F(OverlayLiveOnVulkan, TheSceneAndTheCameraAreDrawn)
{
    sceneAndCameraAreDrawn();
}

// Here backEnd is the base's member, which groundGoesAndComesBack() uses to name the kept picture.
// It is assigned in the body because a base's member cannot be put in the initializer list.
class RemovalOnGpu : public BackgroundRemoval
{
protected:
    explicit RemovalOnGpu(core::video::RenderType type, QString const& name)
    {
        if (type == core::video::RenderType::Metal)
            test_support::setUpVulkan();
        renderType = type;
        backEnd = name;
    }
};

class OverlayBackgroundRemovalOnOpenGL : public RemovalOnGpu
{
protected:
    OverlayBackgroundRemovalOnOpenGL() : RemovalOnGpu(core::video::RenderType::OpenGL, QStringLiteral("opengl")) {}
};

class OverlayBackgroundRemovalOnVulkan : public RemovalOnGpu
{
protected:
    OverlayBackgroundRemovalOnVulkan() : RemovalOnGpu(core::video::RenderType::Metal, QStringLiteral("vulkan")) {}
};

TEST_F(OverlayBackgroundRemovalOnOpenGL, TheGroundBecomesTransparentAndTheFigureStays)
{
    // The shared routine looks at pixels only, so the back-end is checked before it.
    ASSERT_EQ(root->video()->renderType(), core::video::RenderType::OpenGL);
    groundGoesAndComesBack();
}

TEST_F(OverlayBackgroundRemovalOnVulkan, TheGroundBecomesTransparentAndTheFigureStays)
{
    ASSERT_EQ(root->video()->renderType(), core::video::RenderType::Metal);
    groundGoesAndComesBack();
}

} // namespace live_gl_test
