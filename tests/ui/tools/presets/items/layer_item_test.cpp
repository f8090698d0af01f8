#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/items_fixture.h"
#include "ui/controls/base_button.h"
#include "ui/tools/presets/layer_button_strips.h"
#include "ui/tools/presets/layer_buttons.h"
#include "ui/tools/presets/layer_panels.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "ui/tools/presets/video_playlist.h"
#include "tests/support/ui_services.h"

#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

using ui::tools::presets::LayerPanelBase;
using ui::tools::presets::PlaylistLayerPanel;
using ui::tools::presets::VideoLayerItem;
using ui::tools::presets::VideoLayerState;
using ui::tools::presets::VideoPlaylist;

class LayerItemTest : public ItemsTest
{
protected:
    VideoLayerItem* row(LayerPtr const& layer, core::video::box::IBox* in = nullptr)
    {
        auto item = std::make_unique<VideoLayerItem>(&root->facades, test_support::uiServices());
        item->setScene((in ? in : box)->id());
        item->setLayer(layerIdOf(layer));
        VideoLayerItem* const shownItem = showAlone(std::move(item), 420);
        settle();
        return shownItem;
    }

    static LayerPanelBase* panel(VideoLayerItem* item) { return item->findChild<LayerPanelBase*>(); }
    static VideoPlaylist* view(VideoLayerItem* item)
    {
        for (VideoPlaylist* const found : item->findChildren<VideoPlaylist*>())
            if (!found->isHidden() || found->parentWidget() == item)
                return found;
        return nullptr;
    }
    static ui::controls::BaseButton* body(QWidget* item)
    {
        return item->findChild<ui::controls::BaseButton*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Panels and views that are on their way out are hidden and wait for the event loop.
    void flush()
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
};

// The panel follows the active item: the same kind keeps the panel object, another kind replaces it; no layer,
// an empty playlist and the same layer given twice leave a standard panel.
TEST_F(LayerItemTest, ThePanelFollowsTheKindOfTheActiveSource)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    VideoLayerItem* const item = row(layer);
    ASSERT_NE(panel(item), nullptr);
    EXPECT_EQ(panel(item)->type(), 0) << "an empty playlist";

    ASSERT_TRUE(show(player, make<info::MovieInfo>(writeMovie(4, "one.mp4"))));
    flush();
    QPointer<LayerPanelBase> const movie = panel(item);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->type(), 2);
    ASSERT_TRUE(show(player, make<info::MovieInfo>(writeMovie(5, "two.mp4"))));
    flush();
    EXPECT_EQ(panel(item), movie.data()) << "movie to movie keeps the panel";

    ASSERT_TRUE(show(player, make<info::PdfInfo>(writePdf(2))));
    flush();
    EXPECT_TRUE(movie.isNull()) << "the movie panel is gone";
    ASSERT_NE(panel(item), nullptr);
    EXPECT_EQ(panel(item)->type(), 1);
    EXPECT_EQ(item->findChildren<LayerPanelBase*>().size(), 1);

    ASSERT_TRUE(show(player, make<info::ImageInfo>(writeImage())));
    flush();
    EXPECT_EQ(panel(item)->type(), 0);

    QPointer<LayerPanelBase> const standard = panel(item);
    item->setLayer(layerIdOf(layer));
    flush();
    EXPECT_EQ(panel(item), standard.data());
    item->setLayer(0);
    flush();
    EXPECT_EQ(panel(item)->type(), 0);
    EXPECT_EQ(item->layerId(), 0);
}

// Made a playlist, the layer gets the playlist panel, opened, with its view under the body; collapsing hides the
// view; a plain layer again drops panel and view. Another playlist layer keeps the panel and brings its own view.
TEST_F(LayerItemTest, APlaylistLayerHangsItsViewBelowTheBody)
{
    LayerPtr const layer = newLayer();
    pushColours(*layer->player(), 3);
    VideoLayerItem* const item = row(layer);
    layer->setAsPlaylist(true);
    flush();
    auto* const playlistPanel = qobject_cast<PlaylistLayerPanel*>(panel(item));
    ASSERT_NE(playlistPanel, nullptr);
    EXPECT_TRUE(playlistPanel->isExpanded());
    QPointer<VideoPlaylist> const first = view(item);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->layerId(), layerIdOf(layer));
    EXPECT_TRUE(first->isVisible());
    EXPECT_GE(first->geometry().top(), body(item)->geometry().bottom()) << "the view hangs below the body";

    playlistPanel->setExpanded(false);
    settle();
    EXPECT_FALSE(first->isVisible());
    playlistPanel->setExpanded(true);
    settle();
    EXPECT_TRUE(first->isVisible());

    LayerPtr const other = newLayer();
    other->setAsPlaylist(true);
    pushColours(*other->player(), 2);
    playlistPanel->setExpanded(false);
    item->setLayer(layerIdOf(other));
    flush();
    EXPECT_EQ(panel(item), playlistPanel) << "a playlist for a playlist keeps the panel";
    EXPECT_TRUE(first.isNull());
    VideoPlaylist* const second = view(item);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->layerId(), layerIdOf(other));
    EXPECT_FALSE(second->isVisible()) << "closed as the panel is";

    other->setAsPlaylist(false);
    flush();
    ASSERT_NE(panel(item), nullptr);
    EXPECT_NE(panel(item)->type(), 3);
    EXPECT_TRUE(item->findChildren<VideoPlaylist*>().isEmpty());
}

// A row made without facades reads nothing of the engine, though the application holds one: handed a playlist
// layer it builds no panel and hangs no playlist view, and the layer's changes reach it not.
TEST_F(LayerItemTest, WithoutFacadesTheRowShowsNoLayer)
{
    LayerPtr const layer = newLayer();
    pushColours(*layer->player(), 3);
    layer->setAsPlaylist(true);
    flush();
    // Not shown: with no panel the row has no height to show.
    auto const item = std::make_unique<VideoLayerItem>(nullptr, test_support::uiServices());
    item->setScene(box->id());
    item->setLayer(layerIdOf(layer));
    item->setState(VideoLayerState::SelectedNotLive);
    flush();
    EXPECT_EQ(item->layerId(), layerIdOf(layer)) << "the row keeps the ID it was given";
    EXPECT_EQ(panel(item.get()), nullptr);
    EXPECT_TRUE(item->findChildren<VideoPlaylist*>().isEmpty());

    layer->setAsPlaylist(false);
    flush();
    EXPECT_EQ(panel(item.get()), nullptr);
    EXPECT_TRUE(item->findChildren<VideoPlaylist*>().isEmpty());
}

// States 1 and 2 paint alike, with the controls ground and the accent bar; state 0 the light ground and no bar.
// The hover frame lines the body. In the global box the bar and the frame take the notification colour.
TEST_F(LayerItemTest, TheStatePaintsGroundBarAndFrame)
{
    LayerPtr const layer = newLayer();
    VideoLayerItem* const item = row(layer);
    int const midY = body(item)->height() / 2;
    struct Case
    {
        VideoLayerState state;
        char const* ground;
        char const* bar;
    };
    for (Case const c : {Case{VideoLayerState::NotSelected, "background", "background"},
                         Case{VideoLayerState::SelectedLive, "controls", "accent"},
                         Case{VideoLayerState::SelectedNotLive, "controls", "accent"}}) {
        item->setState(c.state);
        settle();
        EXPECT_EQ(item->state(), c.state);
        QImage const image = picture(item);
        EXPECT_TRUE(near(image.pixelColor(0, midY), themeColor(c.bar))) << int(c.state);
        EXPECT_TRUE(near(image.pixelColor(3, 1), themeColor(c.ground))) << int(c.state);
    }

    test_support::moveCursorTo(body(item), QPoint(6, 6));
    settle();
    QImage const hovered = picture(item);
    EXPECT_TRUE(near(hovered.pixelColor(body(item)->width() / 2, 0), themeColor("accent")));
    EXPECT_TRUE(near(hovered.pixelColor(body(item)->width() / 2, body(item)->height() - 1), themeColor("accent")));

    item->setScene(collection()->globalBox()->id());
    item->setState(VideoLayerState::SelectedLive);
    settle();
    QImage const global = picture(item);
    EXPECT_TRUE(near(global.pixelColor(0, midY), themeColor("notification")));
    EXPECT_TRUE(near(global.pixelColor(body(item)->width() / 2, 0), themeColor("notification")));
}

// A double click gives one click and one properties request; a focused body answers Return, Enter and Space; the
// panel's properties and remove requests come out of the row.
TEST_F(LayerItemTest, ClicksKeysAndPanelRequestsRaiseTheRowsSignals)
{
    LayerPtr const layer = newLayer();
    box->createLayer();
    VideoLayerItem* const item = row(layer);
    QSignalSpy clicked(item, &VideoLayerItem::clicked);
    QSignalSpy props(item, &VideoLayerItem::propertiesRequired);
    QSignalSpy deletion(item, &VideoLayerItem::deletionRequired);
    QSignalSpy right(item, &VideoLayerItem::rightClicked);
    ui::controls::BaseButton* const surface = body(item);
    QPoint const inside(4, surface->height() / 2);
    test_support::pointerDoubleClick(surface, inside);
    settle();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(props.count(), 1);
    test_support::pointerClick(surface, Qt::RightButton, Qt::NoModifier, inside);
    EXPECT_EQ(right.count(), 1);

    surface->setFocus();
    for (auto const key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(surface, key);
    EXPECT_EQ(clicked.count(), 4);

    auto* const strip = item->findChild<ui::tools::presets::CommonLayerButtons*>();
    ASSERT_NE(strip, nullptr);
    test_support::moveCursorTo(surface, inside);
    settle();
    ASSERT_NE(strip->removeButton(), nullptr) << "the box can lose a layer";
    test_support::pointerClick(strip->propertiesButton());
    test_support::pointerClick(strip->removeButton());
    settle();
    EXPECT_EQ(props.count(), 2);
    EXPECT_EQ(deletion.count(), 1);
    EXPECT_EQ(clicked.count(), 4) << "the buttons keep their clicks";
}

} // namespace items_test

namespace items_test {

// A scene removed while its rows still stand leaves them painting and answering without it.
TEST_F(LayerItemTest, ARowOutlivesItsScene)
{
    ASSERT_GT(collection()->createBoxAtIndex(1), 0);
    core::video::box::IBox* const scene = collection()->boxAtIndex(1);
    ASSERT_NE(scene, nullptr);
    LayerPtr const layer = scene->createLayer();
    showColour(*layer->player(), Seconds(20));
    VideoLayerItem* const item = row(layer, scene);
    item->setState(VideoLayerState::SelectedNotLive);
    auto object = std::make_unique<ui::tools::presets::VideoObjectItem>(&root->facades);
    object->setScene(scene->id());
    ui::tools::presets::VideoObjectItem* const objectRow = showAlone(std::move(object));

    collection()->removeBoxByID(scene->id());
    flush();
    ASSERT_EQ(collection()->boxAtIndex(1), nullptr);
    test_support::moveCursorTo(body(item), QPoint(6, 6));
    settle();
    EXPECT_TRUE(near(picture(item).pixelColor(0, body(item)->height() / 2), themeColor("accent")));
    objectRow->setSelected(true);
    EXPECT_TRUE(near(picture(objectRow).pixelColor(0, objectRow->height() / 2), themeColor("accent")));
}

} // namespace items_test
