#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/items_fixture.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/tools/presets/layer_button_strips.h"
#include "ui/tools/presets/layer_panels.h"
#include "tests/support/ui_services.h"

#include <optional>

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

using ui::tools::presets::LayerPanelBase;
using ui::tools::presets::MovieLayerPanel;
using ui::tools::presets::PageableLayerPanel;
using ui::tools::presets::PlaylistLayerPanel;
using ui::tools::presets::StandardLayerPanel;

class LayerPanelTest : public ItemsTest
{
protected:
    // Over the fixture's facades unless others (or none) are given.
    template <class Panel> Panel* panelFor(LayerPtr const& layer, std::optional<core::facade::Facades*> facades = {})
    {
        auto made = std::make_unique<Panel>(facades.value_or(&root->facades), test_support::uiServices());
        made->setScene(box->id());
        made->setLayer(layerId(layer));
        made->setLayerState(ui::tools::presets::VideoLayerState::NotSelected);
        return showAlone(std::move(made), 420);
    }

    static ui::controls::PlainText* text(QWidget* panel, char const* name)
    {
        return named<ui::controls::PlainText>(panel, name);
    }
    static ui::controls::IconedButton* button(QWidget* panel, char const* name)
    {
        return named<ui::controls::IconedButton>(panel, name);
    }

    void hover(QWidget* panel)
    {
        test_support::moveCursorTo(panel, QPoint(4, 4));
        settle();
    }
    void leave()
    {
        test_support::moveCursorAway();
        settle();
    }
};

// The kind a row needs, from its layer alone: the playlist flag first, then the active item's source kind. A
// presentation, an image or a camera has no controls of its own; neither has a playlist without an active item.
TEST_F(LayerPanelTest, TheKindFollowsThePlaylistFlagAndTheActiveItemsSource)
{
    EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), 0), 0);
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), layerId(layer)), 0) << "an empty playlist";

    struct Case
    {
        InfoPtr item;
        int kind;
        char const* what;
    };
    QString const picture = writeImage();
    std::vector<Case> const cases{
        {make<info::ImageInfo>(picture), 0, "image"},
        {make<info::CameraInfo>(QStringLiteral("no such camera")), 0, "camera"},
        {make<info::PresentationInfo>(file("slides.pptx")), 0, "presentation"},
        {make<info::MovieInfo>(file("clip.mp4")), 2, "movie"},
        {make<info::YoutubeInfo>(QStringLiteral("http://127.0.0.1:9/watch"), QStringLiteral("clip"),
                                 info::YoutubeInfo::Quality(2)),
         2, "web video"},
        {make<info::PdfInfo>(file("pages.pdf")), 1, "pdf"},
    };
    for (Case const& c : cases) {
        activateFrozen(player, {c.item});
        EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), layerId(layer)), c.kind) << c.what;
    }

    // Items but none active.
    player.playlist()->clear();
    player.playlist()->pushSources({make<info::MovieInfo>(file("clip.mp4"))});
    ASSERT_EQ(player.activatedItem(), -1);
    EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), layerId(layer)), 0);

    layer->setAsPlaylist(true);
    EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), layerId(layer)), 3)
        << "a playlist layer, whatever it plays";
    // A layer the engine let go is no layer, whatever it was.
    int const gone = layerId(newLayer());
    ASSERT_TRUE(layers().setAsPlaylist(gone, true));
    ASSERT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), gone), 3);
    box->removeLayer(box->layers().back());
    EXPECT_EQ(ui::tools::presets::layerPanelTypeFor(&root->facades.layers(), gone), 0);
    for (int kind = 0; kind < 4; ++kind) {
        std::unique_ptr<LayerPanelBase> panel;
        switch (kind) {
        case 0:
            panel = std::make_unique<StandardLayerPanel>(&root->facades, test_support::uiServices());
            break;
        case 1:
            panel = std::make_unique<PageableLayerPanel>(&root->facades, test_support::uiServices());
            break;
        case 2:
            panel = std::make_unique<MovieLayerPanel>(&root->facades, test_support::uiServices());
            break;
        default:
            panel = std::make_unique<PlaylistLayerPanel>(&root->facades, test_support::uiServices());
        }
        EXPECT_EQ(panel->type(), kind);
        EXPECT_EQ(panel->isExpanded(), false);
    }
}

// The elapsed time is duration times position cut to whole milliseconds, as minutes and seconds; the minutes
// keep counting past the hour.
TEST_F(LayerPanelTest, TheMovieTimeReadsMinutesAndSecondsOfThePlayedPart)
{
    struct Case
    {
        int seconds;
        float position;
        char const* text;
    };
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    MovieLayerPanel* const panel = panelFor<MovieLayerPanel>(layer);
    for (Case const c :
         {Case{125, 0.5f, "01:02"}, Case{6000, 1.0f, "100:00"}, Case{60, 0.0f, "00:00"}, Case{3599, 1.0f, "59:59"}}) {
        showColour(player, Seconds(c.seconds));
        // Held, so that the clock does not move the position on while a loaded machine turns the event loop.
        player.pause();
        player.setPlaybackPosition(c.position);
        settle();
        ASSERT_NEAR(player.playbackPosition(), c.position, 1e-4) << c.text;
        EXPECT_EQ(text(panel, "movieTime")->text(), QString::fromLatin1(c.text));
    }
}

// A real movie of 125 s held at its middle reads 01:02; the play/pause button follows the player and drives it;
// the time gives way to the buttons while the pointer is over the row.
TEST_F(LayerPanelTest, AMoviePanelFollowsAndDrivesItsPlayer)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    InfoPtr const movie = make<info::MovieInfo>(writeMovie(125));
    ASSERT_TRUE(show(player, movie));
    MovieLayerPanel* const panel = panelFor<MovieLayerPanel>(layer);
    player.pause();
    player.setPlaybackPosition(0.5f);
    ASSERT_TRUE(waitFor([&] {
        settle();
        return text(panel, "movieTime")->text() == QStringLiteral("01:02");
    })) << text(panel, "movieTime")->text().toStdString();
    EXPECT_EQ(panel->toolTip(), movie->name());

    ui::controls::IconedButton* const playPause = button(panel, "moviePlayPause");
    EXPECT_EQ(playPause->activatedStateId(), 0) << "paused";
    test_support::pointerClick(playPause);
    settle();
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(playPause->activatedStateId(), 1);
    test_support::pointerClick(playPause);
    settle();
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(playPause->activatedStateId(), 0);

    leave();
    EXPECT_TRUE(text(panel, "movieTime")->isVisible());
    hover(panel);
    EXPECT_FALSE(text(panel, "movieTime")->isVisible());
    leave();
    EXPECT_TRUE(text(panel, "movieTime")->isVisible());
}

// Panels made without facades read nothing of the engine, though the application holds one: over a playing movie
// the movie panel shows no time, names an empty layer and its play/pause leaves the player paused; over a playlist of
// eleven items the playlist panel offers no steps; no panel's buttons show a remove button.
TEST_F(LayerPanelTest, WithoutFacadesAPanelShowsNoLayerAndDrivesNothing)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    InfoPtr const movie = make<info::MovieInfo>(writeMovie(125));
    ASSERT_TRUE(show(player, movie));
    player.pause();
    player.setPlaybackPosition(0.5f);
    MovieLayerPanel* const panel = panelFor<MovieLayerPanel>(layer, nullptr);
    settle();
    EXPECT_TRUE(text(panel, "movieTime")->text().isEmpty());
    EXPECT_EQ(panel->toolTip(), QStringLiteral("Empty layer"));
    ui::controls::IconedButton* const playPause = button(panel, "moviePlayPause");
    test_support::pointerClick(playPause);
    settle();
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(playPause->activatedStateId(), 0);

    LayerPtr const list = newLayer();
    list->setAsPlaylist(true);
    pushColours(*list->player(), 11);
    PlaylistLayerPanel* const playlist = panelFor<PlaylistLayerPanel>(list, nullptr);
    hover(playlist);
    EXPECT_FALSE(button(playlist, "playlistNext")->isVisible());
    EXPECT_FALSE(button(playlist, "playlistPrevious")->isVisible());
    leave();

    for (QWidget* const shownPanel : {static_cast<QWidget*>(panel), static_cast<QWidget*>(playlist)}) {
        for (auto* const strip : shownPanel->findChildren<ui::tools::presets::LayerButtonStripBase*>())
            EXPECT_EQ(strip->removeButton(), nullptr);
    }
}

// The position slider seeks the player through its presenter, and follows the player's own moves.
TEST_F(LayerPanelTest, TheMovieSliderSeeksAndFollowsThePlayer)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    showColour(player, Seconds(600));
    MovieLayerPanel* const panel = panelFor<MovieLayerPanel>(layer);
    auto* const slider = named<ui::tools::common::ProgressSlider>(panel, "moviePosition");
    ASSERT_NE(slider, nullptr);
    ASSERT_GT(slider->width(), 100);
    QPoint const quarter(slider->width() / 4, slider->height() / 2);
    test_support::moveCursorTo(slider, quarter);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, quarter);
    settle();
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, quarter);
    settle();
    EXPECT_NEAR(player.playbackPosition(), 0.25, 0.02);
    EXPECT_EQ(text(panel, "movieTime")->text(), QStringLiteral("02:30"));
    player.setPlaybackPosition(0.8f);
    settle();
    EXPECT_NEAR(slider->progress(), 0.8, 1e-3);
}

// A PDF on its third page of ten reads 3/10; the index gives way to the buttons under the pointer, and the page
// buttons show only then; a hidden layer's page buttons are disabled.
TEST_F(LayerPanelTest, APageablePanelShowsThePageAndPagesWithItsButtons)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    InfoPtr const document = make<info::PdfInfo>(writePdf(10));
    ASSERT_TRUE(show(player, document));
    auto const pdf = player.currentSource().dynamicCast<core::video::source::Pdf>();
    ASSERT_TRUE(pdf);
    auto const client = pdf->documentClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(waitFor([&] { return client->pageCount() == 10; }));

    PageableLayerPanel* const panel = panelFor<PageableLayerPanel>(layer);
    ui::controls::PlainText* const index = text(panel, "pageIndex");
    ASSERT_TRUE(waitFor([&] {
        settle();
        return index->isVisible();
    }));
    EXPECT_EQ(index->text(), QStringLiteral("1/10"));
    auto const onPage = [&](int page) {
        return waitFor([&] {
            settle();
            return client->currentPageIndex() == page;
        });
    };
    client->nextPage();
    ASSERT_TRUE(onPage(1));
    client->nextPage();
    ASSERT_TRUE(onPage(2));
    // The panel hears of the page through the event loop: its label follows, not at once.
    EXPECT_TRUE(waitFor([&] {
        settle();
        return index->text() == QStringLiteral("3/10");
    })) << index->text().toStdString();

    ui::controls::IconedButton* const back = button(panel, "pageBack");
    ui::controls::IconedButton* const forward = button(panel, "pageForward");
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(forward->isVisible());
    hover(panel);
    EXPECT_FALSE(index->isVisible()) << "the buttons take the index's place";
    ASSERT_TRUE(forward->isVisible());
    EXPECT_TRUE(forward->isEnabled());
    test_support::pointerClick(forward);
    EXPECT_TRUE(onPage(3));
    test_support::pointerClick(back);
    EXPECT_TRUE(onPage(2));
    test_support::pointerClick(back);
    EXPECT_TRUE(onPage(1));

    layer->setHidden(true);
    settle();
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    layer->setHidden(false);
    settle();
    EXPECT_TRUE(forward->isEnabled());
    leave();
    EXPECT_FALSE(forward->isVisible());
    EXPECT_TRUE(index->isVisible());
    EXPECT_EQ(index->text(), QStringLiteral("2/10"));

    // A source that cannot be paged leaves no index.
    ASSERT_TRUE(show(player, make<info::ImageInfo>(writeImage())));
    settle();
    EXPECT_FALSE(index->isVisible());
}

// Previous and next item show under the pointer only from the eleventh item on; taking the eleventh away hides
// them again. A hidden layer disables them. The expand button shows under the pointer and toggles the state.
TEST_F(LayerPanelTest, APlaylistPanelOffersStepsForLongPlaylistsAndExpands)
{
    LayerPtr const layer = newLayer();
    layer->setAsPlaylist(true);
    core::video::player::Player& player = *layer->player();
    std::vector<int> const ids = pushColours(player, 10);
    PlaylistLayerPanel* const panel = panelFor<PlaylistLayerPanel>(layer);
    ui::controls::IconedButton* const previous = button(panel, "playlistPrevious");
    ui::controls::IconedButton* const next = button(panel, "playlistNext");
    ui::controls::IconedButton* const expand = button(panel, "playlistExpand");

    hover(panel);
    EXPECT_FALSE(previous->isVisible()) << "ten items";
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(expand->isVisible());
    pushColours(player, 1);
    settle();
    EXPECT_TRUE(previous->isVisible()) << "eleven items";
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->isEnabled());

    player.activateItem(ids.front());
    test_support::pointerClick(next);
    settle();
    EXPECT_NE(player.activatedItem(), ids.front());
    test_support::pointerClick(previous);
    settle();
    EXPECT_EQ(player.activatedItem(), ids.front());

    layer->setHidden(true);
    settle();
    EXPECT_FALSE(next->isEnabled());
    layer->setHidden(false);
    settle();
    leave();
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(expand->isVisible());
    hover(panel);
    player.playlist()->deleteItem(player.playlist()->orderedIdentifiers().back());
    settle();
    EXPECT_FALSE(next->isVisible()) << "back to ten";

    QSignalSpy expanded(panel, &LayerPanelBase::expandChanged);
    test_support::pointerClick(expand);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_TRUE(panel->isExpanded());
    test_support::pointerClick(expand);
    EXPECT_EQ(expanded.count(), 2);
    EXPECT_FALSE(panel->isExpanded());
    panel->setExpanded(true);
    panel->setExpanded(true);
    EXPECT_EQ(expanded.count(), 4) << "announced even when unchanged";
    EXPECT_TRUE(panel->isExpanded());
}

// Handing a panel the layer it holds changes nothing; another layer moves the panel and cuts the first one off.
TEST_F(LayerPanelTest, APanelFollowsOneLayerAtATime)
{
    LayerPtr const first = newLayer();
    LayerPtr const second = newLayer();
    showColour(*first->player(), Seconds(100));
    showColour(*second->player(), Seconds(200));
    MovieLayerPanel* const panel = panelFor<MovieLayerPanel>(first);
    panel->setLayer(layerId(first));
    first->player()->setPlaybackPosition(0.5f);
    settle();
    EXPECT_EQ(text(panel, "movieTime")->text(), QStringLiteral("00:50"));
    panel->setLayer(layerId(second));
    settle();
    EXPECT_EQ(text(panel, "movieTime")->text(), QStringLiteral("00:00"));
    first->player()->setPlaybackPosition(0.9f);
    settle();
    EXPECT_EQ(text(panel, "movieTime")->text(), QStringLiteral("00:00")) << "the first layer no longer reaches it";
    second->player()->setPlaybackPosition(0.25f);
    settle();
    EXPECT_EQ(text(panel, "movieTime")->text(), QStringLiteral("00:50"));
}

} // namespace items_test
