// A camera on the OpenGL pipeline (Mesa under the test's own X server): the hub has every frame uploaded and
// converted on the render task thread and keeps the converted texture frame, which the layer draws into the
// composed frame; once stopped the hub takes no frame any more.

#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/camera/preview_renderer.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/libcore/video/source/camera_composition_support.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gl_application);

namespace camera_composition_gl_test {

namespace synthetic = platform::capture::synthetic;
using core::media::camera::Explorer;
using core::media::camera::Hub;

TEST(CameraCompositionOpenGL, TheHubKeepsConvertedTexturesThatTheLayerComposes)
{
    QSettings().clear();
    // The camera's UYVY, which the capture layer calls '2vuy' and hands to the OpenGL pipeline as it is.
    {
        QString const prefix = QStringLiteral("vz/camera_explorer/cameras_settings/%1/")
                                   .arg(QString::fromLatin1(synthetic::defaultDeviceName));
        QSettings settings;
        settings.setValue(prefix + QStringLiteral("video_color_space"), QStringLiteral("VUY2"));
        settings.setValue(prefix + QStringLiteral("video_fps"), 30.0);
        settings.setValue(prefix + QStringLiteral("video_resolution_size"), QSize(1280, 720));
    }
    synthetic::reset();
    synthetic::setEnabled(true);
    Explorer::initialize();
    camera_composition::CounterConsumer consumer;
    {
        video_core_test::Engine engine(core::video::RenderType::OpenGL);
        engine.settings.video()->setFps(30);
        engine.sender.registerStealer(&consumer);
        engine.init();
        ASSERT_EQ(engine.core->renderType(), core::video::RenderType::OpenGL) << "no OpenGL here";

        core::video::box::ICollection* const collection = engine.core->boxCollection();
        auto layer = collection->boxByID(collection->liveBoxID())->activeLayer();
        ASSERT_TRUE(layer);
        QString const name = QString::fromLatin1(synthetic::defaultDeviceName);
        ASSERT_TRUE(layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::CameraInfo>::create(name)));
        layer->player()->play();

        ASSERT_TRUE(video_core_test::waitFor([&] { return consumer.counter().has_value(); }, 30000))
            << "no composed frame showed the camera's pattern";
        std::uint32_t const first = *consumer.counter();
        ASSERT_TRUE(
            video_core_test::waitFor([&] { return consumer.counter() && *consumer.counter() > first + 3; }, 30000));

        Hub* const hub = Explorer::instance()->hub(name);
        ASSERT_TRUE(hub);
        EXPECT_TRUE(hub->isOpenGLPipeline());
        std::shared_ptr<core::media::IVideoSample> const kept = hub->currentSample();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->m_sampleType, core::media::VideoSampleType::Texture) << "the converted frame is kept";

        // The preview renderer shrinks the texture on the GPU and reads it back: the pattern, fitted and centred
        // (1280 x 720 into 400 x 400 is 400 x 225, 87 rows down), still carries a readable counter. A read-back
        // is picked up by the draw after the one that started it.
        {
            std::shared_ptr<core::video::render::IContext> const ui(engine.core->uiContext(),
                                                                    [](core::video::render::IContext*) {});
            core::media::camera::PreviewRenderer renderer(name, ui);
            QImage picture(400, 400, QImage::Format_ARGB32_Premultiplied);
            std::optional<std::uint32_t> counter;
            ASSERT_TRUE(video_core_test::waitFor(
                [&] {
                    picture.fill(Qt::transparent);
                    {
                        // As a view's paint handler has its context current.
                        ui->makeCurrent();
                        QPainter painter(&picture);
                        renderer.draw(painter, picture.rect());
                    }
                    counter = synthetic::readFrameCounter(picture.constScanLine(87), 400, 225,
                                                          std::size_t(picture.bytesPerLine()));
                    // The first draw only starts a read-back; a black picture would read as counter 0.
                    return counter.has_value() && qAlpha(picture.pixel(200, 200)) == 255;
                },
                30000));
            EXPECT_EQ(qAlpha(picture.pixel(200, 86)), 0);
            EXPECT_EQ(qAlpha(picture.pixel(200, 312)), 0);
            EXPECT_EQ(qAlpha(picture.pixel(200, 200)), 255);
        }

        // Stopped: the hub lets go of its frame and takes none of the frames that still come.
        hub->stop();
        EXPECT_FALSE(hub->currentSample());
        EXPECT_FALSE(hub->isOpenGLPipeline());
        std::uint64_t const produced = synthetic::framesProduced(synthetic::defaultDeviceUniqueID);
        ASSERT_TRUE(video_core_test::waitFor(
            [&] { return synthetic::framesProduced(synthetic::defaultDeviceUniqueID) > produced + 5; }, 30000));
        EXPECT_FALSE(hub->currentSample());

        // The layer's painter goes with the engine's contexts still there.
        layer.reset();
        engine.core.reset();
        engine.sender.unregisterStealer(&consumer);
    }
    Explorer::deinitialize();
    synthetic::setEnabled(false);
}

} // namespace camera_composition_gl_test
