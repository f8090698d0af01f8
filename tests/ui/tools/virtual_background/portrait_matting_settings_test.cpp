/*
 * Drives the portrait-matting settings through their setters and through the pointer, and checks
 * what they read back, announce and lay out. Each test gets a shown widget of fixed width with its
 * ranges already set. Values set by code must raise no signal, while a pick from the list or a
 * click on a slider must raise one, so the tests put signal spies in place before they act.
 * Announcements are waited for, not expected at once.
 */
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/virtual_background/keying_settings_fixture.h"
#include "ui/tools/virtual_background/portrait_matting/settings.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace keying_settings::portrait_matting_settings {

using ui::tools::virtual_background::portrait_matting::ModelType;
using ui::tools::virtual_background::portrait_matting::Settings;

class PortraitMattingSettingsTest : public KeyingWidgetsTest
{
protected:
    void SetUp() override
    {
        KeyingWidgetsTest::SetUp();
        settings = std::make_unique<Settings>(nullptr);
        settings->setFixedWidth(300);
        // The ranges the presenter gives from the matting effect's limits.
        settings->setBlurPowerRange(0, 100);
        // Set before any value, and with a negative lower end, so that a foreground area below
        // zero can be held.
        settings->setForegroundAreaRange(-25, 25);
        showTopLevel(settings.get());
        settle();
    }

    void TearDown() override
    {
        // The widget is destroyed while the base fixture is still set up.
        settings.reset();
        KeyingWidgetsTest::TearDown();
    }

    std::unique_ptr<Settings> settings;
};

TEST_F(PortraitMattingSettingsTest, TheQualityFollowsTheModelTypesItCarries)
{
    EXPECT_EQ(settings->portraitMattingQuality(), 0) << "no entry is current at first";
    ui::controls::ComboBox* const chooser = settings->qualityChooser();
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("High"));
    EXPECT_EQ(chooser->itemText(2), QStringLiteral("Low"));

    struct Step
    {
        int given;
        int read;
    };
    // 0 and values no entry carries leave the entry as it was.
    Step const steps[] = {{0, 0}, {2, 2}, {0, 2}, {9, 2}, {-1, 2}, {3, 3}, {1, 1}};
    QSignalSpy picked(settings.get(), &Settings::qualityPicked);
    for (Step const& step : steps) {
        settings->setPortraitMattingQuality(static_cast<ModelType>(step.given));
        EXPECT_EQ(settings->portraitMattingQuality(), step.read) << step.given;
    }
    // Gives an announcement that is delivered late the chance to arrive before the count is
    // checked.
    settle();
    EXPECT_EQ(picked.count(), 0);
}

TEST_F(PortraitMattingSettingsTest, APickedQualityIsAnnouncedWhenItCanBeRead)
{
    QSignalSpy picked(settings.get(), &Settings::qualityPicked);
    int atDelivery = 0;
    // Reads the quality from inside the signal: a receiver that asks at that moment must already
    // get the new choice, not the previous one.
    QObject::connect(settings.get(), &Settings::qualityPicked, settings.get(),
                     [&] { atDelivery = settings->portraitMattingQuality(); });
    chooseRow(settings->qualityChooser(), 2);
    ASSERT_TRUE(waitFor([&] { return picked.count() == 1; }));
    EXPECT_EQ(atDelivery, static_cast<int>(ModelType::Low));
}

TEST_F(PortraitMattingSettingsTest, ALanguageChangeRenamesTheEntriesAndKeepsTheChoice)
{
    settings->setPortraitMattingQuality(ModelType::High);
    // Each key is the translation context, a bar and the source text. The blur title comes from
    // the Chromakey context, unlike the other two.
    test_support::TextsTranslator translator({{QStringLiteral("VirtualBackground|High"), QStringLiteral("Hoch")},
                                              {QStringLiteral("VirtualBackground|Quality"), QStringLiteral("Güte")},
                                              {QStringLiteral("Chromakey|Blur amount"), QStringLiteral("Weich")}});
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(settings->qualityChooser()->itemText(1), QStringLiteral("Hoch"));
    EXPECT_EQ(settings->qualityChooser()->currentIndex(), 1);
    // The entry at index 1 carries the value 2, so the index and the quality are checked
    // separately.
    EXPECT_EQ(settings->portraitMattingQuality(), 2);
    EXPECT_EQ(settings->blurSlider()->title(), QStringLiteral("Weich"));
    // The translator lives on the stack and the application holds a pointer to it, so it is taken
    // out here. The second language change then makes the widgets read their own texts again.
    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
}

// The sliders take the effect's ranges, the foreground area below zero too, and announce only user changes.
TEST_F(PortraitMattingSettingsTest, TheSlidersTakeTheEffectsRanges)
{
    QSignalSpy blurChanged(settings.get(), &Settings::blurPowerChanged);
    QSignalSpy foregroundChanged(settings.get(), &Settings::foregroundAreaChanged);
    settings->setForegroundArea(-20);
    settings->setBlurPower(35);
    settle();
    EXPECT_EQ(settings->foregroundArea(), -20);
    EXPECT_EQ(settings->blurPower(), 35);
    // Counts cannot be negative, so a sum of zero means that neither signal was sent.
    EXPECT_EQ(blurChanged.count() + foregroundChanged.count(), 0);

    struct Case
    {
        char const* what;
        ui::tools::SlideredNumberField* field;
        bool right;
        int value;
    };
    // The order matters, as each click has to change the value to be announced: the foreground
    // goes from -20 to -25 and then to 25, the blur from 35 to 100 and then to 0.
    Case const cases[] = {
        {"foreground area to its lower end", settings->foregroundSlider(), false, -25},
        {"foreground area to its upper end", settings->foregroundSlider(), true, 25},
        {"blur to its upper end", settings->blurSlider(), true, 100},
        {"blur to its lower end", settings->blurSlider(), false, 0},
    };
    int expectedBlur = 0;
    int expectedForeground = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        bool const blur = c.field == settings->blurSlider();
        (blur ? expectedBlur : expectedForeground) += 1;
        clickSliderEnd(c.field, c.right);
        // Both counts are compared, so a click on one slider that also announced the other would
        // fail.
        ASSERT_TRUE(waitFor(
            [&] { return blurChanged.count() == expectedBlur && foregroundChanged.count() == expectedForeground; }));
        EXPECT_EQ(blur ? settings->blurPower() : settings->foregroundArea(), c.value);
    }
}

// The gap under the blur slider belongs to it: hidden, the foreground slider moves up by the slider and the gap.
TEST_F(PortraitMattingSettingsTest, HidingTheBlurSliderTakesItsGapAlong)
{
    QWidget* const chooser = settings->qualityChooser();
    QWidget* const blur = settings->blurSlider();
    QWidget* const foreground = settings->foregroundSlider();
    EXPECT_EQ(chooser->height(), 30);
    // QRect::bottom() is the last row inside the rectangle, hence the 1. A chooser at y 0 and 30
    // high puts the slider at 29 + 1 + 16 = 46.
    EXPECT_EQ(blur->y(), chooser->geometry().bottom() + 1 + 16);
    // No space is left between the two sliders: the 16 below the blur slider is its own bottom
    // margin, which is why it goes when the slider is hidden.
    EXPECT_EQ(foreground->y(), blur->geometry().bottom() + 1);
    EXPECT_EQ(blur->contentsMargins().bottom(), 16);
    int const before = settings->sizeHint().height();
    settings->setBlurPowerVisible(false);
    // Shrinks the widget to its new hint, so that the foreground slider is not placed within the
    // old, larger height.
    settings->adjustSize();
    settle();
    EXPECT_FALSE(blur->isVisible());
    EXPECT_EQ(foreground->y(), chooser->geometry().bottom() + 1 + 16);
    // The slider's hint already includes its bottom margin, so the gap is not subtracted a second
    // time.
    EXPECT_EQ(settings->sizeHint().height(), before - blur->sizeHint().height());
    settings->setBlurPowerVisible(true);
    settle();
    EXPECT_TRUE(blur->isVisible());
}

} // namespace keying_settings::portrait_matting_settings
