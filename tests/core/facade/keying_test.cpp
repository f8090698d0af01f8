// The keying facade on a real engine root: its commands reach the layer's chroma key, its settings and its matting
// effect, its signals carry the layer's new values, unknown layers are refused; and the matting engine's state as the
// facade tells it, with the status 2 the virtual background answers where the engine's components are missing.

#include "core/facade/keying.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(gui_application);

namespace keying_facade_test {

using core::facade::BackgroundMode;
using core::facade::ChromaKeyState;
using core::facade::HslFilter;
using core::facade::HslKeySettings;
using core::facade::KeyAlgorithm;
using core::facade::KeySetupMode;
using core::facade::MattingEffectState;
using core::facade::MattingEngineParams;
using core::facade::MattingModel;
using core::facade::MattingOutcome;
using core::facade::YuvKeySettings;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class KeyingFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No weights unless a test puts them in place.
        matting_engine_fixture::installWeights(QString());
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
        scene = boxes->boxByID(sceneId);
        ASSERT_NE(scene, nullptr);
        while (scene->layerCount() < 1)
            ASSERT_TRUE(scene->createLayer());
        layer = scene->layers().at(0);
        layerId = facades.layers().order(sceneId).value(0);
        ASSERT_NE(layerId, 0);
    }

    core::video::chromakey::Chromakey& key() { return *layer->chromakey(); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Keying& keying = facades.keying();
    core::facade::Effects& effects = facades.effects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* scene = nullptr;
    int sceneId = -1;
    LayerPtr layer;
    int layerId = 0;
};

TEST(KeyingFacadeValues, TheDefaultAlgorithmIsHsl)
{
    EXPECT_EQ(core::facade::defaultAlgorithmType(), KeyAlgorithm::Hsl);
}

// Each key command reaches the layer's own key, and chromaKeyChanged names the layer with its new state.
TEST_F(KeyingFacade, KeyCommandsReachTheLayersKey)
{
    QSignalSpy changes(&keying, &core::facade::Keying::chromaKeyChanged);
    ASSERT_TRUE(keying.chromaKey(layerId).valid);

    // A new key picks its colours; the automatic set-up is the other mode.
    EXPECT_EQ(keying.chromaKey(layerId).setupMode, KeySetupMode::ColorPicker);
    ASSERT_TRUE(keying.setSetupMode(layerId, KeySetupMode::Auto));
    EXPECT_EQ(key().setupMode(), core::video::chromakey::SetupMode::autosetup);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).toInt(), layerId);
    EXPECT_EQ(changes.last().at(1).value<ChromaKeyState>().setupMode, KeySetupMode::Auto);
    changes.clear();
    ASSERT_TRUE(keying.setSetupMode(layerId, KeySetupMode::ColorPicker));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(1).value<ChromaKeyState>().setupMode, KeySetupMode::ColorPicker);

    changes.clear();
    ASSERT_TRUE(keying.setPipetteActivated(layerId, true));
    EXPECT_TRUE(key().isPipetteActivated());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(changes.last().at(1).value<ChromaKeyState>().pipette);

    changes.clear();
    ASSERT_TRUE(keying.setBlurRadius(layerId, 3));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(1).value<ChromaKeyState>().blurRadius, 3u);
    // The key keeps its own bound.
    ASSERT_TRUE(keying.setBlurRadius(layerId, 9));
    EXPECT_EQ(keying.chromaKey(layerId).blurRadius, 5u);

    changes.clear();
    ASSERT_TRUE(keying.setAlgorithm(layerId, KeyAlgorithm::Yuv));
    EXPECT_EQ(key().currentAlgorithmType(), core::video::chromakey::AlgorithmType::yuv_ellipsoid);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(1).value<ChromaKeyState>().algorithm, KeyAlgorithm::Yuv);
    EXPECT_TRUE(keying.resetSetupMode(layerId, KeySetupMode::Auto));
}

// The settings of the algorithm in use are read and changed, each change reported with all of them; those of the
// other algorithm are refused.
TEST_F(KeyingFacade, SettingsOfTheAlgorithmInUse)
{
    QSignalSpy hslChanges(&keying, &core::facade::Keying::hslSettingsChanged);
    QSignalSpy yuvChanges(&keying, &core::facade::Keying::yuvSettingsChanged);
    ASSERT_TRUE(keying.setAlgorithm(layerId, KeyAlgorithm::Hsl));
    ASSERT_TRUE(keying.hslSettings(layerId).valid);
    EXPECT_FALSE(keying.yuvSettings(layerId).valid);
    EXPECT_FALSE(keying.setYuvSoftness(layerId, 40));

    HslFilter const hue{0.33, 0.1, 0.05, 0.07};
    ASSERT_TRUE(keying.setHslHueFilter(layerId, hue));
    ASSERT_TRUE(keying.setHslSpillReduction(layerId, true));
    ASSERT_TRUE(keying.setHslShrinkContours(layerId, 2));
    HslFilter const lightness{0.5, 0.4, 0.1, 0.1};
    ASSERT_TRUE(keying.setHslLuminanceFilter(layerId, lightness));
    ASSERT_TRUE(keying.setHslSaturationFilter(layerId, lightness));
    ASSERT_TRUE(hslChanges.wait(5000));
    QCoreApplication::processEvents();
    HslKeySettings const told = hslChanges.last().at(1).value<HslKeySettings>();
    EXPECT_EQ(hslChanges.last().at(0).toInt(), layerId);
    EXPECT_EQ(told.hue, hue);
    EXPECT_EQ(told.luminance, lightness);
    EXPECT_TRUE(told.spillReduction);
    EXPECT_EQ(told.shrinkContours, 2);
    auto const engine =
        std::dynamic_pointer_cast<core::video::chromakey::hsl::ISettings>(key().currentAlgorithmSettings());
    ASSERT_TRUE(engine);
    EXPECT_DOUBLE_EQ(engine->hueFilter().center, 0.33);
    EXPECT_DOUBLE_EQ(engine->hueFilter().width, 0.1);
    EXPECT_DOUBLE_EQ(engine->hueFilter().lowerFalloff, 0.05);
    EXPECT_DOUBLE_EQ(engine->hueFilter().upperFalloff, 0.07);

    // The algorithm changes: the other settings object is watched from then on.
    ASSERT_TRUE(keying.setAlgorithm(layerId, KeyAlgorithm::Yuv));
    EXPECT_FALSE(keying.hslSettings(layerId).valid);
    EXPECT_FALSE(keying.setHslSpillReduction(layerId, false));
    ASSERT_TRUE(keying.setYuvSoftness(layerId, 40));
    ASSERT_TRUE(yuvChanges.wait(5000));
    EXPECT_EQ(yuvChanges.last().at(0).toInt(), layerId);
    EXPECT_TRUE(yuvChanges.last().at(1).value<YuvKeySettings>().valid);
    ASSERT_TRUE(keying.setYuvSpillReduction(layerId, 0.5));
    EXPECT_EQ(
        keying.yuvSettings(layerId).softness,
        std::dynamic_pointer_cast<core::video::chromakey::yuv_ellipsoid::ISettings>(key().currentAlgorithmSettings())
            ->softness());
}

// The matting effect's two powers stay inside their ranges and are reported.
TEST_F(KeyingFacade, MattingPowersAreClampedAndReported)
{
    QSignalSpy changes(&keying, &core::facade::Keying::mattingEffectChanged);
    struct Row
    {
        int blur;
        int dilation;
        int blurSeen;
        int dilationSeen;
    };
    Row const rows[] = {{40, 10, 40, 10}, {150, -40, 100, -25}, {-5, 30, 0, 25}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.blur << ", " << row.dilation);
        ASSERT_TRUE(keying.setMattingBlurPower(layerId, row.blur));
        ASSERT_TRUE(keying.setMattingAlphaDilation(layerId, row.dilation));
        MattingEffectState const state = keying.mattingEffect(layerId);
        EXPECT_EQ(state.blurPower, row.blurSeen);
        EXPECT_EQ(state.alphaDilation, row.dilationSeen);
        EXPECT_EQ(layer->portraitMattingEffect()->blurPower(), row.blurSeen);
    }
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).toInt(), layerId);
}

// Layers that do not exist: every command answers false.
TEST_F(KeyingFacade, UnknownLayersAreRefused)
{
    ASSERT_TRUE(scene->createLayer());
    int const removedId = facades.layers().order(sceneId).value(1);
    ASSERT_GT(removedId, 0);
    LayerPtr const held = scene->layers().at(1);
    ASSERT_TRUE(keying.chromaKey(removedId).valid);
    scene->removeLayer(held);
    for (int const id : {0, -1, 1 << 20, removedId}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(keying.chromaKey(id).valid);
        EXPECT_FALSE(keying.hslSettings(id).valid);
        EXPECT_FALSE(keying.mattingEffect(id).valid);
        EXPECT_FALSE(keying.setSetupMode(id, KeySetupMode::ColorPicker));
        EXPECT_FALSE(keying.setAlgorithm(id, KeyAlgorithm::Yuv));
        EXPECT_FALSE(keying.setMattingBlurPower(id, 3));
    }
    EXPECT_EQ(held->chromakey()->setupMode(), core::video::chromakey::SetupMode::picker);
    EXPECT_EQ(held->chromakey()->currentAlgorithmType(), core::video::chromakey::AlgorithmType::hsl_keying);
}

// Without the matting weights, a change that would leave the background on with the matting effect separating is
// refused with 2 and changes nothing; chroma key and an unblurred blur mode need no engine.
TEST_F(KeyingFacade, WithoutWeightsTheMattingConfigurationsAreRefused)
{
    EXPECT_TRUE(keying.mattingComponentsMissing());
    EXPECT_TRUE(keying.missingMattingComponentsText().contains(QStringLiteral("matting_weights_256_144")));
    struct Row
    {
        char const* name;
        BackgroundMode mode;
        bool chromaKey;
        bool blurred;
        int status;
    };
    Row const rows[] = {
        {"replace by matting", BackgroundMode::Replace, false, false, 2},
        {"blur by matting", BackgroundMode::Blur, false, true, 2},
        {"replace by chroma key", BackgroundMode::Replace, true, true, 0},
        {"blur mode without blur", BackgroundMode::Blur, false, false, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, false).done());
        ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, row.mode).done());
        ASSERT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, row.chromaKey).done());
        ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, row.blurred).done());
        EXPECT_EQ(effects.setVirtualBackgroundEnabled(layerId, true).result, row.status);
        EXPECT_EQ(layer->virtualBackground()->isEnabled(), row.status == 0);
        EXPECT_EQ(layer->portraitMattingEffect()->isEnabled(), false);
    }
    // On by chroma key: leaving it for the matting, or blurring by matting, is refused and keeps the key.
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, false).done());
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, true).done());
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true).done());
    EXPECT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, false).componentsMissing());
    EXPECT_TRUE(layer->virtualBackground()->isUseChromakey());
    EXPECT_TRUE(layer->chromakey()->isEnabled());
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true).done());
    EXPECT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Blur).componentsMissing());
    EXPECT_EQ(layer->virtualBackground()->mode(), core::video::virtual_background::Replace);
}

// Damaged weights are found out by the first creation, which ends in 4: the layer goes off, and switching it on
// again is refused until other weights are put in place, which make the engine.
TEST_F(KeyingFacade, DamagedWeightsAreRefusedOnceTheEngineFailedOnThem)
{
    QSignalSpy finished(&keying, &core::facade::Keying::initializationFinished);
    matting_engine_fixture::installWeights(QStringLiteral("damaged"));
    EXPECT_FALSE(keying.mattingComponentsMissing());
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundUseChromaKey(layerId, false).done());
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true).done());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.last().at(1).value<MattingOutcome>(), MattingOutcome::Failed);
    EXPECT_TRUE(finished.last().at(0).value<MattingEngineParams>().valid);
    for (int i = 0; i < 50 && layer->virtualBackground()->isEnabled(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(layer->virtualBackground()->isEnabled());
    EXPECT_TRUE(keying.mattingComponentsMissing());
    EXPECT_FALSE(keying.missingMattingComponentsText().isEmpty());
    EXPECT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true).componentsMissing());

    finished.clear();
    matting_engine_fixture::installWeights(QStringLiteral("zero-plus"));
    EXPECT_FALSE(keying.mattingComponentsMissing());
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true).done());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.last().at(1).value<MattingOutcome>(), MattingOutcome::Done);
    QCoreApplication::processEvents();
    EXPECT_TRUE(layer->virtualBackground()->isEnabled());
    EXPECT_FALSE(keying.mattingComponentsMissing());
}

// The user's choice of model is what the engine is made with next (or at once): it becomes the parameters being
// made or the current ones; no model is ignored.
TEST_F(KeyingFacade, TheChosenModelIsMadeNext)
{
    keying.switchEngine(MattingModel::Low);
    MattingEngineParams const low{true, MattingModel::Low};
    EXPECT_TRUE(keying.initializingParams() == low || keying.currentParams() == low);
    EXPECT_EQ(keying.isInitializing(), keying.initializingParams().valid);
    MattingEngineParams const before = keying.initializingParams();
    keying.switchEngine(MattingModel::None);
    EXPECT_EQ(keying.initializingParams(), before);
}

} // namespace keying_facade_test
