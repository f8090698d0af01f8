#include "core/facade/facades.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/helpers/pure_noise.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/live/live_fixture.h"
#include "tests/ui/video/live/live_screen.h"
#include "ui/video/live_geometry.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"
#include "ui/video/mouse_area.h"
#include "tests/support/ui_services.h"

#include <QElapsedTimer>
#include <QOpenGLContext>

#include <functional>

VZ_USE_TEST_MAIN(live_preview_application);

namespace {

using live_fixture::channelDistance;
using ui::video::ILiveRenderer;
using ui::video::LiveGLRenderer;
using ui::video::LiveRenderer;

TEST(LivePictureGeometry, TheFrameIsFittedAndCentredInsideTheSixteenPointMargin)
{
    struct Case
    {
        QRect widget;
        QSize frame;
        QRect picture;
    };
    // At 72 DPI a point is a pixel. 16:9 in 4:3 gives bars above and below, 4:3 in 16:9 bars at the sides; an odd
    // remainder puts the extra pixel after the picture; a margin that eats the widget leaves an empty picture.
    for (Case const c : {
             Case{QRect(0, 0, 640, 480), QSize(1280, 720), QRect(16, 69, 608, 342)},
             Case{QRect(0, 0, 1280, 720), QSize(640, 480), QRect(181, 16, 917, 688)},
             Case{QRect(0, 0, 1312, 752), QSize(1280, 720), QRect(16, 16, 1280, 720)},
             Case{QRect(0, 0, 334, 301), QSize(100, 100), QRect(32, 16, 269, 269)},
             Case{QRect(0, 0, 20, 20), QSize(1280, 720), QRect()},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.widget.width()) + "x" + testing::PrintToString(c.widget.height()));
        QRect const picture = ui::video::livePictureRect(c.widget, c.frame);
        if (c.picture.isNull()) {
            EXPECT_TRUE(picture.isEmpty());
            continue;
        }
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(ui::video::calculateFramedRect(c.widget, 16), c.widget.adjusted(16, 16, -16, -16));
    }
}

class LivePreviews : public live_fixture::LivePreviewTest
{
protected:
    // Both previews, made as the content widgets make them: the engine root and no parent.
    static std::vector<std::pair<char const*, std::function<ILiveRenderer*(core::facade::Facades*)>>> kinds()
    {
        return {{"OpenGL", [](core::facade::Facades* core) -> ILiveRenderer* { return new LiveGLRenderer(core, test_support::uiServices()); }},
                {"painter", [](core::facade::Facades* core) -> ILiveRenderer* { return new LiveRenderer(core, test_support::uiServices()); }}};
    }

    // Shown without a frame at the screen's top-left corner, so that the screen picture is the widget's.
    static void showAtOrigin(QWidget* widget, QSize size)
    {
        widget->setWindowFlag(Qt::FramelessWindowHint);
        widget->setGeometry(QRect(QPoint(0, 0), size));
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    }
};

TEST_F(LivePreviews, BothShowA16By9FrameFittedInA4By3WidgetWithBarsInTheBackgroundColourAndAlike)
{
    QColor const colour(200, 60, 30);
    QColor const bars(Qt::magenta);
    showColourLive(colour);
    QRect const picture(16, 69, 608, 342);

    std::vector<QImage> shots;
    for (auto const& [name, make] : kinds()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ILiveRenderer> const preview(make(core()));
        preview->setBackgroundColor(bars);
        showAtOrigin(preview->widget(), QSize(640, 480));
        QImage shot;
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            shot = live_screen::screenPicture(*preview->widget());
            return !shot.isNull() && channelDistance(shot.pixelColor(320, 240), colour) <= 4 &&
                   shot.pixelColor(320, 30) == bars;
        })) << "the live picture does not reach the screen";

        // The engine outlines the selected layer (here the full-size one) along the picture's edge for the user, a
        // line about two pixels wide; the probes keep three pixels from that edge, inside and out.
        struct Probe
        {
            QPoint at;
            bool inPicture;
        };
        QPoint const in(3, 3);
        for (Probe const p :
             {Probe{picture.topLeft() + in, true}, Probe{picture.bottomRight() - in, true},
              Probe{picture.topLeft() + QPoint(3, -3), false}, Probe{picture.bottomRight() + QPoint(-3, 3), false},
              Probe{picture.topLeft() + QPoint(-3, 3), false}, Probe{picture.bottomRight() + QPoint(3, -3), false},
              Probe{QPoint(8, 240), false}, Probe{QPoint(631, 240), false}, Probe{QPoint(320, 5), false},
              Probe{QPoint(320, 475), false}}) {
            SCOPED_TRACE(testing::PrintToString(p.at.x()) + "," + testing::PrintToString(p.at.y()));
            if (p.inPicture)
                EXPECT_LE(channelDistance(shot.pixelColor(p.at), colour), 4);
            else
                EXPECT_EQ(shot.pixelColor(p.at), bars);
        }
        shots.push_back(shot);
    }

    // The two previews differ at most along the picture's edge, where the scaling of each may blend one pixel.
    ASSERT_EQ(shots.size(), 2u);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (channelDistance(shots[0].pixelColor(x, y), shots[1].pixelColor(x, y)) > 8)
                ++differing;
    EXPECT_LE(differing, 2 * (picture.width() + picture.height()));
}

TEST_F(LivePreviews, AClickOnTheBarsEndsTheEditingWithTheLeftButtonOnly)
{
    showColourLive(QColor(30, 90, 200));
    core::video::ObjectController* const controller = collection()->objectController();
    for (auto const& [name, make] : kinds()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ILiveRenderer> const preview(make(core()));
        showAtOrigin(preview->widget(), QSize(640, 480));
        // Above the picture and its 16-point band: the preview itself takes the click, not the mouse area.
        QPoint const onBars(320, 20);
        controller->startEdit();
        ASSERT_EQ(controller->mode(), core::video::ObjectController::ObjectEditing);
        test_support::pointerClick(preview->widget(), Qt::RightButton, Qt::NoModifier, onBars);
        settle();
        EXPECT_EQ(controller->mode(), core::video::ObjectController::ObjectEditing);
        test_support::pointerClick(preview->widget(), Qt::LeftButton, Qt::NoModifier, onBars);
        settle();
        EXPECT_EQ(controller->mode(), core::video::ObjectController::NoObjectEditing);
    }
}

TEST_F(LivePreviews, TheOverlayLayersFollowTheWidgetsSizeAtOnce)
{
    showColourLive(QColor(30, 90, 200));
    for (auto const& [name, make] : kinds()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ILiveRenderer> const preview(make(core()));
        showAtOrigin(preview->widget(), QSize(640, 480));
        auto* const mouse = preview->widget()->findChild<ui::video::MouseArea*>();
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return mouse->geometry() == QRect(16, 69, 608, 342).adjusted(-16, -16, 16, 16); }));
        preview->widget()->resize(800, 450);
        QRect const band =
            ui::video::livePictureRect(QRect(0, 0, 800, 450), video()->frameSize()).adjusted(-16, -16, 16, 16);
        if (std::string(name) == "painter") {
            // The painter preview places them in its resize handler, before any paint.
            EXPECT_EQ(mouse->geometry(), band);
        }
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return mouse->geometry() == band; }));
    }
}

TEST_F(LivePreviews, AtSixtyFramesTheOpenGLPreviewAsksAtMostThirtyRepaintsASecondAndUploadsNoFrameTwice)
{
    core()->engine()->settings()->video()->setFps(60);
    showColourLive(QColor(90, 200, 30));
    LiveGLRenderer preview(core(), test_support::uiServices());
    showAtOrigin(&preview, QSize(640, 480));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return preview.uploadCount() > 0; }));
    ASSERT_EQ(preview.refusedUploadCount(), 0);

    // Counted on the UI thread as the preview receives them.
    int composed = 0;
    QObject counter;
    QObject::connect(
        collection(), &core::video::box::ICollection::liveFrameRendered, &counter, [&] { ++composed; },
        Qt::QueuedConnection);
    int const requestsBefore = preview.repaintRequestCount();
    int const uploadsBefore = preview.uploadCount();
    QElapsedTimer span;
    span.start();
    QTest::qWait(3000);
    qint64 const elapsed = span.elapsed();
    int const requests = preview.repaintRequestCount() - requestsBefore;
    int const uploads = preview.uploadCount() - uploadsBefore;
    // One request per 28 ms at most, the first of the span included.
    EXPECT_LE(requests, int(elapsed / 28) + 1) << composed << " frames composed in " << elapsed << " ms";
    EXPECT_GT(requests, 0);
    EXPECT_GT(composed, requests) << "the engine did not compose faster than the cap, so the cap was not tried";
    EXPECT_LE(uploads, requests + 1) << "a frame is uploaded only by a paint that a new frame asked for";

    // With the engine still, repaints for other reasons (a new background, a resize) upload nothing and draw the
    // same texture with the new bars.
    root->root->onMainWindowHidden();
    auto last = video()->currentLiveFrame();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        auto const now = video()->currentLiveFrame();
        bool const still = now == last;
        last = now;
        QTest::qWait(150);
        return still;
    }));
    // The last frame may have come within the cap's 28 ms and not be uploaded yet: one paint catches it up.
    preview.grabFramebuffer();
    settle(100);
    int const uploadsWhenStill = preview.uploadCount();
    preview.setBackgroundColor(Qt::cyan);
    QImage shot;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        shot = preview.grabFramebuffer();
        return shot.pixelColor(320, 20) == QColor(Qt::cyan);
    }));
    EXPECT_LE(channelDistance(shot.pixelColor(320, 240), QColor(90, 200, 30)), 4);
    preview.resize(600, 400);
    settle(100);
    preview.update();
    settle(100);
    EXPECT_EQ(preview.uploadCount(), uploadsWhenStill);
}

// The painter preview with a count of its paints.
class CountingLiveRenderer : public LiveRenderer
{
public:
    using LiveRenderer::LiveRenderer;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        LiveRenderer::paintEvent(event);
    }
};

// An empty scene shows its placeholder, whose noise moves five times a second: the engine goes on giving frames at
// its rate, but the preview paints only when the picture has changed, not on every frame.
TEST_F(LivePreviews, ThePainterPreviewOfAnEmptySceneRepaintsOnlyWhenItsPlaceholderMoves)
{
    core()->engine()->settings()->video()->setFps(30);
    auto const layer = onlyLiveLayer();
    ASSERT_TRUE(layer);
    layer->player()->playlist()->clear();
    ASSERT_EQ(layer->player()->playlist()->count(), 0);

    CountingLiveRenderer preview(core(), test_support::uiServices());
    showAtOrigin(&preview, QSize(640, 480));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return preview.paints > 0; }));
    // The engine's own count of the frames it gave, once a second.
    unsigned measured = 0;
    QObject counter;
    QObject::connect(video(), &core::video::ICore::actualFpsUpdated, &counter, [&](unsigned fps) { measured = fps; });
    settle(300);
    int const paintsBefore = preview.paints;
    QElapsedTimer span;
    span.start();
    QTest::qWait(2500);
    qint64 const elapsed = span.elapsed();
    int const paints = preview.paints - paintsBefore;
    EXPECT_GE(measured, 20u) << "the engine did not give frames at its rate, so the preview's share was not tried";
    // One paint per step of the noise, and one more for a step that began within the span.
    EXPECT_LE(paints, int(elapsed / core::video::helpers::kNoiseStepMs) + 2) << measured << " frames a second";
    EXPECT_GT(paints, 0) << "the placeholder's noise no longer moves";
}

// A paint without a new frame (for the controls, the pointer, a window moved over the preview) lays the picture
// scaled for the frame on again: ten repaints in a row scale at most the one frame that may come between them. The
// empty scene's picture changes a few times a second.
TEST_F(LivePreviews, ThePainterPreviewScalesEachFrameOnceHoweverOftenItPaints)
{
    auto const layer = onlyLiveLayer();
    ASSERT_TRUE(layer);
    layer->player()->playlist()->clear();

    CountingLiveRenderer preview(core(), test_support::uiServices());
    showAtOrigin(&preview, QSize(640, 480));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return preview.frameScalings() > 0; }));
    int const paints = preview.paints;
    int const scalings = preview.frameScalings();
    for (int i = 0; i < 10; ++i)
        preview.repaint();
    EXPECT_GE(preview.paints - paints, 10);
    EXPECT_LE(preview.frameScalings() - scalings, 1);
}

TEST_F(LivePreviews, TheOpenGLPreviewStillDrawsAfterItsContextIsMadeAgain)
{
    showColourLive(QColor(200, 200, 30));
    LiveGLRenderer preview(core(), test_support::uiServices());
    preview.setBackgroundColor(Qt::magenta);
    showAtOrigin(&preview, QSize(640, 480));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return preview.uploadCount() > 0; }));
    // The 8 samples asked for are not checked: llvmpipe may grant none, which the preview accepts.

    // Moving the widget into another window makes a new context and runs initializeGL again.
    QWidget host;
    host.setWindowFlag(Qt::FramelessWindowHint);
    host.setGeometry(0, 0, 640, 480);
    preview.setParent(&host);
    preview.setGeometry(0, 0, 640, 480);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    preview.show();
    QImage shot;
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        shot = preview.grabFramebuffer();
        return channelDistance(shot.pixelColor(320, 240), QColor(200, 200, 30)) <= 4 &&
               shot.pixelColor(320, 20) == QColor(Qt::magenta);
    })) << "the preview does not draw after it moved";
    preview.setParent(nullptr);
}

} // namespace
