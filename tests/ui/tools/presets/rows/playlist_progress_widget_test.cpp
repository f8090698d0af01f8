/*
 * Checks the progress strip of a playlist layer, which shows one bar per item up to ten items and
 * a single slider beyond that. The tests change the playlist or the active item on a real player,
 * send position reports by hand, let the event loop settle and then read the visible bars from
 * left to right. The strip is made only after the first items are in the playlist, so both its
 * initial build and its later rebuilds are covered.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/rows/rows_fixture.h"
#include "ui/common/progress_widget.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/tools/presets/playlist_progress_widget.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

using ui::tools::presets::PlaylistProgressWidget;

// A playlist layer's strip over a real layer, through the layers' facade, 300 pixels wide at 72 DPI.
class PlaylistProgressTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        layer = newLayer();
        ASSERT_TRUE(layer);
        layer->setAsPlaylist(true);
        // A borrowed pointer: the player belongs to the layer and must not be used once the layer
        // is gone.
        player = layer->player();
    }

    void TearDown() override
    {
        // The strip goes first, while the layer it shows still exists; the reverse order has a
        // test of its own.
        strip.reset();
        layer.reset();
        RowsTest::TearDown();
    }

    void makeStrip()
    {
        strip = std::make_unique<PlaylistProgressWidget>(&layers(), layerId(layer));
        strip->resize(300, 30);
        strip->move(200, 300);
        showTopLevel(strip.get());
        settle();
    }

    // The bars left to right, as shown.
    std::vector<ui::common::ProgressWidget*> bars() const
    {
        std::vector<ui::common::ProgressWidget*> found;
        for (auto* const bar : strip->findChildren<ui::common::ProgressWidget*>())
            if (bar->isVisible())
                found.push_back(bar);
        // findChildren gives no left-to-right order and also returns hidden bars, so the visible
        // ones are sorted by their x within the strip. Mapping to the strip keeps this right even
        // if bars sit in nested widgets.
        std::sort(found.begin(), found.end(), [this](auto* a, auto* b) {
            return a->mapTo(strip.get(), QPoint()).x() < b->mapTo(strip.get(), QPoint()).x();
        });
        return found;
    }

    std::vector<double> barProgress() const
    {
        std::vector<double> values;
        for (auto* const bar : bars())
            values.push_back(bar->progress());
        return values;
    }

    bool sliderShown() const
    {
        auto* const slider = strip->findChild<ui::tools::common::ProgressSlider*>();
        // A slider that does not exist counts as not shown.
        return slider && slider->isVisible();
    }

    // The position report of the video thread, as the player sends it.
    void report(float position)
    {
        // Only the signal is sent; the player's own position is not set here.
        emit player->playbackPositionChanged(position);
        settle();
    }

    QSharedPointer<core::video::layer::ILayer> layer;
    core::video::player::Player* player = nullptr;
    std::unique_ptr<PlaylistProgressWidget> strip;
};

TEST_F(PlaylistProgressTest, TenItemsShowTenBarsAndAnEleventhSwitchesToTheSlider)
{
    auto ids = pushColours(*player, 10);
    makeStrip();
    ASSERT_EQ(bars().size(), 10u);
    EXPECT_FALSE(sliderShown());
    // The bars share the width.
    auto const shown = bars();
    // A width that does not divide evenly by ten may leave bars one pixel apart.
    EXPECT_LE(std::abs(shown.front()->width() - shown.back()->width()), 1);

    ids = pushColours(*player, 1);
    settle();
    EXPECT_TRUE(bars().empty());
    EXPECT_TRUE(sliderShown());
    report(0.5f);
    EXPECT_TRUE(bars().empty()) << "position reports touch no bars in slider mode";

    // ids was replaced by the second push, so its last entry is the eleventh item, and removing it
    // brings the count back to ten.
    player->playlist()->deleteItem(ids.back());
    settle();
    EXPECT_EQ(bars().size(), 10u);
    EXPECT_FALSE(sliderShown());

    player->playlist()->clear();
    settle();
    EXPECT_TRUE(bars().empty());
    EXPECT_FALSE(sliderShown()) << "an empty playlist shows neither";
}

TEST_F(PlaylistProgressTest, BarsBeforeTheActiveItemAreFullUnlessShuffled)
{
    auto const ids = pushColours(*player, 5);
    makeStrip();
    player->activateItem(ids[2]);
    settle();
    report(0.4f);
    std::vector<double> const ordered{1.0, 1.0, 0.4, 0.0, 0.0};
    auto progress = barProgress();
    ASSERT_EQ(progress.size(), 5u);
    // 0.4f widened to double is not exactly 0.4, hence the tolerance; the tests that report 0.5f
    // can compare exactly.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(progress[i], ordered[i], 1e-6) << i;

    // In shuffle mode an item's place does not tell whether it was played, so bars before the
    // active one are empty and only the active one shows 0.4.
    player->enableShuffle();
    report(0.45f);
    report(0.4f);
    std::vector<double> const shuffled{0.0, 0.0, 0.4, 0.0, 0.0};
    progress = barProgress();
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(progress[i], shuffled[i], 1e-6) << i;
}

TEST_F(PlaylistProgressTest, WithNoActiveItemEveryBarIsFull)
{
    pushColours(*player, 4);
    makeStrip();
    ASSERT_EQ(player->activatedItem(), -1);
    // There is no active bar to carry the 0.3, so the report leaves no partly filled bar.
    report(0.3f);
    EXPECT_EQ(barProgress(), (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

TEST_F(PlaylistProgressTest, ClickingTheFourthBarPlaysTheFourthItemAndAMoveRebuilds)
{
    auto const ids = pushColours(*player, 5);
    makeStrip();
    auto* const fourth = bars().at(3);
    test_support::pointerClick(fourth);
    settle();
    EXPECT_EQ(player->activatedItem(), ids[3]);
    EXPECT_EQ(barProgress(), (std::vector<double>{1.0, 1.0, 1.0, 0.0, 0.0})) << "activation reports position 0";

    // The fourth item moved to the front: its bar is the first, the three before it now after it.
    player->playlist()->moveItem(ids[3], 0);
    settle();
    report(0.5f);
    // The moved item is still the active one and has nothing before it, so no bar is full.
    EXPECT_EQ(barProgress(), (std::vector<double>{0.5, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(PlaylistProgressTest, TheStripOutlivesItsPlayerWithoutHarm)
{
    pushColours(*player, 3);
    makeStrip();
    box->removeLayer(layer);
    // Drops the test's own reference too, and clears the raw player pointer that would otherwise
    // dangle.
    layer.reset();
    player = nullptr;
    settle();
    // Whether bars remain without a player is left open: the click goes to the first bar if there
    // is one, else to the strip itself. The test then only has to get through the click and the
    // strip's destruction.
    QTest::mouseClick(bars().empty() ? static_cast<QWidget*>(strip.get()) : bars().front(), Qt::LeftButton);
    settle();
    strip.reset();
}

} // namespace rows_test
