// The Vulkan back-end once its device is lost or out of memory, on a lavapipe device of the test's own made to fail
// a submit: the loss is logged once, the context says it is no longer healthy, and every part of the back-end goes
// on being called frame after frame without a crash, a hang or a record per frame.

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/transition/type.h"
#include "platform/metal/device.h"

#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace metal_device_loss_test {

class CountingCallback : public core::media::IVideoSampleCallback
{
public:
    void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const&) override { ++converted; }
    std::atomic<int> converted{0};
};

std::string describe(std::vector<test_support::LogRecord> const& records)
{
    std::string text;
    for (auto const& record : records)
        text += "\n  " + record.level + " " + record.module + ": " + record.text;
    return text;
}

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 120, 40));
    return image;
}

// What one frame of the video thread and the render task thread asks of the back-end: a conversion, a layer
// drawn, a transition, the frame read back and a pixel picked.
struct Frame
{
    core::video::render::IFactory& factory;
    core::video::IPainter& painter;
    core::video::render::ITransitionRenderer& transitions;
    core::video::render::IImageDownloader& downloader;
    core::video::render::IPixelDownloader& pixels;
    core::video::render::IConverter& converter;
    std::shared_ptr<core::media::IVideoSample> source;
    std::shared_ptr<core::media::IVideoSample> target;

    // Whether the frame was read back.
    bool run()
    {
        std::shared_ptr<core::media::IVideoSample> converted(factory.createSample(16, 8, nullptr));
        converter.run(std::make_shared<core::media::ImageSample>(picture(QSize(16, 8))), converted);
        painter.drawSample(QRectF(0, 0, 16, 8), source);
        transitions.run(core::video::transition::Type::Crossfade, target, QRect(), source, source, 0.5);
        auto const* const targetSample = dynamic_cast<core::media::TextureSample*>(target.get());
        pixels.getPixel(QPoint(1, 1), targetSample ? targetSample->texture() : nullptr);
        downloader.startDownloading(target);
        bool const ready = downloader.waitLatestReady(5'000'000'000ull);
        QImage copied;
        downloader.copyLatestReady(copied);
        return ready;
    }
};

// Each result that leaves the device unusable. The submit made to fail is logged once where the device notes it
// and once under "metal_commands" for its command buffer; the frames after it, whose command buffers and textures
// all fail as well, add nothing.
TEST(MetalDeviceLoss, ALostDeviceIsLoggedOnceAndEveryPartGoesOnQuietly)
{
    for (VkResult const result : {VK_ERROR_DEVICE_LOST, VK_ERROR_OUT_OF_DEVICE_MEMORY, VK_ERROR_OUT_OF_HOST_MEMORY}) {
        QString const resultName = platform::metal::resultText(result);
        SCOPED_TRACE(resultName.toStdString());
        auto const device = test_support::newVulkanDevice();
        ASSERT_TRUE(device);
        auto engine = std::make_unique<core::video::metal::RenderEngine>(device);
        std::shared_ptr<core::video::render::IContext> context = engine->createContext(0);
        ASSERT_TRUE(context);
        auto& factory = *context->factory();
        std::shared_ptr<core::media::IVideoSample> const source(factory.createSample(picture(QSize(16, 8))));
        std::shared_ptr<core::media::IVideoSample> const target(factory.createSample(16, 8, nullptr));
        auto* const targetTexture = dynamic_cast<core::media::TextureSample&>(*target).texture();
        std::unique_ptr<core::video::IPainter> const painter(factory.createPainter(targetTexture));
        std::unique_ptr<core::video::render::ITransitionRenderer> const transitions(factory.createTransitionRenderer());
        std::unique_ptr<core::video::render::IImageDownloader> const downloader(factory.createDownloader());
        std::unique_ptr<core::video::render::IPixelDownloader> const pixels(factory.createPixelDownloader());
        CountingCallback callback;
        std::unique_ptr<core::video::render::IConverter> converter(factory.createImageConverter(
            context.get(), core::media::PixelFormat::ARGB32, core::media::YUVColorSpace::Default, &callback));
        ASSERT_TRUE(painter && transitions && downloader && pixels && converter);
        auto const layer = factory.createGpuLayerTransform(context.get());
        core::video::LayerTransform transform;
        transform.gpuLayerTransform = layer.get();
        layer->processOpacity(50, true);
        painter->setLayerTransform(transform);

        Frame frame{factory, *painter, *transitions, *downloader, *pixels, *converter, source, target};
        // Healthy first: every part works.
        auto const healthy = test_support::recordsLoggedBy([&] { EXPECT_TRUE(frame.run()); });
        EXPECT_EQ(describe(healthy), "");
        EXPECT_TRUE(context->isHealthy());
        device->waitIdle();
        int const delivered = callback.converted;
        EXPECT_EQ(delivered, 1);

        // The failing submit is a draw's; the frame after it meets the unusable device everywhere.
        auto const loss = test_support::recordsLoggedBy([&] {
            device->failNextSubmit(result);
            painter->drawSample(QRectF(0, 0, 16, 8), source);
            EXPECT_FALSE(frame.run());
        });
        EXPECT_FALSE(context->isHealthy());
        std::size_t lost = 0, commands = 0;
        for (auto const& record : loss) {
            lost += record.level == "ERROR" && record.text.find("can no longer be used") != std::string::npos;
            commands += record.level == "ERROR" && record.module == "metal_commands";
        }
        EXPECT_EQ(lost, 1u) << describe(loss);
        EXPECT_EQ(commands, 1u) << describe(loss);

        // Later frames add no record at all.
        int const frames = 5;
        auto const later = test_support::recordsLoggedBy([&] {
            for (int i = 0; i < frames; ++i)
                EXPECT_FALSE(frame.run()) << "frame " << i;
            EXPECT_EQ(pixels->getPixel(QPoint(1, 1), targetTexture), QColor(0, 0, 0, 255));
            device->waitIdle();
            converter.reset();
        });
        std::size_t repeated = 0;
        for (auto const& record : later)
            repeated += record.level == "ERROR" || record.level == "WARNING";
        EXPECT_EQ(repeated, 0u) << describe(later);
        EXPECT_EQ(callback.converted, delivered) << "nothing to deliver from a device that converts nothing";
    }
}

} // namespace metal_device_loss_test
