// The effects panel in the real main window, as a user works it through the X server: the Effects tab of the tool
// bar makes an effect stack object in the live scene and opens its panel; a click on the GIF's tile in its pack puts
// the effect on the stack, marks the tile, shows the selected effects and brings the GIF's colour into the virtual
// camera's frames where its designer placed it; a Ctrl-click adds a second row; a plain click takes every instance
// off, and the frames show the layer's plain colour again.

#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/host_window_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_host_window {

TEST_F(HostWindowTest, ClicksOnTheGifsTileApplyItInTheCameraAddASecondRowAndRemoveEveryInstance)
{
    ColourSpot seen;
    ASSERT_TRUE(cameraShows([](ColourSpot const& spot) { return spot.pixels == 0; }, &seen))
        << "the plain layer shows no GIF colour before: " << seen.pixels;

    EffectsMainWidget* const panel = openEffectsTool();
    ASSERT_NE(panel, nullptr);
    int const stack = panel->manager()->stackObjectId();
    ASSERT_GT(stack, 0);
    core::facade::EffectCatalog& catalog = facades->effectCatalog();
    EXPECT_TRUE(catalog.instances(stack).isEmpty());
    EXPECT_FALSE(panel->selectedEffectsView()->isVisibleTo(panel)) << "a new stack shows only the browser";
    // The GIF went into the catalogue's built-in pack of animated pictures.
    std::optional<core::facade::EffectRecord> const record = catalog.effect(gif);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->categoryType, 12);
    std::optional<core::facade::EffectPackRecord> const pack = catalog.pack(record->packId);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->categoryType, 12);

    QWidget* const tile = gifTile(panel);
    ASSERT_NE(tile, nullptr);
    // Away from the tile's corner buttons.
    QPoint const body(tile->width() / 2, tile->height() / 3);

    ASSERT_TRUE(click(tile, body));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return catalog.instances(stack).size() == 1; }));
    EXPECT_EQ(catalog.instances(stack).front().hash, gif);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return isMarked(panel); })) << "the tile is marked";
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return panel->selectedEffectsView()->isVisibleTo(panel); }));
    ASSERT_TRUE(cameraShows([](ColourSpot const& spot) { return spot.share() > 0.03; }, &seen))
        << "applied: " << seen.pixels << reader->log();
    // Where the designer placed it, in the frame 160 by 90: its corner 0.7 of the width across and 0.45 of the
    // height down, a square 0.3 of the height on each side, filled.
    EXPECT_NEAR(seen.box.left(), 112, 2);
    EXPECT_NEAR(seen.box.top(), 40, 2);
    EXPECT_NEAR(seen.box.width(), 27, 2);
    EXPECT_NEAR(seen.box.height(), 27, 2);
    EXPECT_GT(seen.pixels, seen.box.width() * seen.box.height() * 9 / 10);

    ASSERT_TRUE(click(tile, body, true));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return catalog.instances(stack).size() == 2; }));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return panel->selectedEffectsView()->list()->shownItems().size() == 2;
    })) << "a second row";
    EXPECT_TRUE(isMarked(panel));

    ASSERT_TRUE(click(tile, body));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return catalog.instances(stack).isEmpty(); }))
        << "every instance is taken off";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !isMarked(panel); }));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return !panel->selectedEffectsView()->isVisibleTo(panel);
    })) << "the selected effects go with the last effect";
    EXPECT_TRUE(cameraShows([](ColourSpot const& spot) { return spot.pixels == 0; }, &seen))
        << "removed: " << seen.pixels;
}

} // namespace effects_host_window
