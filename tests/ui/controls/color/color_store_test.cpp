/*
 * Tests the colour store and its swatches: how swatches are placed, hovered, pressed, removed and
 * painted, and how the list is saved and loaded. Most tests fill a store, read the grid back as
 * cells sorted by id, and compare colours and positions. The persistence tests write with one
 * store and read with another, or look into the settings file itself, so they do not rely on the
 * state of the store that saved. The last pair runs a child process on the same folder to show
 * that colours pass between runs in both directions.
 */
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/color/mouse.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/color/color_item.h"
#include "ui/controls/color/color_store.h"
#include "ui/controls/iconed_button.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(color_widgets);

namespace {

using ui::controls::ColorItem;
using ui::controls::ColorStore;
using ui::controls::IconedButton;

// QSettings drops the trailing slash when it forms the full keys, so the count ends up under
// ui/tools/text/color_store/size, as the tests that open the file expect.
QString const storeKey = QStringLiteral("ui/tools/text/color_store/");

// A swatch as the grid shows it.
struct Cell
{
    // Borrowed from the store; valid until the swatch's pending deletion is delivered.
    ColorItem* item;
    int row;
    int column;
};

// The swatches in the grid, in the grid's order.
std::vector<Cell> cells(ColorStore& store)
{
    std::vector<Cell> list;
    auto* grid = store.findChild<QGridLayout*>();
    // Without a grid there are no swatches, and the result is empty.
    if (!grid)
        return list;
    for (int i = 0; i < grid->count(); ++i) {
        auto* item = qobject_cast<ColorItem*>(grid->itemAt(i)->widget());
        if (!item)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // Takes the same index as itemAt, so the position belongs to the swatch just found.
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        list.push_back({item, row, column});
    }
    // Sorting by id fixes the order independently of the cells, so a test can check that the n-th
    // swatch really sits in the n-th place.
    std::sort(list.begin(), list.end(), [](Cell const& a, Cell const& b) { return a.item->id() < b.item->id(); });
    return list;
}

QList<QColor> colours(ColorStore& store)
{
    QList<QColor> list;
    for (auto const& cell : cells(store))
        list.append(cell.item->color());
    return list;
}

IconedButton* removeButton(ColorItem* item)
{
    // Gives null for a swatch without a badge, which is how the tests recognise a fixed colour.
    return item->findChild<IconedButton*>();
}

// Deletions scheduled with deleteLater happen now.
void deliverDeletions()
{
    // The null receiver stands for all objects. The tests run no event loop that would carry these
    // deletions out by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stores on settings of their own, in a folder that goes away with the test; the default QSettings of the
// process read and write there.
class ColorStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Affects only QSettings objects created later, so it comes before the application and any
        // store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.str()));
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }

    // Runs before the fixture's members are destroyed, so pending swatches die while the
    // application still exists.
    void TearDown() override { deliverDeletions(); }

    // Rebuilds the path QSettings uses under the folder set in SetUp: organisation, then
    // application name with .conf. The names come from the running application, so this is only
    // meaningful after SetUp.
    QString settingsFile() const
    {
        return QString::fromStdString(home.str()) + QLatin1Char('/') + QCoreApplication::organizationName() +
               QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
    }

    // Declared before the application so that it is destroyed after it.
    test_support::TempFolder home;
    std::unique_ptr<ui::Application> application;
};

TEST_F(ColorStoreTest, DefaultPaletteIsThreeFixedRowsOfNine)
{
    ColorStore store;
    store.defaultStore();
    auto const list = cells(store);
    ASSERT_EQ(list.size(), 27u);
    char const* const expected[] = {"#FF0000", "#0066FF", "#000000"};
    // Index row * 9 is the first swatch of a row: 0, 9 and 18. The three checks after the loop
    // cover the last ones: 8, 17 and 26.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list[row * 9].item->color(), QColor(QLatin1String(expected[row]))) << row;
    EXPECT_EQ(list[8].item->color(), QColor(QStringLiteral("#00D1FF")));
    EXPECT_EQ(list[17].item->color(), QColor(QStringLiteral("#FFC482")));
    EXPECT_EQ(list[26].item->color(), QColor(QStringLiteral("#FFFFFF")));
    for (size_t i = 0; i < list.size(); ++i) {
        // Row and column follow from the index: swatch 13 belongs in row 13 / 9 = 1 and column 13
        // % 9 = 4.
        EXPECT_EQ(list[i].row, int(i) / 9) << i;
        EXPECT_EQ(list[i].column, int(i) % 9) << i;
        EXPECT_EQ(list[i].item->color().alpha(), 255) << i;
        EXPECT_FALSE(list[i].item->isRemovable()) << i;
        EXPECT_EQ(list[i].item->size(), QSize(20, 20)) << i;
    }
    // The store has no parent layout to size it, so it takes its preferred size before the picture
    // is made.
    store.resize(store.sizeHint());
    test_support::keepWidgetPicture(store, QStringLiteral("color_store_default"));
}

TEST_F(ColorStoreTest, SwatchesFlowNineToARowAndDuplicatesAreKept)
{
    ColorStore store;
    // The same colour ten times: a store that merged equal colours would end up with a single
    // swatch.
    for (int i = 0; i < 10; ++i)
        store.addColor(QColor(Qt::red), true);
    auto const list = cells(store);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[8].row, 0);
    EXPECT_EQ(list[8].column, 8);
    EXPECT_EQ(list[9].row, 1) << "the tenth swatch starts the second row";
    EXPECT_EQ(list[9].column, 0);
    for (auto const& cell : list)
        EXPECT_EQ(cell.item->color(), QColor(Qt::red));
}

// Four rows fit into the store's 90 points; a fifth scrolls.
TEST_F(ColorStoreTest, ScrollsFromTheFifthRowOn)
{
    ColorStore store;
    // 36 swatches fill exactly four rows of nine, so the one added later is the first of the fifth
    // row.
    for (int i = 0; i < 36; ++i)
        store.addColor(QColor(Qt::blue), false);
    store.resize(178, 90);
    store.show();
    QApplication::processEvents();
    auto* area = store.findChild<ui::containers::scrolling::ScrollArea*>();
    ASSERT_TRUE(area);
    EXPECT_LE(area->width(), 178);
    EXPECT_LE(area->height(), 90);
    EXPECT_LE(area->insideWidgetLength(), area->height());

    store.addColor(QColor(Qt::blue), false);
    // The content's length only grows once the layout has handled the new swatch.
    QApplication::processEvents();
    EXPECT_GT(area->insideWidgetLength(), area->height());
}

TEST_F(ColorStoreTest, PressingASwatchReportsItsColour)
{
    ColorStore store;
    QColor const colour(10, 20, 30, 40);
    store.addColor(colour, false);
    QSignalSpy clicked(&store, &ColorStore::colorClicked);
    ColorItem* item = cells(store).at(0).item;
    // The right button must not pick a colour. The left press after it reports at once, without
    // waiting for a release.
    test_support::press(*item, QPointF(10, 10), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    test_support::press(*item, QPointF(10, 10));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<QColor>(), colour);
}

// The remove button is a real click on the swatch's badge: the swatch goes, later ones move up to close the gap.
TEST_F(ColorStoreTest, RemovingASwatchMovesTheLaterOnesUp)
{
    ColorStore store;
    // Hues from 0 to 270 in steps of 30 give ten different colours, one more than a row holds, so
    // the removal has to pull a swatch across the row break.
    for (int i = 0; i < 10; ++i)
        store.addColor(QColor::fromHsv(i * 30, 255, 255), true);
    store.show();
    QApplication::processEvents();
    auto before = cells(store);
    ColorItem* removed = before[2].item;
    ColorItem* tenth = before[9].item;

    QEvent enter(QEvent::Enter);
    // The badge is visible only while the swatch is hovered, and the click below needs it visible.
    QApplication::sendEvent(removed, &enter);
    IconedButton* button = removeButton(removed);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    test_support::click(*button);

    auto const after = cells(store);
    ASSERT_EQ(after.size(), 9u);
    // The pointer comparison is valid because the removed swatch still exists; it has only left
    // the grid.
    for (auto const& cell : after)
        EXPECT_NE(cell.item, removed);
    // The tenth swatch moves from row 1, column 0 to row 0, column 8.
    EXPECT_EQ(after[8].item, tenth);
    EXPECT_EQ(after[8].row, 0) << "the second row's first swatch ends the first row";
    EXPECT_EQ(after[8].column, 8);
    EXPECT_EQ(after[2].item, before[3].item);
    EXPECT_EQ(after[2].column, 2);

    // Set up while the swatch is still alive. It turns null when the swatch is destroyed, which
    // shows that the removal really scheduled a deletion and did not just take it out of the grid.
    QPointer<ColorItem> watched(removed);
    deliverDeletions();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(cells(store).size(), 9u);
}

TEST_F(ColorStoreTest, RemovingAnUnknownIdChangesNothing)
{
    ColorStore store;
    store.addColor(QColor(Qt::red), true);
    store.addColor(QColor(Qt::green), true);
    ColorItem* first = cells(store).at(0).item;
    // The signal is sent by hand to reach ids a click could not send: 99 was never given out, and
    // the second 0 names a swatch already removed. The sender can still emit after its own removal
    // because its deletion is delivered only below.
    emit first->needRemoveItem(99);
    emit first->needRemoveItem(0);
    emit first->needRemoveItem(0);
    deliverDeletions();
    auto const list = cells(store);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].item->color(), QColor(Qt::green));
    EXPECT_EQ(list[0].column, 0);
}

// A swatch grows from 16 to 20 points under the pointer; only a user colour shows the remove badge.
TEST_F(ColorStoreTest, HoverGrowsTheSwatchAndShowsTheBadgeOfUserColours)
{
    ColorStore store;
    // Same colour, different removable flag, so any difference between the two comes from the
    // flag.
    store.addColor(QColor(Qt::red), false);
    store.addColor(QColor(Qt::red), true);
    store.show();
    QApplication::processEvents();
    auto const list = cells(store);
    ColorItem* fixed = list[0].item;
    ColorItem* user = list[1].item;
    EXPECT_FALSE(removeButton(fixed));
    ASSERT_TRUE(removeButton(user));
    EXPECT_FALSE(removeButton(user)->isVisible()) << "hidden until hovered";

    // At rest the square leaves two pixels free on each side.
    EXPECT_EQ(test_support::paintedAlone(*fixed).pixelColor(1, 10).alpha(), 0);
    QEvent enter(QEvent::Enter);
    // Both swatches are entered at once. Hovering is driven by the events alone, so the place of
    // the real pointer does not matter.
    QApplication::sendEvent(fixed, &enter);
    QApplication::sendEvent(user, &enter);
    QImage const grown = test_support::paintedAlone(*fixed);
    test_support::keepPicture(grown, QStringLiteral("color_item_hovered"));
    // At rest the 16-point square covers 2 to 17 of the 20 points, so x = 1 was transparent. At
    // full size it covers 0 to 19, and the same pixel is red.
    EXPECT_EQ(grown.pixelColor(1, 10), QColor(Qt::red));
    EXPECT_TRUE(removeButton(user)->isVisible());
    EXPECT_EQ(removeButton(user)->geometry(), QRect(8, 0, 12, 12)) << "in the top-right corner";
    test_support::keepWidgetPicture(*user, QStringLiteral("color_item_user_hovered"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(fixed, &leave);
    QApplication::sendEvent(user, &leave);
    // After the leave event the border is transparent again, so the growth is undone and not just
    // repainted over.
    EXPECT_EQ(test_support::paintedAlone(*fixed).pixelColor(1, 10).alpha(), 0);
    EXPECT_FALSE(removeButton(user)->isVisible());
}

TEST_F(ColorStoreTest, TranslucentSwatchesShowTheCheckerboard)
{
    ColorStore store;
    // Same blue at alpha 0, 255 and 128: only the checkerboard, only the colour, and a mix of
    // both.
    store.addColor(QColor(0, 0, 255, 0), false);
    store.addColor(QColor(0, 0, 255, 255), false);
    store.addColor(QColor(0, 0, 255, 128), false);
    auto const list = cells(store);
    QImage const clear = test_support::widgetPicture(*list[0].item);
    QImage const opaque = test_support::widgetPicture(*list[1].item);
    QImage const half = test_support::widgetPicture(*list[2].item);
    test_support::keepPicture(clear, QStringLiteral("color_item_clear"));
    // Cell (0, 0) of the 6-pixel pattern is grey, cell (1, 0) white.
    EXPECT_EQ(clear.pixelColor(4, 4), QColor(QStringLiteral("#EDEDED")));
    EXPECT_EQ(clear.pixelColor(8, 4), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(opaque.pixelColor(4, 4), QColor(0, 0, 255));
    EXPECT_EQ(opaque.pixelColor(8, 4), QColor(0, 0, 255));
    EXPECT_NE(half.pixelColor(4, 4), half.pixelColor(8, 4));
    // White under blue at alpha 128 keeps a red part of 255 * (1 - 128 / 255) = 127, well above
    // 100; the opaque blue would have 0.
    EXPECT_GT(half.pixelColor(8, 4).red(), 100) << "the white cell shows through";
}

TEST_F(ColorStoreTest, NothingStoredGivesAnEmptyStoreAndAnEmptySaveWritesZero)
{
    ColorStore store;
    store.loadFromSettings(storeKey);
    EXPECT_TRUE(cells(store).empty());
    store.save(storeKey);
    QSettings file(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("ui/tools/text/color_store/size")).toInt(), 0);
    // A missing key also reads as 0 above, so this check is what proves that the empty save wrote
    // a count.
    EXPECT_TRUE(file.contains(QStringLiteral("ui/tools/text/color_store/size")));
}

// The stored form: under the key, a size and entries counted from 1 with one "color" value each. Alpha survives
// the round trip; fixed swatches are written as well.
TEST_F(ColorStoreTest, SavesEverySwatchInOrderAndLoadsThemBackRemovable)
{
    // Half transparent, opaque and fully transparent, so a round trip that lost alpha or dropped
    // invisible colours would show.
    QList<QColor> const stored = {QColor(255, 0, 0, 128), QColor(0, 255, 0), QColor(0, 0, 255, 0)};
    {
        ColorStore store;
        store.addColor(stored[0], true);
        store.addColor(stored[1], false);
        store.addColor(stored[2], true);
        store.save(storeKey);
    }
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("ui/tools/text/color_store/size")).toInt(), 3);
        // Array index 0 is written as entry 1, so entry 3 is stored[2].
        EXPECT_EQ(file.value(QStringLiteral("ui/tools/text/color_store/1/color")).value<QColor>(), stored[0]);
        EXPECT_EQ(file.value(QStringLiteral("ui/tools/text/color_store/3/color")).value<QColor>(), stored[2]);
    }
    ColorStore loaded;
    loaded.loadFromSettings(storeKey);
    EXPECT_EQ(colours(loaded), stored);
    // The middle swatch was saved as a fixed one. The flag is not part of the stored form, and
    // loading makes every swatch removable.
    for (auto const& cell : cells(loaded))
        EXPECT_TRUE(cell.item->isRemovable());

    // A shorter list leaves the old tail in the file, beyond the count, where it is never read.
    ColorStore shorter;
    // One colour over an earlier list of three: the count becomes 1, and entries 2 and 3 are not
    // read again.
    shorter.addColor(QColor(Qt::yellow), true);
    shorter.save(storeKey);
    ColorStore reread;
    reread.loadFromSettings(storeKey);
    EXPECT_EQ(colours(reread), QList<QColor>{QColor(Qt::yellow)});
}

TEST_F(ColorStoreTest, SkipsStoredEntriesThatAreNoValidColours)
{
    {
        QSettings settings;
        settings.beginWriteArray(storeKey);
        // Entries 0, 2 and 6 are usable: a colour, a colour name and a colour with alpha. The
        // other four are plain text, a number, an invalid colour and no value at all.
        QVariant const entries[] = {QVariant::fromValue(QColor(1, 2, 3)),   QVariant(QStringLiteral("not a colour")),
                                    QVariant(QStringLiteral("#00ff00")),    QVariant(7),
                                    QVariant::fromValue(QColor()),          QVariant(),
                                    QVariant::fromValue(QColor(4, 5, 6, 7))};
        int index = 0;
        for (auto const& entry : entries) {
            // The index advances for the missing value too, which leaves a hole in the array. The
            // last entry comes after that hole, so loading has to continue past it.
            settings.setArrayIndex(index++);
            if (entry.isValid())
                settings.setValue(QStringLiteral("color"), entry);
        }
        settings.endArray();
    }
    ColorStore store;
    store.loadFromSettings(storeKey);
    auto const list = cells(store);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].item->color(), QColor(1, 2, 3));
    EXPECT_EQ(list[1].item->color(), QColor(0, 255, 0)) << "a colour name converts";
    EXPECT_EQ(list[2].item->color(), QColor(4, 5, 6, 7));
    EXPECT_EQ(list[2].column, 2) << "no gap where entries were skipped";
}

// A refill replaces the swatches: none of the earlier ones stays in the grid, is saved again or outlives the
// event loop.
TEST_F(ColorStoreTest, RefillingAStoreRemovesTheEarlierSwatches)
{
    {
        ColorStore writer;
        writer.addColor(QColor(Qt::cyan), true);
        writer.addColor(QColor(Qt::magenta), true);
        writer.save(storeKey);
    }
    ColorStore store;
    store.defaultStore();
    // The second call has to replace the 27 swatches, not bring them to 54.
    store.defaultStore();
    EXPECT_EQ(cells(store).size(), 27u);

    store.loadFromSettings(storeKey);
    auto const list = cells(store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].row, 0);
    EXPECT_EQ(list[0].column, 0);
    EXPECT_EQ(list[1].column, 1);
    // Two fills of 27 have used the ids 0 to 53, so the loaded swatches start beyond them.
    EXPECT_GT(list[0].item->id(), 53) << "ids are not reused";
    deliverDeletions();
    // Counts child widgets instead of grid cells. Replaced swatches may remain children until
    // their deletion is delivered, so the order of these two lines matters.
    EXPECT_EQ(store.findChildren<ColorItem*>().size(), 2);

    // Saving after the refill shows that no earlier swatch slips back into the stored list.
    store.save(storeKey);
    ColorStore reread;
    reread.loadFromSettings(storeKey);
    EXPECT_EQ(colours(reread), (QList<QColor>{QColor(Qt::cyan), QColor(Qt::magenta)}));
}

// What one run stores, the next run reads: a second process of this program loads the colours, checks them,
// adds one and saves, and this process reads that back.
TEST_F(ColorStoreTest, UserColoursPersistAcrossProcesses)
{
    {
        ColorStore store;
        store.addColor(QColor(255, 0, 0, 128), true);
        store.addColor(QColor(0, 128, 255), true);
        // Has to be written before the child starts, as the settings file is the only way the
        // colours reach it.
        store.save(storeKey);
    }
    // The folder set in SetUp is unknown to another process, so the child gets it through
    // XDG_CONFIG_HOME, along with the colours it should find, written as #AARRGGBB.
    test_support::runChild("ReadsAndExtendsStoredColours",
                           {{QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.str())},
                            {QStringLiteral("VZ_EXPECTED_COLORS"), QStringLiteral("#80ff0000,#ff0080ff")}});
    ColorStore store;
    store.loadFromSettings(storeKey);
    // This process never adds dark green, so the third colour can only have come from the child.
    EXPECT_EQ(colours(store), (QList<QColor>{QColor(255, 0, 0, 128), QColor(0, 128, 255), QColor(Qt::darkGreen)}));
}

// Runs only when started by the test above; the DISABLED_ prefix keeps it out of ordinary runs. It
// builds its own application and leaves the settings path to the environment, where the fixture
// would switch to an empty folder.
TEST(Child, DISABLED_ReadsAndExtendsStoredColours)
{
    ui::common::initSvgIconRendererChacher();
    ui::Application application;
    QList<QColor> expected;
    for (auto const& name : qEnvironmentVariable("VZ_EXPECTED_COLORS").split(QLatin1Char(',')))
        expected.append(QColor(name));
    ColorStore store;
    store.loadFromSettings(storeKey);
    // A mismatch ends the child here, before it saves, so the stored list stays as the parent
    // wrote it.
    ASSERT_EQ(colours(store), expected);
    store.addColor(QColor(Qt::darkGreen), true);
    store.save(storeKey);
}

} // namespace
