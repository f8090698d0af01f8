// The matting engine's provision in the video engine: made at start from the stored choice, what a user without
// model files gets (the layer's virtual background off, one log line naming the folder the files go into), and the
// choice written back and asked for again at the next start.

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/settings.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

// Both tests build a bare video engine with the software back-end, without the interface or the
// facade. The first puts a layer's effect and virtual background together by hand on the engine's
// provider and follows a failing request through the initializer back to the switch. The second
// changes the choice, waits for it to reach the settings and the store, and reads it back with a
// second engine. Failures and the write-back are delivered by events, so waitFor() has to run
// between a request and its check.
VZ_USE_TEST_MAIN(gui_application);

namespace provision_core_test {

using namespace core::video::portrait_matting;
using core::video::RenderType;
using video_core_test::Engine;
using video_core_test::waitFor;

EngineParams const autoAuto{EngineType::Auto, ModelType::Auto};
// The path of nodes from the root of the settings tree down to the group that holds engine_type
// and model_type.
QStringList const mattingPath{QStringLiteral("application"), QStringLiteral("core"), QStringLiteral("video_core"),
                              QStringLiteral("portrait_matting")};

TEST(MattingInTheVideoCore, WithoutModelFilesTheBackgroundGoesOffAndTheFolderIsLoggedOnce)
{
    std::string const folder = QDir::toNativeSeparators(mac::MPS::weightsFolder()).toStdString();
    int failures = 0;
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        Engine engine(RenderType::Software);
        // The provider does not exist until init(), so anything that needs it has to be built
        // after that call.
        EXPECT_EQ(engine.core->portraitMattingEngineProvider(), nullptr) << "made at start";
        engine.init();
        Settings* const settings = engine.core->portraitMattingSettings();
        auto* const provider = dynamic_cast<SharedEngineProvider*>(engine.core->portraitMattingEngineProvider());
        SharedEngineProviderInitializer* const initializer = engine.core->portraitMattingProviderInitializer();
        ASSERT_TRUE(settings);
        ASSERT_TRUE(provider);
        ASSERT_TRUE(initializer);
        EXPECT_EQ(initializer->currentParams(), (EngineParams{settings->engineType(), settings->modelType()}));
        EXPECT_EQ(initializer->currentParams(), autoAuto) << "a first start";
        QSignalSpy finished(initializer, &SharedEngineProviderInitializer::initializationFinished);

        // A layer's separators and virtual background, on the engine's provider.
        core::video::chromakey::Chromakey chromakey(nullptr);
        Effect effect(provider);
        core::video::virtual_background::VirtualBackground background(nullptr, &chromakey, &effect);
        QSignalSpy failed(&effect, &Effect::initializationFailed);
        background.setMode(core::video::virtual_background::Mode::Blur);
        // enable() accepts the request with 0 although the files are missing, because no facade
        // stands in front to refuse it. The failure arrives later and switches the background off,
        // which is what the wait looks for.
        ASSERT_EQ(background.enable(), 0);
        ASSERT_TRUE(waitFor([&] { return !background.isEnabled(); }, 20000));
        EXPECT_EQ(failed.count(), 1);
        EXPECT_FALSE(effect.isEnabled());
        ASSERT_EQ(finished.count(), 1);
        // Missing files are reported as UnsupportedDevice, the second argument of the signal.
        EXPECT_EQ(finished.at(0).at(1).value<Error>(), Error::UnsupportedDevice);
        EXPECT_TRUE(initializer->lastErrorText().contains(QString::fromStdString(folder)));

        // Asked again: the same failure, not logged again.
        ASSERT_EQ(background.enable(), 0);
        ASSERT_TRUE(waitFor([&] { return !background.isEnabled(); }, 20000));
        // The second request really went through the initializer again, so the single log line
        // counted below is not due to a skipped attempt.
        EXPECT_EQ(finished.count(), 2);
        // Copied out because the spy lives only inside the lambda, while the count is checked
        // after the recording.
        failures = failed.count();
        // The core is taken down while the log is still recorded, so lines written at shutdown
        // count as well.
        engine.core.reset();
    });
    EXPECT_EQ(failures, 2);
    int lines = 0;
    for (auto const& record : records) {
        if (record.text.find("Portrait matting") == std::string::npos)
            continue;
        ++lines;
        EXPECT_NE(record.text.find(folder), std::string::npos) << record.text;
        EXPECT_NE(record.text.find("matting_weights_256_144"), std::string::npos) << record.text;
    }
    EXPECT_EQ(lines, 1);
}

TEST(MattingInTheVideoCore, TheChoiceIsWrittenBackAndAskedForAtTheNextStart)
{
    EngineParams const chosen{EngineType::Mps, ModelType::Speed};
    {
        // The block ends this engine before the next one starts, so the second can know the choice
        // only from what was stored.
        Engine engine(RenderType::Software);
        engine.init();
        SharedEngineProviderInitializer* const initializer = engine.core->portraitMattingProviderInitializer();
        ASSERT_TRUE(initializer);
        // No layer holds an engine: the choice is only recorded, and written back queued.
        initializer->switchEngine(chosen);
        // Still the old value, as no events have run since the switch. The wait below lets the
        // queued write happen.
        EXPECT_EQ(engine.core->portraitMattingSettings()->engineType(), EngineType::Auto);
        ASSERT_TRUE(
            waitFor([&] { return engine.core->portraitMattingSettings()->engineType() == EngineType::Mps; }, 5000));
        EXPECT_EQ(engine.core->portraitMattingSettings()->modelType(), ModelType::Speed);
        test_support::StoredValues stored;
        stored.initFromRootTree(mattingPath);
        // The store keeps names instead of enum numbers: Mps is written as "mps" and Speed as
        // "low_quality". Changing these texts would make choices stored earlier unreadable.
        EXPECT_EQ(stored.stored(QStringLiteral("engine_type")), QVariant(QStringLiteral("mps")));
        EXPECT_EQ(stored.stored(QStringLiteral("model_type")), QVariant(QStringLiteral("low_quality")));
    }
    Engine engine(RenderType::Software);
    engine.init();
    // Only the parameters are compared. No layer asks for an engine here, so none has to be
    // created for the chosen type.
    EXPECT_EQ(engine.core->portraitMattingProviderInitializer()->currentParams(), chosen);
}

} // namespace provision_core_test
