/*
 * Exercises the chroma key settings block and the auto/picker setup control as live, shown
 * widgets. Two fixtures each build a fresh parentless widget, show it and let the event loop
 * settle, and destroy it before the base fixture's teardown. Tests drive the widgets by setters,
 * list picks or clicks, then compare the state read back with what signal spies counted. The rule
 * checked throughout the settings tests is that setters change what is shown in silence, while
 * user input is announced.
 */
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/virtual_background/keying_settings_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/tools/virtual_background/chromakey/hsl/algorithm_settings.h"
#include "ui/tools/virtual_background/chromakey/settings.h"
#include "ui/tools/virtual_background/chromakey/setup_control.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/algorithm_settings.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace keying_settings::chromakey_settings {

using ui::tools::virtual_background::chromakey::AlgorithmType;
using ui::tools::virtual_background::chromakey::Settings;
using ui::tools::virtual_background::chromakey::SetupControl;
using ui::tools::virtual_background::chromakey::SetupMode;
namespace hsl = ui::tools::virtual_background::chromakey::hsl;
namespace yuv = ui::tools::virtual_background::chromakey::yuv;

// Every test gets its own block, so no chosen algorithm or slider value passes from one test to
// the next.
class ChromakeySettingsTest : public KeyingWidgetsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the widget is built and torn down after it is gone, so
        // the widget lives wholly inside its environment.
        KeyingWidgetsTest::SetUp();
        settings = std::make_unique<Settings>(nullptr);
        settings->setFixedWidth(300);
        showTopLevel(settings.get());
        settle();
    }

    void TearDown() override
    {
        settings.reset();
        KeyingWidgetsTest::TearDown();
    }

    // QWidget::isVisible() is true only when every ancestor is shown as well, so these answers
    // mean something only after SetUp has put the block on screen.
    bool hslShown() const { return settings->hslBlock()->isVisible(); }
    bool yuvShown() const { return settings->yuvBlock()->isVisible(); }
    int chosenRow() const { return settings->algorithmChooser()->currentIndex(); }

    // The widget has no Qt parent, which leaves this pointer as its sole owner.
    std::unique_ptr<Settings> settings;
};

TEST_F(ChromakeySettingsTest, ANewBlockShowsNeitherAlgorithmAndAnswersTheDefault)
{
    EXPECT_FALSE(hslShown());
    EXPECT_FALSE(yuvShown());
    // Row -1 is how a combo box says that nothing is chosen. algorithm() still has to give a
    // usable answer then, so the default and the empty chooser are checked side by side.
    EXPECT_EQ(chosenRow(), -1);
    EXPECT_EQ(settings->algorithm(), AlgorithmType::Hsl);
    ui::controls::ComboBox* const chooser = settings->algorithmChooser();
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("YUV"));
    // The number stored with an entry is pinned apart from its text, because the text changes with
    // the language.
    EXPECT_EQ(chooser->itemData(0).toInt(), 0);
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("HSL"));
    EXPECT_EQ(chooser->itemData(1).toInt(), 1);
    EXPECT_EQ(settings->blurContourSlider()->title(), QStringLiteral("Blur contour"));
    EXPECT_EQ(settings->yuvBlock()->spillSlider()->title(), QStringLiteral("Spill suppression"));
    EXPECT_EQ(settings->yuvBlock()->smoothnessSlider()->title(), QStringLiteral("Smoothness"));
}

// Each setAlgorithm on a fresh block, and after YUV was chosen: an algorithm no entry carries leaves the chooser
// and shows the block of what is chosen (HSL, the default, while nothing is).
TEST_F(ChromakeySettingsTest, SetAlgorithmShowsTheBlockOfTheChosenAlgorithm)
{
    struct Case
    {
        char const* what;
        bool yuvFirst;
        AlgorithmType given;
        int row;
        bool hsl, yuv;
    };
    // The entries carry 0 and 1, so 7 matches neither of them.
    auto const unknown = static_cast<AlgorithmType>(7);
    Case const cases[] = {
        {"YUV", false, AlgorithmType::Yuv, 0, false, true},
        {"HSL", false, AlgorithmType::Hsl, 1, true, false},
        {"unknown on a fresh block", false, unknown, -1, true, false},
        {"HSL after YUV", true, AlgorithmType::Hsl, 1, true, false},
        {"unknown after YUV", true, unknown, 0, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the block puts the chooser back at row -1 for each case. The spy below is made
        // afterwards because it has to watch the new object; the one from the previous round is
        // already gone by now.
        settings = std::make_unique<Settings>(nullptr);
        showTopLevel(settings.get());
        QSignalSpy picked(settings.get(), &Settings::algorithmPicked);
        if (c.yuvFirst)
            settings->setAlgorithm(AlgorithmType::Yuv);
        settings->setAlgorithm(c.given);
        // Settling before the checks lets a late announcement arrive, so the zero count below
        // covers delayed emissions too.
        settle();
        EXPECT_EQ(chosenRow(), c.row);
        EXPECT_EQ(hslShown(), c.hsl);
        EXPECT_EQ(yuvShown(), c.yuv);
        EXPECT_EQ(picked.count(), 0);
    }
}

// A pick in the open list shows the block, then announces it, when algorithm() already answers the pick.
TEST_F(ChromakeySettingsTest, PickingAnAlgorithmShowsItsBlockAndAnnouncesIt)
{
    QSignalSpy picked(settings.get(), &Settings::algorithmPicked);
    // Both locals start with the values the test does not expect, so the checks pass only if the
    // handler really ran after the switch to YUV.
    AlgorithmType atDelivery = AlgorithmType::Hsl;
    bool yuvShownAtDelivery = false;
    // Sender and receiver live in one thread, so the handler runs inside the emission and sees the
    // state of that very moment. It also runs for the second pick and overwrites both locals,
    // which is why they are checked before that pick.
    QObject::connect(settings.get(), &Settings::algorithmPicked, settings.get(), [&] {
        atDelivery = settings->algorithm();
        yuvShownAtDelivery = yuvShown();
    });
    chooseRow(settings->algorithmChooser(), 0);
    ASSERT_TRUE(waitFor([&] { return picked.count() == 1; }));
    EXPECT_EQ(atDelivery, AlgorithmType::Yuv);
    EXPECT_TRUE(yuvShownAtDelivery);
    EXPECT_FALSE(hslShown());

    chooseRow(settings->algorithmChooser(), 1);
    ASSERT_TRUE(waitFor([&] { return picked.count() == 2; }));
    EXPECT_EQ(settings->algorithm(), AlgorithmType::Hsl);
    EXPECT_TRUE(hslShown());
    EXPECT_FALSE(yuvShown());
}

TEST_F(ChromakeySettingsTest, ALanguageChangeRenamesTheEntriesAndKeepsTheChoice)
{
    settings->setAlgorithm(AlgorithmType::Yuv);
    // Only the YUV entry gets a new text here. The row must stay 0 through the renaming, so a
    // chooser that is refilled on a language change has to put its choice back.
    test_support::TextsTranslator translator({{QStringLiteral("Chromakey|Algorithm"), QStringLiteral("Verfahren")},
                                              {QStringLiteral("Chromakey|YUV"), QStringLiteral("YUV-Ellipsoid")},
                                              {QStringLiteral("Chromakey|Blur contour"), QStringLiteral("Kante")}});
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(settings->algorithmChooser()->itemText(0), QStringLiteral("YUV-Ellipsoid"));
    EXPECT_EQ(settings->blurContourSlider()->title(), QStringLiteral("Kante"));
    EXPECT_EQ(chosenRow(), 0);
    EXPECT_EQ(settings->algorithm(), AlgorithmType::Yuv);
    EXPECT_TRUE(yuvShown());
    // The translator is local to this test, so it is taken out and the change sent again while the
    // block still exists to take its former texts back.
    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
}

// The YUV sliders show whole numbers, cut toward zero; values beyond the range show at its end.
TEST_F(ChromakeySettingsTest, YuvValuesShowAsWholeNumbers)
{
    struct Case
    {
        yuv::Settings given;
        double softness, spill;
    };
    // 57.9 and 0.99 would become 58 and 1 if rounded, so expecting 57 and 0 tells cutting from
    // rounding. 250 stops at 200 and -3 at 0, the two ends of the range.
    Case const cases[] = {
        {{57.9, 12.3}, 57.0, 12.0},
        {{0.99, 200.0}, 0.0, 200.0},
        {{250.0, -3.0}, 200.0, 0.0},
    };
    settings->setAlgorithm(AlgorithmType::Yuv);
    QSignalSpy changed(settings.get(), &Settings::yuvSettingsChanged);
    for (Case const& c : cases) {
        settings->setYUVSettings(c.given);
        // Comparing doubles exactly works here because the expected values are whole numbers,
        // which a double holds without error.
        EXPECT_EQ(settings->yuvSettings().softness, c.softness) << c.given.softness;
        EXPECT_EQ(settings->yuvSettings().spillReduction, c.spill) << c.given.spillReduction;
        EXPECT_EQ(settings->yuvBlock()->smoothnessSlider()->value(), static_cast<int>(c.softness));
    }
    settle();
    EXPECT_EQ(changed.count(), 0);
}

// A value the engine reports while the user holds the slider does not pull it from under the hand; the HSL
// block's shrink slider has no such guard.
TEST_F(ChromakeySettingsTest, ValuesPushedWhileTheUserHoldsASliderAreDropped)
{
    settings->setBlurContour(2);
    settings->setYUVSettings({40.0, 50.0});
    // setSliderDown puts the slider in the held state without any mouse event. One YUV setter
    // fills two sliders, so both are held to check each of them.
    sliderOf(settings->blurContourSlider())->setSliderDown(true);
    sliderOf(settings->yuvBlock()->smoothnessSlider())->setSliderDown(true);
    sliderOf(settings->yuvBlock()->spillSlider())->setSliderDown(true);
    settings->setBlurContour(4);
    settings->setYUVSettings({90.0, 120.0});
    EXPECT_EQ(settings->blurContour(), 2);
    EXPECT_EQ(settings->yuvSettings().softness, 40.0);
    EXPECT_EQ(settings->yuvSettings().spillReduction, 50.0);
    for (auto* const field :
         {settings->blurContourSlider(), settings->yuvBlock()->smoothnessSlider(), settings->yuvBlock()->spillSlider()})
        sliderOf(field)->setSliderDown(false);
    // The 4 that was dropped above is accepted now, which shows that the guard ends with the hold.
    settings->setBlurContour(4);
    EXPECT_EQ(settings->blurContour(), 4);

    // The field is looked up by type alone, so adding another field of this type to the HSL block
    // could change which one is found.
    auto* const shrink = test_support::descendantOfType<ui::tools::SlideredNumberField>(settings->hslBlock());
    ASSERT_NE(shrink, nullptr);
    sliderOf(shrink)->setSliderDown(true);
    hsl::Settings given;
    given.shrinkContour = 6;
    settings->setHSLSettings(given);
    EXPECT_EQ(settings->hslSettings().shrinkContour, 6);
    sliderOf(shrink)->setSliderDown(false);
}

// Each slider a user moves is announced through its signal, once, and only user moves are.
TEST_F(ChromakeySettingsTest, EachSliderAnnouncesItsUserChanges)
{
    settings->setAlgorithm(AlgorithmType::Yuv);
    settle();
    QSignalSpy blur(settings.get(), &Settings::blurContourChanged);
    QSignalSpy yuvChanged(settings.get(), &Settings::yuvSettingsChanged);
    QSignalSpy hslChanged(settings.get(), &Settings::hslSettingsChanged);
    // The starting values lie away from the ends clicked later: blur goes from 3 to 5, softness
    // from 10 to 200, spill from 20 to 0. A slider already at its end would have nothing to
    // announce.
    settings->setBlurContour(3);
    settings->setYUVSettings({10.0, 20.0});
    settle();
    // Counts cannot be negative, so a sum of zero means that each of the three is zero.
    EXPECT_EQ(blur.count() + yuvChanged.count() + hslChanged.count(), 0) << "setters announce nothing";

    clickSliderEnd(settings->blurContourSlider(), true);
    ASSERT_TRUE(waitFor([&] { return blur.count() == 1; }));
    EXPECT_EQ(settings->blurContour(), 5);

    clickSliderEnd(settings->yuvBlock()->smoothnessSlider(), true);
    // Both YUV sliders report through the same signal, so its count runs on from 1 to 2.
    ASSERT_TRUE(waitFor([&] { return yuvChanged.count() == 1; }));
    EXPECT_EQ(settings->yuvSettings().softness, 200.0);
    clickSliderEnd(settings->yuvBlock()->spillSlider(), false);
    ASSERT_TRUE(waitFor([&] { return yuvChanged.count() == 2; }));
    EXPECT_EQ(settings->yuvSettings().spillReduction, 0.0);
    // waitFor returns as soon as the count is reached; settling and counting again catches a
    // second announcement of the same move.
    settle();
    EXPECT_EQ(blur.count(), 1);
    EXPECT_EQ(hslChanged.count(), 0);

    // The HSL block's changes come through as the block's own.
    settings->setAlgorithm(AlgorithmType::Hsl);
    settle();
    auto* const shrink = test_support::descendantOfType<ui::tools::SlideredNumberField>(settings->hslBlock());
    clickSliderEnd(shrink, true);
    ASSERT_TRUE(waitFor([&] { return hslChanged.count() == 1; }));
    EXPECT_EQ(settings->hslSettings().shrinkContour, 10);
    EXPECT_EQ(yuvChanged.count(), 2);
}

// Same life cycle as the settings fixture, around the setup control.
class SetupControlTest : public KeyingWidgetsTest
{
protected:
    void SetUp() override
    {
        KeyingWidgetsTest::SetUp();
        control = std::make_unique<SetupControl>(nullptr);
        control->setFixedWidth(300);
        showTopLevel(control.get());
        settle();
    }

    void TearDown() override
    {
        control.reset();
        KeyingWidgetsTest::TearDown();
    }

    std::unique_ptr<SetupControl> control;
};

TEST_F(SetupControlTest, TheButtonsShowTheModeTheyAreGiven)
{
    struct Case
    {
        // Kept as a plain int so that a value outside the enum can be listed and printed.
        int mode;
        int autoState, pickerState;
        SetupMode read;
    };
    // The cases share one control, so order matters: mode 5 arrives while the Auto button is lit
    // and has to clear it. Neither button is lit then, yet setup() reads Auto.
    Case const cases[] = {
        {1, 0, 1, SetupMode::ColorPicker},
        {0, 1, 0, SetupMode::Auto},
        {5, 0, 0, SetupMode::Auto},
    };
    for (Case const& c : cases) {
        control->setSetup(static_cast<SetupMode>(c.mode));
        EXPECT_EQ(control->autoButton()->activatedStateId(), c.autoState) << c.mode;
        EXPECT_EQ(control->colorPickerButton()->activatedStateId(), c.pickerState) << c.mode;
        EXPECT_EQ(control->setup(), c.read) << c.mode;
    }
    EXPECT_EQ(control->autoButton()->text(), QStringLiteral("Auto"));
    EXPECT_EQ(control->colorPickerButton()->text(), QStringLiteral("Color Picker"));
    EXPECT_EQ(control->resetButton()->text(), QStringLiteral("Reset"));
    EXPECT_EQ(control->height(), 30);
}

// A click asks for a mode and changes no button by itself; the chosen mode's button still asks again.
TEST_F(SetupControlTest, ClicksAskForAModeWithoutChangingTheButtons)
{
    // With the mode set to Auto beforehand, the first click hits the button that is already lit
    // and the second the one that is not.
    control->setSetup(SetupMode::Auto);
    QSignalSpy picked(control.get(), &SetupControl::setupPicked);
    QSignalSpy reset(control.get(), &SetupControl::resetClicked);

    click(control->autoButton());
    ASSERT_TRUE(waitFor([&] { return picked.count() == 1; }));
    EXPECT_EQ(picked.at(0).at(0).value<SetupMode>(), SetupMode::Auto);

    click(control->colorPickerButton());
    ASSERT_TRUE(waitFor([&] { return picked.count() == 2; }));
    EXPECT_EQ(picked.at(1).at(0).value<SetupMode>(), SetupMode::ColorPicker);
    EXPECT_EQ(control->colorPickerButton()->activatedStateId(), 0);
    EXPECT_EQ(control->autoButton()->activatedStateId(), 1);
    EXPECT_EQ(control->setup(), SetupMode::Auto);

    click(control->resetButton());
    ASSERT_TRUE(waitFor([&] { return reset.count() == 1; }));
    // Reset has its own signal; the pick count staying at 2 shows that it asks for no mode.
    EXPECT_EQ(picked.count(), 2);
}

// The mode travels through queued connections, as the presenter receives it.
TEST_F(SetupControlTest, TheModeCrossesAQueuedConnection)
{
    // Starts at the other mode, so only a delivered signal can end the wait below. A queued call
    // carries a copy of its argument made through Qt's metatype system, which a direct connection
    // does not need.
    SetupMode received = SetupMode::Auto;
    QObject::connect(
        control.get(), &SetupControl::setupPicked, control.get(), [&](SetupMode mode) { received = mode; },
        Qt::QueuedConnection);
    click(control->colorPickerButton());
    ASSERT_TRUE(waitFor([&] { return received == SetupMode::ColorPicker; }));
}

} // namespace keying_settings::chromakey_settings
