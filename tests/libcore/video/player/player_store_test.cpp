/*
 * Checks which player changes reach the settings store, when they get there, and what a second
 * player reads back from them. The tests drive the player of a PlayerRig and then look at the
 * store from outside it, by SQL or through a reader bound to an object's ID. A player whose ID is
 * -1 has no object and holds its changes in memory until a save. The restart test runs the two
 * disabled tests at the end as child processes, the writer before the reader, and then looks at
 * the rows they leave.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"

#include "tests/libcore/video/player/player_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using namespace player_test;
using core::video::transition::Type;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Both child processes find the player by this name. The parent test's SQL spells it out again as
// 'test_player', so the two must change together.
QString const kPlayerNode = QStringLiteral("test_player");

// Reads the settings database past the player and its objects, so an answer shows what has reached
// the file. Answers are text, with rows separated by line breaks, which is why counts below are
// compared with strings such as "6".
QString playerStoreQuery(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

// ---- What each change writes -------------------------------------------------------------------------------------

TEST(PlayerStore, EachChangeIsWrittenAtOnce)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips();
    Player& player = rig.player;
    // The object must exist before the reader is built from ID(). Without it the ID is -1 and
    // changes wait in memory.
    player.initIntoSettings();
    test_support::StoredVariants node(player.ID());

    struct Case
    {
        char const* key;
        std::function<void()> change;
        QVariant stored;
    };
    // The rows run in this order on one player and build on each other: play() is a change only
    // because pause() came before it, and the closing stop() overwrites the item ID stored by the
    // first row with -1.
    Case const cases[] = {
        {"activated_source_id", [&] { player.activateItem(ids[2]); }, ids[2]},
        {"is_paused", [&] { player.pause(); }, true},
        {"is_paused", [&] { player.play(); }, false},
        {"looping_mode", [&] { player.setLoopingMode(IPlayer::One); }, 2},
        {"shuffle", [&] { player.enableShuffle(); }, true},
        {"volume", [&] { player.setVolume(1.5f); }, 1.5f},
        {"is_mute", [&] { player.mute(); }, true},
        {"activated_source_id", [&] { player.stop(); }, -1},
    };
    for (auto const& c : cases) {
        c.change();
        EXPECT_EQ(node.stored(QString::fromLatin1(c.key)), c.stored) << c.key;
    }
    // The position and the transition mode are announced only.
    QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
    QSignalSpy transition(&player, &IPlayer::transitionModeChanged);
    player.onPlaybackPositionChanged(0.5f);
    player.onTransitionModeChanged(true);
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(transition.count(), 0);
    EXPECT_FALSE(node.stored(QStringLiteral("position")).isValid());
    // Loop-current-item is not kept.
    player.setLoopCurrentItem(true);
    // The eight rows above touch six different keys, since activated_source_id and is_paused come
    // twice and replace their value. A seventh row would mean that the position or the loop flag
    // had been stored.
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(player.ID())),
              QStringLiteral("6"));
}

// A shallow save stores the IDs of the transition and the playlist under the player, and no value
// of the player's own, because nothing was changed while it had no object.
TEST(PlayerStore, ShallowSaveLinksTheChildrenOnly)
{
    PlayerRig rig;
    rig.threeClips();
    Player& player = rig.player;
    player.initIntoSettings();
    ASSERT_TRUE(player.saveToSettings(false));
    // Checked before the comparison, because a link and a child that both read -1 would be equal
    // without anything having been saved.
    EXPECT_NE(player.getObjectID(QStringLiteral("transition")), -1);
    EXPECT_EQ(player.getObjectID(QStringLiteral("transition")), player.transition().ID());
    EXPECT_EQ(player.getObjectID(QStringLiteral("playlist_object")), player.playlist()->ID());
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(player.ID())),
              QStringLiteral("0"));
}

TEST(PlayerStore, DeepSaveInsideAnotherThreadsTransactionFailsAndWritesNothingOfItsOwn)
{
    PlayerRig rig;
    rig.threeClips();
    Player& player = rig.player;
    player.initIntoSettings();
    test_support::StoredVariants node(player.ID());
    {
        // The block limits the life of the other transaction, which has to be over before the
        // second save below can succeed.
        test_support::TransactionElsewhere elsewhere;
        // Without an open transaction elsewhere, the failure expected next would have no cause.
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(player.saveToSettings(true));
    }
    EXPECT_FALSE(node.stored(QStringLiteral("volume")).isValid());
    EXPECT_FALSE(node.stored(QStringLiteral("looping_mode")).isValid());
    // On its own it succeeds.
    EXPECT_TRUE(player.saveToSettings(true));
    // 1.0 is the volume a new player starts with. It was not changed here, so the deep save writes
    // current values and not just changed ones.
    EXPECT_EQ(node.stored(QStringLiteral("volume")), QVariant(1.0f));
}

// ---- A player that has no store object yet ----------------------------------------------------------------------

// The highest object identifier so far; identifiers are never reused, so every object made later is above it.
int lastObjectId()
{
    return playerStoreQuery(QStringLiteral("SELECT max(id) FROM object;")).toInt();
}

// Counts the values of all objects, so a write under the wrong object shows too. The text is
// compared only with an earlier answer and needs no conversion.
QString valueCount()
{
    return playerStoreQuery(QStringLiteral("SELECT count(*) FROM value;"));
}

// Objects made after `since` that no chain of links reaches from the root: records that hang from nothing.
QString unreachableSince(int since)
{
    // The walk starts at object 0, the root, and goes down through objects that have a field name.
    // If object 8 has no field name and 9 hangs under 8, neither is reached and the answer is
    // "8,9". When every new object is reached, group_concat has no rows and the answer is empty.
    // UNION drops repeated IDs, so the recursion ends even if links formed a ring.
    return playerStoreQuery(
        QStringLiteral("WITH RECURSIVE reached(id) AS (SELECT 0 UNION SELECT object.id FROM object JOIN reached ON "
                       "object.parent_id = reached.id WHERE object.field_name IS NOT NULL AND object.id != 0) "
                       "SELECT group_concat(id) FROM object WHERE id > %1 AND id NOT IN reached;")
            .arg(since));
}

// A player that has never been given a store object (a new layer's, or one whose layer stored none) keeps its
// changes, and its playlist's, in memory: nothing is written until the tree above saves and links it, which
// stores them all, whether that save is shallow (as a new layer's first save is) or deep.
TEST(PlayerStore, ChangesBeforeTheFirstSaveWaitInMemory)
{
    struct Case
    {
        char const* label;
        bool loadedFromNothing;
        bool deep;
    };
    Case const cases[] = {
        {"never loaded, shallow save", false, false},
        {"never loaded, deep save", false, true},
        {"loaded from no stored object, shallow save", true, false},
    };
    // Gives each case a parent object of its own name, so that no case loads a player linked by
    // the case before.
    int node = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        PlayerRig rig;
        Player& player = rig.player;
        // Both marks are taken before the first change, so whatever the changes or the later save
        // create counts as new.
        int const before = lastObjectId();
        QString const valuesBefore = valueCount();

        if (c.loadedFromNothing)
            player.load(-1);
        std::vector<int> ids = rig.fill({clip(seconds(5)), clip(seconds(6)), clip(seconds(7)), clip(seconds(8))});
        QSharedPointer<core::video::player::PlayList> const playlist = player.playlist();
        // With items a, b, c, d, deleting d leaves a, b, c, and moving a to position 3, past the
        // last one, gives b, c, a. The loaded playlist is expected in that order.
        playlist->deleteItem(ids[3]);
        playlist->moveItem(ids[0], 3);
        playlist->setCommonDuration(core::video::player::PlayList::Seconds(12));
        player.setLoopingMode(IPlayer::One);
        player.enableShuffle();
        player.setVolume(0.7f);
        player.mute();
        player.activateItem(ids[1]);

        // -1 means that there is no store object. The playlist has none either, so its edits wait
        // in memory along with the player's.
        EXPECT_EQ(player.ID(), -1);
        EXPECT_EQ(playlist->ID(), -1);
        EXPECT_EQ(lastObjectId(), before) << "no object made";
        EXPECT_EQ(valueCount(), valuesBefore) << "no value written";

        // Saved and linked the way a layer keeps its player.
        test_support::StoredValues parent(QStringLiteral("test_unsaved_player_%1").arg(node++));
        // The save comes before the link because it is what gives the player its ID; until then
        // there is only -1 to link.
        ASSERT_TRUE(player.save(c.deep));
        ASSERT_TRUE(parent.setObjectID(QStringLiteral("player"), player.ID(), false));
        EXPECT_EQ(unreachableSince(before), QString()) << "every object made is linked";

        // Once it has its object, a change is written at once again.
        player.setVolume(0.6f);
        // This replaces the 0.7 set earlier, so 0.6 is also the volume the second player must
        // load.
        EXPECT_EQ(test_support::StoredVariants(player.ID()).stored(QStringLiteral("volume")), QVariant(0.6f));

        // What a new run's player loads from the link.
        PlayerRig next;
        // A second rig shares nothing with the first but the store, so what it reports can't come
        // from the first player's memory.
        Player& loaded = next.player;
        loaded.load(parent.getObjectID(QStringLiteral("player")));
        EXPECT_EQ(loaded.loopingMode(), IPlayer::One);
        EXPECT_TRUE(loaded.shuffle());
        EXPECT_EQ(loaded.volume(), 0.6f);
        EXPECT_TRUE(loaded.isMuted());
        EXPECT_EQ(loaded.activatedItem(), ids[1]);
        EXPECT_FALSE(loaded.isPaused());
        EXPECT_EQ(loaded.playlist()->orderedIdentifiers(), (std::vector<int>{ids[1], ids[2], ids[0]}));
        EXPECT_EQ(loaded.playlist()->commonDuration(), core::video::player::PlayList::Seconds(12));
        for (int const id : loaded.playlist()->orderedIdentifiers()) {
            // The clips were made 5 to 8 seconds long. Reading 12 for each shows that the common
            // duration was stored with the items too.
            EXPECT_EQ(loaded.playlist()->item(id).dynamicCast<info::DurationInfo>()->duration(), seconds(12)) << id;
        }
    }
}

// A change made while the player has no object, then the object given without a save (as a tree does that binds
// its parts first): the next save, even a shallow one, still writes what waited.
TEST(PlayerStore, ChangesMadeBeforeBindingReachTheNextShallowSave)
{
    PlayerRig rig;
    Player& player = rig.player;
    player.setVolume(0.3f);
    // Gives the player an ID but writes no waiting value, as the next check shows. The volume
    // stays pending until a save.
    player.initIntoSettings();
    test_support::StoredVariants node(player.ID());
    EXPECT_FALSE(node.stored(QStringLiteral("volume")).isValid());
    ASSERT_TRUE(player.saveToSettings(false));
    EXPECT_EQ(node.stored(QStringLiteral("volume")), QVariant(0.3f));
    // Written once: a later shallow save links the children only again.
    ASSERT_TRUE(node.deleteValue(QStringLiteral("volume")));
    // With the row deleted, a second write would bring it back. Had it been left in place, a
    // repeated write could not be told from none.
    ASSERT_TRUE(player.saveToSettings(false));
    EXPECT_FALSE(node.stored(QStringLiteral("volume")).isValid());
}

// ---- Loading ------------------------------------------------------------------------------------------------------

TEST(PlayerLoad, AnObjectWithOnlyTheActivatedItemGetsTheLoadDefaults)
{
    PlayerRig rig;
    std::vector<QSharedPointer<info::Info>> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(clip(seconds(5)));
    rig.fill(clips);
    Player& player = rig.player;
    ASSERT_TRUE(player.playlist()->isItemExist(7));
    // A mode other than the load default, so that All after the load can only have come from
    // load().
    player.setLoopingMode(IPlayer::Off);

    test_support::StoredValues seeded;
    seeded.initIntoSettings();
    ASSERT_TRUE(seeded.setValue(QStringLiteral("activated_source_id"), 7));
    player.load(seeded.ID());

    // A stored object without a volume gives 0.5, while a player that never loaded starts at 1.0.
    EXPECT_EQ(player.volume(), 0.5f);
    EXPECT_EQ(player.loopingMode(), IPlayer::All);
    EXPECT_FALSE(player.shuffle());
    EXPECT_FALSE(player.isMuted());
    EXPECT_EQ(player.activatedItem(), 7);
    // The object has no is_paused value, and load() takes that as paused. The stored item is still
    // activated.
    EXPECT_TRUE(player.isPaused());
    // The playlist it had stays: the object names none.
    EXPECT_EQ(player.playlist()->count(), 8);
    rig.advance(600);
    // A paused player makes the source of its activated item too, and hands it over paused.
    EXPECT_EQ(rig.made, std::vector<int>{7});
    EXPECT_TRUE(player.currentSource()->isPaused());
}

TEST(PlayerLoad, AStoredItemThatIsGoneLeavesThePlayerStopped)
{
    PlayerRig rig;
    rig.threeClips();
    Player& player = rig.player;
    test_support::StoredValues seeded;
    seeded.initIntoSettings();
    // The three clips do not include ID 42. The stored is_paused is false, so the pause expected
    // below comes from the missing item and not from the store.
    ASSERT_TRUE(seeded.setValue(QStringLiteral("activated_source_id"), 42));
    ASSERT_TRUE(seeded.setValue(QStringLiteral("is_paused"), false));
    player.load(seeded.ID());
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_TRUE(player.isPaused());
    rig.advance(600);
    EXPECT_TRUE(rig.made.empty());
}

// ---- A restart of the program ---------------------------------------------------------------------------------------

TEST(PlayerRestart, EverythingSurvivesANewProcess)
{
    // Each child is a process of its own, so the store is all that passes between them. The
    // DISABLED_ prefix keeps googletest from running them in a normal run, where the reader could
    // start without the writer's data.
    test_support::runChild("PlayerChild.DISABLED_Write");
    test_support::runChild("PlayerChild.DISABLED_Read");

    // The player's object as the sqlite3 tool sees it: its six keys and its two children.
    QString const id =
        playerStoreQuery(QStringLiteral("SELECT id FROM object WHERE field_name = 'test_player' AND parent_id = 0;"));
    ASSERT_FALSE(id.isEmpty());
    // ORDER BY fixes the sequence of the rows, which the comparison with one joined string needs.
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT name FROM value WHERE object_id = %1 ORDER BY name;").arg(id)),
              QStringLiteral("activated_source_id\nis_mute\nis_paused\nlooping_mode\nshuffle\nvolume"));
    EXPECT_EQ(playerStoreQuery(
                  QStringLiteral("SELECT field_name FROM object WHERE parent_id = %1 ORDER BY field_name;").arg(id)),
              QStringLiteral("playlist_object\ntransition"));
    QString const playlist = playerStoreQuery(
        QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = 'playlist_object';").arg(id));
    // The playlist keeps one child object per item, all under the same field name, so three clips
    // give three objects.
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1 AND field_name = "
                                              "'source_info_array';")
                                   .arg(playlist)),
              QStringLiteral("3"));
}

TEST(PlayerChild, DISABLED_Write)
{
    PlayerRig rig;
    Player& player = rig.player;
    player.initFromRoot(kPlayerNode);
    std::vector<int> const ids = rig.fill({clip(seconds(5)), clip(seconds(6)), clip(seconds(7))});
    player.setLoopingMode(IPlayer::One);
    player.enableShuffle();
    player.setVolume(0.7f);
    player.mute();
    player.activateItem(ids[1]);
    player.transition().setType(Type::WipeVertical);
    player.transition().setDuration(milliseconds(1234));
    // Activating the item started playback. The reader expects a playing player, so this state has
    // to hold when the save below stores it.
    ASSERT_FALSE(player.isPaused());
    ASSERT_TRUE(player.saveToSettings(true));
}

TEST(PlayerChild, DISABLED_Read)
{
    PlayerRig rig;
    Player& player = rig.player;
    player.initFromRoot(kPlayerNode);
    // Asserted first, since ids[1] is read further down and needs at least two items.
    ASSERT_EQ(player.playlist()->count(), 3);
    std::vector<int> const ids = player.playlist()->orderedIdentifiers();
    std::vector<std::int64_t> lengths;
    for (int id : ids)
        lengths.push_back(player.playlist()->item(id).dynamicCast<info::DurationInfo>()->duration().count());
    // The lengths tell the clips apart, so 5, 6, 7 proves the order as well as the durations.
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{5, 6, 7}));
    EXPECT_EQ(player.loopingMode(), IPlayer::One);
    EXPECT_TRUE(player.shuffle());
    EXPECT_EQ(player.volume(), 0.7f);
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(player.activatedItem(), ids[1]);
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(player.transition().type(), Type::WipeVertical);
    EXPECT_EQ(player.transition().duration(), milliseconds(1234));
    // 600 ms is longer than the switch delay, so the restored item's source has been made, and no
    // other one.
    rig.advance(600);
    EXPECT_EQ(rig.made, std::vector<int>{ids[1]});
}

} // namespace
