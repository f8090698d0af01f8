/*
 * Changes a box collection and then reads its settings file with SQL of its own, so that what was
 * stored is checked apart from what the collection answers from memory. The restart test runs two
 * children on one data folder: the first saves its scenes and leaves a text description beside the
 * settings file, the second loads the scenes and compares its own description with that text. The
 * order of the two matters, as the second has nothing to read before the first has run. The batch
 * test stays in one process and looks at the stored list before, during and after nested batches.
 */
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/collection.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using core::video::box::Collection;

QString storeQuery(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

// "slot:id" of each link of the list as the file holds it.
QString storedList(int parent, char const* field)
{
    // The inner query sorts the links before group_concat joins them, so the text comes in slot
    // order. With no link there is nothing to join, and callers compare the result with an empty
    // string.
    return storeQuery(QStringLiteral("SELECT group_concat(item_index || ':' || id, ',') FROM (SELECT item_index, id "
                                     "FROM object WHERE parent_id = %1 AND field_name = '%2' ORDER BY item_index);")
                          .arg(parent)
                          .arg(QLatin1String(field)));
}

// The text storedList() should give for these ids. Empty slots are left out but still count for
// the numbering: {7, -1, 9} gives "0:7,2:9", so a gap in the slots would show.
QString listOf(std::vector<int> const& ids)
{
    QStringList entries;
    for (std::size_t index = 0; index < ids.size(); ++index) {
        if (ids[index] >= 0)
            entries << QStringLiteral("%1:%2").arg(qulonglong(index)).arg(ids[index]);
    }
    return entries.join(',');
}

// Asks by id alone, whatever the parent or slot: an object that had merely lost its place in the
// list would still be found.
bool inFile(int id)
{
    return storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE id = %1;").arg(id)) == "1";
}

// What the first start leaves for the second: the slot ids, the live one and the global box, one per line.
QString expectationsPath()
{
    // Derived from the settings path, so that both children, started on the same data folder,
    // arrive at the same file.
    return core::misc::settingsPath() + QStringLiteral("-expected");
}

// The state that must survive a restart, as text. count() includes the global box, so with a count
// of 4 the loop reads slots 0 to 2. Each box is used unchecked: the scenes must be packed, without
// an empty slot among them.
QString describe(Collection& collection)
{
    QStringList lines;
    for (std::size_t index = 0; index + 1 < collection.count(); ++index) {
        auto* const box = collection.boxAtIndex(index);
        lines << QStringLiteral("%1 %2").arg(box->id()).arg(box->name());
    }
    lines << QStringLiteral("live %1").arg(collection.liveBoxID());
    lines << QStringLiteral("global %1 %2").arg(collection.globalBox()->id()).arg(collection.globalBox()->name());
    return lines.join('\n');
}

// Two processes, so that the second knows the scenes only from the disk. The DISABLED_ prefix
// keeps GoogleTest from running the children in an ordinary run, where the folder they share would
// not be set up.
TEST(CollectionRestart, ListsReachTheFileAndTheScenesComeBack)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("CollectionChild.DISABLED_Write", dataHome);
    test_support::runChild("CollectionChild.DISABLED_Read", dataHome);
}

TEST(CollectionChild, DISABLED_Write)
{
    LoadedCollection loaded(QStringLiteral("box_collection"));
    Collection& collection = loaded.collection;
    int const first = collection.liveBoxID();
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), QString()) << "a first start stores no list before a save";

    int const second = collection.createBoxAtIndex(1);
    int const third = collection.createBoxAtIndex(2);
    // Asked for past the first free slot, the box is packed into slot 3, and the file says so.
    int const dropped = collection.createBoxAtIndex(7);
    ASSERT_GT(dropped, 0);
    ASSERT_EQ(collection.idAtIndex(3), dropped);
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf({first, second, third, dropped}))
        << "a creation stores the list as the packing left it";
    collection.removeBoxByID(dropped);
    EXPECT_FALSE(inFile(dropped)) << "the removed box's object leaves the file";

    // This box ends up renamed, last in the order and live, so the second start can check all
    // three on it.
    collection.boxByID(second)->setName(QStringLiteral("Interview"));
    // Gaps in a new order are packed away before the list is stored.
    collection.setBoxOrder({third, -1, first, -1, -1, second});
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf({third, first, second}));
    collection.cutTo(second);
    ASSERT_TRUE(collection.saveToSettings(true));

    std::vector<int> const ids = collection.allBoxIDs();
    // One entry for each slot, filled or not; listOf() skips the empty ones.
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf(ids));
    // The global box has a field of its own and never appears among the slots' links.
    EXPECT_EQ(storedList(collection.ID(), "global_box"), QStringLiteral("0:%1").arg(collection.globalBox()->id()));
    // A count of exactly one catches a child stored twice as well as one not stored.
    for (char const* child : {"transition", "paint_tool_settings"})
        EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1 AND field_name = '%2';")
                                 .arg(collection.ID())
                                 .arg(QLatin1String(child))),
                  "1")
            << child;
    // The live id is a plain value of the collection, not an object, hence the other table.
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1 AND name = 'live_video_box';")
                             .arg(collection.ID())),
              "1");

    QFile expectations(expectationsPath());
    ASSERT_TRUE(expectations.open(QIODevice::WriteOnly | QIODevice::Text));
    // The temporary stream flushes when the statement ends, and the file closes with the function.
    QTextStream(&expectations) << describe(collection);
}

TEST(CollectionChild, DISABLED_Read)
{
    QFile expectations(expectationsPath());
    ASSERT_TRUE(expectations.open(QIODevice::ReadOnly | QIODevice::Text));
    QString const expected = QTextStream(&expectations).readAll();
    // Makes sure the comparison below does not pass on an empty text. The line break is there
    // because the "live" line follows the last scene.
    EXPECT_TRUE(expected.contains(QStringLiteral(" Interview\n")));

    LoadedCollection loaded(QStringLiteral("box_collection"));
    Collection& collection = loaded.collection;
    EXPECT_EQ(describe(collection), expected);
    EXPECT_EQ(collection.count(), 4u);
    // describe() leaves the edited box out, so it is checked here: after a load it is the live
    // one.
    EXPECT_EQ(collection.previewBoxID(), collection.liveBoxID());
    EXPECT_EQ(collection.boxByID(collection.liveBoxID())->name(), QStringLiteral("Interview"));
    EXPECT_TRUE(collection.boxByID(collection.liveBoxID())->isLiveBox());
}

// A batch stores the list once, at its end, as the changes one by one would have left it; a box made and removed
// within it leaves the file too.
TEST(CollectionListBatch, TheListIsStoredOnceAtTheEndAsTheChangesLeftIt)
{
    LoadedCollection loaded;
    Collection& collection = loaded.collection;
    int const first = collection.liveBoxID();
    int const second = collection.createBoxAtIndex(1);
    int const third = collection.createBoxAtIndex(2);
    QString const before = listOf({first, second, third});
    // Both creations were stored at once, so this is also the list the file must keep until the
    // outer batch ends.
    ASSERT_EQ(storedList(collection.ID(), "video_boxes"), before);

    int passing = -1;
    int made = -1;
    {
        // With `second` gone and two boxes made, the inner order names all four scenes there are,
        // as setBoxOrder() requires. Removing `passing` afterwards leaves made, first, third.
        Collection::ListBatch const outer(&collection);
        collection.removeBoxByID(second);
        passing = collection.createBoxAtIndex(5);
        ASSERT_GT(passing, 0);
        {
            Collection::ListBatch const inner(&collection);
            made = collection.createBoxAtIndex(6);
            collection.setBoxOrder({made, first, passing, third});
        }
        // The inner batch has ended here, the outer one has not: an end within another batch must
        // not store.
        EXPECT_EQ(storedList(collection.ID(), "video_boxes"), before) << "stored before the outermost batch ended";
        collection.removeBoxByID(passing);
    }
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf({made, first, third}));
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf(collection.allBoxIDs()));
    for (int const gone : {second, passing})
        EXPECT_FALSE(inFile(gone)) << "box " << gone << " stayed in the file";
    EXPECT_TRUE(inFile(made));

    // Outside a batch each change is stored at once again.
    collection.removeBoxByID(made);
    EXPECT_EQ(storedList(collection.ID(), "video_boxes"), listOf({first, third}));
}

} // namespace
