#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/playlist_fixture.h"
#include "ui/controls/slider.h"

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

class PlaylistItemTest : public PlaylistTest
{
protected:
    VideoPlaylistItem* rowFor(LayerPtr const& layer, int itemId, VideoPlaylistConfig const& config = presetsLook())
    {
        return showAlone(std::make_unique<VideoPlaylistItem>(itemId, &root->facades, layerIdOf(layer), config), 380);
    }

    static ui::controls::Slider* slider(QWidget* row) { return named<ui::controls::Slider>(row, "itemPosition"); }
    static ui::controls::PlainText* time(QWidget* row) { return named<ui::controls::PlainText>(row, "itemTime"); }
    static QWidget* child(QWidget* row, char const* name) { return named<QWidget>(row, name); }

    void hover(QWidget* row)
    {
        test_support::moveCursorTo(row, QPoint(row->width() / 3, 6));
        settle();
    }
    void leave()
    {
        test_support::moveCursorAway();
        settle();
    }
};

// A new row is unselected: no slider, the wider bottom margin, no time; the remove button comes with the pointer,
// the menu button always shows, and the properties button only on the hovered active row of a host that asks for
// it. Hovering the active row trades its time for the buttons.
TEST_F(PlaylistItemTest, TheRowsButtonsFollowSelectionAndPointer)
{
    LayerPtr const layer = newLayer();
    showColour(*layer->player(), Seconds(100));
    int const id = layer->player()->activatedItem();
    VideoPlaylistItem* const presets = rowFor(layer, id);
    EXPECT_FALSE(presets->isSelected());
    EXPECT_EQ(presets->itemId(), id);
    EXPECT_FALSE(slider(presets)->isVisible());
    EXPECT_FALSE(time(presets)->isVisible());
    EXPECT_EQ(presets->layout()->contentsMargins().bottom(), 8);
    EXPECT_EQ(presets->layout()->contentsMargins().left(), 37);
    EXPECT_TRUE(child(presets, "itemMore")->isVisible());
    EXPECT_EQ(child(presets, "itemProperties"), nullptr);
    EXPECT_FALSE(child(presets, "itemRemove")->isVisible());

    shown.clear();
    VideoPlaylistItem* const settings = rowFor(layer, id, settingsLook());
    EXPECT_EQ(settings->layout()->contentsMargins().left(), 13);
    EXPECT_EQ(child(settings, "itemMore"), nullptr);
    settings->setSelected(true);
    settle();
    EXPECT_TRUE(slider(settings)->isVisible());
    EXPECT_EQ(settings->layout()->contentsMargins().bottom(), 5);
    EXPECT_TRUE(time(settings)->isVisible());
    EXPECT_FALSE(child(settings, "itemProperties")->isVisible());
    hover(settings);
    EXPECT_FALSE(time(settings)->isVisible());
    EXPECT_TRUE(child(settings, "itemProperties")->isVisible());
    EXPECT_TRUE(child(settings, "itemRemove")->isVisible());
    leave();
    EXPECT_TRUE(time(settings)->isVisible());
    EXPECT_FALSE(child(settings, "itemProperties")->isVisible());
    EXPECT_FALSE(child(settings, "itemRemove")->isVisible());
    settings->setSelected(false);
    settle();
    EXPECT_FALSE(slider(settings)->isVisible());
    EXPECT_EQ(settings->layout()->contentsMargins().bottom(), 8);
}

// The user's drag of the slider seeks; the player's own moves only move the slider (a seek back would round the
// position to the slider's steps). The time is written from the slider's value, minutes within the hour.
TEST_F(PlaylistItemTest, TheSliderSeeksOnlyUnderTheUsersHand)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    showColour(player, Seconds(3907));
    VideoPlaylistItem* const row = rowFor(layer, player.activatedItem());
    EXPECT_TRUE(time(row)->text().isEmpty()) << "nothing written until the slider moves";
    row->setSelected(true);
    settle();
    EXPECT_TRUE(time(row)->text().isEmpty()) << "the player stands at 0";

    player.setPlaybackPosition(1.0f / 3.0f);
    settle();
    EXPECT_EQ(slider(row)->value(), 3333);
    // The player plays on meanwhile; a seek back would land on the slider's step, 0.3333, below where it was put.
    EXPECT_GE(player.playbackPosition(), 1.0f / 3.0f - 1e-6f) << "no seek back";
    EXPECT_LT(player.playbackPosition(), 1.0f / 3.0f + 1e-3f);

    player.setPlaybackPosition(1.0f);
    settle();
    EXPECT_EQ(time(row)->text(), QStringLiteral("05:07")) << "1 h 5 min 7 s at its end";

    ui::controls::Slider* const bar = slider(row);
    QPoint const start(bar->width() - 2, bar->height() / 2);
    QPoint const quarter(bar->width() / 4, bar->height() / 2);
    test_support::moveCursorTo(bar, start);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    test_support::dragTo(bar, quarter);
    settle();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, quarter);
    settle();
    EXPECT_LT(player.playbackPosition(), 0.4f);
    EXPECT_GT(player.playbackPosition(), 0.1f);
}

// Only a left press reports, with its keys; moving past the drag distance asks for a drag once per press; the
// right button neither presses nor drags; a double click reports.
TEST_F(PlaylistItemTest, OnlyTheLeftButtonPressesAndDrags)
{
    LayerPtr const layer = newLayer();
    std::vector<int> const ids = pushColours(*layer->player(), 2);
    VideoPlaylistItem* const row = rowFor(layer, ids.front());
    QSignalSpy pressed(row, &VideoPlaylistItem::pressed);
    QSignalSpy drags(row, &VideoPlaylistItem::dragByMouse);
    QSignalSpy doubles(row, &VideoPlaylistItem::doubleClicked);
    QPoint const at(40, 10);
    QPoint const far = at + QPoint(QApplication::startDragDistance() + 5, 0);
    QPoint const further = far + QPoint(20, 0);

    test_support::moveCursorTo(row, at);
    QTest::mousePress(row, Qt::RightButton, Qt::NoModifier, at);
    test_support::dragTo(row, far, Qt::RightButton);
    QTest::mouseRelease(row, Qt::RightButton, Qt::NoModifier, far);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(drags.count(), 0);

    QTest::mousePress(row, Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    test_support::dragTo(row, at + QPoint(1, 0));
    EXPECT_EQ(drags.count(), 0) << "within the drag distance";
    test_support::dragTo(row, far);
    test_support::dragTo(row, further);
    EXPECT_EQ(drags.count(), 1);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, further);

    // A move with no button after a press whose release went elsewhere starts nothing.
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, at);
    test_support::dragTo(row, further, Qt::NoButton);
    EXPECT_EQ(drags.count(), 1);

    QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(doubles.count(), 1);
}

// Page buttons show on a hovered PDF row once its source has been the player's current one; an image row never
// shows them. The buttons page the document.
TEST_F(PlaylistItemTest, APdfRowPagesOnceItsSourceHasPlayed)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    InfoPtr const image = make<info::ImageInfo>(writeImage());
    ASSERT_TRUE(show(player, image));
    int const imageId = player.activatedItem();
    player.playlist()->pushSource(make<info::PdfInfo>(writePdf(4)));
    int const pdfId = player.playlist()->orderedIdentifiers().back();

    VideoPlaylistItem* const pdfRow = rowFor(layer, pdfId);
    hover(pdfRow);
    EXPECT_FALSE(child(pdfRow, "itemPageButtons")->isVisible()) << "its source has not been played yet";
    ASSERT_TRUE(playItem(player, pdfId));
    settle();
    EXPECT_TRUE(child(pdfRow, "itemPageButtons")->isVisible());
    auto const client = player.currentSource().dynamicCast<core::video::source::Pdf>()->documentClient();
    QList<ui::controls::IconedButton*> const pageButtons =
        child(pdfRow, "itemPageButtons")->findChildren<ui::controls::IconedButton*>();
    ASSERT_EQ(pageButtons.size(), 2);
    ui::controls::IconedButton* const next =
        pageButtons[0]->x() > pageButtons[1]->x() ? pageButtons[0] : pageButtons[1];
    test_support::pointerClick(next);
    EXPECT_TRUE(waitFor([&] {
        settle();
        return client->currentPageIndex() == 1;
    }));
    leave();
    EXPECT_FALSE(child(pdfRow, "itemPageButtons")->isVisible());

    // Back on the image, the PDF row keeps its buttons; the image row never has any.
    shown.clear();
    VideoPlaylistItem* const imageRow = rowFor(layer, imageId);
    ASSERT_TRUE(playItem(player, imageId));
    settle();
    hover(imageRow);
    EXPECT_FALSE(child(imageRow, "itemPageButtons")->isVisible());
}

// The active row of an indented list carries the accent dot left of its icon; a list without indent draws none.
TEST_F(PlaylistItemTest, OnlyTheIndentedActiveRowHasTheDot)
{
    LayerPtr const layer = newLayer();
    std::vector<int> const ids = pushColours(*layer->player(), 1);
    struct Case
    {
        VideoPlaylistConfig config;
        bool selected;
        bool dot;
    };
    for (Case const c :
         {Case{presetsLook(), true, true}, Case{presetsLook(), false, false}, Case{settingsLook(), true, false}}) {
        shown.clear();
        VideoPlaylistItem* const row = rowFor(layer, ids.front(), c.config);
        row->setSelected(c.selected);
        settle();
        auto* const name = named<ui::controls::PlainText>(row, "itemName");
        int const y = name->mapTo(row, name->rect().center()).y();
        QImage const image = picture(row);
        EXPECT_EQ(near(image.pixelColor(24, y), themeColor("accent"), 30), c.dot) << c.selected << c.config.indented;
    }
}

} // namespace items_test
