/*
 * Clicks through the gallery's album list and an album page and checks tile positions, button
 * states, names and signals. AlbumListTest puts its own manager and list on top of the base
 * fixture and finds the two size buttons by object name. The last test skips that setup and works
 * on the host window of GalleryHostTest instead. In both places a click is followed by settle()
 * before anything that depends on the layout is read.
 */
#include "tests/ui/tools/gallery/panels/gallery_host_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/tools/gallery/ring_layout.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace gallery_host_test {

using ui::tools::gallery::MediaPreviewList;

// The album list alone on the gallery's manager, as the panel fills it.
class AlbumListTest : public GalleryHostTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the manager is built from the gallery pointer it provides.
        GalleryHostTest::SetUp();
        manager = std::make_unique<MediaManager>(gallery.get());
        list = std::make_unique<MediaPreviewList>(manager.get());
        list->resize(320, 480);
        list->show();
        // Clicks and tile positions need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        large = list->findChild<ui::controls::IconedButton*>(QStringLiteral("galleryLargeIconsButton"));
        small = list->findChild<ui::controls::IconedButton*>(QStringLiteral("gallerySmallIconsButton"));
        // findChild gives null when the name or the type does not match; a fatal failure here
        // keeps the test bodies from running with null buttons.
        ASSERT_TRUE(large && small);
    }

    void TearDown() override
    {
        // Reverse order of construction: the list was given the manager's raw pointer, and the
        // manager the gallery's.
        list.reset();
        manager.reset();
        GalleryHostTest::TearDown();
    }

    // Names come in the order of previews(), so comparing the result checks the order of the tiles
    // as well as their presence.
    QStringList names() const
    {
        QStringList shown;
        for (MediaPreview* const tile : list->previews())
            shown.push_back(tile->albumName());
        return shown;
    }

    std::unique_ptr<MediaManager> manager;
    std::unique_ptr<MediaPreviewList> list;
    // Both buttons belong to the list's widget tree and die with it; they are valid from SetUp
    // until list.reset().
    ui::controls::IconedButton* large = nullptr;
    ui::controls::IconedButton* small = nullptr;
};

TEST_F(AlbumListTest, TheSizeButtonsSwapTheirStatesAndTheTilesPerLine)
{
    // State 1 marks the button whose size is in use, 0 the other. Each click is repeated once, to
    // show that pressing the active size does not toggle it back.
    struct Step
    {
        char const* what;
        ui::controls::IconedButton* button;
        int perLine;
        int largeState;
        int smallState;
    } const steps[] = {
        {"large", large, 1, 1, 0},
        {"large again: nothing", large, 1, 1, 0},
        {"small", small, 2, 0, 1},
        {"small again: nothing", small, 2, 0, 1},
    };
    // The list starts with small tiles, two a line, so the first step is a real change.
    EXPECT_EQ(list->itemsPerLine(), 2);
    EXPECT_EQ(large->currentState().id(), 0);
    EXPECT_EQ(small->currentState().id(), 1);
    // Two tiles are the least that can show whether a line holds one or two.
    list->addSystemAlbumPreview(QStringLiteral("My snapshots"));
    list->addAlbumPreview(QStringLiteral("Trip"));
    settle();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        clickOn(step.button);
        settle();
        EXPECT_EQ(list->itemsPerLine(), step.perLine);
        EXPECT_EQ(large->currentState().id(), step.largeState);
        EXPECT_EQ(small->currentState().id(), step.smallState);
        QVector<MediaPreview*> const tiles = list->previews();
        // One a line puts the second tile under the first; two a line beside it.
        EXPECT_EQ(tiles[1]->y() > tiles[0]->y(), step.perLine == 1);
    }
}

TEST_F(AlbumListTest, RemovingAndRenamingTakeTheFirstTileOfTheName)
{
    QSignalSpy clicked(list.get(), &MediaPreviewList::albumClicked);
    for (QString const& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")})
        list->addAlbumPreview(name);
    // Kept as a pointer because names() cannot tell a surviving tile from a new one with the same
    // name.
    MediaPreview* const secondA = list->previews()[2];
    // An unknown name must leave the list as it is, for removing here and for renaming below.
    list->removeAlbumPreview(QStringLiteral("nothing"));
    EXPECT_EQ(names(), QStringList({"A", "B", "A"}));
    list->removeAlbumPreview(QStringLiteral("A"));
    EXPECT_EQ(names(), QStringList({"B", "A"}));
    EXPECT_EQ(list->previews()[1], secondA) << "the later tile of the name stays";
    list->renameAlbum(QStringLiteral("nothing"), QStringLiteral("C"));
    list->renameAlbum(QStringLiteral("B"), QStringLiteral("Beach"));
    EXPECT_EQ(names(), QStringList({"Beach", "A"}));
    settle();
    // Clicking after the rename shows that the signal carries the new name, not the one the tile
    // was created with.
    clickOn(list->previews()[0]);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Beach"));
}

// An album page's size buttons: large tiles in one column, small ones in two, the buttons' states swapping.
TEST_F(GalleryHostTest, AnAlbumPageSwitchesBetweenOneAndTwoColumns)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 4));
    showHost();
    openAlbum(QStringLiteral("Trip"));
    // Asked for after openAlbum, and checked before the buttons are looked up on it.
    Album* const page = host->albumPage(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    auto* const large = page->findChild<ui::controls::IconedButton*>(QStringLiteral("galleryLargeIconsButton"));
    auto* const small = page->findChild<ui::controls::IconedButton*>(QStringLiteral("gallerySmallIconsButton"));
    ASSERT_TRUE(large && small);
    // The cast gives null if the panel has another kind of layout, and columnCount() could not be
    // asked.
    auto* const layout = dynamic_cast<ui::tools::gallery::RingLayout*>(page->panel()->layout());
    ASSERT_NE(layout, nullptr);
    struct Step
    {
        ui::controls::IconedButton* button;
        int columns;
        int largeState;
    } const steps[] = {{nullptr, 2, 0}, {large, 1, 1}, {small, 2, 0}};
    for (Step const& step : steps) {
        // The first step has no button: it checks the state the page opens in, two columns with
        // small tiles, before any click.
        if (step.button)
            clickOn(step.button);
        settle();
        EXPECT_EQ(layout->columnCount(), step.columns);
        EXPECT_EQ(large->currentState().id(), step.largeState);
        // The two states always add up to 1 here: large 1 means small 0, and the other way round.
        EXPECT_EQ(small->currentState().id(), 1 - step.largeState);
    }
}

} // namespace gallery_host_test
