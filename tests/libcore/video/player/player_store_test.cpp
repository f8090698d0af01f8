#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"

#include "tests/libcore/video/player/player_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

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

QString const kPlayerNode = QStringLiteral("test_player");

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
    player.initIntoSettings();
    test_support::StoredVariants node(player.ID());

    struct Case
    {
        char const* key;
        std::function<void()> change;
        QVariant stored;
    };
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
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(player.ID())),
              QStringLiteral("6"));
}

TEST(PlayerStore, ShallowSaveLinksTheChildrenOnly)
{
    PlayerRig rig;
    rig.threeClips();
    Player& player = rig.player;
    player.initIntoSettings();
    ASSERT_TRUE(player.saveToSettings(false));
    EXPECT_NE(player.getObjectID(QStringLiteral("transition")), -1);
    EXPECT_EQ(player.getObjectID(QStringLiteral("transition")), player.transition().ID());
    EXPECT_EQ(player.getObjectID(QStringLiteral("playlist_object")), player.playlist()->ID());
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(player.ID())),
              QStringLiteral("0"));
}

TEST(PlayerStore, DeepSaveInsideAnotherTransactionFailsAndWritesNothingOfItsOwn)
{
    PlayerRig rig;
    rig.threeClips();
    Player& player = rig.player;
    player.initIntoSettings();
    test_support::StoredVariants node(player.ID());
    {
        core::AppSettingsObject::TransactionGuard outer;
        ASSERT_TRUE(outer.isOpen());
        EXPECT_FALSE(player.saveToSettings(true));
    }
    EXPECT_FALSE(node.stored(QStringLiteral("volume")).isValid());
    EXPECT_FALSE(node.stored(QStringLiteral("looping_mode")).isValid());
    // On its own it succeeds.
    EXPECT_TRUE(player.saveToSettings(true));
    EXPECT_EQ(node.stored(QStringLiteral("volume")), QVariant(1.0f));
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
    player.setLoopingMode(IPlayer::Off);

    test_support::StoredValues seeded;
    seeded.initIntoSettings();
    ASSERT_TRUE(seeded.setValue(QStringLiteral("activated_source_id"), 7));
    player.load(seeded.ID());

    EXPECT_EQ(player.volume(), 0.5f);
    EXPECT_EQ(player.loopingMode(), IPlayer::All);
    EXPECT_FALSE(player.shuffle());
    EXPECT_FALSE(player.isMuted());
    EXPECT_EQ(player.activatedItem(), 7);
    EXPECT_TRUE(player.isPaused());
    // The playlist it had stays: the object names none.
    EXPECT_EQ(player.playlist()->count(), 8);
    rig.advance(600);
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
    test_support::runChild("PlayerChild.DISABLED_Write");
    test_support::runChild("PlayerChild.DISABLED_Read");

    // The player's object as the sqlite3 tool sees it: its six keys and its two children.
    QString const id =
        playerStoreQuery(QStringLiteral("SELECT id FROM object WHERE field_name = 'test_player' AND parent_id = 0;"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(playerStoreQuery(QStringLiteral("SELECT name FROM value WHERE object_id = %1 ORDER BY name;").arg(id)),
              QStringLiteral("activated_source_id\nis_mute\nis_paused\nlooping_mode\nshuffle\nvolume"));
    EXPECT_EQ(playerStoreQuery(
                  QStringLiteral("SELECT field_name FROM object WHERE parent_id = %1 ORDER BY field_name;").arg(id)),
              QStringLiteral("playlist_object\ntransition"));
    QString const playlist = playerStoreQuery(
        QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = 'playlist_object';").arg(id));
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
    ASSERT_FALSE(player.isPaused());
    ASSERT_TRUE(player.saveToSettings(true));
}

TEST(PlayerChild, DISABLED_Read)
{
    PlayerRig rig;
    Player& player = rig.player;
    player.initFromRoot(kPlayerNode);
    ASSERT_EQ(player.playlist()->count(), 3);
    std::vector<int> const ids = player.playlist()->orderedIdentifiers();
    std::vector<std::int64_t> lengths;
    for (int id : ids)
        lengths.push_back(player.playlist()->item(id).dynamicCast<info::DurationInfo>()->duration().count());
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{5, 6, 7}));
    EXPECT_EQ(player.loopingMode(), IPlayer::One);
    EXPECT_TRUE(player.shuffle());
    EXPECT_EQ(player.volume(), 0.7f);
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(player.activatedItem(), ids[1]);
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(player.transition().type(), Type::WipeVertical);
    EXPECT_EQ(player.transition().duration(), milliseconds(1234));
    rig.advance(600);
    EXPECT_EQ(rig.made, std::vector<int>{ids[1]});
}

} // namespace
