// A layer's virtual background in the whole program, on each back-end stored before the engine root starts: the
// live scene's layer shows a picture of a red figure over a textured ground, its background is blurred and then
// replaced through the effects facade, and gst-launch-1.0 reading the virtual camera (pipewiresrc, on a PipeWire
// session of the test's own, with the camera-extension program the root activates) sees the figure as it is in
// the picture, the ground blurred, then the second picture behind the figure. Each back-end is a suite of its own,
// with its own X server.

#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/video/portrait_matting/program_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace matting_program_camera_test {

using namespace matting_program;
using camera_reader::CameraReader;
using core::facade::BackgroundMode;

class MattingThroughTheCamera : public camera_session::CameraSession
{
protected:
    explicit MattingThroughTheCamera(BackEnd backEnd) : CameraSession("matting"), m_backEnd(backEnd) {}

    void SetUp() override
    {
        matting_engine_fixture::installWeights(QStringLiteral("threshold"));
        storeRenderType(m_backEnd);
        CameraSession::SetUp();
        ASSERT_EQ(root->videoCore()->renderType(), m_backEnd.type) << "the stored back-end was not taken";
        root->onMainWindowShown();

        folder = QDir::homePath() + QStringLiteral("/matting-pictures");
        QDir().mkpath(folder);
        figurePath = folder + QStringLiteral("/figure.png");
        backgroundPath = folder + QStringLiteral("/background.png");
        ASSERT_TRUE(picture.save(figurePath));
        ASSERT_TRUE(secondPicture.save(backgroundPath));

        auto* const collection = root->videoCore()->boxCollection();
        box = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->setPipMode(core::video::pip::FreePip));
        while (box->layerCount() > 1)
            box->removeLayer(box->layers().back());
        if (box->layerCount() == 0) {
            ASSERT_TRUE(box->createLayer());
        }
        layer = box->layers().front();
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        layer->player()->playlist()->clear();
        ASSERT_TRUE(layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::ImageInfo>::create(figurePath)));
        layer->player()->play();
        layerId = facades->layers().order(box->id()).value(0);
        ASSERT_GT(layerId, 0);

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/matting-reader"));
        ASSERT_GT(reader->pid(), 0);
    }

    void TearDown() override
    {
        reader.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    // Waits for a camera frame sent after the call that passes the look (empty text), and keeps the last frame
    // seen as a picture of the state.
    void expectCamera(QString const& state, std::function<QString(QImage const&)> const& look)
    {
        int const from = reader->frames();
        QImage frame;
        QString seen = QStringLiteral("no camera frame");
        bool const shows = test_support::eventuallyRunningEvents(
            [&] {
                if (reader->frames() < from + 3)
                    return false;
                frame = reader->latest();
                seen = frame.isNull() ? QStringLiteral("no camera frame") : look(frame);
                return seen.isEmpty();
            },
            25000);
        if (!frame.isNull())
            test_support::keepPicture(frame,
                                      QStringLiteral("matting_camera_%1_%2").arg(QLatin1String(m_backEnd.name), state));
        EXPECT_TRUE(shows) << state.toStdString() << ": " << seen.toStdString() << " (the layer's matting "
                           << (layer->portraitMattingEffect()->isReady() ? "ready" : "not ready") << "); "
                           << reader->log();
    }

    // The figure as in the picture: its squares' colours within a few levels (the camera's colour conversion), and
    // its contrast kept.
    QString figureSharp(QImage const& frame) const
    {
        Distance const d = distanceFrom(frame, picture, figureInside);
        double const contrast = contrastOf(frame, figureInside) / contrastOf(picture, figureInside);
        if (d.mean > 8 || d.most > 24 || contrast < 0.8)
            return QStringLiteral("the figure is %1 levels off on average, %2 at most, its contrast %3 of the "
                                  "picture's")
                .arg(d.mean)
                .arg(d.most)
                .arg(contrast);
        return {};
    }

    // The ground's contrast against the picture's, on both sides of the figure.
    double groundContrast(QImage const& frame) const
    {
        return std::max(contrastOf(frame, groundLeft) / contrastOf(picture, groundLeft),
                        contrastOf(frame, groundRight) / contrastOf(picture, groundRight));
    }

    void blurThenReplace()
    {
        // The picture as it is first: the ground as sharp as the figure.
        expectCamera(QStringLiteral("picture"), [&](QImage const& frame) {
            QString const sharp = figureSharp(frame);
            if (!sharp.isEmpty())
                return sharp;
            double const ground = groundContrast(frame);
            return ground < 0.8 ? QStringLiteral("the ground's contrast is %1 of the picture's").arg(ground)
                                : QString();
        });

        // At the default blur power: on lavapipe a frame's blur takes longer than the video thread waits for the
        // frame's read-back, and the camera must still get the frames, late.
        core::facade::Effects& effects = facades->effects();
        // The matting effect blurs the layer's own picture in the Blur mode with the background shown blurred.
        ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Blur));
        ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true));
        ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true));
        expectCamera(QStringLiteral("blurred"), [&](QImage const& frame) {
            QString const sharp = figureSharp(frame);
            if (!sharp.isEmpty())
                return sharp;
            double const ground = groundContrast(frame);
            return ground > 0.25 ? QStringLiteral("the ground's contrast is %1 of the picture's").arg(ground)
                                 : QString();
        });
        EXPECT_TRUE(effects.virtualBackground(layerId).enabled) << "the engine was made and kept";

        ASSERT_TRUE(effects.setVirtualBackgroundImage(layerId, backgroundPath));
        ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Replace));
        // The second picture as it is, not blurred.
        ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, false));
        expectCamera(QStringLiteral("replaced"), [&](QImage const& frame) {
            QString const sharp = figureSharp(frame);
            if (!sharp.isEmpty())
                return sharp;
            double const left = shareOf(frame, groundLeft, backgroundLeft, 20);
            double const right = shareOf(frame, groundRight, backgroundRight, 20);
            return left < 0.95 || right < 0.95
                       ? QStringLiteral("the second picture covers %1 of the left ground and %2 of the right")
                             .arg(left)
                             .arg(right)
                       : QString();
        });
        core::facade::VirtualBackgroundState const state = effects.virtualBackground(layerId);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.mode, BackgroundMode::Replace);
    }

    BackEnd const m_backEnd;
    QImage const picture = figurePicture();
    QImage const secondPicture = backgroundPicture();
    QString folder;
    QString figurePath;
    QString backgroundPath;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<core::video::layer::ILayer> layer;
    int layerId = 0;
    std::unique_ptr<CameraReader> reader;
};

struct MattingCameraSoftware : MattingThroughTheCamera
{
    MattingCameraSoftware() : MattingThroughTheCamera(software) {}
};
struct MattingCameraOpenGL : MattingThroughTheCamera
{
    MattingCameraOpenGL() : MattingThroughTheCamera(openGL) {}
};
struct MattingCameraVulkan : MattingThroughTheCamera
{
    MattingCameraVulkan() : MattingThroughTheCamera(vulkan) {}
};

TEST_F(MattingCameraSoftware, TheFigureStaysSharpOverABlurredThenReplacedGround)
{
    blurThenReplace();
}

TEST_F(MattingCameraOpenGL, TheFigureStaysSharpOverABlurredThenReplacedGround)
{
    blurThenReplace();
}

TEST_F(MattingCameraVulkan, TheFigureStaysSharpOverABlurredThenReplacedGround)
{
    blurThenReplace();
}

} // namespace matting_program_camera_test
