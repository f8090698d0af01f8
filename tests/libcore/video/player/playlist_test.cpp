/*
 * Checks a playlist in memory and in the settings store: how items get identifiers and places, how
 * moves, deletions and the common duration act on them, and which rows result. Many tests bind a
 * list to a store object, change it and query the database directly, so that a mistake shared by
 * saving and loading cannot hide. In the store a list owns an ordered array of item records, each
 * linked to a settings record with the descriptor's values. The restart test runs two child
 * processes on one data folder, the first writing and the second reading; both build their
 * descriptors with the same function, whose order must match the identifiers they use.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include "tests/libcore/video/player/playlist_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_messages.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace info = core::video::source::info;
using core::video::player::PlayList;
using playlist_test::image;
using playlist_test::InfoPtr;
using playlist_test::linkedChild;
using playlist_test::storeQuery;
using playlist_test::storeRows;
using test_support::StoredValues;
using Seconds = PlayList::Seconds;

namespace {

InfoPtr camera(QString const& name)
{
    return InfoPtr(new info::CameraInfo(name));
}

InfoPtr movieItem(QString const& path)
{
    return InfoPtr(new info::MovieInfo(path));
}

// The descriptor must be a DurationInfo: the cast gives null for other kinds, and its result is
// used without a test.
std::chrono::seconds durationOf(InfoPtr const& descriptor)
{
    return qobject_cast<info::DurationInfo*>(descriptor.data())->duration();
}

// A list bound to a store object of its own, as a player's list is.
std::unique_ptr<PlayList> boundList()
{
    // Without this step ID() stays -1 and storedArray() has no row to look under. With it, items
    // are stored as they are added, with no call of save().
    auto list = std::make_unique<PlayList>();
    list->initIntoSettings();
    return list;
}

// What the list shows, as the descriptors' names in playlist order.
QStringList namesInOrder(PlayList const& list)
{
    QStringList names;
    for (int const id : list.orderedIdentifiers())
        names.append(list.item(id)->name());
    return names;
}

// The saver objects the list's store object holds under "source_info_array", in their stored order.
QStringList storedArray(PlayList const& list)
{
    // Deleting an item clears the field name of its record, so the record no longer matches here
    // although its row is still in the table.
    return storeRows(QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = "
                                    "'source_info_array' ORDER BY item_index;")
                         .arg(list.ID()));
}

// ---- Identifiers, insertion, moves and deletion ----------------------------------------------------------------

TEST(PlayListItems, IdentifiersAreTheLargestPlusOne)
{
    auto const list = boundList();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list->pushSource(image(QStringLiteral("/p/%1.png").arg(i))));
    EXPECT_EQ(list->orderedIdentifiers(), (std::vector<int>{0, 1, 2}));

    // With 2 gone the largest identifier is 1, so the next item is 2 again. Deleting 0 frees
    // nothing: the largest is still 2 and the next item becomes 3. An identifier kept across a
    // deletion may therefore come to name another item.
    list->deleteItem(2);
    ASSERT_TRUE(list->pushSource(image(QStringLiteral("/p/again.png"))));
    EXPECT_EQ(list->orderedIdentifiers(), (std::vector<int>{0, 1, 2}));

    list->deleteItem(0);
    ASSERT_TRUE(list->pushSource(image(QStringLiteral("/p/last.png"))));
    EXPECT_EQ(list->orderedIdentifiers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->item(3)->name(), QStringLiteral("last"));
}

TEST(PlayListItems, InsertSourcesKeepsTheirOrderAtThePosition)
{
    auto const list = boundList();
    list->pushSources({image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png"))});
    EXPECT_EQ(
        list->insertSources(
            {image(QStringLiteral("/n1.png")), image(QStringLiteral("/n2.png")), image(QStringLiteral("/n3.png"))}, 1),
        3);
    EXPECT_EQ(namesInOrder(*list), (QStringList{"a", "n1", "n2", "n3", "b"}));
    // The first two items hold 0 and 1 and the new ones 2, 3 and 4, so 4 is n3 at index 3. An
    // unknown identifier gives the count, one past the last index, and not -1.
    EXPECT_EQ(list->itemIndex(4), 3);
    EXPECT_EQ(list->itemIndex(99), list->count());
}

TEST(PlayListItems, RefusedDescriptorsStillTakeTheirPlace)
{
    auto const list = boundList();
    list->pushSources({image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png"))});
    // The null one is refused; the one after it lands one place further on.
    EXPECT_EQ(list->insertSources({image(QStringLiteral("/x.png")), nullptr, image(QStringLiteral("/y.png"))}, 0), 3);
    // x goes to place 0, the null was meant for 1, and y goes to 2, between a and b. The returned
    // 3 is the number of descriptors passed, not of items added, so it does not reveal a refusal.
    EXPECT_EQ(namesInOrder(*list), (QStringList{"x", "a", "y", "b"}));
    // Pushed behind a refused one, past the end of the list, it is still added, at the end.
    EXPECT_EQ(list->pushSources({nullptr, image(QStringLiteral("/z.png"))}), 2);
    // The list had four items, so the null was meant for place 4 and z for 5. insertSource()
    // refuses a place beyond the end, while pushSources() appends the item.
    EXPECT_EQ(namesInOrder(*list), (QStringList{"x", "a", "y", "b", "z"}));
}

TEST(PlayListItems, NullDescriptorOrPositionOutsideIsRefused)
{
    auto const list = boundList();
    ASSERT_TRUE(list->pushSource(image(QStringLiteral("/a.png"))));
    QSignalSpy added(list.get(), &PlayList::itemAdded);
    QStringList const array = storedArray(*list);
    EXPECT_FALSE(list->pushSource(nullptr));
    // Valid places run from 0 to the count. With one item in the list, 2 and -1 are refused and 1
    // appends. A refusal sends no signal and leaves the stored array alone.
    EXPECT_FALSE(list->insertSource(image(QStringLiteral("/b.png")), 2));
    EXPECT_FALSE(list->insertSource(image(QStringLiteral("/b.png")), -1));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(storedArray(*list), array);
    EXPECT_TRUE(list->insertSource(image(QStringLiteral("/b.png")), 1));
}

TEST(PlayListItems, MoveLandsBeforeTheItemAtThePosition)
{
    struct Case
    {
        int position;
        QStringList expected;
    };
    // The position counts places before the item is taken out. Moving a from 0 to 2 puts it before
    // c, which stood at 2, so it ends at index 1. Positions 0 and 1 both keep the order, and 9,
    // past the end, means the end.
    Case const cases[] = {
        {0, {"a", "b", "c"}}, {1, {"a", "b", "c"}}, {2, {"b", "a", "c"}}, {3, {"b", "c", "a"}}, {9, {"b", "c", "a"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.position);
        auto const list = boundList();
        list->pushSources(
            {image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png")), image(QStringLiteral("/c.png"))});
        QSignalSpy moved(list.get(), &PlayList::itemMoved);
        list->moveItem(0, c.position);
        EXPECT_EQ(namesInOrder(*list), c.expected);
        // The signal comes even when the order stays the same. It carries the position as it was
        // passed, 9 in the last case, and not the index where the item ended.
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
        EXPECT_EQ(moved.at(0).at(1).toInt(), c.position);
        auto shuffled = list->shuffledIdentifiers();
        // Sorted because the shuffled order is not fixed; what counts is that the move neither
        // lost nor doubled an identifier.
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, (std::vector<int>{0, 1, 2}));
        // The store follows the new order.
        QStringList const array = storedArray(*list);
        ASSERT_EQ(array.size(), 3);
        QStringList namesFromStore;
        for (QString const& saverObject : array) {
            // The array row only stands for the item. Its name is one step further, in the
            // settings record linked to that row.
            int const settings = linkedChild(saverObject.toInt(), QStringLiteral("source_info_settings"));
            namesFromStore.append(StoredValues(settings).getValue(QStringLiteral("source_info_name")).toString());
        }
        EXPECT_EQ(namesFromStore, c.expected);
    }
}

TEST(PlayListItems, MoveOfAnAbsentItemChangesNothing)
{
    auto const list = boundList();
    list->pushSources({image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png"))});
    QSignalSpy moved(list.get(), &PlayList::itemMoved);
    // Item 7 does not exist and -1 is no place. A position past the end is taken as the end, but a
    // negative one is not brought into range: the call does nothing.
    list->moveItem(7, 0);
    list->moveItem(0, -1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(list->orderedIdentifiers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->shuffledIdentifiers().size(), 2u);
}

TEST(PlayListItems, DeletionSignalsAroundTheRemoval)
{
    auto const list = boundList();
    list->pushSources({image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png"))});
    // Each entry holds the signal and whether the item was still in the list when it came. A
    // receiver of itemDeleting can still fetch the item; for itemDeleted it is gone.
    std::vector<std::pair<QString, bool>> seen;
    QObject::connect(list.get(), &PlayList::itemDeleting,
                     [&](int id) { seen.emplace_back(QStringLiteral("deleting"), list->isItemExist(id)); });
    QObject::connect(list.get(), &PlayList::itemDeleted,
                     [&](int id) { seen.emplace_back(QStringLiteral("deleted"), list->isItemExist(id)); });

    list->deleteItem(5);
    EXPECT_TRUE(seen.empty());
    list->deleteItem(0);
    EXPECT_EQ(seen, (std::vector<std::pair<QString, bool>>{{"deleting", true}, {"deleted", false}}));
    EXPECT_EQ(list->item(0), nullptr);
    EXPECT_EQ(list->shuffledIdentifiers(), (std::vector<int>{1}));
    EXPECT_EQ(storedArray(*list).size(), 1);
}

TEST(PlayListItems, ClearAndDeleteItemsUnlinkEveryDeletedItem)
{
    auto const list = boundList();
    list->pushSources(
        {image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png")), image(QStringLiteral("/c.png"))});
    QStringList const before = storedArray(*list);
    ASSERT_EQ(before.size(), 3);
    // 8 is not in the list and is passed over without stopping the rest. What remains is the very
    // row b had before, so the deletion does not store the kept items anew.
    list->deleteItems({0, 2, 8});
    EXPECT_EQ(storedArray(*list), (QStringList{before[1]}));
    list->clear();
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(storedArray(*list).isEmpty());
    // Unlinked, not deleted: the next start removes them.
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE id IN (%1) AND field_name IS NULL;")
                             .arg(before.join(QLatin1Char(',')))),
              QStringLiteral("3"));
}

// ---- Common duration and sound ---------------------------------------------------------------------------------

TEST(PlayListDuration, CommonDurationReachesEveryTimedItem)
{
    auto const list = boundList();
    InfoPtr const own = image(QStringLiteral("/own.png"), 5);
    InfoPtr const unset = image(QStringLiteral("/unset.png"));
    InfoPtr const clip = movieItem(QStringLiteral("/clip.mov"));
    list->pushSources({own, unset, clip});
    // An item that brings a duration keeps it when it is added; one that brings none takes the
    // common 30.
    EXPECT_EQ(durationOf(own), std::chrono::seconds(5));
    EXPECT_EQ(durationOf(unset), std::chrono::seconds(30));

    QSignalSpy changed(list.get(), &PlayList::commonDurationChanged);
    // Unlike adding an item, this overwrites the duration of each timed item, also the 5 seconds
    // that were set for one image alone.
    list->setCommonDuration(Seconds(10));
    EXPECT_EQ(durationOf(own), std::chrono::seconds(10));
    EXPECT_EQ(durationOf(unset), std::chrono::seconds(10));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(StoredValues(list->ID()).stored(QStringLiteral("playlist_common_duration_secs")),
              QVariant(qlonglong(10)));

    // Setting the value the list already has sends no second signal.
    list->setCommonDuration(Seconds(10));
    EXPECT_EQ(changed.count(), 1);

    InfoPtr const added = image(QStringLiteral("/new.png"));
    ASSERT_TRUE(list->pushSource(added));
    EXPECT_EQ(durationOf(added), std::chrono::seconds(10));
    // The common duration reached the store through each item's own saver.
    auto const reloaded = std::make_unique<PlayList>();
    reloaded->load(list->ID());
    for (int const id : reloaded->orderedIdentifiers()) {
        // An item that is not a DurationInfo gives null here and is passed over.
        if (auto* timed = qobject_cast<info::DurationInfo*>(reloaded->item(id).data())) {
            EXPECT_EQ(timed->duration(), std::chrono::seconds(10)) << id;
        }
    }
}

TEST(PlayListDuration, MissingStoredDurationLoadsAsThirty)
{
    struct Case
    {
        char const* label;
        QVariant stored;
        Seconds expected;
    };
    Case const cases[] = {
        {"absent", QVariant(), Seconds(30)},
        {"not a number", QVariant(QStringLiteral("soon")), Seconds(30)},
        {"a number", QVariant(qlonglong(45)), Seconds(45)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        StoredValues record;
        record.initIntoSettings();
        // The invalid QVariant stands for a value that was never written, so that record stays
        // without the key.
        if (c.stored.isValid()) {
            ASSERT_TRUE(record.setValue(QStringLiteral("playlist_common_duration_secs"), c.stored));
        }
        PlayList list;
        // 7 is neither the default nor a stored value. The 30 expected below shows that loading
        // resets the duration when the record has none it can use, and does not keep what the list
        // had.
        list.setCommonDuration(Seconds(7));
        list.load(record.ID());
        EXPECT_EQ(list.commonDuration(), c.expected);
    }
}

TEST(PlayListSound, PotentialSoundFollowsTheKinds)
{
    auto const list = boundList();
    list->pushSources({camera(QStringLiteral("Cam")), image(QStringLiteral("/a.png"))});
    EXPECT_FALSE(list->potentialHasAudio());
    list->pushSource(movieItem(QStringLiteral("/m.mov")));
    EXPECT_TRUE(list->potentialHasAudio());
    // The movie has identifier 2. The answer follows the items present, so it turns back once the
    // only one that may have sound is gone.
    list->deleteItem(2);
    EXPECT_FALSE(list->potentialHasAudio());

    std::vector<int> sounding;
    // Pins the answer for each number from 0 to 22, so a kind that changes sides or a renumbered
    // enumeration shows here.
    for (int type = 0; type <= 22; ++type) {
        if (core::video::player::mayHasAudio(info::Type(type)))
            sounding.push_back(type);
    }
    EXPECT_EQ(sounding, (std::vector<int>{4, 10, 11, 12, 13, 14, 15, 16, 18, 21, 22}));
}

// ---- The store -------------------------------------------------------------------------------------------------

TEST(PlayListStore, ObjectTreeHoldsEveryItemInOrder)
{
    auto const list = boundList();
    list->pushSources({image(QStringLiteral("/p/a.png"), 4), camera(QStringLiteral("Cam"))});
    // Puts the camera, item 1, in front, so that the order of the rows differs from that of the
    // identifiers and item_index has to be right for both.
    list->moveItem(1, 0);
    QStringList const array = storedArray(*list);
    ASSERT_EQ(array.size(), 2);

    struct Expected
    {
        QString typeName;
        int itemId;
        QStringList settingsKeys;
    };
    // In the order after the move. Neither item has a crop, and no key for one is expected; the
    // image adds its path to the two keys that the camera has as well.
    Expected const expected[] = {
        {QStringLiteral("Camera"), 1, {"source_info_duration_secs", "source_info_name"}},
        {QStringLiteral("Image"), 0, {"source_info_duration_secs", "source_info_image_path", "source_info_name"}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        int const saverObject = array[i].toInt();
        EXPECT_EQ(storeQuery(QStringLiteral("SELECT item_index FROM object WHERE id = %1;").arg(saverObject)),
                  QString::number(i));
        // The array row holds just the type, which decides what descriptor to make, and the
        // identifier. The descriptor's own values belong in the linked settings record.
        EXPECT_EQ(playlist_test::storedKeys(saverObject),
                  (QStringList{"source_info_item_id", "source_info_type_name"}));
        StoredValues const saver(saverObject);
        EXPECT_EQ(saver.getValue(QStringLiteral("source_info_type_name")), QVariant(expected[i].typeName));
        EXPECT_EQ(saver.getValue(QStringLiteral("source_info_item_id")), QVariant(expected[i].itemId));
        int const settings = linkedChild(saverObject, QStringLiteral("source_info_settings"));
        ASSERT_GT(settings, 0);
        EXPECT_EQ(playlist_test::storedKeys(settings), expected[i].settingsKeys);
    }
}

TEST(PlayListStore, LoadingDropsRecordsWithoutAUsableItem)
{
    // Records as a damaged or older store might hold them: a good one, one repeating its identifier, one with a
    // negative identifier, one without descriptor, another good one.
    auto seed = [](QString const& typeName, int itemId, QString const& path) {
        // Builds an item's two records by hand, past the list, to get identifiers that a list does
        // not give out. The rows outlast the two local objects; the returned number is enough to
        // link them.
        StoredValues record;
        record.initIntoSettings();
        record.setValue(QStringLiteral("source_info_type_name"), typeName);
        record.setValue(QStringLiteral("source_info_item_id"), itemId);
        StoredValues settings;
        settings.initIntoSettings();
        settings.setValue(QStringLiteral("source_info_image_path"), path);
        settings.setValue(QStringLiteral("source_info_name"), path);
        record.setObjectID(QStringLiteral("source_info_settings"), settings.ID(), false);
        return record.ID();
    };
    StoredValues listRecord;
    listRecord.initIntoSettings();
    // The loaded list follows the order of this array, 4 and then 2, and does not sort. Of the two
    // records numbered 4 the first is kept. The record numbered 1 has an empty path and so yields
    // no descriptor.
    listRecord.setObjectsID(QStringLiteral("source_info_array"),
                            {seed("Image", 4, "/first"), seed("Image", 4, "/repeat"), seed("Image", -2, "/negative"),
                             seed("Image", 1, QString()), seed("Image", 2, "/second")},
                            false);

    PlayList list;
    // Loading replaces the contents: this item goes with one itemDeleted signal and is not merged
    // with the loaded ones.
    ASSERT_TRUE(list.pushSource(image(QStringLiteral("/before.png"))));
    QSignalSpy deleted(&list, &PlayList::itemDeleted);
    list.load(listRecord.ID());
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(list.orderedIdentifiers(), (std::vector<int>{4, 2}));
    EXPECT_EQ(namesInOrder(list), (QStringList{"/first", "/second"}));
    EXPECT_EQ(list.commonDuration(), Seconds(30));
}

TEST(PlayListStore, DeepSaveRewritesEveryItem)
{
    auto const list = boundList();
    InfoPtr const descriptor = image(QStringLiteral("/a.png"));
    list->pushSource(descriptor);
    // The number of the item's settings row can be taken once, because the deep save writes into
    // the same row and does not make a new one.
    int const settings = linkedChild(storedArray(*list).first().toInt(), QStringLiteral("source_info_settings"));
    // A value changed behind the saver's back is put right by the next deep save.
    StoredValues(settings).setValue(QStringLiteral("source_info_image_path"), QStringLiteral("/stale.png"));
    // A shallow save does not write the stored item's values again, so the altered path stays. The
    // deep save below takes them from the descriptor in memory.
    EXPECT_TRUE(list->saveToSettings(false));
    EXPECT_EQ(StoredValues(settings).getValue(QStringLiteral("source_info_image_path")),
              QVariant(QStringLiteral("/stale.png")));
    EXPECT_TRUE(list->save(true));
    EXPECT_EQ(StoredValues(settings).getValue(QStringLiteral("source_info_image_path")),
              QVariant(QStringLiteral("/a.png")));
    EXPECT_EQ(StoredValues(list->ID()).stored(QStringLiteral("playlist_common_duration_secs")),
              QVariant(qlonglong(30)));
}

// ---- A later start of the program ------------------------------------------------------------------------------

// One descriptor of every kind that is kept, each with values other than its defaults.
std::vector<InfoPtr> everyKind()
{
    // The place in the returned vector is also the item's identifier, because the writing child
    // pushes all of them into an empty list: image 2, screen 5, application 8, pocket stage 11. A
    // kind put in between shifts these numbers in both children, and the reading child also counts
    // on 15 kinds.
    QRectF const crop(0.125, 0.25, 0.5, 0.5);
    // Only for kinds that have a crop, since cropInfo() is used without a test; timed() below
    // needs a DurationInfo in the same way.
    auto cropped = [crop](InfoPtr descriptor) {
        descriptor->cropInfo()->setCroppedRect(crop);
        return descriptor;
    };
    auto timed = [](InfoPtr descriptor, int seconds) {
        qobject_cast<info::DurationInfo*>(descriptor.data())->setDuration(std::chrono::seconds(seconds));
        return descriptor;
    };
    // A plain pointer only until the list below, where a shared pointer takes the object over; the
    // same goes for the blank.
    auto* area = new info::CustomAreaInfo();
    area->setArea(QRect(12, 34, 560, 780));
    auto* named = new info::BlankInfo(QColor(12, 34, 56, 200));
    named->setName(QStringLiteral("Backdrop"));
    return {
        timed(InfoPtr(named), 8),
        cropped(timed(camera(QStringLiteral("USB Camera (2)")), 0)),
        cropped(image(QStringLiteral("/pictures/sea view.png"), 6)),
        cropped(movieItem(QStringLiteral("/movies/clip.mov"))),
        cropped(timed(InfoPtr(new info::FullScreenInfo()), 3)),
        cropped(timed(InfoPtr(new info::ScreenInfo(QStringLiteral("DP-1"))), 4)),
        cropped(timed(InfoPtr(area), 5)),
        timed(InfoPtr(new info::CursorAreaInfo()), 9),
        cropped(timed(InfoPtr(new info::ApplicationInfo(0x3a00007, true, QStringLiteral("Terminal"))), 11)),
        timed(InfoPtr(new info::IPCameraInfo(QStringLiteral("Door"))), 12),
        cropped(InfoPtr(new info::YoutubeInfo(QStringLiteral("https://video.example/watch?v=x"), QStringLiteral("Talk"),
                                              info::YoutubeInfo::Quality(3)))),
        timed(InfoPtr(new info::PocketStageInfo(QStringLiteral("Phone"), QStringLiteral("guid-1"), 2)), 13),
        cropped(timed(InfoPtr(new info::NDISourceInfo(QStringLiteral("HOST (Cam 1)"))), 14)),
        timed(InfoPtr(new info::PresentationInfo(QStringLiteral("/decks/plan.key"))), 15),
        timed(InfoPtr(new info::PdfInfo(QStringLiteral("/docs/a.pdf"))), 16),
    };
}

// Both children use this name, so the second start finds the list that the first one stored.
char const kListNode[] = "playlist_object";

// A list that has no store object yet (a new layer's) keeps its items in memory, also those read from a playlist
// file: a record written now would hang from nothing. Its first save, a shallow one too, stores them all.
TEST(PlayListStore, AListWithoutAnObjectWritesOnlyWhenSaved)
{
    QByteArray file;
    {
        PlayList source;
        source.pushSources({image(QStringLiteral("/f/a.png")), image(QStringLiteral("/f/b.png"))});
        QDataStream out(&file, QIODevice::WriteOnly);
        source.serialize(out);
    }
    // Counts the whole tables, because a list without an object has no number by which its rows
    // could be found.
    auto const objects = [] { return storeQuery(QStringLiteral("SELECT count(*) FROM object;")); };
    auto const values = [] { return storeQuery(QStringLiteral("SELECT count(*) FROM value;")); };
    QString const objectsBefore = objects();
    QString const valuesBefore = values();

    PlayList list;
    QDataStream in(file);
    ASSERT_EQ(list.deserialize(in), QString());
    list.pushSources({camera(QStringLiteral("Cam")), image(QStringLiteral("/f/c.png"))});
    // The file gave a and b the identifiers 0 and 1, so Cam is 2 and c is 3. The move and the
    // deletion leave Cam, a, b.
    list.moveItem(2, 0);
    list.deleteItem(3);
    list.setCommonDuration(Seconds(9));
    EXPECT_EQ(list.ID(), -1);
    EXPECT_EQ(objects(), objectsBefore);
    EXPECT_EQ(values(), valuesBefore);

    // Made only after the counts were compared, so that a record for the parent cannot disturb
    // them.
    StoredValues parent(QStringLiteral("test_unsaved_list"));
    ASSERT_TRUE(list.save(false));
    // The save has given the list a number; the link makes it reachable from the parent, where the
    // reloading list looks it up.
    ASSERT_TRUE(parent.setObjectID(QStringLiteral("playlist_object"), list.ID(), false));
    EXPECT_EQ(storedArray(list).size(), 3);
    PlayList reloaded;
    reloaded.load(parent.getObjectID(QStringLiteral("playlist_object")));
    EXPECT_EQ(namesInOrder(reloaded), (QStringList{"Cam", "a", "b"}));
    EXPECT_EQ(reloaded.commonDuration(), Seconds(9));
}

// ---- Lifetime --------------------------------------------------------------------------------------------------

// The destruction trace is a debug message, which the program shows only when asked to be verbose; nothing goes
// straight to the standard streams.
TEST(PlayListLifetime, DestructionIsTracedAsADebugMessageOnly)
{
    test_support::QtMessages const debug(QtDebugMsg);
    std::ostringstream out;
    std::ostringstream err;
    std::ostringstream log;
    // rdbuf() puts in the new buffer and returns the former one. The streams must get theirs back
    // before the local ones are destroyed, or they would write into buffers that no longer exist,
    // so nothing in between may leave the test early.
    std::streambuf* const outBuffer = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const errBuffer = std::cerr.rdbuf(err.rdbuf());
    std::streambuf* const logBuffer = std::clog.rdbuf(log.rdbuf());
    {
        // The block destroys the list while the streams are still redirected and the debug
        // messages are being collected.
        PlayList list;
        list.pushSource(image(QStringLiteral("/d/a.png")));
    }
    std::cout.rdbuf(outBuffer);
    std::cerr.rdbuf(errBuffer);
    std::clog.rdbuf(logBuffer);

    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(log.str(), "");
    // The line must match as a whole, with the spelling the message itself uses after the tilde.
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("core::video::player::PlayList::~Playlist()")))
        << debug.lines().join('|').toStdString();
}

TEST(PlayListRestart, EveryValueComesBackInTheNextStart)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    // The order matters: the second process reads what the first left in the shared folder. With
    // two processes, nothing held in memory can make up for a value that was not stored.
    test_support::runChild("WriteEveryKind", dataHome);
    test_support::runChild("ReadEveryKind", dataHome);
}

TEST(Child, DISABLED_WriteEveryKind)
{
    // gtest passes over tests whose names start with DISABLED_ unless told otherwise, so in an
    // ordinary run this body is reached through the restart test alone, which supplies the data
    // folder.
    PlayList list;
    list.initFromRoot(QString::fromLatin1(kListNode));
    ASSERT_TRUE(list.empty());
    // Has to come before the push: now the camera, which brings 0 seconds, takes 17 and the others
    // keep their own. After the push it would overwrite them all.
    list.setCommonDuration(Seconds(17));
    std::vector<InfoPtr> const all = everyKind();
    ASSERT_EQ(list.pushSources(all), int(all.size()));
    ASSERT_EQ(list.count(), int(all.size()));
    // An order other than the identifiers', and a freed identifier.
    list.moveItem(0, list.count());
    // Gets the identifier 15 and stands last, so back() on the next line deletes this item and not
    // the moved item 0.
    list.pushSource(image(QStringLiteral("/dropped.png")));
    list.deleteItem(list.orderedIdentifiers().back());
    // Changes after the items were stored, written at once.
    list.item(2)->setName(QStringLiteral("Renamed image"));
    // No save follows, so the new name and the new window reach the next start only if the items
    // store their changes themselves.
    qobject_cast<info::ApplicationInfo*>(list.item(8).data())->setWindow(0x3a00009);
}

TEST(Child, DISABLED_ReadEveryKind)
{
    PlayList list;
    list.initFromRoot(QString::fromLatin1(kListNode));
    EXPECT_EQ(list.commonDuration(), Seconds(17));
    std::vector<int> expectedOrder;
    // The identifiers run from 0 to 14, and the writing child moved 0 to the end.
    for (int id = 1; id < 15; ++id)
        expectedOrder.push_back(id);
    expectedOrder.push_back(0);
    EXPECT_EQ(list.orderedIdentifiers(), expectedOrder);

    // Built anew in this process, then brought to the state the writing child left: the 17 seconds
    // the camera took from its list, the new name and the new window.
    std::vector<InfoPtr> const all = everyKind();
    all[1].staticCast<info::DurationInfo>()->setDuration(std::chrono::seconds(17));
    all[2]->setName(QStringLiteral("Renamed image"));
    qobject_cast<info::ApplicationInfo*>(all[8].data())->setWindow(0x3a00009);
    for (int id = 0; id < int(all.size()); ++id) {
        SCOPED_TRACE(all[id]->typeName().toStdString());
        InfoPtr const loaded = list.item(id);
        ASSERT_FALSE(loaded.isNull());
        EXPECT_TRUE(loaded->compare(all[id].data())) << loaded->name().toStdString();
        if (auto* timed = qobject_cast<info::DurationInfo*>(loaded.data())) {
            // Durations, and crops below, are compared besides compare(), so the test does not
            // depend on whether compare() covers them.
            EXPECT_EQ(timed->duration(), qobject_cast<info::DurationInfo*>(all[id].data())->duration());
        }
        if (loaded->hasCropInfo()) {
            EXPECT_EQ(loaded->cropInfo()->croppedRect(), all[id]->cropInfo()->croppedRect());
        }
    }
    // Values that equality leaves out.
    EXPECT_EQ(qobject_cast<info::PocketStageInfo*>(list.item(11).data())->apiVersion(), 2);
    EXPECT_EQ(qobject_cast<info::BlankInfo*>(list.item(0).data())->color(), QColor(12, 34, 56, 200));
    EXPECT_TRUE(qobject_cast<info::ApplicationInfo*>(list.item(8).data())->isCapturedByArea());
    EXPECT_EQ(qobject_cast<info::ScreenInfo*>(list.item(5).data())->monitor(), QStringLiteral("DP-1"));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
