/*
 * Checks Playlist through its methods, its Qt signals and the M3U text it keeps in the settings
 * store. PlayerValues plants or reads that raw text, while a newly built Playlist loads it, so a
 * temporary Playlist() shows what another instance has saved. The store outlives a single test, so
 * the fixture empties it before a test builds its list. Order matters for the same reason: text
 * must be planted before the Playlist that should read it is constructed. One test goes further
 * and starts a child process, which must find the same list through the settings alone.
 */
#include "libcore/audio/player/playlist.h"

#include "libcore/data_storing/app_settings_object.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace playlist_test {

using core::audio::player::Playlist;
using core::audio::source::FileInfo;
using core::audio::source::Info;
using core::audio::source::RadioInfo;
using core::audio::source::Type;

// The player's settings object, as the store holds it.
class PlayerValues : public core::AppSettingsObject
{
public:
    // The path audio, player must name the group Playlist itself uses; otherwise the tests would
    // plant and read a value that Playlist never sees.
    PlayerValues() { initFromRootTree({QStringLiteral("audio"), QStringLiteral("player")}); }
    // Both overrides do nothing because playlist() and setPlaylist() go straight to the value;
    // there are no members to load or save.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return false; }

    // A value that is missing or cannot be converted comes back as an empty array, so compare with
    // the full expected text where the difference matters.
    QByteArray playlist() const { return getValue(QStringLiteral("playlist")).toByteArray(); }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function:
    // the calling test goes on with the old value.
    void setPlaylist(QByteArray const& text) { ASSERT_TRUE(setValue(QStringLiteral("playlist"), text)); }
};

// Walks the playlist order, not the shuffled one. Locations are what can be compared between two
// instances, because a reloaded list numbers its items afresh. The const reference also lets
// callers pass a temporary Playlist().
std::vector<QString> locations(Playlist const& list)
{
    std::vector<QString> result;
    for (int const id : list.identifiers(false)) {
        result.push_back(list.item(id)->location);
    }
    return result;
}

// Takes a copy, so the caller's order stays intact. Sorting lets a shuffled order be checked for
// holding the right identifiers without assuming any particular shuffle.
std::vector<int> sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the first argument of each recorded signal, in the order of emission. It fits signals
// whose first argument is the item identifier, such as itemAdded and itemDeleted.
std::vector<int> signalIds(QSignalSpy const& spy)
{
    std::vector<int> ids;
    for (auto const& arguments : spy) {
        ids.push_back(arguments.at(0).toInt());
    }
    return ids;
}

// The tests of one suite share the process's settings store; each starts from an empty stored list.
class PlaylistTest : public ::testing::Test
{
protected:
    // Runs before the test body, and so before its Playlist is constructed and reads the store.
    // Without it a list would start with the items the previous test left behind.
    void SetUp() override { PlayerValues().setPlaylist(QByteArray()); }

    // On an empty list the items get identifiers 0 to n-1, so item 3 is /Music/3.mp3. Tests that
    // work out expected locations from identifiers rely on that match. A failed push ends the
    // filling but not the calling test.
    static void fill(Playlist& list, int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/%1.mp3").arg(i)));
        }
    }
};

TEST_F(PlaylistTest, IdentifiersAreOneMoreThanTheLargestPresent)
{
    Playlist list;
    QSignalSpy added(&list, &Playlist::itemAdded);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.freeItemId(), 0);
    fill(list, 3);
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(signalIds(added), (std::vector<int>{0, 1, 2}));

    // With 0 and 1 left the largest is 1, so 2 is free again and the next item takes it over. An
    // identifier is therefore unique among present items, not over the life of the list.
    list.deleteItem(2);
    EXPECT_EQ(list.freeItemId(), 2);
    list.pushRadioSource(QStringLiteral("http://radio.example.org/a"));
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.item(2)->type, Type::radio);

    // The gap at 0 is not filled: 1 and 2 remain, the largest is 2, and the new item becomes 3.
    list.deleteItem(0);
    list.pushRadioSource(QStringLiteral("http://radio.example.org/b"));
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{1, 2, 3}));
    // Inserting in front does not renumber the others.
    ASSERT_TRUE(list.insertFileSource(QStringLiteral("/Music/front.wav"), 0));
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{4, 1, 2, 3}));
    // The second 2 is the radio item that reused the deleted identifier; 4 is the item inserted in
    // front, which shows that the number follows the largest identifier and not the position.
    EXPECT_EQ(signalIds(added), (std::vector<int>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(sorted(list.identifiers(true)), sorted(list.identifiers(false)));
}

TEST_F(PlaylistTest, LookupsAnswerMinusOneOrThrowForWhatIsNotThere)
{
    Playlist list;
    EXPECT_EQ(list.firstItemIdentifier(), -1);
    EXPECT_EQ(list.identifierByIndex(0), -1);
    fill(list, 3);
    // Leaves identifiers 1 and 2 at positions 0 and 1, so a mix-up of position and identifier
    // shows in the lookups below.
    list.deleteItem(0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.firstItemIdentifier(), 1);
    EXPECT_EQ(list.identifierByIndex(1), 2);
    // Index 2 equals the count and is the first one past the end.
    for (int const index : {-1, 2, 100}) {
        EXPECT_EQ(list.identifierByIndex(index), -1) << index;
    }
    EXPECT_EQ(list.itemIndex(2), 1);
    EXPECT_EQ(list.itemIndex(0), -1);
    EXPECT_FALSE(list.isItemExist(0));
    EXPECT_THROW(list.item(0), std::out_of_range);
    EXPECT_THROW(list.item(-1), std::out_of_range);

    // An insertion outside the list changes nothing, also in the store.
    QByteArray const stored = PlayerValues().playlist();
    QSignalSpy added(&list, &Playlist::itemAdded);
    // Two items are present, so position 3 lies beyond even the gap after the last one. The
    // exception must come before either order, the signal or the stored text is touched, which the
    // checks below confirm.
    EXPECT_THROW(list.insertFileSource(QStringLiteral("/Music/x.mp3"), 3), std::invalid_argument);
    EXPECT_THROW(list.insertRadioSource(QStringLiteral("http://x.org/s"), -1), std::invalid_argument);
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{1, 2}));
    EXPECT_EQ(sorted(list.identifiers(true)), (std::vector<int>{1, 2}));
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(PlayerValues().playlist(), stored);
}

TEST_F(PlaylistTest, FileAndRadioItemsAreMadeFromTheirText)
{
    Playlist list;
    QSignalSpy added(&list, &Playlist::itemAdded);
    // The refusal shows in the return value, not as an exception. In /Music/mp3 there is no dot,
    // so mp3 is the file's name and not its suffix; the link has no audio suffix either.
    for (char const* path : {"/Music/notes.txt", "/Music/cover.jpg", "/Music/mp3", "", "http://radio.example.org/x"}) {
        EXPECT_FALSE(list.pushFileSource(QString::fromUtf8(path))) << path;
    }
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(added.count(), 0);

    ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Musik/Grüße/Das Lied.live.FLAC")));
    // The refused paths used up no identifiers, so the first accepted file is item 0. The suffix
    // test ignores case, while the location keeps its capitals.
    auto const file = list.item(0).dynamicCast<FileInfo>();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->type, Type::file);
    EXPECT_EQ(file->location, QStringLiteral("/Musik/Grüße/Das Lied.live.FLAC"));
    // The file name up to its first dot.
    EXPECT_EQ(file->title, QStringLiteral("Das Lied"));

    struct Case
    {
        char const* text;
        char const* location;
    };
    Case const cases[] = {
        {"some/stream", "http://some/stream"},
        {"radio.example.org:8000/live", "http://radio.example.org:8000/live"},
        {"https://radio.example.org/live", "https://radio.example.org/live"},
        {"mms://radio.example.org/live", "mms://radio.example.org/live"},
        // Only lower-case schemes count as links.
        {"HTTP://radio.example.org", "http://HTTP://radio.example.org"},
    };
    for (Case const& c : cases) {
        list.pushRadioSource(QString::fromUtf8(c.text));
        // Finds the item just pushed by its last position, since the file item from above still
        // stands at the front.
        auto const radio = list.item(list.identifierByIndex(list.count() - 1)).dynamicCast<RadioInfo>();
        ASSERT_TRUE(radio) << c.text;
        EXPECT_EQ(radio->location, QString::fromUtf8(c.location));
        EXPECT_EQ(radio->title, radio->location);
    }
}

TEST_F(PlaylistTest, MoveCountsTheGapsBeforeTheMove)
{
    // A position names a gap in the list as it stood before the move: gap 3 lies between items 2
    // and 3, gap 5 after the last. Moving item 1 to gap 3 first leaves 0 2 3 4, where that gap is
    // now at index 2, giving 0 2 1 3 4. Moving item 3 back to gap 1 needs no such shift.
    struct Case
    {
        int itemId;
        int newPosition;
        std::vector<int> order;
        // Tells whether itemMoved is expected, not whether the order changes: moving item 1 to gap
        // 2 signals although the order stays the same, while gap 1 gives no signal.
        bool moved;
    };
    // On the list 0 1 2 3 4 each time.
    Case const cases[] = {
        {1, 3, {0, 2, 1, 3, 4}, true},
        {1, 5, {0, 2, 3, 4, 1}, true},
        {1, 99, {0, 2, 3, 4, 1}, true},
        {1, 0, {1, 0, 2, 3, 4}, true},
        {4, 0, {4, 0, 1, 2, 3}, true},
        {0, 5, {1, 2, 3, 4, 0}, true},
        {3, 1, {0, 3, 1, 2, 4}, true},
        // The gap just after the item is where it already is.
        {1, 2, {0, 1, 2, 3, 4}, true},
        {1, 1, {0, 1, 2, 3, 4}, false},
        {1, -1, {0, 1, 2, 3, 4}, false},
        {7, 0, {0, 1, 2, 3, 4}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemId << " to " << c.newPosition);
        // The previous round stored its list. Without this reset the new Playlist would load those
        // five items and fill would append five more with other identifiers.
        PlayerValues().setPlaylist(QByteArray());
        Playlist list;
        fill(list, 5);
        QSignalSpy moved(&list, &Playlist::itemMoved);
        list.moveItem(c.itemId, c.newPosition);
        EXPECT_EQ(list.identifiers(false), c.order);
        EXPECT_EQ(sorted(list.identifiers(true)), (std::vector<int>{0, 1, 2, 3, 4}));
        // Must stop the test on a mismatch, because moved.at(0) below needs a recorded signal.
        ASSERT_EQ(moved.count(), c.moved ? 1 : 0);
        if (c.moved) {
            EXPECT_EQ(moved.at(0).at(0).toInt(), c.itemId);
            EXPECT_EQ(moved.at(0).at(1).toInt(), c.itemId);
            // The third argument is the position as the caller gave it. For a move to 99 the
            // signal carries 99, not the gap 5 where the item really ends up.
            EXPECT_EQ(moved.at(0).at(2).toInt(), c.newPosition);
        }
        // The stored list follows the move.
        std::vector<QString> expected;
        // A reloaded list has identifiers 0 to 4 whatever its order, so the expected order is
        // turned into file paths before comparing.
        for (int const id : c.order) {
            expected.push_back(QStringLiteral("/Music/%1.mp3").arg(id));
        }
        EXPECT_EQ(locations(Playlist()), expected);
    }
}

TEST_F(PlaylistTest, NextInPlaylistOrderWrapsOnlyWhenAsked)
{
    Playlist list;
    fill(list, 4);
    list.deleteItem(0); // identifiers 1 2 3, so positions and identifiers differ
    struct Case
    {
        int itemId;
        int step;
        bool wrap;
        int next;
    };
    // Item 3 stands at position 2 of 3. One step on is past the end, which gives -1 without
    // wrapping and item 1, at position 0, with it.
    Case const cases[] = {
        {1, 1, false, 2},  {2, 1, false, 3},   {3, 1, false, -1}, {3, 1, true, 1},
        {2, -1, false, 1}, {1, -1, false, -1}, {1, -1, true, 3},  {2, 1, true, 3},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(list.nextItemId(c.itemId, false, c.step, c.wrap), c.next)
            << c.itemId << " step " << c.step << " wrap " << c.wrap;
    }
    for (bool const shuffled : {false, true}) {
        // The text of the exception matters here, hence the catch. std::out_of_range, which item()
        // throws, is not a std::runtime_error and would not be caught, so the two kinds of error
        // cannot be confused.
        try {
            list.nextItemId(0, shuffled, 1, true);
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Invalid item id");
        }
    }

    // A single item: wrapping comes back to it.
    list.clear();
    list.pushRadioSource(QStringLiteral("http://radio.example.org/one"));
    EXPECT_EQ(list.nextItemId(0, false, 1, false), -1);
    EXPECT_EQ(list.nextItemId(0, false, 1, true), 0);
    // The shuffled order comes back to the single item even though wrapping was not asked for; the
    // same call in playlist order would give -1.
    EXPECT_EQ(list.nextItemId(0, true, -1, false), 0);
}

TEST_F(PlaylistTest, NextInShuffledOrderFollowsItAndAlwaysWraps)
{
    Playlist list;
    fill(list, 8);
    // Moves and deletes before the shuffled order is read, so the test covers an order that has
    // been through edits. Seven items remain, and the list must not change after the order is
    // copied below.
    list.moveItem(2, 6);
    list.deleteItem(5);
    std::vector<int> const order = list.identifiers(true);
    ASSERT_EQ(sorted(order), sorted(list.identifiers(false)));
    std::size_t const n = order.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (bool const wrap : {false, true}) {
            EXPECT_EQ(list.nextItemId(order[i], true, 1, wrap), order[(i + 1) % n]) << i;
            // Adding n before subtracting keeps the unsigned index from going below zero: for i =
            // 0 and n = 7 this is 6, the last item.
            EXPECT_EQ(list.nextItemId(order[i], true, -1, wrap), order[(i + n - 1) % n]) << i;
        }
    }
    // Walking the shuffled order from any item visits every item once before coming back.
    std::vector<int> visited;
    int id = order[3];
    for (std::size_t i = 0; i < n; ++i) {
        visited.push_back(id);
        // Passes false for wrapping, yet the walk must close. Seven steps that return to the start
        // and give the full set of identifiers prove one single cycle, not several short ones.
        id = list.nextItemId(id, true, 1, false);
    }
    EXPECT_EQ(id, order[3]);
    EXPECT_EQ(sorted(visited), sorted(order));
}

TEST_F(PlaylistTest, DeletingSignalsBeforeAndAfterInTheGivenOrder)
{
    Playlist list;
    fill(list, 4);
    std::vector<QString> events;
    // The handler asks the list for the item's index while the deletion is under way, so
    // itemDeleting has to be emitted before the item is taken out.
    QObject::connect(&list, &Playlist::itemDeleting, [&](int id) {
        // Still there to be looked at.
        events.push_back(QStringLiteral("deleting %1 at %2").arg(id).arg(list.itemIndex(id)));
    });
    QObject::connect(&list, &Playlist::itemDeleted, [&](int id) {
        events.push_back(QStringLiteral("deleted %1 exists %2").arg(id).arg(list.isItemExist(id)));
    });
    list.deleteItem(9);
    EXPECT_TRUE(events.empty());
    // The unknown 9 is passed over without a signal or an end to the deletion. Item 0 goes last
    // because the argument's order counts, not the playlist's.
    list.deleteItems({2, 9, 0});
    EXPECT_EQ(events,
              (std::vector<QString>{"deleting 2 at 2", "deleted 2 exists 0", "deleting 0 at 0", "deleted 0 exists 0"}));
    events.clear();
    // Items 1 and 3 are left and become 3 1. This lets clear() be seen to work in playlist order
    // from the front: both items are at index 0 when their turn comes.
    list.moveItem(3, 0);
    list.clear();
    EXPECT_EQ(events,
              (std::vector<QString>{"deleting 3 at 0", "deleted 3 exists 0", "deleting 1 at 0", "deleted 1 exists 0"}));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.identifiers(true).empty());
    // An emptied list is stored as the header alone, which differs from the empty value SetUp
    // plants.
    EXPECT_EQ(PlayerValues().playlist(), QByteArray("#EXTM3U\n"));
}

TEST_F(PlaylistTest, StoredListIsTheM3uTextAndASecondInstanceReadsItBack)
{
    QString const url = QStringLiteral("http://radio.example.org:8000/live");
    {
        Playlist list;
        ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/Song.mp3")));
        list.pushRadioSource(url);
        ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Musik/Grüße/日本の歌.ogg")));
        ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/gone.wav")));
        list.insertSource(
            QSharedPointer<FileInfo>::create(QStringLiteral("/Music/Long.m4a"), QStringLiteral("Long, live"), 200500),
            0, true);
        // Item 3 is gone.wav, since the insertion at the front took identifier 4 and left the
        // others alone.
        list.deleteItem(3);
        EXPECT_EQ(list.identifiers(false), (std::vector<int>{4, 0, 1, 2}));
    }
    // Duration is cut to whole seconds, so 200500 ms is written as 200. Radio items carry -1, and
    // files pushed by path alone carry 0.
    EXPECT_EQ(PlayerValues().playlist(), QStringLiteral("#EXTM3U\n"
                                                        "#EXTINF:200,Long, live\n"
                                                        "/Music/Long.m4a\n"
                                                        "#EXTINF:0,Song\n"
                                                        "/Music/Song.mp3\n"
                                                        "#EXTINF:-1,http://radio.example.org:8000/live\n"
                                                        "http://radio.example.org:8000/live\n"
                                                        "#EXTINF:0,日本の歌\n"
                                                        "/Musik/Grüße/日本の歌.ogg\n")
                                             .toUtf8());

    Playlist again;
    // Fresh identifiers in the stored order.
    EXPECT_EQ(again.identifiers(false), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sorted(again.identifiers(true)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(locations(again), (std::vector<QString>{"/Music/Long.m4a", "/Music/Song.mp3", url,
                                                      QStringLiteral("/Musik/Grüße/日本の歌.ogg")}));
    EXPECT_EQ(again.item(0)->title, QStringLiteral("Long, live"));
    // The half second was lost in the text: 200 seconds read back make 200000 ms.
    EXPECT_EQ(again.item(0).dynamicCast<FileInfo>()->duration, 200000u);
    // The radio item is kept like a file; it is the player that finds it plays nothing.
    EXPECT_EQ(again.item(2)->type, Type::radio);
    EXPECT_EQ(again.item(2)->title, url);
    EXPECT_EQ(again.nextItemId(1, false, 1, false), 2);
}

// Shared by the test that builds the list and by the child process that reloads it. It stands at
// namespace scope because the child runs in another process and cannot see the first test's
// variables.
std::vector<QString> const restoredLocations = {"/Music/1.mp3", QStringLiteral("/Musik/Grüße/日本の歌.ogg"),
                                                "/Music/3.mp3", "http://radio.example.org/live", "/Music/0.mp3"};

TEST_F(PlaylistTest, NextStartReadsTheListBackInItsOrderWithFreshIdentifiers)
{
    Playlist list;
    fill(list, 4);
    list.pushRadioSource(QStringLiteral("radio.example.org/live"));
    // Gap 5 is the end of the five items, giving 1 2 3 4 0. Deleting 2 and inserting at position
    // 1, with identifier 5, then gives 1 5 3 4 0.
    list.moveItem(0, 5);
    list.deleteItem(2);
    list.insertSource(QSharedPointer<FileInfo>::create(QStringLiteral("/Musik/Grüße/日本の歌.ogg"),
                                                       QStringLiteral("日本の歌"), 61500),
                      1, true);
    ASSERT_EQ(list.identifiers(false), (std::vector<int>{1, 5, 3, 4, 0}));
    // The list is still alive when the child starts below, so what the child reads cannot depend
    // on this list's destructor.
    ASSERT_EQ(locations(list), restoredLocations);
    // Another start of the program, on the same settings file.
    test_support::runChild("RestoredPlaylist");
}

// A plain TEST on purpose: the PlaylistTest fixture would empty the stored list before it could be
// read. The DISABLED_ prefix keeps it out of an ordinary run, where the settings would not hold
// the expected items; runChild starts it by the rest of its name.
TEST(Child, DISABLED_RestoredPlaylist)
{
    Playlist list;
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sorted(list.identifiers(true)), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(locations(list), restoredLocations);
    EXPECT_EQ(list.item(1)->title, QStringLiteral("日本の歌"));
    // The item was made with 61500 ms and stored as 61 seconds.
    EXPECT_EQ(list.item(1).dynamicCast<FileInfo>()->duration, 61000u);
    EXPECT_EQ(list.item(3)->type, Type::radio);
    EXPECT_EQ(list.item(3)->title, QStringLiteral("http://radio.example.org/live"));
    EXPECT_EQ(list.freeItemId(), 5);
}

TEST_F(PlaylistTest, StoredTextFromElsewhereIsReadLikeAFile)
{
    // There is no header, so reading begins with the first line. notes.txt is skipped, and the
    // negative duration becomes 0 while its title still applies to b.wav.
    PlayerValues().setPlaylist("/Music/a.mp3\r\nnotes.txt\r\n#EXTINF:-7,Neg\r\n/Music/b.wav\r\nftp://x.org/s\r\n");
    Playlist list;
    EXPECT_EQ(locations(list), (std::vector<QString>{"/Music/a.mp3", "/Music/b.wav", "ftp://x.org/s"}));
    EXPECT_EQ(list.item(1)->title, QStringLiteral("Neg"));
    EXPECT_EQ(list.item(1).dynamicCast<FileInfo>()->duration, 0u);
    // Loading does not store anything back.
    EXPECT_EQ(PlayerValues().playlist(),
              QByteArray("/Music/a.mp3\r\nnotes.txt\r\n#EXTINF:-7,Neg\r\n/Music/b.wav\r\nftp://x.org/s\r\n"));
}

TEST_F(PlaylistTest, PlaylistFilesRoundTripAndAddAfterTheItemsThere)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "Grüße list.m3u").string());
    {
        Playlist list;
        ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/One.mp3")));
        list.pushRadioSource(QStringLiteral("radio.example.org/s"));
        list.insertSource(
            QSharedPointer<FileInfo>::create(QStringLiteral("/Musik/Zwei.ogg"), QStringLiteral("Zwei – 二"), 61999), 1,
            true);
        // Over a longer file, which must not leave its tail behind.
        test_support::writeFile(path.toStdString(), std::string(4096, 'x') + "\n/Music/tail.mp3\n");
        ASSERT_TRUE(list.saveAs(path));
    }
    // Comparing the whole content shows that the 4096 filler bytes and the path behind them are
    // gone, and that 61999 ms is written as 61 seconds.
    EXPECT_EQ(QString::fromStdString(test_support::fileBytes(path.toStdString())),
              QStringLiteral("#EXTM3U\n#EXTINF:0,One\n/Music/One.mp3\n#EXTINF:61,Zwei – 二\n/Musik/Zwei.ogg\n"
                             "#EXTINF:-1,http://radio.example.org/s\nhttp://radio.example.org/s\n"));

    // The list above also stored itself in the settings. Clearing that makes Before.mp3 item 0, so
    // the added items can be expected as 1 to 3.
    PlayerValues().setPlaylist(QByteArray());
    Playlist list;
    ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/Before.mp3")));
    QSignalSpy added(&list, &Playlist::itemAdded);
    ASSERT_TRUE(list.addFrom(path));
    EXPECT_EQ(signalIds(added), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(locations(list), (std::vector<QString>{"/Music/Before.mp3", "/Music/One.mp3", "/Musik/Zwei.ogg",
                                                     "http://radio.example.org/s"}));
    EXPECT_EQ(list.item(2)->title, QStringLiteral("Zwei – 二"));
    EXPECT_EQ(list.item(2).dynamicCast<FileInfo>()->duration, 61000u);
    // addFrom stores the longer list as well, so a new instance finds all four items.
    EXPECT_EQ(locations(Playlist()), locations(list));

    // A file written by hand on another system replaces the list.
    QString const hand = QString::fromStdString((folder.path() / "hand.m3u").string());
    test_support::writeFile(hand.toStdString(), "#EXTM3U\r\n#EXTINF : 12 , My title\r\n/Music/a.mp3\r\n"
                                                "\r\n# a comment\r\nREADME.txt\r\n/Music/b.FLAC\r\n");
    QSignalSpy deleted(&list, &Playlist::itemDeleted);
    ASSERT_TRUE(list.loadFrom(hand));
    // The old items are signalled as deleted in playlist order. Since none is left when the new
    // ones come in, numbering starts at 0 again.
    EXPECT_EQ(signalIds(deleted), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{0, 1}));
    EXPECT_EQ(locations(list), (std::vector<QString>{"/Music/a.mp3", "/Music/b.FLAC"}));
    EXPECT_EQ(list.item(0)->title, QStringLiteral("My title"));
    EXPECT_EQ(list.item(0).dynamicCast<FileInfo>()->duration, 12000u);
    // The store gets the list written anew, not a copy of the file: line ends become \n, and the
    // comment and README.txt are gone. b.FLAC had no information line and gets one with duration 0
    // and an empty title.
    EXPECT_EQ(PlayerValues().playlist(),
              QByteArray("#EXTM3U\n#EXTINF:12,My title\n/Music/a.mp3\n#EXTINF:0,\n/Music/b.FLAC\n"));
}

TEST_F(PlaylistTest, FilesThatCannotBeReadOrWrittenChangeNothingAndSaySo)
{
    test_support::TempFolder folder;
    // A folder with a playlist's name exists but cannot be opened as a file, unlike the two paths
    // that are missing.
    std::filesystem::create_directory(folder.path() / "folder.m3u");
    QString const aFolder = QString::fromStdString((folder.path() / "folder.m3u").string());
    QString const inMissingFolder = QString::fromStdString((folder.path() / "missing" / "list.m3u").string());
    QString const missing = QString::fromStdString((folder.path() / "missing.m3u").string());

    Playlist list;
    ASSERT_TRUE(list.pushFileSource(QStringLiteral("/Music/Kept.mp3")));
    list.pushRadioSource(QStringLiteral("http://radio.example.org/kept"));
    QByteArray const stored = PlayerValues().playlist();
    // The spies start after the two pushes, so both counts must still be 0 at the end.
    QSignalSpy added(&list, &Playlist::itemAdded);
    QSignalSpy deleting(&list, &Playlist::itemDeleting);

    EXPECT_FALSE(list.saveAs(aFolder));
    EXPECT_FALSE(list.saveAs(inMissingFolder));
    // A failed save must not create the missing parent folder on the way.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(inMissingFolder).path()));
    // Opens, but every write fails as on a full disk.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // Opening succeeds here, so saveAs has to report errors that appear while writing or
        // flushing, not just a failed open.
        EXPECT_FALSE(list.saveAs(QStringLiteral("/dev/full")));
    }
    for (QString const& path : {aFolder, inMissingFolder, missing}) {
        EXPECT_FALSE(list.addFrom(path)) << path.toStdString();
        // loadFrom replaces the list, so it has to find out that the file cannot be read before it
        // deletes anything; the itemDeleting count below would reveal the wrong order.
        EXPECT_FALSE(list.loadFrom(path)) << path.toStdString();
    }
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(deleting.count(), 0);
    EXPECT_EQ(list.identifiers(false), (std::vector<int>{0, 1}));
    EXPECT_EQ(PlayerValues().playlist(), stored);
}

} // namespace playlist_test

VZ_USE_TEST_MAIN(core_application);
