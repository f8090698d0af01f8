/*
 * Pins the colours, state-dependent colour tables and fonts that the ui::controls functions return
 * to literal expected values, so a deliberate change to one of those values has to be repeated
 * here. Two short tests spot-check single results and the hover and disabled accessors of a table.
 * The other three are table-driven: rows pair a function pointer with its expectation, and a loop
 * calls the function and compares. The tests share only the constant list of visual states and two
 * colour helpers, so they can run in any order.
 */
#include "tests/support/test_main.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/palette.h"

#include <QColor>
#include <QFont>

#include <vector>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::State;
using ui::common::VisualState;

// The order is part of the contract: the index into this array is also the index into the expected
// rows of PaletteTableCase. Swapping hover and pressed here would compare hover lookups with the
// pressed colours.
VisualState const visuals[] = {VisualState::normal, VisualState::hover, VisualState::pressed, VisualState::disabled};

// Unlike the table-driven test further down, which looks colours up only through color(State),
// this one also goes through the hover(id) and disabled(id) accessors.
TEST(ControlPaletteTest, TablesGiveEveryStateItsColour)
{
    // Two ids times four visual states gives eight lookups, and all must yield the same grey.
    for (int id : {0, 1})
        for (VisualState visual : visuals)
            EXPECT_EQ(ui::controls::switcherColor().color(State(id, visual)), QColor(QStringLiteral("#ACACAC")));
    // The disabled border is the same for both ids, although their normal borders differ.
    for (int id : {0, 1})
        EXPECT_EQ(ui::controls::comboBoxBorderColors().disabled(id), QColor(QStringLiteral("#EDF6FA")));
    EXPECT_EQ(ui::controls::comboBoxBorderColors().hover(0), QColor(QStringLiteral("#17C0FF")));
    EXPECT_EQ(ui::controls::mainTabButtonBGColors().hover(0), QColor(255, 255, 255, 100));
    // QColor equality includes the colour channels even at alpha 0, so this fully transparent
    // light grey is not equal to Qt::transparent, whose channels are black.
    EXPECT_EQ(ui::controls::dragAndDropMessageColors().disabled(0), QColor(0xE1, 0xE1, 0xE1, 0));
}

TEST(ControlPaletteTest, SingleColoursAndFonts)
{
    EXPECT_EQ(ui::controls::separatorBackgroundColor().alpha(), 0);
    QColor const selected = ui::controls::listSelectedItemBackgroundColor();
    // rgb() leaves the alpha out, reporting it as opaque, so this compares only the colour
    // channels; the translucency is checked separately on the next line.
    EXPECT_EQ(selected.rgb(), QColor(Qt::black).rgb());
    // The tolerance absorbs rounding of the fraction to 8 bits: 15/255 is about 0.0588 and 16/255
    // about 0.0627, so both pass, while 14/255 (0.0549) and 17/255 (0.0667) fail.
    EXPECT_NEAR(selected.alphaF(), 0.06, 0.005);
    EXPECT_EQ(ui::controls::mainWindowTitleShadowColor(), QColor(0, 0, 0, 50));

    QFont copy = ui::controls::mainTabBarFont();
    EXPECT_EQ(copy, ui::controls::mainWindowTitleFont());
    // QFont shares its data implicitly and detaches on write, so the new size stays in this object
    // and the next call must still report 11.
    copy.setPointSize(30);
    EXPECT_EQ(ui::controls::mainTabBarFont().pointSize(), 11) << "callers get copies";
    // The font table below expects the same number, 75, for rows marked bold.
    EXPECT_EQ(ui::controls::youtubeVideoTitleTextFont().weight(), 75);
    // family() returns the requested name, not the font the system resolves it to, so this holds
    // even where Roboto is not installed.
    EXPECT_EQ(ui::controls::youtubeVideoDurationTextFont().family(), QStringLiteral("Roboto"));
}

} // namespace

namespace {

using ui::common::ColorTable;

// Builds an expected colour from "#RRGGBB" plus an alpha from 0 to 255. For example, ("#BCFFA2",
// 50) keeps the green channels and makes them mostly transparent.
QColor paletteHex(char const* hex, int alpha = 255)
{
    // The text arrives as a run-time pointer, so QStringLiteral, which needs a literal, cannot be
    // used. A malformed string gives an invalid QColor, which does not equal a valid one, so a
    // typo shows up as a failed comparison.
    QColor color(QString::fromLatin1(hex));
    // This replaces whatever alpha the string gave, so transparency has to be passed through the
    // argument and not written into the hex text.
    color.setAlpha(alpha);
    return color;
}

struct PaletteColourCase
{
    // Added to the failure messages, because all rows share the same expectation lines and the
    // source position alone would not tell which row failed.
    char const* name;
    // The pointer type fixes the signature: no arguments and a QColor returned by value. A
    // function changed to return a reference would no longer fit in the table.
    QColor (*function)();
    QColor expected;
};

TEST(ControlPaletteTest, EverySingleColourHasItsFixedValue)
{
    PaletteColourCase const cases[] = {
        {"mainWindowHeaderColor", ui::controls::mainWindowHeaderColor, paletteHex("#5CC5EB")},
        {"mainWindowTitleShadowColor", ui::controls::mainWindowTitleShadowColor, paletteHex("#000000", 50)},
        {"windowBackgroundColor", ui::controls::windowBackgroundColor, paletteHex("#FFFFFF")},
        {"plainTextColor", ui::controls::plainTextColor, paletteHex("#989898")},
        {"activePlainTextColor", ui::controls::activePlainTextColor, paletteHex("#595959")},
        {"plainTextDisabledColor", ui::controls::plainTextDisabledColor, paletteHex("#CCCCCC")},
        {"toolsTabBarSelectionColor", ui::controls::toolsTabBarSelectionColor, paletteHex("#5CDA38")},
        {"effectsTabHeaderTextColor", ui::controls::effectsTabHeaderTextColor, paletteHex("#999999")},
        {"menuBackgroundColor", ui::controls::menuBackgroundColor, paletteHex("#FFFFFF")},
        {"menuTextColor", ui::controls::menuTextColor, paletteHex("#707271")},
        {"menuDisabledTextColor", ui::controls::menuDisabledTextColor, paletteHex("#E2E2E2")},
        {"menuSeparatorColor", ui::controls::menuSeparatorColor, paletteHex("#DEEAF0")},
        {"menuSelectorColor", ui::controls::menuSelectorColor, paletteHex("#000000", 15)},
        {"textEditSelectionBackgroundColor", ui::controls::textEditSelectionBackgroundColor, paletteHex("#E4E4E4")},
        {"textEditSelectionColor", ui::controls::textEditSelectionColor, paletteHex("#595959")},
        {"defaultBorderColor", ui::controls::defaultBorderColor, paletteHex("#E4E4E4")},
        {"splitterHandleColor", ui::controls::splitterHandleColor, paletteHex("#E4E4E4")},
        {"splitterHandleHoverColor", ui::controls::splitterHandleHoverColor, paletteHex("#BCBCBC")},
        {"volumeIndicatorBackgroundColor", ui::controls::volumeIndicatorBackgroundColor, paletteHex("#E1E1E1")},
        {"volumeIndicatorActiveColor", ui::controls::volumeIndicatorActiveColor, paletteHex("#8EE96A")},
        {"separatorBackgroundColor", ui::controls::separatorBackgroundColor, QColor(Qt::transparent)},
        {"separatorFillColor", ui::controls::separatorFillColor, paletteHex("#DEEAF0")},
        {"lineEditTextCursorColor", ui::controls::lineEditTextCursorColor, paletteHex("#000000")},
        {"youtubeVideoDurationTextColor", ui::controls::youtubeVideoDurationTextColor, paletteHex("#FFFFFF")},
    };
    // EXPECT is used instead of ASSERT, so one wrong colour does not stop the loop and a single
    // run reports every mismatch.
    for (PaletteColourCase const& test : cases) {
        QColor const value = test.function();
        // Equality also depends on the spec: an HSV colour of the same shade would differ from the
        // RGB expectation. Checking the spec first shows whether a mismatch comes from the
        // representation or from the value.
        EXPECT_EQ(value.spec(), QColor::Rgb) << test.name;
        EXPECT_EQ(value, test.expected) << test.name;
    }
}

// One colour table with its expected rows. id0 needs exactly four entries and id1 either four or
// none, because the loop indexes them without a bounds check.
struct PaletteTableCase
{
    char const* name;
    ColorTable (*function)();
    // Normal, hover, pressed, disabled of state id 0, then of id 1; an empty second row means id 1 is not set.
    std::vector<QColor> id0;
    std::vector<QColor> id1;
};

// Expected row for a state id whose colour does not change with the visual state.
std::vector<QColor> paletteAll(QColor const& color)
{
    return {color, color, color, color};
}

TEST(ControlPaletteTest, EveryTableHasItsColoursPerStateId)
{
    QColor const white = paletteHex("#FFFFFF");
    // Leave the second row empty only if the table sets nothing for id 1. lineEditTextColors shows
    // why equal rows are still written out: falling back to the first entry would expect #595959
    // for id 1 disabled, but the table holds #8E8E8E.
    PaletteTableCase const cases[] = {
        {"mainTabBarTextColors",
         ui::controls::mainTabBarTextColors,
         {white, white, paletteHex("#5CC5EB"), white},
         paletteAll(paletteHex("#5CC5EB"))},
        {"mainTabButtonBGColors",
         ui::controls::mainTabButtonBGColors,
         {paletteHex("#FFFFFF", 0), paletteHex("#FFFFFF", 100), white, paletteHex("#FFFFFF", 0)},
         paletteAll(white)},
        {"videoBoxIlluminationColors",
         ui::controls::videoBoxIlluminationColors,
         {paletteHex("#BCFFA2", 0), paletteHex("#BCFFA2"), paletteHex("#FFD36D"), paletteHex("#BCFFA2", 0)},
         {}},
        {"videoBoxPlusColors", ui::controls::videoBoxPlusColors, paletteAll(paletteHex("#CCD2D3")), {}},
        {"videoBoxBGPlusColors",
         ui::controls::videoBoxBGPlusColors,
         {paletteHex("#BCFFA2", 0), paletteHex("#BCFFA2", 50), paletteHex("#BCFFA2", 50), paletteHex("#BCFFA2", 0)},
         {}},
        {"toolsTabBarTextColors",
         ui::controls::toolsTabBarTextColors,
         {paletteHex("#595959"), paletteHex("#5CDA38"), paletteHex("#5CDA38"), paletteHex("#595959")},
         paletteAll(paletteHex("#5CDA38"))},
        {"dragAndDropMessageColors",
         ui::controls::dragAndDropMessageColors,
         {paletteHex("#B1B1B1"), paletteHex("#E1E1E1"), paletteHex("#5CDA38"), paletteHex("#E1E1E1", 0)},
         {}},
        {"flatButtonBorderColors",
         ui::controls::flatButtonBorderColors,
         {paletteHex("#CFD2D2"), paletteHex("#9DD6EB"), paletteHex("#9DD6EB"), paletteHex("#EAEBEB")},
         {}},
        {"flatButtonBackgroundColors",
         ui::controls::flatButtonBackgroundColors,
         {paletteHex("#EDEDED"), paletteHex("#DDF3FB"), paletteHex("#C8EDFA"), paletteHex("#F4F4F4")},
         {}},
        {"flatButtonTextColors",
         ui::controls::flatButtonTextColors,
         {paletteHex("#595959"), paletteHex("#595959"), paletteHex("#595959"), paletteHex("#B1B1B1")},
         {}},
        {"textEditBorderColors",
         ui::controls::textEditBorderColors,
         {paletteHex("#F2F2F2"), paletteHex("#9DD6EB"), paletteHex("#9DD6EB"), paletteHex("#F2F2F2")},
         {}},
        {"textEditBackgroundColors",
         ui::controls::textEditBackgroundColors,
         {paletteHex("#F2F2F2"), paletteHex("#F2F2F2"), white, paletteHex("#F2F2F2")},
         {}},
        {"textEditTextColors",
         ui::controls::textEditTextColors,
         {paletteHex("#595959"), paletteHex("#595959"), paletteHex("#595959"), paletteHex("#ACACAC")},
         {}},
        {"textEditPlaceholderTextColors",
         ui::controls::textEditPlaceholderTextColors,
         paletteAll(paletteHex("#B4B4B4")),
         {}},
        {"switcherColor", ui::controls::switcherColor, paletteAll(paletteHex("#ACACAC")),
         paletteAll(paletteHex("#ACACAC"))},
        {"switcherThumbColor", ui::controls::switcherThumbColor, paletteAll(white), paletteAll(white)},
        {"checkBoxTextColors", ui::controls::checkBoxTextColors, paletteAll(paletteHex("#A1A1A1")), {}},
        {"checkBoxThumbCheckedColor", ui::controls::checkBoxThumbCheckedColor, paletteAll(paletteHex("#43C012")), {}},
        {"comboBoxBackgroundColors",
         ui::controls::comboBoxBackgroundColors,
         {white, white, paletteHex("#EDF6FA"), white},
         paletteAll(paletteHex("#EDF6FA"))},
        {"comboBoxBorderColors",
         ui::controls::comboBoxBorderColors,
         {paletteHex("#D0E2EA"), paletteHex("#17C0FF"), paletteHex("#17C0FF"), paletteHex("#EDF6FA")},
         {paletteHex("#17C0FF"), paletteHex("#17C0FF"), paletteHex("#17C0FF"), paletteHex("#EDF6FA")}},
        {"lineEditTextColors",
         ui::controls::lineEditTextColors,
         {paletteHex("#595959"), paletteHex("#595959"), paletteHex("#595959"), paletteHex("#8E8E8E")},
         {paletteHex("#595959"), paletteHex("#595959"), paletteHex("#595959"), paletteHex("#8E8E8E")}},
        {"lineEditPlaceholderTextColors", ui::controls::lineEditPlaceholderTextColors,
         paletteAll(paletteHex("#B4B4B4")), paletteAll(paletteHex("#B4B4B4"))},
        {"lineEditBorderColors",
         ui::controls::lineEditBorderColors,
         {paletteHex("#F2F2F2"), paletteHex("#9DD6EB"), paletteHex("#F2F2F2"), paletteHex("#F2F2F2")},
         paletteAll(paletteHex("#9DD6EB"))},
        {"lineEditBackgroundColors", ui::controls::lineEditBackgroundColors, paletteAll(paletteHex("#F2F2F2")),
         paletteAll(white)},
        {"toolsTabsAudioTextColors",
         ui::controls::toolsTabsAudioTextColors,
         {paletteHex("#BBBBBB"), paletteHex("#5CC5EB"), paletteHex("#37ADD8"), paletteHex("#DDDDDD")},
         {}},
        {"balloonedControlsBackgroundColors",
         ui::controls::balloonedControlsBackgroundColors,
         {paletteHex("#546066"), paletteHex("#4E5A60"), paletteHex("#4E5A60"), paletteHex("#DDDDDD")},
         {}},
        {"balloonedControlsTextColors",
         ui::controls::balloonedControlsTextColors,
         {white, white, white, paletteHex("#DDDDDD")},
         {}},
    };
    for (PaletteTableCase const& test : cases) {
        ColorTable const table = test.function();
        // The bound must match both the length of visuals and the length of a filled row.
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(table.color(State(0, visuals[v])), test.id0[v]) << test.name << " id 0, visual " << v;
            // A table without id 1 answers it with its first entry, id 0 normal.
            QColor const id1 = test.id1.empty() ? test.id0[0] : test.id1[v];
            // For dragAndDropMessageColors, which has no second row, id 1 disabled is expected to
            // be the opaque #B1B1B1 of id 0 normal, not the transparent #E1E1E1 of id 0 disabled.
            EXPECT_EQ(table.color(State(1, visuals[v])), id1) << test.name << " id 1, visual " << v;
        }
    }
}

struct PaletteFontCase
{
    char const* name;
    QFont (*function)();
    char const* family; // null: the application's default family
    // In points; QFont reports -1 here if its size was set in pixels, so such a font would fail
    // the check.
    int pointSize;
    // False means the weight of the default font, whatever that is, not a fixed normal weight.
    bool bold;
};

TEST(ControlPaletteTest, EveryFontHasItsSizeFamilyAndWeight)
{
    PaletteFontCase const cases[] = {
        {"mainWindowTitleFont", ui::controls::mainWindowTitleFont, nullptr, 11, false},
        {"mainTabBarFont", ui::controls::mainTabBarFont, nullptr, 11, false},
        {"newItemNotificationFont", ui::controls::newItemNotificationFont, nullptr, 7, false},
        {"menuFont", ui::controls::menuFont, nullptr, 10, false},
        {"plainFont", ui::controls::plainFont, nullptr, 10, false},
        {"smallPlainFont", ui::controls::smallPlainFont, nullptr, 9, false},
        {"flatButtonFont", ui::controls::flatButtonFont, nullptr, 10, false},
        {"lineEditFont", ui::controls::lineEditFont, nullptr, 10, false},
        {"effectsTabHeaderTextFont", ui::controls::effectsTabHeaderTextFont, nullptr, 8, false},
        {"youtubeVideoTitleTextFont", ui::controls::youtubeVideoTitleTextFont, nullptr, 8, true},
        {"youtubeVideoDescriptionTextFont", ui::controls::youtubeVideoDescriptionTextFont, "Roboto", 8, false},
        {"youtubeVideoDurationTextFont", ui::controls::youtubeVideoDurationTextFont, "Roboto", 8, false},
        {"textEditFont", ui::controls::textEditFont, nullptr, 10, false},
        {"textEditPlaceholderFont", ui::controls::textEditPlaceholderFont, nullptr, 10, false},
    };
    // A default-constructed QFont takes the application's font, so the expectations follow the
    // machine's default instead of a hard-coded family. It is built inside the test because QFont
    // needs the application object to exist first.
    QFont const standard;
    for (PaletteFontCase const& test : cases) {
        QFont const font = test.function();
        EXPECT_EQ(font.pointSize(), test.pointSize) << test.name;
        EXPECT_EQ(font.family(), test.family ? QString::fromLatin1(test.family) : standard.family()) << test.name;
        EXPECT_EQ(font.weight(), test.bold ? 75 : standard.weight()) << test.name;
        // Each call hands out the same font again.
        EXPECT_EQ(test.function(), font) << test.name;
    }
}

} // namespace
