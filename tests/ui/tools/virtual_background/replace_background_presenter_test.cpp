// The background-replacement panel's presenter on a real engine root without matting weights: what the view is told
// for each mode and background of the followed layer, the green screen's switch and its refusal, the key's set-up,
// the matting quality, and the colour picker that is on exactly while the panel is shown.

#include "ui/tools/virtual_background/replace_background_presenter.h"

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/replace_background_fixture.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace replace_background_presenter_test {

using namespace replace_background_fixture;
using test_support::eventuallyRunningEvents;
using ui::tools::virtual_background::ReplaceBackgroundPresenter;

class ReplaceBackgroundPresenterTest : public ReplaceBackgroundTest
{
protected:
    void make() { presenter = std::make_unique<ReplaceBackgroundPresenter>(&view, &router, &facades()); }
    void releaseViews() override { presenter.reset(); }

    RecordingView view;
    CountingRouter router;
    std::unique_ptr<ReplaceBackgroundPresenter> presenter;
};

// Each mode and background: the name, whether the blur box can be used and is checked, the blur slider, the
// green-screen box.
TEST_F(ReplaceBackgroundPresenterTest, EachModeAndBackgroundShowsItsControls)
{
    struct Row
    {
        char const* what;
        BackgroundMode mode;
        QString path;
        bool useChromaKey;
        QString name;
        bool blurUsable;
        bool blurChecked;
        bool greenScreen;
    };
    Row const rows[] = {
        // Whatever file is set, and the chroma-key flag means nothing in the blur mode.
        {"the blur mode", BackgroundMode::Blur, picture(), true, "No Background", true, true, false},
        {"a library picture", BackgroundMode::Replace, picture(), false, "Sea", true, true, false},
        {"a library clip", BackgroundMode::Replace, clip(), true, "Waves", false, false, true},
        {"no file", BackgroundMode::Replace, QString(), true, "Transparent", false, false, true},
    };
    make();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        presenter->setLayer(0);
        view = RecordingView();
        int const id = idOf(0);
        ASSERT_TRUE(effects().setVirtualBackgroundImage(id, row.path).done());
        ASSERT_TRUE(effects().setVirtualBackgroundMode(id, row.mode).done());
        ASSERT_TRUE(effects().setVirtualBackgroundUseChromaKey(id, row.useChromaKey).done());
        ASSERT_TRUE(effects().setVirtualBackgroundImageBlurred(id, true).done());
        presenter->setLayer(id);
        EXPECT_EQ(view.name, row.name);
        EXPECT_EQ(view.blurUsable, row.blurUsable);
        EXPECT_EQ(view.blurChecked, row.blurChecked);
        EXPECT_EQ(view.blurPowerVisible, row.mode == BackgroundMode::Blur);
        EXPECT_EQ(view.greenScreen(), row.greenScreen);
        EXPECT_EQ(view.greenScreenUsable, row.mode == BackgroundMode::Replace);
        if (row.mode == BackgroundMode::Blur)
            EXPECT_EQ(view.thumbnail.size(), QSize(130, 80)) << "the no-background picture";
        if (row.path == picture() && row.mode == BackgroundMode::Replace) {
            ASSERT_TRUE(eventuallyRunningEvents([&] { return !view.thumbnail.isNull(); }));
            EXPECT_EQ(view.thumbnail.pixelColor(view.thumbnail.rect().center()), QColor(200, 40, 40));
        }
    }
}

// The view follows the engine's changes on a later turn of the loop; a file the library does not know leaves the
// name as it was.
TEST_F(ReplaceBackgroundPresenterTest, FollowsTheEnginesChanges)
{
    keyByColour(0, picture());
    make();
    int const id = idOf(0);
    presenter->setLayer(id);
    ASSERT_EQ(view.name, "Sea");
    QString const elsewhere = QDir::homePath() + QStringLiteral("/elsewhere.png");
    backgrounds_fixture::writePicture(elsewhere, QColor(40, 200, 40));
    ASSERT_TRUE(effects().setVirtualBackgroundImage(id, elsewhere).done());
    ASSERT_TRUE(eventuallyRunningEvents([&] {
        return !view.thumbnail.isNull() &&
               view.thumbnail.pixelColor(view.thumbnail.rect().center()) == QColor(40, 200, 40);
    }));
    EXPECT_EQ(view.name, "Sea");

    ASSERT_TRUE(effects().setVirtualBackgroundImage(id, clip()).done());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view.name == "Waves"; }));
    EXPECT_FALSE(view.blurUsable);

    ASSERT_TRUE(keying().setBlurRadius(id, 3));
    ASSERT_TRUE(keying().setMattingBlurPower(id, 40));
    ASSERT_TRUE(keying().setMattingAlphaDilation(id, -7));
    EXPECT_TRUE(
        eventuallyRunningEvents([&] { return view.contour == 3.0 && view.blurPower == 40 && view.foreground == -7; }));
    EXPECT_EQ(view.blurRange, std::make_pair(0, core::facade::MattingEffectState::maxBlurPower));
    EXPECT_EQ(view.foregroundRange, std::make_pair(core::facade::MattingEffectState::minAlphaDilation,
                                                   core::facade::MattingEffectState::maxAlphaDilation));

    ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Blur).done());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view.name == "No Background"; }));
    EXPECT_TRUE(view.blurPowerVisible);
    EXPECT_FALSE(view.greenScreen());
    EXPECT_FALSE(view.greenScreenUsable);

    // No layer: the view keeps what it showed and hears nothing more of the old one.
    presenter->setLayer(0);
    ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
    settle();
    EXPECT_EQ(view.name, "No Background");
    // The same layer again shows everything anew.
    presenter->setLayer(id);
    EXPECT_EQ(view.name, "Waves");
    EXPECT_TRUE(view.greenScreen());
}

// A thumbnail still being made when the blur mode comes does not cover the blur's picture once it is made.
TEST_F(ReplaceBackgroundPresenterTest, ALateThumbnailLeavesTheBlursPicture)
{
    int const id = idOf(1);
    ASSERT_TRUE(effects().setVirtualBackgroundImage(id, picture()).done());
    ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
    make();
    presenter->setLayer(id);
    ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Blur).done());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view.name == "No Background"; }));
    QImage const blurs = view.thumbnail;
    // Once the file's thumbnail is certainly made, and its news had time to come.
    std::shared_ptr<core::facade::BackgroundThumbnail> const made =
        facades().backgrounds().thumbnailOfFile(picture(), view.thumbnailSize());
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return !made->pixmap().isNull(); }));
    settle();
    EXPECT_EQ(view.thumbnail, blurs);
}

// In the blur mode the green screen switches to the replace mode and on; the box shows checked only once the
// engine's change came back. Off only clears the flag.
TEST_F(ReplaceBackgroundPresenterTest, TheGreenScreenSwitchesToReplaceAndOn)
{
    make();
    int const id = idOf(0);
    presenter->setLayer(id);
    ASSERT_FALSE(view.greenScreen());
    presenter->setIHaveGreenScreen(true);
    EXPECT_FALSE(view.greenScreen()) << "told before the engine's change came back";
    core::facade::VirtualBackgroundState state = effects().virtualBackground(id);
    EXPECT_TRUE(state.useChromaKey);
    EXPECT_EQ(state.mode, BackgroundMode::Replace);
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view.greenScreen(); }));
    EXPECT_TRUE(view.greenScreenUsable);
    EXPECT_EQ(router.replaceReports, 0);

    // While the replacement is off (on, it would fall to the matting, which is missing here).
    ASSERT_TRUE(effects().setVirtualBackgroundEnabled(id, false).done());
    presenter->setIHaveGreenScreen(false);
    state = effects().virtualBackground(id);
    EXPECT_FALSE(state.useChromaKey);
    EXPECT_EQ(state.mode, BackgroundMode::Replace);
    EXPECT_FALSE(state.enabled) << "off does not switch the replacement on";
    EXPECT_TRUE(eventuallyRunningEvents([&] { return !view.greenScreen(); }));
}

// Off while the replacement is on leaves it on portrait matting, which has no weights here: the engine refuses
// (status 2), and the router reports it each time.
TEST_F(ReplaceBackgroundPresenterTest, ARefusalForMissingComponentsGoesToTheRouter)
{
    make();
    int const id = idOf(0);
    keyByColour(0);
    ASSERT_TRUE(effects().setVirtualBackgroundEnabled(id, true).done());
    presenter->setLayer(id);
    ASSERT_TRUE(keying().mattingComponentsMissing());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        presenter->setIHaveGreenScreen(false);
        EXPECT_EQ(router.replaceReports, attempt);
    }
    EXPECT_TRUE(effects().virtualBackground(id).useChromaKey) << "the refusal changed nothing";

    // Without a router the refusal is only not carried out.
    ReplaceBackgroundPresenter alone(&view, nullptr, &facades());
    alone.setLayer(id);
    alone.setIHaveGreenScreen(false);
    EXPECT_TRUE(effects().virtualBackground(id).useChromaKey);
}

// The automatic set-up resets the key (drops the stored result of the last automatic set-up, so that the key sets
// itself up anew), the colour picker does not; either switches the replacement on only while chroma key is used in
// the replace mode.
TEST_F(ReplaceBackgroundPresenterTest, TheSetUpResetsTheKeyOnlyWhenAutomatic)
{
    struct Row
    {
        char const* what;
        chromakey::SetupMode mode;
        bool keyed; // chroma key in the replace mode
        bool reset;
    };
    Row const rows[] = {
        {"auto, keyed", chromakey::SetupMode::Auto, true, true},
        {"picker, keyed", chromakey::SetupMode::ColorPicker, true, false},
        {"auto, blur mode", chromakey::SetupMode::Auto, false, true},
        {"picker, blur mode", chromakey::SetupMode::ColorPicker, false, false},
    };
    QImage screen(64, 40, QImage::Format_ARGB32);
    screen.fill(QColor(20, 200, 40));
    make();
    int const id = idOf(0);
    presenter->setLayer(id);
    ASSERT_TRUE(keying().setAlgorithm(id, chromakey::AlgorithmType::Hsl));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(effects().setVirtualBackgroundEnabled(id, false).done());
        if (row.keyed)
            keyByColour(0);
        else
            ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Blur).done());
        auto const setupable = std::dynamic_pointer_cast<core::video::chromakey::ISetupable>(
            layerAt(0)->chromakey()->currentAlgorithmSettings());
        ASSERT_NE(setupable, nullptr);
        setupable->autosetup(screen);
        presenter->setChromakeySetup(row.mode);
        EXPECT_EQ(keying().chromaKey(id).setupMode, row.mode);
        EXPECT_EQ(setupable->adjustByLastAutosetup(), !row.reset) << "a stored automatic set-up is left";
        EXPECT_EQ(effects().virtualBackground(id).enabled, row.keyed);
        EXPECT_TRUE(eventuallyRunningEvents([&] { return view.setup == row.mode; }));
    }
}

TEST_F(ReplaceBackgroundPresenterTest, TheAlgorithmAndItsSettingsFollowTheKey)
{
    make();
    int const id = idOf(0);
    ASSERT_TRUE(keying().setAlgorithm(id, chromakey::AlgorithmType::Yuv));
    ASSERT_TRUE(keying().setYuvSoftness(id, 30.0));
    presenter->setLayer(id);
    EXPECT_EQ(view.algorithm, chromakey::AlgorithmType::Yuv);
    EXPECT_EQ(view.yuv.softness, 30.0);

    // The view's records reach the engine.
    presenter->setChromakeyYUVSettings({55.0, 12.0});
    core::facade::YuvKeySettings const yuv = keying().yuvSettings(id);
    EXPECT_EQ(yuv.softness, 55.0);
    EXPECT_EQ(yuv.spillReduction, 12.0);
    EXPECT_TRUE(eventuallyRunningEvents([&] { return view.yuv.softness == 55.0 && view.yuv.spillReduction == 12.0; }));

    presenter->setChromakeyAlgorithm(chromakey::AlgorithmType::Hsl);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view.algorithm == chromakey::AlgorithmType::Hsl; }));
    EXPECT_EQ(view.hslCalls, 1) << "the HSL settings came with the algorithm";
    chromakey::hsl::Settings wanted = view.hsl;
    wanted.spillSuppression = !wanted.spillSuppression;
    wanted.shrinkContour = 4;
    wanted.saturation.tolerance = 0.3;
    presenter->setChromakeyHSLSettings(wanted);
    core::facade::HslKeySettings const hsl = keying().hslSettings(id);
    EXPECT_EQ(hsl.spillReduction, wanted.spillSuppression);
    EXPECT_EQ(hsl.shrinkContours, 4);
    EXPECT_EQ(hsl.saturation, wanted.saturation);
    EXPECT_TRUE(eventuallyRunningEvents([&] { return view.hsl.shrinkContour == 4; }));

    presenter->setChromakeyBlurContour(2);
    EXPECT_EQ(keying().chromaKey(id).blurRadius, 2u);
    presenter->setChromakeyBlurContour(-3);
    EXPECT_EQ(keying().chromaKey(id).blurRadius, 0u) << "a negative radius is none";
}

// Quality None changes nothing; any other switches the shared engine, also with no layer followed.
TEST_F(ReplaceBackgroundPresenterTest, TheQualitySwitchesTheSharedEngine)
{
    make();
    core::facade::MattingEngineParams const before = presenter->engineParams();
    EXPECT_EQ(view.quality, before.model);
    presenter->setPortraitMattingQuality(matting::ModelType::None);
    EXPECT_EQ(presenter->engineParams(), before);
    matting::ModelType const other =
        before.model == matting::ModelType::Low ? matting::ModelType::High : matting::ModelType::Low;
    presenter->setPortraitMattingQuality(other);
    EXPECT_EQ(presenter->engineParams().model, other);
    EXPECT_EQ(keying().currentParams().model, other);
}

// The colour picker is on exactly while the panel is shown, on the followed layer only.
TEST_F(ReplaceBackgroundPresenterTest, ThePipetteFollowsTheLayerWhileShown)
{
    make();
    int const first = idOf(0);
    int const second = idOf(1);
    presenter->setLayer(first);
    EXPECT_FALSE(keying().chromaKey(first).pipette) << "hidden";
    presenter->setViewIsVisible(true);
    EXPECT_TRUE(keying().chromaKey(first).pipette);
    presenter->setLayer(second);
    EXPECT_FALSE(keying().chromaKey(first).pipette);
    EXPECT_TRUE(keying().chromaKey(second).pipette);
    presenter->setViewIsVisible(false);
    EXPECT_FALSE(keying().chromaKey(second).pipette);
    presenter->setLayer(first);
    EXPECT_FALSE(keying().chromaKey(first).pipette);
}

// With no layer followed, requests that need one change nothing.
TEST_F(ReplaceBackgroundPresenterTest, WithoutALayerRequestsChangeNothing)
{
    make();
    int const id = idOf(0);
    presenter->setIHaveGreenScreen(true);
    presenter->setBlurSelectedImageEnabled(true);
    presenter->setChromakeyBlurContour(4);
    presenter->setPortraitMattingBlurPower(60);
    presenter->setViewIsVisible(true);
    core::facade::VirtualBackgroundState const state = effects().virtualBackground(id);
    EXPECT_FALSE(state.useChromaKey);
    EXPECT_FALSE(state.backgroundBlurred);
    EXPECT_FALSE(state.enabled);
    EXPECT_NE(keying().chromaKey(id).blurRadius, 4u);
    EXPECT_NE(keying().mattingEffect(id).blurPower, 60);
    EXPECT_FALSE(keying().chromaKey(id).pipette);
}

} // namespace replace_background_presenter_test
