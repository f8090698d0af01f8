/*
 * Drives the effect grid with real pointer and key input and checks it against the catalogue's
 * database. A rename goes from the tile through the delegate to the manager and into the store,
 * then comes back through the manager's items and the sorted collection to the grid. A deletion
 * made in the catalogue takes only the way back. Neither is finished when the call or key press
 * returns, so the tests wait for the expected state.
 */
#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/explorer.h"
#include "tests/support/engine_root.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effect_widget.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/sorted_item_collection.h"

#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_grid {

using core::video::effects::EffectHash;
using ui::tools::effects::EffectManager;
using ui::tools::effects::EffectWidget;
using ui::tools::effects::ItemListDelegate;
using ui::tools::effects::ItemListView;
using ui::tools::effects::ItemPtr;
using ui::tools::effects::SortedItemCollection;

// The grid over the real catalogue of an engine root, through the effects manager, wired as the browser wires
// it: the collection follows the manager's items, the grid shows the collection, and the tiles' requests go to the
// manager. Driven through the X server.
class EffectGridOnCatalogue : public effect_marks::EffectMarksTest
{
protected:
    void SetUp() override
    {
        EffectMarksTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Effects still arriving from the catalogue's jobs would change the grid during a test,
        // and the deletion test compares the number of items before and after.
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        sunset = addPicture(QStringLiteral("Sunset"));
        aurora = addPicture(QStringLiteral("Aurora"));
        ASSERT_FALSE(sunset.isZero() || aurora.isZero());

        // Stack 0 means no stack: these tests never apply an effect.
        manager = std::make_unique<EffectManager>(&facades, 0);
        delegate = std::make_shared<ItemListDelegate>(manager.get());
        // The manager is the context object of the connection, so Qt drops it when the manager is
        // destroyed.
        QObject::connect(delegate.get(), &ItemListDelegate::renameEffectRequested, manager.get(),
                         [this](ItemPtr const& item, QString const& name) {
                             manager->renameEffect(item->effectInfo()->hash(), name);
                         });
        collection = std::make_unique<SortedItemCollection>();
        // Takes over the effects that exist already; the connection made next only brings later
        // changes.
        collection->reset(manager->effectItemCollector()->effectItems());
        ui::tools::effects::connectCollectionToCollector(manager->effectItemCollector(), collection.get());
        grid = new ItemListView(delegate);
        grid->setContentsMargins(16, 0, 16, 16);
        QObject::connect(collection.get(), &SortedItemCollection::resultChanged, grid,
                         [this] { grid->setItems(collection->resultItems()); });
        // Comes after the connection to the grid, because resultChanged is what hands the items
        // over.
        collection->update();

        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership of the grid, which is why the fixture holds it by a
        // plain pointer.
        scroll->setWidget(grid);
        scroll->setGeometry(300, 100, 320, 500);
        showTopLevel(scroll.get());
        settle();
    }

    // Takes things down from the user's side: the scroll area with its grid, the collection, then
    // the delegate, which was given a plain pointer to the manager, and the manager last. The
    // facades and the engine root are still alive during all of this.
    void TearDown() override
    {
        scroll.reset();
        collection.reset();
        delegate.reset();
        manager.reset();
        settle();
        EffectMarksTest::TearDown();
    }

    // The effect takes its name from the file, so "Sunset.png" becomes "Sunset". A failed save or
    // a missing report gives a zero hash, which SetUp() checks for.
    EffectHash addPicture(QString const& name)
    {
        QImage image(32, 20, QImage::Format_ARGB32);
        // A random colour makes the pictures differ in content and not just in file name.
        image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path))
            return {};
        QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
        facades.effects().addEffect(path);
        if (!added.wait(20000))
            return {};
        return added.last().at(0).value<EffectHash>();
    }

    // Null once the effect's item is gone. The grid owns the tile, so look it up again after a
    // change instead of keeping the pointer.
    EffectWidget* tileOf(EffectHash const& hash) const
    {
        ItemPtr const item = manager->effectItemCollector()->itemFromEffectHash(hash);
        return item ? static_cast<EffectWidget*>(grid->itemView(item)) : nullptr;
    }

    // Reads the database directly, past the facades, so a match proves that the name was written.
    // SQLite's hex() gives upper-case digits, hence toUpper().
    QString storedName(EffectHash const& hash) const
    {
        return test_support::sqliteQuery(core::misc::dataLocation() + QStringLiteral("/state_storage"),
                                         QStringLiteral("SELECT name FROM effect_info_table WHERE hex(hash) = '%1';")
                                             .arg(hash.toHexString().toUpper()));
    }

    QTemporaryDir dir;
    test_support::Root root;
    // Refers to the engine root and is declared after it, so it is destroyed first.
    core::facade::Facades facades{*root.root};
    EffectHash sunset;
    EffectHash aurora;
    std::unique_ptr<EffectManager> manager;
    std::shared_ptr<ItemListDelegate> delegate;
    std::unique_ptr<SortedItemCollection> collection;
    std::unique_ptr<QScrollArea> scroll;
    ItemListView* grid = nullptr;
};

// Typed on the tile, the new name reaches the catalogue's store, and the tile and the grid's order follow it.
TEST_F(EffectGridOnCatalogue, RenameInPlaceReachesTheCatalogue)
{
    EffectWidget* const tile = tileOf(sunset);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(waitFor([&] { return !tile->pixmap().isNull(); }));
    EXPECT_EQ(storedName(sunset), QStringLiteral("Sunset"));

    QWidget* const line = tile->nameWidget();
    // Screen coordinates, as the X server's pointer knows nothing of widgets; the point lies
    // inside the name line, near its left end.
    QPoint const global = line->mapToGlobal(QPoint(20, line->height() / 2));
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                          QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return tile->isEditing(); }));
    // Nothing clears the old name first. The exact match below holds only if typing replaces
    // "Sunset" when editing starts.
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Zenith glow")}));
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return storedName(sunset) == QStringLiteral("Zenith glow"); }, 20000));
    ASSERT_TRUE(waitFor([&] {
        EffectWidget* const now = tileOf(sunset);
        return now && now->name() == QStringLiteral("Zenith glow");
    }));
    // Renamed past every other name, it is the last effect of the grid.
    std::vector<ItemPtr> const& items = grid->items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back()->effectInfo()->hash(), sunset);
}

// An effect deleted while its tile is shown leaves the grid; the others stay with their tiles.
TEST_F(EffectGridOnCatalogue, AnEffectDeletedWhileShownLeavesTheGrid)
{
    // The QPointer turns null when the tile is destroyed, which the check after settle() relies
    // on.
    QPointer<EffectWidget> const shown = tileOf(aurora);
    ASSERT_TRUE(shown);
    int const before = int(grid->items().size());
    QSignalSpy deleted(&facades.effects(), &core::facade::Effects::effectDeleted);
    ASSERT_TRUE(facades.effectCatalog().deleteEffect(aurora));
    // The report may already have come during deleteEffect(), and wait() would not count it, so
    // the count is looked at first.
    ASSERT_TRUE(deleted.count() > 0 || deleted.wait(20000));
    ASSERT_TRUE(waitFor([&] { return int(grid->items().size()) == before - 1; }));
    settle();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(manager->effectItemCollector()->itemFromEffectHash(aurora));
    EXPECT_TRUE(tileOf(sunset));
    for (ItemPtr const& item : grid->items())
        EXPECT_FALSE(item->type() == ui::tools::effects::ItemType::Effect && item->effectInfo()->hash() == aurora);
}

} // namespace effect_grid
