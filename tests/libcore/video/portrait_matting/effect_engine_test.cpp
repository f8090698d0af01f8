// The matting effect with engines: its request through the shared provider (one creation for every layer, a
// request answered at once while the engine lives), the answers of earlier enabled periods ignored, a failed
// request switching it off, and what apply does with the engine and the filter of an enabled period. And the
// program's own engine where no model files are: the layer's virtual background is switched off and the user is
// told which files are missing and where they go.

#include "libcore/misc/storage_location.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/portrait_matting/async_engine_creator.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/portrait_matting/provision_support.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace effect_engine_test {

using namespace core::video::portrait_matting;
using namespace provision_support;

EngineParams const autoAuto{EngineType::Auto, ModelType::Auto};

// 40 x 20: a red square (the "person") of 10 x 10 at (15, 5) over blue.
QImage personPicture()
{
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 5; y < 15; ++y) {
        for (int x = 15; x < 25; ++x)
            picture.setPixel(x, y, qRgb(230, 20, 20));
    }
    return picture;
}

// The filters an effect made, and whether it may make one now.
struct FilterMaker
{
    Effect::FilterMaker function()
    {
        return [this](core::video::render::IContext*) -> std::shared_ptr<IFilter> {
            ++asked;
            if (!available)
                return nullptr;
            made.push_back(std::make_shared<ComposingFilter>());
            return made.back();
        };
    }

    bool available = true;
    int asked = 0;
    std::vector<std::shared_ptr<ComposingFilter>> made;
};

TEST(MattingEffectWithEngine, LayersEnablingBeforeAnyEngineShareOneCreationAndOneEngine)
{
    core::video::render::CpuContext context;
    Creations creations;
    SharedEngineProvider provider;
    AsyncEngineCreator creator(&context, creations.function());
    SharedEngineProviderInitializer initializer(&creator, &provider, autoAuto);
    FilterMaker filters;
    Effect first(&provider, filters.function());
    Effect second(&provider, filters.function());
    QSignalSpy enabled(&first, &Effect::enabledChanged);
    // Held, so that both layers ask while no engine exists yet.
    creations.hold();
    first.setEnabled(true);
    first.setEnabled(true);
    second.setEnabled(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_FALSE(first.isReady());
    creations.letAllThrough();
    ASSERT_TRUE(waitFor([&] { return first.isReady() && second.isReady(); }));
    ASSERT_EQ(creations.built().size(), 1u);

    auto const frame = std::make_shared<core::media::ImageSample>(personPicture());
    EXPECT_TRUE(first.apply(frame, frame->rect(), &context));
    EXPECT_TRUE(second.apply(frame, frame->rect(), &context));
    EXPECT_EQ(creations.built().front()->calls, 2) << "both layers matte with the one engine";

    // A layer enabling while the engine lives is ready at once.
    Effect third(&provider, filters.function());
    third.setEnabled(true);
    EXPECT_TRUE(third.isReady());
    EXPECT_EQ(creations.built().size(), 1u);

    // Every layer let go: the engine goes, and the next enable builds a new one.
    first.setEnabled(false);
    second.setEnabled(false);
    third.setEnabled(false);
    deliverQueuedCalls();
    EXPECT_EQ(provider.engineParams(), EngineParams());
    first.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return first.isReady(); }));
    EXPECT_EQ(creations.started().size(), 2u);
}

TEST(MattingEffectWithEngine, ApplyMattesWithTheEngineAndComposesWithThePeriodsFilter)
{
    core::video::render::CpuContext context;
    ManualProvider provider;
    FilterMaker filters;
    filters.available = false;
    Effect effect(&provider, filters.function());
    auto const frame = std::make_shared<core::media::ImageSample>(personPicture());
    QRect const region(10, 0, 20, 20);

    effect.setEnabled(true);
    ASSERT_EQ(provider.futures.size(), 1u);
    EXPECT_EQ(effect.apply(frame, region, &context), nullptr) << "before the engine";
    auto const engine = std::make_shared<RedChannelEngine>();
    provider.futures[0]->setResult(engine, Error::NoError);
    EXPECT_FALSE(effect.isReady()) << "the answer arrives queued";
    deliverQueuedCalls();
    ASSERT_TRUE(effect.isReady());

    // No filter for the context: nothing, the engine is not asked, and the next frame tries again.
    EXPECT_EQ(effect.apply(frame, region, &context), nullptr);
    EXPECT_EQ(effect.apply(frame, region, &context), nullptr);
    EXPECT_EQ(engine->calls, 0);
    EXPECT_EQ(filters.asked, 2);

    filters.available = true;
    std::shared_ptr<core::media::IVideoSample> const blurred = effect.apply(frame, region, &context);
    ASSERT_TRUE(blurred);
    EXPECT_NE(blurred, frame) << "a frame of the effect's own";
    ASSERT_EQ(filters.made.size(), 1u);
    effect.setBlurPower(80);
    effect.setAlphaDilationPower(-30);
    EXPECT_TRUE(effect.apply(frame, region, &context));
    EXPECT_EQ(filters.made.size(), 1u) << "one filter for the enabled period";
    ComposingFilter& filter = *filters.made.front();
    EXPECT_EQ(filter.sigmas, (std::vector<unsigned int>{37, 80}));
    EXPECT_EQ(filter.adjustments, (std::vector<int>{-4, -25}));
    {
        std::lock_guard<std::mutex> lock(engine->mutex);
        ASSERT_EQ(engine->answers.size(), 2u);
        EXPECT_EQ(engine->regions, (std::vector<QRect>{region, region}));
        EXPECT_EQ(engine->previousAnswers[0], nullptr);
        EXPECT_EQ(engine->previousAnswers[1], engine->answers[0]) << "the last matte is fed back";
        // The mask is the engine's own reading of the region's pixels.
        EXPECT_EQ(engine->answers[0]->mask(), redMask(frame->image(), region));
    }

    // Remove without a background: the person over transparency.
    effect.setMode(IEffect::Remove);
    std::shared_ptr<core::media::IVideoSample> const removed = effect.apply(frame, region, &context);
    auto const* const picture = dynamic_cast<core::media::ImageSample const*>(removed.get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(filter.backgrounds, (std::vector<std::shared_ptr<core::media::IVideoSample>>{nullptr}));
    EXPECT_EQ(qAlpha(picture->image().pixel(20, 10)), 255) << "the person";
    EXPECT_EQ(qAlpha(picture->image().pixel(2, 2)), 0) << "the background";
    EXPECT_EQ(qAlpha(picture->image().pixel(12, 10)), 0) << "the background inside the region";

    // A mode that makes nothing, and a frame the engine cannot matte (its answer is kept, empty, all the same).
    effect.setMode(static_cast<IEffect::FilterMode>(7));
    EXPECT_EQ(effect.apply(frame, region, &context), nullptr);
    effect.setMode(IEffect::Blur);
    EXPECT_EQ(effect.apply(nullptr, region, &context), nullptr);
    EXPECT_TRUE(effect.apply(frame, region, &context));
    {
        std::lock_guard<std::mutex> lock(engine->mutex);
        EXPECT_EQ(engine->previousAnswers.back(), nullptr);
    }

    // A new enabled period makes its own filter.
    effect.setEnabled(false);
    EXPECT_EQ(effect.apply(frame, region, &context), nullptr);
    effect.setEnabled(true);
    provider.futures.back()->setResult(engine, Error::NoError);
    deliverQueuedCalls();
    EXPECT_TRUE(effect.apply(frame, region, &context));
    EXPECT_EQ(filters.made.size(), 2u);
}

TEST(MattingEffectWithEngine, OnlyTheCurrentPeriodsAnswerCounts)
{
    struct Case
    {
        char const* name;
        bool secondBringsEngine;
        bool ready;
        int failures;
    };
    Case const cases[] = {
        {"the second request brings an engine", true, true, 0},
        {"the second request fails", false, false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ManualProvider provider;
        Effect effect(&provider);
        QSignalSpy failed(&effect, &Effect::initializationFailed);
        effect.setEnabled(true);
        effect.setEnabled(false);
        effect.setEnabled(true);
        ASSERT_EQ(provider.futures.size(), 2u);
        // The first period's answer comes late, after the second request: the engine it brings is ignored, and
        // so would be a failure.
        provider.futures[0]->setResult(std::make_shared<RedChannelEngine>(), Error::NoError);
        deliverQueuedCalls();
        EXPECT_FALSE(effect.isReady());
        EXPECT_TRUE(effect.isEnabled());
        provider.futures[1]->setResult(c.secondBringsEngine ? std::make_shared<RedChannelEngine>() : nullptr,
                                       c.secondBringsEngine ? Error::NoError : Error::UnsupportedDevice);
        deliverQueuedCalls();
        EXPECT_EQ(effect.isReady(), c.ready);
        EXPECT_EQ(effect.isEnabled(), c.ready);
        EXPECT_EQ(failed.count(), c.failures);
    }
}

TEST(MattingEffectWithEngine, AFailedRequestIsReportedThenSwitchesTheEffectOff)
{
    ManualProvider provider;
    Effect effect(&provider);
    std::string order;
    QObject::connect(&effect, &Effect::initializationFailed, [&] { order += "failed;"; });
    QObject::connect(&effect, &Effect::enabledChanged, [&] { order += effect.isEnabled() ? "enabled;" : "disabled;"; });
    effect.setEnabled(true);
    provider.futures[0]->setResult(nullptr, Error::UnsupportedDevice);
    deliverQueuedCalls();
    EXPECT_EQ(order, "enabled;failed;disabled;");
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.isReady());

    // A future finished already without an engine is reported in the same order.
    struct FinishedProvider : IEngineProvider
    {
        std::shared_ptr<EngineFuture> answer = createEngineFuture();
        std::shared_ptr<EngineFuture> provideAsync() override { return answer; }
    } finishedProvider;
    finishedProvider.answer->setResult(nullptr, Error::Cancelled);
    Effect third(&finishedProvider);
    order.clear();
    QObject::connect(&third, &Effect::initializationFailed, [&] { order += "failed;"; });
    QObject::connect(&third, &Effect::enabledChanged, [&] { order += third.isEnabled() ? "enabled;" : "disabled;"; });
    third.setEnabled(true);
    deliverQueuedCalls();
    EXPECT_EQ(order, "enabled;failed;disabled;");
}

// The program's engine, where the model files are missing as they are for a user who has not put them in place:
// the layer's virtual background in Blur ends with the engine error, its text and the background off.
TEST(MattingWithoutWeights, TheVirtualBackgroundGoesOffAndTheUserIsToldWhereTheFilesGo)
{
    core::video::render::CpuContext context;
    SharedEngineProvider provider;
    AsyncEngineCreator creator(&context);
    SharedEngineProviderInitializer initializer(&creator, &provider, autoAuto);
    QSignalSpy finished(&initializer, &SharedEngineProviderInitializer::initializationFinished);
    core::video::chromakey::Chromakey chromakey(nullptr);
    Effect effect(&provider);
    core::video::virtual_background::VirtualBackground background(nullptr, &chromakey, &effect);
    QSignalSpy failed(&effect, &Effect::initializationFailed);

    background.setMode(core::video::virtual_background::Mode::Blur);
    ASSERT_EQ(background.enable(), 0);
    EXPECT_TRUE(effect.isEnabled()) << "the blur is the effect's";
    ASSERT_TRUE(waitFor([&] { return !background.isEnabled(); }));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.isReady());
    ASSERT_EQ(finished.count(), 1) << "auto failing is not retried";
    EXPECT_EQ(finished.at(0).at(0).value<EngineParams>(), autoAuto);
    EXPECT_EQ(finished.at(0).at(1).value<Error>(), Error::UnsupportedDevice);
    QString const text = initializer.lastErrorText();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(mac::MPS::weightsFolder()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("matting_weights_256_144"))) << text.toStdString();
    EXPECT_EQ(initializer.currentParams(), autoAuto);
    EXPECT_FALSE(provider.isWaitingEngine());
}

} // namespace effect_engine_test
