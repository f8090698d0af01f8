// The matting effect on the Vulkan back-end (lavapipe with the validation layer). A layer whose effect is ready but
// makes nothing of its frame (no filter for the context, no matte for the frame) must show its own picture, as it
// does without the effect, not leave its place empty; with the real engine and filters it shows the person sharp
// over its blurred ground. The one-shot background removal holds the shared engine while it lives, and moves the
// picture into a texture, through its effect and back.

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/remove_background_effect.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/vulkan_layer_support.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/libcore/video/portrait_matting/provision_support.h"
#include "tests/support/frame_compare.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace effect_layer_vulkan_test {

using core::video::layer::Layer;
using namespace core::video::portrait_matting;

QColor const targetGrey(100, 100, 100);
QSize const layerFrameSize(160, 90);

// The Vulkan engine with a matting provider of the test's.
class MattingCore : public vulkan_layer_support::VulkanCore
{
public:
    MattingCore(core::video::render::IContext* context, IEngineProvider* provider, QSize size = layerFrameSize)
        : VulkanCore(context, size), m_provider(provider)
    {}
    IEngineProvider* portraitMattingEngineProvider() const override { return m_provider; }

private:
    IEngineProvider* const m_provider;
};

// 40 x 30 of graded colours.
QImage gradedPicture()
{
    QImage picture(QSize(40, 30), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 5, 30 + y * 7, 220 - x * 4));
    }
    return picture;
}

TEST(MattingLayerVulkan, AReadyEffectThatMakesNothingLeavesTheLayersOwnPicture)
{
    vulkan_layer_support::VulkanEngine vulkan;
    ASSERT_NO_FATAL_FAILURE(vulkan.create());
    core::settings::globalSettings()->video()->enableSourceNativeSize(false);
    test_support::TempFolder folder;
    SharedEngineProvider provider;
    {
        MattingCore core(vulkan.context.get(), &provider);
        auto const drawn = [&](Layer& layer) {
            auto const target = vulkan.frame(layerFrameSize, targetGrey);
            EXPECT_TRUE(target);
            EXPECT_TRUE(
                layer.draw(nullptr, target, QRectF(QPointF(0, 0), QSizeF(layerFrameSize)), vulkan.context.get()));
            return vulkan.read(target).convertToFormat(QImage::Format_ARGB32);
        };

        Layer plain(&core, false);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(plain, gradedPicture(), folder));
        QImage const reference = drawn(plain);

        Layer matted(&core, false);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(matted, gradedPicture(), folder));
        matted.portraitMattingEffect()->setEnabled(true);
        ASSERT_TRUE(provider.isWaitingEngine());
        // An engine that mattes picture frames only: a Vulkan frame gets no matte from it.
        provider.share(std::make_shared<provision_support::RedChannelEngine>(), {EngineType::Auto, ModelType::Auto},
                       Error::NoError);
        provision_support::deliverQueuedCalls();
        ASSERT_TRUE(matted.portraitMattingEffect()->isReady());
        QImage const image = drawn(matted);
        test_support::keepPicture(image, QStringLiteral("matting_ready_without_result"));
        ASSERT_EQ(image.size(), reference.size());
        EXPECT_NE(image.pixel(80, 45), QColor(targetGrey).rgb()) << "the layer's place was left empty";
        EXPECT_LE(test_support::largestChannelDifference(image, reference), 2);
        matted.portraitMattingEffect()->setEnabled(false);
    }
    vulkan.release();
}

// The one-shot background removal on the Vulkan back-end holds the shared engine while it lives; without a filter
// for the context it leaves the picture as it was, and its end lets the engine go.
TEST(MattingRemoveBackgroundVulkan, HoldsTheSharedEngineWhileItLivesAndLeavesThePictureWithoutAFilter)
{
    vulkan_layer_support::VulkanEngine vulkan;
    ASSERT_NO_FATAL_FAILURE(vulkan.create());
    SharedEngineProvider provider;
    {
        MattingCore core(vulkan.context.get(), &provider);
        auto engine = std::make_shared<provision_support::RedChannelEngine>();
        std::weak_ptr<provision_support::RedChannelEngine> const watch = engine;
        {
            RemoveBackgroundEffect removal(&core, vulkan.context.get());
            ASSERT_TRUE(provider.isWaitingEngine()) << "it asked for the engine";
            provider.share(engine, {EngineType::Auto, ModelType::Auto}, Error::NoError);
            engine.reset();
            provision_support::deliverQueuedCalls();
            EXPECT_EQ(provider.engineParams(), (EngineParams{EngineType::Auto, ModelType::Auto}));

            QImage const original = gradedPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            auto const frame = std::make_shared<core::media::ImageSample>(original.copy());
            QImage& image = frame->image();
            qint64 const key = image.cacheKey();
            removal.apply(frame, frame->rect(), image);
            EXPECT_EQ(image.cacheKey(), key);
            EXPECT_EQ(image, original);
        }
        EXPECT_TRUE(watch.expired()) << "nobody else held the engine";
        EXPECT_EQ(provider.engineParams(), EngineParams());
    }
    vulkan.release();
}

// An engine that finds the person everywhere, in any frame.
class WholeEngine : public IEngine
{
public:
    std::shared_ptr<IMatte> matte(std::shared_ptr<core::media::IVideoSample> const& sample, QRect const&,
                                  std::shared_ptr<IMatte> const&, core::video::render::IContext*) override
    {
        if (!sample)
            return {};
        QImage mask(4, 4, QImage::Format_Grayscale8);
        mask.fill(255);
        return std::make_shared<CpuMatte>(mask);
    }
};

// Hands back the frame it is given (the picture as it reached the texture), or a frame of one colour of its own.
class PassingFilter : public IFilter
{
public:
    PassingFilter(core::video::render::IContext* context, bool own) : m_context(context), m_own(own) {}

    bool isValid() const override { return true; }
    std::shared_ptr<core::media::IVideoSample> blurBG(std::shared_ptr<core::media::IVideoSample> const&,
                                                      std::shared_ptr<IMatte> const&, QRect const&, unsigned int, int,
                                                      core::video::render::IContext*) override
    {
        return {};
    }
    std::shared_ptr<core::media::IVideoSample> removeBG(std::shared_ptr<core::media::IVideoSample> const& frame,
                                                        std::shared_ptr<IMatte> const&, QRect const&,
                                                        std::shared_ptr<core::media::IVideoSample> const& background,
                                                        int, core::video::render::IContext*) override
    {
        backgroundGiven = background != nullptr;
        if (!m_own)
            return frame;
        QImage solid(frame->size(), QImage::Format_ARGB32_Premultiplied);
        solid.fill(qRgba(0, 120, 0, 255));
        return std::shared_ptr<core::media::IVideoSample>(m_context->factory()->createSample(
            unsigned(solid.width()), unsigned(solid.height()), reinterpret_cast<char const*>(solid.constBits())));
    }

    bool backgroundGiven = true;

private:
    core::video::render::IContext* const m_context;
    bool const m_own;
};

// With an engine and a filter, the picture goes into a texture of the pool, through the effect (Remove, no
// background) and back into the caller's image through the downloader.
TEST(MattingRemoveBackgroundVulkan, ThePictureGoesThroughATextureAndTheEffectAndBack)
{
    vulkan_layer_support::VulkanEngine vulkan;
    ASSERT_NO_FATAL_FAILURE(vulkan.create());
    QImage const original = gradedPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage solid(original.size(), QImage::Format_ARGB32_Premultiplied);
    solid.fill(qRgba(0, 120, 0, 255));
    struct Case
    {
        char const* name;
        bool ownFrame;
        QImage expected;
    };
    Case const cases[] = {{"the frame handed back", false, original}, {"a frame of the filter's", true, solid}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SharedEngineProvider provider;
        MattingCore core(vulkan.context.get(), &provider);
        std::shared_ptr<PassingFilter> filter;
        {
            RemoveBackgroundEffect removal(&core, vulkan.context.get(), [&](core::video::render::IContext* context) {
                filter = std::make_shared<PassingFilter>(context, c.ownFrame);
                return filter;
            });
            provider.share(std::make_shared<WholeEngine>(), {EngineType::Auto, ModelType::Auto}, Error::NoError);
            provision_support::deliverQueuedCalls();

            // A picture in another format is taken as premultiplied ARGB.
            auto const frame =
                std::make_shared<core::media::ImageSample>(original.convertToFormat(QImage::Format_ARGB32));
            QImage& image = frame->image();
            // The downloader reads a frame back a call or more after it started: the picture that comes back may
            // be an earlier call's.
            qint64 const key = image.cacheKey();
            for (int call = 0; call < 3 && image.cacheKey() == key; ++call)
                removal.apply(frame, frame->rect(), image);
            EXPECT_NE(image.cacheKey(), key) << "no picture came back";
            ASSERT_TRUE(filter);
            EXPECT_FALSE(filter->backgroundGiven) << "the background becomes transparent";
            ASSERT_EQ(image.size(), original.size());
            QImage const result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            test_support::keepPicture(result, QStringLiteral("remove_background_vulkan_%1").arg(c.ownFrame));
            EXPECT_EQ(test_support::largestChannelDifference(result, c.expected), 0);
        }
        filter.reset();
    }
    vulkan.release();
}

} // namespace effect_layer_vulkan_test

namespace effect_layer_vulkan_test {

// The real engine (the threshold network: the person is where red passes one half) and the real filters: a layer
// of a red figure over a ground of fine stripes, its background blurred, shows the figure as drawn and the stripes
// smoothed away.
TEST(MattingLayerVulkan, TheRealEngineAndFilterBlurTheGroundAndKeepTheFigure)
{
    ASSERT_NO_FATAL_FAILURE(matting_engine_fixture::installWeights(QStringLiteral("threshold")));
    vulkan_layer_support::VulkanEngine vulkan;
    ASSERT_NO_FATAL_FAILURE(vulkan.create());
    core::settings::globalSettings()->video()->enableSourceNativeSize(false);
    test_support::TempFolder folder;
    SharedEngineProvider provider;
    QSize const size(320, 180);
    {
        MattingCore core(vulkan.context.get(), &provider, size);
        auto const drawn = [&](Layer& layer) {
            auto const target = vulkan.frame(size, targetGrey);
            EXPECT_TRUE(target);
            EXPECT_TRUE(layer.draw(nullptr, target, QRectF(QPointF(0, 0), QSizeF(size)), vulkan.context.get()));
            return vulkan.read(target).convertToFormat(QImage::Format_ARGB32);
        };
        QImage const picture = matting_engine_fixture::redFigure(size);
        Layer matted(&core, false);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(matted, picture, folder));
        auto* const effect = matted.portraitMattingEffect();
        effect->setMode(IEffect::Blur);
        effect->setBlurPower(10);
        effect->setEnabled(true);
        ASSERT_TRUE(provider.isWaitingEngine());
        auto const engine = std::make_shared<mac::MPS>(vulkan.context.get(), mac::MPS::Model::Large);
        ASSERT_TRUE(engine->isValid()) << engine->failureText().toStdString();
        provider.share(engine, {EngineType::Auto, ModelType::Auto}, Error::NoError);
        provision_support::deliverQueuedCalls();
        ASSERT_TRUE(effect->isReady());
        QImage image;
        for (int frame = 0; frame < 3; ++frame)
            image = drawn(matted);
        test_support::keepPicture(image, QStringLiteral("matting_layer_vulkan_blurred"));
        ASSERT_EQ(image.size(), size);
        QPoint const insideFigure(int(size.width() * 0.3), int(size.height() * 0.35));
        EXPECT_EQ(qRed(image.pixel(insideFigure)), 220) << "the figure as drawn";
        EXPECT_EQ(qGreen(image.pixel(insideFigure)), qGreen(picture.pixel(insideFigure)));
        // Across a step of the ground's green (253 to 4 between these two columns) the blur leaves a small one.
        QPoint const beforeStep(219, 150);
        QPoint const afterStep(220, 150);
        ASSERT_GT(std::abs(qGreen(picture.pixel(beforeStep)) - qGreen(picture.pixel(afterStep))), 200);
        EXPECT_LT(std::abs(qGreen(image.pixel(beforeStep)) - qGreen(image.pixel(afterStep))), 40)
            << "the ground is blurred";
        EXPECT_EQ(qAlpha(image.pixel(afterStep)), 255) << "the layer's place was left empty";
        effect->setEnabled(false);
    }
    vulkan.release();
}

} // namespace effect_layer_vulkan_test
