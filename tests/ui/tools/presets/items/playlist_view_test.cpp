#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/playlist_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

class PlaylistViewTest : public PlaylistTest
{
protected:
    // A plain left press and release on the row's name, with the keys held.
    void clickRow(VideoPlaylistItem* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QPoint const at(row->width() / 3, 8);
        test_support::moveCursorTo(row, at);
        QTest::mouseClick(row, Qt::LeftButton, modifiers, at);
        settle();
    }
};

// The rows stand in the playlist's order with the active one selected; a row that the engine deletes goes, once,
// and nothing else moves.
TEST_F(PlaylistViewTest, RowsFollowTheEnginesPlaylist)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    std::vector<int> ids = pushColours(player, 4);
    player.playlist()->moveItem(ids[3], 0);
    ids = player.playlist()->orderedIdentifiers();
    player.activateItem(ids[2]);
    settle();

    VideoPlaylist* const view = viewOf(layer);
    EXPECT_EQ(rowIds(view), ids);
    for (VideoPlaylistItem* const row : rows(view))
        EXPECT_EQ(row->isSelected(), row->itemId() == ids[2]) << row->itemId();

    QSignalSpy counted(view, &VideoPlaylist::countChanged);
    VideoPlaylistItem* const active = rowOf(view, ids[2]);
    test_support::moveCursorTo(active, QPoint(20, 8));
    settle();
    auto* const remove = named<QWidget>(active, "itemRemove");
    ASSERT_TRUE(remove->isVisible());
    test_support::pointerClick(remove);
    settle();
    EXPECT_EQ(counted.count(), 1);
    EXPECT_FALSE(player.playlist()->isItemExist(ids[2]));
    relayout(view);
    EXPECT_EQ(rowIds(view), (std::vector<int>{ids[0], ids[1], ids[3]}));

    // Removed by another part of the program: the same.
    player.playlist()->deleteItem(ids[0]);
    settle();
    EXPECT_EQ(counted.count(), 2);
    relayout(view);
    EXPECT_EQ(rowIds(view), (std::vector<int>{ids[1], ids[3]}));
}

// An item put in the middle by another part of the program is listed in its place as soon as the playlist reports it,
// and a later move keeps the rows in the playlist's order.
TEST_F(PlaylistViewTest, AnInsertedItemTakesItsPlaceAtOnce)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    std::vector<int> const ids = pushColours(player, 3);
    VideoPlaylist* const view = viewOf(layer);
    QSignalSpy counted(view, &VideoPlaylist::countChanged);
    player.playlist()->insertSource(make<info::BlankInfo>(QColor(Qt::yellow)), 1);
    relayout(view);
    std::vector<int> const order = player.playlist()->orderedIdentifiers();
    ASSERT_EQ(order.size(), 4u);
    int const inserted = order[1];
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(rowIds(view), (std::vector<int>{ids[0], inserted, ids[1], ids[2]}));

    player.playlist()->moveItem(ids[2], 0);
    relayout(view);
    EXPECT_EQ(rowIds(view), player.playlist()->orderedIdentifiers());
}

// A press activates its row's item, also the active one again (which starts it over); with Control held it does
// not. A double click activates as well.
TEST_F(PlaylistViewTest, APressActivatesUnlessControlIsHeld)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    showColour(player, Seconds(200));
    std::vector<int> const more = pushColours(player, 2);
    std::vector<int> const ids = player.playlist()->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 3u);
    VideoPlaylist* const view = viewOf(layer);

    clickRow(rowOf(view, ids[1]), Qt::ControlModifier);
    EXPECT_EQ(player.activatedItem(), ids[0]);

    player.setPlaybackPosition(0.5f);
    settle();
    clickRow(rowOf(view, ids[0]));
    EXPECT_EQ(player.activatedItem(), ids[0]);
    EXPECT_NEAR(player.playbackPosition(), 0.0f, 0.01) << "the active item starts over";

    clickRow(rowOf(view, ids[2]));
    EXPECT_EQ(player.activatedItem(), ids[2]);
    settle();
    EXPECT_TRUE(rowOf(view, ids[2])->isSelected());
    EXPECT_FALSE(rowOf(view, ids[0])->isSelected());

    VideoPlaylistItem* const second = rowOf(view, ids[1]);
    QPoint const at(second->width() / 3, 8);
    test_support::moveCursorTo(second, at);
    QTest::mouseDClick(second, Qt::LeftButton, Qt::ControlModifier, at);
    settle();
    EXPECT_EQ(player.activatedItem(), ids[1]) << "a double click plays, Control or not";
}

} // namespace items_test
