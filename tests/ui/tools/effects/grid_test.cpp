#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/grid_fixture.h"
#include "ui/tools/effects/asset_store_thumbnail.h"
#include "ui/tools/effects/download_item_view.h"
#include "ui/tools/effects/sorted_item_collection.h"

#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <set>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_grid {

using ui::tools::effects::SortedItemCollection;
using ui::tools::effects::sortItemsVector;

// At 72 DPI a tile is 130 by 100 pixels, 8 apart in a line and 16 between lines; a line is 116 high.
constexpr int lineStep = 116;
constexpr int band = 360;

class EffectGrid : public EffectGridTest
{
};

// Effects first by name, equal names in the order they came; the store and downloads after, as they came.
TEST_F(EffectGrid, SortKeepsEqualNamesAndOtherItemsInTheirOrder)
{
    ItemPtr const firstB = effectItem(QStringLiteral("bloom"));
    ItemPtr const secondB = effectItem(QStringLiteral("bloom"));
    ItemPtr const store = storeItem();
    ItemPtr const download = downloadItem(QStringLiteral("neon"));
    std::vector<ItemPtr> items{store,    firstB,  effectItem(QStringLiteral("snow")),
                               download, secondB, effectItem(QStringLiteral("aurora"))};
    for (int round = 0; round < 3; ++round) {
        sortItemsVector(items);
        EXPECT_EQ(namesOf(items),
                  (QStringList{QStringLiteral("aurora"), QStringLiteral("bloom"), QStringLiteral("bloom"),
                               QStringLiteral("snow"), QStringLiteral("<store>"), QStringLiteral("<download neon>")}));
        EXPECT_EQ(items[1], firstB);
        EXPECT_EQ(items[2], secondB);
        EXPECT_EQ(items[4], store);
    }
}

// The collection's result after each change, with the filters on and off; resultChanged comes once per update()
// that changed the result.
TEST_F(EffectGrid, CollectionFiltersAndFollowsChanges)
{
    ItemPtr const snow = effectItem(QStringLiteral("Snow"), 1);
    ItemPtr const snowfall = effectItem(QStringLiteral("Snowfall"), 2);
    ItemPtr const rain = effectItem(QStringLiteral("Rain"), 1);
    ItemPtr const store = storeItem();
    SortedItemCollection collection;
    QSignalSpy changed(&collection, &SortedItemCollection::resultChanged);
    collection.reset({rain, store, snowfall, snow});
    collection.update();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(namesOf(collection.resultItems()), (QStringList{QStringLiteral("Rain"), QStringLiteral("Snow"),
                                                              QStringLiteral("Snowfall"), QStringLiteral("<store>")}));

    struct Case
    {
        char const* what;
        std::function<void()> change;
        QStringList result;
        bool signalled;
    };
    Case const cases[] = {
        {"pack 1",
         [&] { collection.setEffectPackFilter(1); },
         {QStringLiteral("Rain"), QStringLiteral("Snow"), QStringLiteral("<store>")},
         true},
        {"pack 1 and 'sno' in any case",
         [&] { collection.setNameFilter(QStringLiteral("sNO")); },
         {QStringLiteral("Snow"), QStringLiteral("<store>")},
         true},
        {"Snowfall moved into pack 1 matches the name",
         [&] {
             snowfall->effectInfo()->setPackID(1);
             collection.onEffectPackChanged(snowfall, 2, 1);
         },
         {QStringLiteral("Snow"), QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"Rain moved out and in again does not match the name",
         [&] {
             rain->effectInfo()->setPackID(2);
             collection.onEffectPackChanged(rain, 1, 2);
             rain->effectInfo()->setPackID(1);
             collection.onEffectPackChanged(rain, 2, 1);
         },
         {QStringLiteral("Snow"), QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         false},
        {"favourites only, none",
         [&] { collection.setFavouriteFilterEnabled(true); },
         {QStringLiteral("<store>")},
         true},
        {"Snowfall made a favourite",
         [&] {
             snowfall->effectInfo()->setFavourite(true);
             collection.onFavouriteChanged(snowfall);
         },
         {QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"no favourite filter",
         [&] { collection.setFavouriteFilterEnabled(false); },
         {QStringLiteral("Snow"), QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"Snow renamed out of the name filter",
         [&] {
             snow->effectInfo()->setName(QStringLiteral("Hail"));
             collection.onRenamed(snow);
         },
         {QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"a new match is added in its place",
         [&] { collection.add(effectItem(QStringLiteral("Snow Angel"), 1)); },
         {QStringLiteral("Snow Angel"), QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"a text no name holds",
         [&] { collection.setNameFilter(QStringLiteral("zzz")); },
         {QStringLiteral("<store>")},
         true},
        {"an unknown item removed",
         [&] { collection.remove(effectItem(QStringLiteral("Snowfall"), 1)); },
         {QStringLiteral("<store>")},
         false},
        {"no filters",
         [&] {
             collection.setNameFilter(QString());
             collection.setEffectPackFilter(-1);
         },
         {QStringLiteral("Hail"), QStringLiteral("Rain"), QStringLiteral("Snow Angel"), QStringLiteral("Snowfall"),
          QStringLiteral("<store>")},
         true},
        {"Rain removed",
         [&] { collection.remove(rain); },
         {QStringLiteral("Hail"), QStringLiteral("Snow Angel"), QStringLiteral("Snowfall"), QStringLiteral("<store>")},
         true},
        {"Hail renamed without filters is sorted again",
         [&] {
             snow->effectInfo()->setName(QStringLiteral("Tornado"));
             collection.onRenamed(snow);
         },
         {QStringLiteral("Snow Angel"), QStringLiteral("Snowfall"), QStringLiteral("Tornado"),
          QStringLiteral("<store>")},
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const before = changed.count();
        c.change();
        collection.update();
        EXPECT_EQ(namesOf(collection.resultItems()), c.result);
        EXPECT_EQ(changed.count(), before + (c.signalled ? 1 : 0));
    }

    struct Range
    {
        int first;
        int end;
        int size;
    };
    Range const ranges[] = {{0, 2, 2}, {1, 100, 3}, {-1, 2, 0}, {3, 2, 0}, {10, 20, 0}, {2, 2, 0}};
    for (Range const& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.first << ".." << r.end);
        EXPECT_EQ(int(collection.resultItemsFromRange(r.first, r.end).size()), r.size);
    }
}

// Before the first paint the grid fills the first 360 pixels with the null rectangle's one column; with no items
// it has no tiles and the placer's size for none.
TEST_F(EffectGrid, FirstTilesBeforeAnyPaint)
{
    makeDelegate();
    ItemListView view(delegate);
    view.setContentsMargins(16, 0, 16, 16);
    view.setItems({});
    EXPECT_EQ(view.liveViewCount(), 0);
    EXPECT_EQ(view.sizeHint(), QSize(16 + 16 - 8, 16 - 16));

    std::vector<ItemPtr> const items = makeEffects(20);
    view.setItems(items);
    // Lines 0 to 3 start within 360 pixels; the band's right edge is x = 0, in the first column.
    std::vector<int> built;
    for (int i = 0; i < int(items.size()); ++i)
        if (view.itemView(items[std::size_t(i)]))
            built.push_back(i);
    EXPECT_EQ(built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(view.sizeHint(), QSize(16 + 130 + 8 + 130 + 16, 10 * 100 + 9 * 16 + 16));
    EXPECT_EQ(view.itemView(items[3])->geometry(), QRect(16 + 138, lineStep, 130, 100));
}

TEST_F(EffectGrid, FullyVisibleRangeLeavesOutCutLines)
{
    makeDelegate();
    ItemListView view(delegate);
    view.setItems(makeEffects(30));
    struct Case
    {
        QRect viewed;
        std::pair<int, int> range;
    };
    Case const cases[] = {
        // The last line counts only once the view reaches into the next line's tiles.
        {QRect(0, 0, 276, 100), {0, 0}},
        // Ends in the spacing under line 1: that line is left out, although it is whole.
        {QRect(0, 0, 276, 2 * lineStep - 8), {0, 2}},
        // Ends just under line 1's tiles.
        {QRect(0, 0, 276, lineStep + 100), {0, 2}},
        {QRect(0, 0, 276, 2 * lineStep), {0, 4}},
        // Starts inside line 0: from line 1.
        {QRect(0, 10, 276, 3 * lineStep), {2, 6}},
        // Less than one line.
        {QRect(0, 10, 276, 50), {0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewed.y() << " + " << c.viewed.height());
        view.setViewedRect(c.viewed);
        EXPECT_EQ(view.fullyVisibleRange(), c.range);
    }
}

// 5,000 effects scrolled through a screen at a time: only the lines in the view and its 360-pixel bands have
// tiles, at every step, and each live tile is the one of its place.
TEST_F(EffectGrid, FiveThousandEffectsKeepOnlyTheBandsTiles)
{
    int const count = 5000;
    std::vector<ItemPtr> const items = makeEffects(count);
    makeScrolledGrid(QSize(300, 600));
    grid->setItems(items);
    repaint();
    QScrollBar* const bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2500 * lineStep - 1000);
    // Lines that touch a band of 600 + 2 × 360 pixels, with one line cut at each end.
    int const bound = 2 * ((600 + 2 * band) / lineStep + 2);
    int steps = 0;
    int most = 0;
    for (int y = 0; y <= bar->maximum(); y += 600) {
        bar->setValue(y);
        repaint();
        ++steps;
        QRect const viewed = grid->viewedRect();
        ASSERT_EQ(viewed.top(), y);
        std::vector<EffectWidget*> const tiles = liveTiles();
        most = std::max(most, int(tiles.size()));
        ASSERT_LE(int(tiles.size()), bound) << "at " << y;
        ASSERT_EQ(grid->liveViewCount(), int(tiles.size()));
        int const firstLine = std::max(0, (y - band) / lineStep);
        int const lastLine = std::min((count - 1) / 2, (y + 600 + band) / lineStep);
        for (int line = firstLine; line <= lastLine; ++line) {
            for (int i = line * 2; i <= line * 2 + 1; ++i) {
                QWidget* const tile = grid->itemView(items[std::size_t(i)]);
                ASSERT_TRUE(tile) << "item " << i << " at " << y;
                ASSERT_EQ(tile->geometry().topLeft(), QPoint(16 + (i % 2) * 138, line * lineStep));
                ASSERT_EQ(static_cast<EffectWidget*>(tile)->name(), items[std::size_t(i)]->effectInfo()->name());
            }
        }
        // What left the bands was handed back and goes on this turn.
        settle();
        ASSERT_EQ(int(grid->findChildren<EffectWidget*>(QString(), Qt::FindDirectChildrenOnly).size()),
                  grid->liveViewCount());
    }
    EXPECT_GT(steps, 400);
    EXPECT_GE(most, 2 * (600 / lineStep));
}

// A tile that leaves the bands is released and deleted on the next turn; its item coming back gets a new one.
TEST_F(EffectGrid, ScrollingBackBuildsANewTile)
{
    std::vector<ItemPtr> const items = makeEffects(200);
    makeScrolledGrid();
    grid->setItems(items);
    repaint();
    QPointer<QWidget> const first = grid->itemView(items[0]);
    ASSERT_TRUE(first);
    scroll->verticalScrollBar()->setValue(3000);
    scroll->viewport()->repaint();
    EXPECT_FALSE(grid->itemView(items[0]));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    settle();
    EXPECT_FALSE(first);
    scroll->verticalScrollBar()->setValue(0);
    repaint();
    ASSERT_TRUE(grid->itemView(items[0]));
    EXPECT_NE(grid->itemView(items[0]), first.data());
}

// Scrolling back over tiles seen before reads no picture again, and tiles that went before their turn cost no read.
TEST_F(EffectGrid, ThumbnailsAreReadOncePerEffectAndNotForTilesGoneBeforeTheirTurn)
{
    std::vector<ItemPtr> const items = makeEffects(400, 400);
    // The first read waits for the test, so that every other tile of the first screen waits behind it.
    files.log->holding = true;
    makeScrolledGrid();
    grid->setItems(items);
    repaint();
    ASSERT_TRUE(files.log->entered.tryAcquire(1, 10000));
    int const firstScreen = grid->liveViewCount();
    ASSERT_GT(firstScreen, 10);
    // Far away: the waiting tiles go, and with them their requests.
    scroll->verticalScrollBar()->setValue(20000);
    repaint();
    settle();
    files.log->holding = false;
    files.log->gate.release();
    std::vector<ItemPtr> const shown = [&] {
        std::vector<ItemPtr> live;
        for (ItemPtr const& item : items)
            if (grid->itemView(item))
                live.push_back(item);
        return live;
    }();
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(shown.begin(), shown.end(), [&](ItemPtr const& item) {
            auto* const tile = static_cast<EffectWidget*>(grid->itemView(item));
            return tile && !tile->pixmap().isNull();
        });
    }));
    QThreadPool::globalInstance()->waitForDone(10000);
    settle();
    // The held read and the screen seen now; none of the first screen's others.
    EXPECT_EQ(files.log->totalAsked(), 1 + int(shown.size()));

    // Back to the top, where the first screen's pictures are read now (but for the one held before, which was
    // kept); then down and up again over what was seen: nothing more is read.
    auto allPictured = [&] {
        return std::all_of(items.begin(), items.end(), [&](ItemPtr const& item) {
            auto* const tile = static_cast<EffectWidget*>(grid->itemView(item));
            return !tile || !tile->pixmap().isNull();
        });
    };
    int const before = files.log->totalAsked();
    scroll->verticalScrollBar()->setValue(0);
    repaint();
    ASSERT_TRUE(waitFor(allPictured));
    QThreadPool::globalInstance()->waitForDone(10000);
    settle();
    EXPECT_EQ(grid->liveViewCount(), firstScreen);
    EXPECT_EQ(files.log->totalAsked(), before + firstScreen - 1);
    int const seen = files.log->totalAsked();
    for (int const y : {20000, 0, 20000}) {
        SCOPED_TRACE(y);
        scroll->verticalScrollBar()->setValue(y);
        repaint();
        ASSERT_TRUE(waitFor(allPictured));
        QThreadPool::globalInstance()->waitForDone(10000);
        settle();
        EXPECT_EQ(files.log->totalAsked(), seen);
    }
    for (ItemPtr const& item : shown)
        EXPECT_EQ(files.log->timesAsked(item->effectInfo()->hash()), 1);
}

// Pictures that do not decode, and an effect without a hash, leave the tile with its name and marks, no picture.
TEST_F(EffectGrid, TilesWithoutAPictureThatDecodes)
{
    std::vector<ItemPtr> items = makeEffects(3, 1);
    files.addBytes(items[1]->effectInfo()->hash(), QStringLiteral("broken.png"),
                   QByteArray("\x89PNG\r\n\x1a\nnot a png", 17));
    files.addBytes(items[2]->effectInfo()->hash(), QStringLiteral("huge.jpg"), QByteArray(64 * 1024, '\xff'));
    items.push_back(effectItem(QStringLiteral("No hash")));
    items.back()->effectInfo()->setFavourite(true);
    makeScrolledGrid();
    grid->setItems(items);
    repaint();
    ASSERT_TRUE(waitFor([&] { return files.log->totalAsked() == 3 && files.log->returned.available() == 3; }));
    QThreadPool::globalInstance()->waitForDone(10000);
    settle();
    auto tile = [&](int i) { return static_cast<EffectWidget*>(grid->itemView(items[std::size_t(i)])); };
    EXPECT_FALSE(tile(0)->pixmap().isNull());
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(tile(i));
        EXPECT_TRUE(tile(i)->pixmap().isNull());
        EXPECT_EQ(tile(i)->name(), items[std::size_t(i)]->effectInfo()->name());
    }
    EXPECT_TRUE(tile(3)->isFavourite());
    EXPECT_EQ(files.log->timesAsked(EffectHash()), 0);
}

// The tiles' marks follow the selection, the check mark only where the delegate checks; flags set after a tile
// was made change it not.
TEST_F(EffectGrid, SelectionMarksAndFlags)
{
    std::vector<ItemPtr> const items = makeEffects(4);
    makeDelegate();
    delegate->setCheckSelected(true);
    delegate->setSelectedEffects({items[0]});
    ItemListView view(delegate);
    view.setItems(items);
    auto tile = [&](int i) { return static_cast<EffectWidget*>(view.itemView(items[std::size_t(i)])); };
    EXPECT_TRUE(tile(0)->isSelected() && tile(0)->isChecked());
    EXPECT_FALSE(tile(1)->isSelected() || tile(1)->isChecked());

    delegate->setSelectedEffects({items[1], items[2]});
    EXPECT_FALSE(tile(0)->isSelected() || tile(0)->isChecked());
    EXPECT_TRUE(tile(1)->isSelected() && tile(1)->isChecked());
    delegate->addSelectedEffect(items[3]);
    delegate->removeSelectedEffect(items[2]);
    delegate->removeSelectedEffect(items[0]);
    EXPECT_EQ(delegate->selectedEffects(), (std::set<ItemPtr>{items[1], items[3]}));
    EXPECT_TRUE(tile(3)->isSelected());
    EXPECT_FALSE(tile(2)->isSelected() || tile(2)->isChecked());
    ASSERT_EQ(delegate->findEffectViews(items[1]).size(), 1u);
    EXPECT_EQ(*delegate->findEffectViews(items[1]).begin(), tile(1));
    EXPECT_TRUE(delegate->findEffectViews(effectItem(QStringLiteral("other"))).empty());

    delegate->setEffectsRemovable(true);
    delegate->setNotifyMarkerEnabled(true);
    items[0]->effectInfo()->setNotify(true);
    EXPECT_FALSE(tile(0)->isRemovable());
    EXPECT_FALSE(tile(0)->isNotify());
}

// The delegate's tiles follow their records and pass their requests on as item signals, a click one turn later.
TEST_F(EffectGrid, DelegateFeedsTilesAndPassesRequestsOn)
{
    ItemPtr const effect = effectItem(QStringLiteral("Snow"));
    ItemPtr const store = storeItem();
    ItemPtr const download = downloadItem(QStringLiteral("Winter Pack"));
    makeDelegate();
    delegate->setEffectsRemovable(true);
    delegate->setNotifyMarkerEnabled(true);
    ItemListView view(delegate);
    view.setItems({effect, store, download});
    view.move(200, 200);
    showTopLevel(&view);
    auto* const tile = static_cast<EffectWidget*>(view.itemView(effect));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(dynamic_cast<ui::tools::effects::AssetStoreThumbnail*>(view.itemView(store)));
    auto* const downloadTile = dynamic_cast<ui::tools::effects::DownloadItemView*>(view.itemView(download));
    ASSERT_TRUE(downloadTile);

    effect->effectInfo()->setName(QStringLiteral("Blizzard"));
    effect->effectInfo()->setFavourite(true);
    effect->effectInfo()->setNotify(true);
    EXPECT_EQ(tile->name(), QStringLiteral("Blizzard"));
    EXPECT_TRUE(tile->isFavourite());
    EXPECT_TRUE(tile->isNotify());
    EXPECT_TRUE(tile->isRemovable());
    download->downloadInfo()->setProgress(25, 100);
    download->downloadInfo()->setDownloading(true);
    settle();
    EXPECT_FALSE(downloadTile->findChild<QWidget*>(QStringLiteral("downloadItemButton")));

    QSignalSpy activated(delegate.get(), &ItemListDelegate::activated);
    QSignalSpy favourite(delegate.get(), &ItemListDelegate::updateFavouriteRequested);
    QSignalSpy rename(delegate.get(), &ItemListDelegate::renameEffectRequested);
    QSignalSpy remove(delegate.get(), &ItemListDelegate::removeRequested);
    test_support::pointerClick(tile->thumbnailWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
    EXPECT_EQ(activated.count(), 0);
    QApplication::processEvents();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<ItemPtr>(), effect);
    EXPECT_TRUE(activated.at(0).at(1).toBool());

    emit tile->toggleFavouriteRequested();
    emit tile->renameRequest(QStringLiteral("Hail"));
    emit tile->removeRequested();
    ASSERT_EQ(favourite.count(), 1);
    EXPECT_FALSE(favourite.at(0).at(1).toBool());
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).toString(), QStringLiteral("Hail"));
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.at(0).at(0).value<ItemPtr>(), effect);

    // The item leaves: its tile is handed back and goes next turn; the delegate forgets it.
    QPointer<QWidget> const gone = tile;
    view.removeOne(effect);
    EXPECT_TRUE(delegate->findEffectViews(effect).empty());
    settle();
    EXPECT_FALSE(gone);
    effect->effectInfo()->setName(QStringLiteral("After"));
}

} // namespace effect_grid
