// A camera from end to end: the synthetic camera of the capture layer, its session, hub and explorer, the camera
// source in a layer of the live box, and the video engine's software back-end composing the frames a consumer
// receives. The frame counter the camera draws into its pattern is read back from the composed frames.

#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/libcore/video/source/camera_composition_support.h"
#include "tests/support/test_main.h"

#include <QSettings>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(camera_source);

namespace camera_composition_test {

namespace synthetic = platform::capture::synthetic;
using core::media::camera::Explorer;
using core::media::camera::Hub;

QString const kTestCamera = QString::fromLatin1(synthetic::defaultDeviceName);

class CameraCompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        synthetic::reset();
        synthetic::setEnabled(true);
        // The engine root makes the explorer before the video engine, which then hands it its adviser and itself.
        Explorer::initialize();
        engine = std::make_unique<video_core_test::Engine>();
        engine->settings.video()->setFps(30);
        engine->sender.registerStealer(&consumer);
        engine->init();
    }
    void TearDown() override
    {
        engine->core.reset();
        engine->sender.unregisterStealer(&consumer);
        engine.reset();
        Explorer::deinitialize();
        synthetic::setEnabled(false);
    }

    core::video::box::IBox* liveBox() const
    {
        core::video::box::ICollection* const collection = engine->core->boxCollection();
        return collection->boxByID(collection->liveBoxID());
    }

    void show(core::video::box::IBox::LayerPtr const& layer)
    {
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::CameraInfo>::create(kTestCamera)));
        layer->player()->play();
    }

    // The counter of the composed frames moves on: live frames, not one frame shown again.
    void expectLiveCounter()
    {
        ASSERT_TRUE(video_core_test::waitFor([&] { return consumer.counter().has_value(); }, 20000))
            << "no composed frame showed the camera's pattern";
        std::uint32_t const first = *consumer.counter();
        ASSERT_TRUE(
            video_core_test::waitFor([&] { return consumer.counter() && *consumer.counter() > first + 3; }, 20000));
    }

    camera_composition::CounterConsumer consumer;
    std::unique_ptr<video_core_test::Engine> engine;
};

TEST_F(CameraCompositionTest, ALayerShowsTheSyntheticCameraInTheComposedFrame)
{
    Explorer* const explorer = Explorer::instance();
    EXPECT_EQ(explorer->videoCore(), engine->core.get());
    show(liveBox()->activeLayer());
    expectLiveCounter();
    // The adviser chose the capture size of the output's shape.
    EXPECT_EQ(explorer->actualCameraFormat(kTestCamera).resolution, engine->core->frameSize());
}

TEST_F(CameraCompositionTest, TwoLayersOfOneCameraShareOneSession)
{
    Explorer* const explorer = Explorer::instance();
    show(liveBox()->activeLayer());
    show(liveBox()->createLayer());
    ASSERT_TRUE(video_core_test::waitFor([&] { return explorer->userCount(kTestCamera) == 2; }, 20000));
    EXPECT_EQ(explorer->cameraNames().count(kTestCamera), 1);
    expectLiveCounter();
}

// Cameras capture only while the engine renders.
TEST_F(CameraCompositionTest, CamerasStopWithRenderingAndStartAgainWithIt)
{
    Explorer* const explorer = Explorer::instance();
    show(liveBox()->activeLayer());
    expectLiveCounter();
    Hub* const hub = explorer->hub(kTestCamera);
    ASSERT_TRUE(hub);

    engine->core->stopRendering();
    EXPECT_FALSE(explorer->areCamerasEnabled());
    ASSERT_TRUE(video_core_test::waitFor(
        [&] {
            std::uint64_t const before = synthetic::framesProduced(synthetic::defaultDeviceUniqueID);
            video_core_test::spin(200);
            return synthetic::framesProduced(synthetic::defaultDeviceUniqueID) == before;
        },
        20000))
        << "the camera kept capturing";

    long const counted = consumer.counted();
    engine->core->startRendering();
    EXPECT_TRUE(explorer->areCamerasEnabled());
    ASSERT_TRUE(video_core_test::waitFor([&] { return consumer.counted() > counted + 5; }, 20000));
    EXPECT_EQ(explorer->hub(kTestCamera), hub) << "the same hub connected again";
    expectLiveCounter();
}

} // namespace camera_composition_test
