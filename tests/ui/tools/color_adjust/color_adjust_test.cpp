// The colour adjustment section on a real engine root, used through the X server as a person uses it: the switch
// and the header turn it on, off, open and fold it; each slider changes the composed frame as the same value set on
// the layer does; switching off and the reset button give the layer its colours back; the sliders follow a change
// made elsewhere; without facades nothing is driven.

#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/color_adjust/color_adjust_fixture.h"
#include "ui/controls/plain_text.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace color_adjust_test {

using Sliders = std::array<int, 6>;

TEST_F(ColorAdjustTest, AFirstStartShowsTheHeaderOffAndAClickOnItTurnsTheAdjustmentOnOpen)
{
    ASSERT_TRUE(stored().isEmpty());
    showPanel();
    EXPECT_EQ(section()->getTitle(), QStringLiteral("Color Adjustment"));
    EXPECT_FALSE(section()->haveContent());
    ASSERT_NE(contentSwitch(), nullptr);
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_FALSE(section()->findChild<QWidget*>(QStringLiteral("toolExpanderArrow"))->isVisible());

    clickHeader();
    waitRolled();
    EXPECT_TRUE(section()->haveContent());
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_TRUE(bodyOpen());
    EXPECT_EQ(sliderValues(), Sliders{});
    EXPECT_EQ(stored(), (QMap<QString, QVariant>{{liveKey(), 1}}));
    EXPECT_EQ(storedRow(), stored()) << "the map is stored at once";
}

// Each slider, clicked at a point of its track, writes its value into the layer's palette with the other five as the
// sliders show them; the frame then is the frame of that palette set on the layer directly, and differs from the
// frame without adjustment.
TEST_F(ColorAdjustTest, EachSliderChangesTheComposedFrameAsTheLayersPaletteDoes)
{
    showPanel();
    clickHeader();
    waitRolled();
    ASSERT_TRUE(bodyOpen());
    QImage const plain = settledFrame();
    ASSERT_FALSE(plain.isNull()) << "no frame";

    struct Case
    {
        std::size_t row;
        double share;
    };
    Case const cases[] = {{0, 0.85}, {1, 0.8}, {2, 0.1}, {3, 0.9}, {4, 0.15}, {5, 0.9}};
    for (Case const& c : cases) {
        SCOPED_TRACE(sliderNames()[c.row]);
        ASSERT_TRUE(layers().setPalette(layerId, LayerPalette()));
        settle();
        ASSERT_EQ(sliderValues(), Sliders{}) << "the sliders did not follow the reset";
        clickSlider(c.row, c.share);
        std::optional<LayerPalette> const written = layers().palette(layerId);
        ASSERT_TRUE(written);
        LayerPalette expected;
        *valuesOf(expected)[c.row] = slider(c.row)->value();
        EXPECT_EQ(*written, expected) << "only the clicked value moves";
        EXPECT_GT(std::abs(slider(c.row)->value()), 100) << "the click landed near the middle of the track";
        QImage const byPanel = settledFrame();
        ASSERT_FALSE(byPanel.isNull());
        EXPECT_NE(test_support::firstDifferentPixel(plain, byPanel), -1) << "the value changed nothing";

        ASSERT_TRUE(layers().setPalette(layerId, LayerPalette()));
        EXPECT_EQ(test_support::firstDifferentPixel(plain, settledFrame()), -1);
        ASSERT_TRUE(layers().setPalette(layerId, expected));
        EXPECT_EQ(test_support::firstDifferentPixel(byPanel, settledFrame()), -1)
            << "the panel's frame is not the palette's";
    }

    // A second slider writes all six as they stand, the first one's value included, and keeps the greyscale.
    LayerPalette grey;
    grey.greyscale = true;
    grey.brightness = 40;
    ASSERT_TRUE(layers().setPalette(layerId, grey));
    settle();
    clickSlider(3, 0.75);
    LayerPalette both = grey;
    both.red = slider(3)->value();
    EXPECT_EQ(layers().palette(layerId), both);
}

TEST_F(ColorAdjustTest, SwitchingOffGivesTheLayerItsColoursBackAndOnAgainStartsAtZero)
{
    showPanel();
    clickSwitch();
    waitRolled();
    ASSERT_TRUE(section()->haveContent());
    clickSlider(0, 0.9);
    LayerPalette tinted = *layers().palette(layerId);
    ASSERT_NE(tinted.brightness, 0);
    tinted.greyscale = true;
    ASSERT_TRUE(layers().setPalette(layerId, tinted));
    settle();

    clickSwitch();
    waitRolled();
    EXPECT_FALSE(section()->haveContent());
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(content(), nullptr) << "the rows are deleted";
    EXPECT_EQ(layers().palette(layerId), LayerPalette()) << "greyscale included";
    EXPECT_EQ(stored().value(liveKey()), QVariant(0));
    EXPECT_EQ(storedRow(), stored());

    clickSwitch();
    waitRolled();
    EXPECT_TRUE(bodyOpen());
    EXPECT_EQ(sliderValues(), Sliders{});
    EXPECT_EQ(stored().value(liveKey()), QVariant(1));
}

// A palette set elsewhere moves the sliders without the panel writing it back; the reset button gives the layer its
// colours back and the sliders go to 0 with the layer's report.
TEST_F(ColorAdjustTest, TheSlidersFollowTheLayerAndTheResetButtonResetsIt)
{
    showPanel();
    clickHeader();
    waitRolled();
    ASSERT_TRUE(bodyOpen());

    LayerPalette elsewhere;
    elsewhere.brightness = -30;
    elsewhere.contrast = 60;
    elsewhere.saturation = -90;
    elsewhere.red = 120;
    elsewhere.green = -150;
    elsewhere.blue = 255;
    QSignalSpy reports(&layers(), &core::facade::Layers::paletteChanged);
    ASSERT_TRUE(layers().setPalette(layerId, elsewhere));
    settle(50);
    EXPECT_EQ(sliderValues(), (Sliders{-30, 60, -90, 120, -150, 255}));
    EXPECT_EQ(reports.size(), 1) << "the panel wrote the palette back";

    ASSERT_NE(resetButton(), nullptr);
    EXPECT_TRUE(resetButton()->isVisible()) << "the reset button shows while the section is open";
    click(resetButton());
    EXPECT_EQ(layers().palette(layerId), LayerPalette());
    EXPECT_EQ(sliderValues(), Sliders{});
    EXPECT_EQ(stored().value(liveKey()), QVariant(1)) << "the reset leaves the adjustment on";
}

TEST_F(ColorAdjustTest, FoldingStoresTwoAndHidesTheResetButton)
{
    showPanel();
    clickHeader();
    waitRolled();
    ASSERT_TRUE(bodyOpen());
    clickHeader();
    waitRolled();
    EXPECT_TRUE(section()->haveContent());
    EXPECT_FALSE(bodyOpen());
    EXPECT_FALSE(resetButton()->isVisible());
    EXPECT_EQ(stored().value(liveKey()), QVariant(2));
    EXPECT_EQ(storedRow(), stored());
    clickHeader();
    waitRolled();
    EXPECT_TRUE(bodyOpen());
    EXPECT_TRUE(resetButton()->isVisible());
    EXPECT_EQ(stored().value(liveKey()), QVariant(1));
}

// Another layer of the same scene selected keeps the rows where they are, bound to that layer now.
TEST_F(ColorAdjustTest, AnotherLayerOfTheSceneTakesTheRowsOver)
{
    int const second = layers().addLayer(live->id());
    ASSERT_NE(second, 0);
    LayerPalette own;
    own.green = -120;
    ASSERT_TRUE(layers().setPalette(second, own));
    showPanel();
    clickHeader();
    waitRolled();
    QWidget* const rows = content();
    ASSERT_NE(rows, nullptr);

    ASSERT_TRUE(layers().selectLayer(second));
    settle(100);
    EXPECT_EQ(content(), rows) << "the rows were made anew";
    EXPECT_TRUE(bodyOpen());
    EXPECT_EQ(sliderValues()[4], -120);
    clickSlider(0, 0.9);
    EXPECT_NE(layers().palette(second)->brightness, 0);
    EXPECT_EQ(layers().palette(second)->green, -120);
    EXPECT_EQ(layers().palette(layerId), LayerPalette()) << "the layer selected before is left alone";

    ASSERT_TRUE(layers().selectLayer(layerId));
    settle(100);
    EXPECT_EQ(sliderValues(), Sliders{});
    EXPECT_TRUE(layers().removeLayer(second));
    settle();
}

// The selection in the global scene has a state of its own, apart from the live scene's.
TEST_F(ColorAdjustTest, TheGlobalScenesStateIsKeptApartFromTheLiveScenes)
{
    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->id(), live->id());
    LayerPtr const over = global->createLayer();
    ASSERT_TRUE(over);
    int overId = 0;
    for (int const id : layers().order(global->id()))
        if (id != 0)
            overId = id;
    ASSERT_NE(overId, 0);
    showPanel();

    ASSERT_TRUE(layers().selectLayer(overId));
    settle(100);
    clickSwitch();
    waitRolled();
    ASSERT_TRUE(section()->haveContent());
    clickSlider(1, 0.9);
    EXPECT_NE(layers().palette(overId)->contrast, 0) << "the global scene's layer is edited";
    EXPECT_EQ(layers().palette(layerId), LayerPalette()) << "the live scene's layer is left alone";
    EXPECT_EQ(stored(), (QMap<QString, QVariant>{{globalKey(), 1}}));

    ASSERT_TRUE(layers().selectLayer(layerId));
    settle(100);
    EXPECT_FALSE(section()->haveContent()) << "the live scene was never switched on";
    ASSERT_TRUE(layers().selectLayer(overId));
    settle(100);
    waitRolled();
    EXPECT_TRUE(bodyOpen());
    EXPECT_EQ(sliderValues()[1], layers().palette(overId)->contrast);
    global->removeLayer(over);
    settle();
}

// A language change gives the header its new title at once, and the rows theirs while they exist; rows made later
// come with the new texts.
TEST_F(ColorAdjustTest, ALanguageChangeRetranslatesTheTitleAndTheRows)
{
    auto const rowTexts = [this] {
        QStringList texts;
        if (QWidget* const rows = content())
            for (auto* const text : rows->findChildren<ui::controls::PlainText*>())
                texts << text->text();
        return texts;
    };
    showPanel();
    test_support::TextsTranslator translator({{"ColorAdjust|Color Adjustment", "Farbanpassung"},
                                              {"ColorAdjust|Brightness", "Helligkeit"},
                                              {"ColorAdjust|Red", "Rot"}});
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    EXPECT_EQ(section()->getTitle(), QStringLiteral("Farbanpassung"));
    clickHeader();
    waitRolled();
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Rot")));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Helligkeit")));

    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
    EXPECT_EQ(section()->getTitle(), QStringLiteral("Color Adjustment"));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Red")));
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("Rot")));
}

// A section built without facades shows its header and drives nothing, however it is clicked.
TEST_F(ColorAdjustTest, WithoutFacadesTheSectionShowsItsHeaderOnly)
{
    QSignalSpy reports(&layers(), &core::facade::Layers::paletteChanged);
    showPanel(nullptr, services());
    EXPECT_EQ(section()->getTitle(), QStringLiteral("Color Adjustment"));
    clickHeader();
    clickSwitch();
    waitRolled();
    EXPECT_FALSE(section()->haveContent());
    EXPECT_EQ(reports.size(), 0);
    EXPECT_TRUE(stored().isEmpty());
}

} // namespace color_adjust_test
