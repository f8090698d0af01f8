/*
 * Runs the player on generated sound files and checks what comes out as sound, as signals and as
 * stored values. The test's thread plays both parts: it handles UI events and, between them, reads
 * the next audio block, so playback advances only while a test reads. Players hand their state on
 * through the store, which is therefore wiped before each fixture test. For a restart, a test
 * prepares the store and then runs one of the disabled Child tests in a separate process, where a
 * new player has to pick that state up.
 */
#include "libcore/audio/sources/player.h"

#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/source.h"
#include "tests/libcore/audio/sources/audio_files.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace player_test {

using audio_files::kBlock;
using core::audio::effects::EqualizerType;
using core::audio::player::IPlayer;
using core::audio::player::Player;
using core::audio::player::Playlist;

// Every key here is deleted before each fixture test. A stored key left out of the list would leak
// one test's settings into the next.
QStringList const kPlayerKeys = {
    "looping_mode",           "shuffle",        "is_paused",           "volume",        "is_muted",
    "activated_source_index", "equalizer_mode", "equalizer_mode_list", "have_playlist", "playlist"};

// The store object the player and its playlist share.
class PlayerValues : public test_support::StoredValues
{
public:
    PlayerValues() { initFromRootTree({QStringLiteral("audio"), QStringLiteral("player")}); }

    // ASSERT_TRUE returns only from this function: a failed write is reported, but the calling
    // test goes on.
    void set(QString const& key, QVariant const& value) { ASSERT_TRUE(setValue(key, value)); }
    void remove(QString const& key) { deleteValue(key); }
};

// What the player reports, in order, as text.
class EventLog
{
public:
    // The lambdas have no receiver object, so they run directly inside the emitting call and
    // `events` keeps the exact order of the signals. What the player reported before the log was
    // made is missing from it.
    explicit EventLog(Player& player)
    {
        QObject::connect(&player, &IPlayer::itemActivated, [this](int id) { events.push_back("activated " + n(id)); });
        QObject::connect(&player, &IPlayer::activatedItemIsInvalid,
                         [this](int id) { events.push_back("invalid " + n(id)); });
        QObject::connect(&player, &IPlayer::playbackModeChanged,
                         [this](bool played) { events.push_back(played ? "played" : "stopped"); });
    }

    int count(std::string const& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    int countPrefix(std::string const& prefix) const
    {
        // rfind() with position 0 can match only at the very start, so this is a starts-with test:
        // "activated" counts the activations of all items.
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](auto const& e) { return e.rfind(prefix, 0) == 0; }));
    }

    std::vector<std::string> events;

private:
    static std::string n(int id) { return std::to_string(id); }
};

// The mix as the audio core runs it: one block per call, kept when asked.
struct Mix
{
    explicit Mix(Player& player) : player(player), block(kBlock * 2) {}

    void read()
    {
        // One block is 882 frames, 20 ms at 44100 Hz, with two values per frame.
        player.readAudio(block.data(), kBlock);
        if (keep) {
            sound.insert(sound.end(), block.begin(), block.end());
        }
    }

    // The next `frames` from the first block with sound on, the UI thread's events run meanwhile.
    std::vector<float> listen(std::size_t frames, std::size_t skip = 0)
    {
        // Silent blocks are dropped until the first one is kept; silence after that stays in the
        // result. `skip` counts from the first block with sound and rounds up to whole blocks:
        // 2048 frames drop three blocks, 2646 frames.
        std::vector<float> heard;
        std::size_t skipped = 0;
        bool const done =
            audio_files::pumpUntil([&] { return heard.size() >= frames * 2; },
                                   [&] {
                                       player.readAudio(block.data(), kBlock);
                                       // A block of silence is normal here, as sound may begin
                                       // only some reads after a command. It counts neither as
                                       // heard nor as skipped.
                                       if (heard.empty() && audio_files::allZero(block.data(), block.size())) {
                                           return;
                                       }
                                       if (skipped < skip) {
                                           skipped += kBlock;
                                           return;
                                       }
                                       heard.insert(heard.end(), block.begin(), block.end());
                                   });
        EXPECT_TRUE(done) << "no sound";
        // Cuts the excess of the last whole block: 4096 frames take five blocks, 4410 frames. The
        // min() keeps a recording cut short by the timeout from being padded with zeros.
        heard.resize(std::min(heard.size(), frames * 2));
        return heard;
    }

    Player& player;
    std::vector<float> block;
    bool keep = false;
    std::vector<float> sound;
};

class PlayerTest : public ::testing::Test
{
protected:
    // Runs before the test body, so a Player made there finds no stored values and starts with its
    // defaults.
    void SetUp() override
    {
        PlayerValues values;
        for (QString const& key : kPlayerKeys) {
            values.remove(key);
        }
    }

    // The suffix of `name` picks the format, so tests cover several decoders just by naming their
    // files .wav, .mp3 or .ogg.
    QString tone(char const* name, double frequency, double seconds, double amplitude = 0.5)
    {
        audio_files::makeTone(folder.path() / name, frequency, seconds, amplitude);
        return audio_files::qpath(folder.path() / name);
    }

    // The range holds the tones the tests measure with it, 440 to 880 Hz. The search goes in steps
    // of 5 Hz, hence the tolerance of 5 in the comparisons.
    static double frequencyOf(std::vector<float> const& sound)
    {
        return audio_files::dominantFrequency(sound, 200, 2000);
    }

    test_support::TempFolder folder;
};

TEST_F(PlayerTest, PlaysThePlaylistFilesAndFollowsTheControls)
{
    Player player;
    ASSERT_NE(player.playlist(), nullptr);
    EXPECT_EQ(player.sourceType(), 2);
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_TRUE(player.isPaused());
    Playlist& list = *player.playlist();
    ASSERT_TRUE(list.pushFileSource(tone("a.mp3", 440, 3.0)));
    ASSERT_TRUE(list.pushFileSource(tone("b.wav", 660, 3.0)));
    ASSERT_TRUE(list.pushFileSource(tone("c.ogg", 880, 3.0)));
    EventLog log(player);
    Mix mix(player);

    // Nothing active: play starts the first item.
    player.play();
    // Identifiers in a new playlist count from 0, so the first file pushed has 0.
    EXPECT_EQ(player.activatedItem(), 0);
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(log.events, (std::vector<std::string>{"activated 0", "played"}));
    // No events have run since play(), so the value must have been stored within the call itself.
    EXPECT_EQ(PlayerValues().stored("is_paused"), QVariant(false));
    EXPECT_EQ(PlayerValues().stored("activated_source_index"), QVariant(0));
    ASSERT_TRUE(player.activatedItemInfo());
    EXPECT_EQ(player.activatedItemInfo()->location, list.item(0)->location);
    std::vector<float> sound = mix.listen(8192, 2048);
    EXPECT_NEAR(frequencyOf(sound), 440.0, 5.0);
    // The volume of 0.5 halves the file's 0.5.
    EXPECT_NEAR(signal_tools::magnitudeAt(signal_tools::channel(sound, 0), 440.0), 0.25, 0.02);

    // next() and previous() wrap whatever the looping mode.
    struct Step
    {
        // A pointer to next() or previous(), so one loop can walk in both directions.
        void (Player::*move)();
        int id;
        double frequency;
    };
    // Forward from item 0 through 1 and 2 and round to 0, then backward to 2 and 1. The rest of
    // the test relies on ending at item 1, the 660 Hz file.
    for (auto const& step : {Step{&Player::next, 1, 660}, Step{&Player::next, 2, 880}, Step{&Player::next, 0, 440},
                             Step{&Player::previous, 2, 880}, Step{&Player::previous, 1, 660}}) {
        (player.*step.move)();
        EXPECT_EQ(player.activatedItem(), step.id);
        EXPECT_EQ(PlayerValues().stored("activated_source_index"), QVariant(step.id));
        EXPECT_NEAR(frequencyOf(mix.listen(4096, 2048)), step.frequency, 5.0) << step.id;
    }

    // Seeking.
    QSignalSpy moved(&player, &IPlayer::playbackPositionChanged);
    // The position is a fraction of the item's length: 0.5 of 3 s is 1.5 s. The signal is expected
    // from the call itself, before any event is handled.
    player.setPlaybackPosition(0.5f);
    ASSERT_GE(moved.count(), 1);
    EXPECT_NEAR(moved.at(0).at(0).toFloat(), 0.5f, 0.02f);
    // The read in each step is needed: the position follows the audio taken out of the player, not
    // the clock.
    EXPECT_TRUE(audio_files::pumpUntil([&] { return player.playbackPosition() > 0.49f; }, [&] { mix.read(); }));
    EXPECT_NEAR(player.playbackPosition(), 0.5f, 0.05f);
    // The tick reports the position as it goes.
    moved.clear();
    // From 0.5 to 0.52 is 0.06 s of this file, about three blocks.
    EXPECT_TRUE(audio_files::pumpUntil([&] { return !moved.isEmpty() && moved.last().at(0).toFloat() > 0.52f; },
                                       [&] { mix.read(); }));

    // Pause keeps the item and its place and reads silence.
    log.events.clear();
    player.pause();
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(log.events, (std::vector<std::string>{"stopped"}));
    EXPECT_EQ(PlayerValues().stored("is_paused"), QVariant(true));
    float const pausedAt = player.playbackPosition();
    // Thirty blocks are 0.6 s, which would move the position by 0.2 if a paused player still
    // consumed its item. It has to stay exactly equal.
    for (int i = 0; i < 30; ++i) {
        mix.read();
        ASSERT_TRUE(audio_files::allZero(mix.block.data(), mix.block.size()));
    }
    EXPECT_EQ(player.playbackPosition(), pausedAt);
    // A second pause does nothing.
    player.pause();
    EXPECT_EQ(log.events, (std::vector<std::string>{"stopped"}));

    player.play();
    EXPECT_EQ(log.events, (std::vector<std::string>{"stopped", "played"}));
    EXPECT_EQ(player.activatedItem(), 1);
    EXPECT_EQ(PlayerValues().stored("is_paused"), QVariant(false));
    EXPECT_NEAR(frequencyOf(mix.listen(4096)), 660.0, 5.0);
    EXPECT_GE(player.playbackPosition(), pausedAt);

    // An identifier that is not in the list throws, and the active item stays as it was.
    EXPECT_THROW(player.activateItem(7), std::out_of_range);
    EXPECT_EQ(player.activatedItem(), 1);
}

TEST_F(PlayerTest, RockLiftsTwelveKilohertzTwelveDecibelsAboveFifteenHundred)
{
    // Two tones of equal strength in one file. The 8 s are ample: the three measurements below
    // take 77 blocks, about 1.5 s of sound.
    audio_files::makeSound(folder.path() / "two.wav",
                           audio_files::sine(1500, 0.1) + "+" + audio_files::sine(12000, 0.1), 8.0);
    Player player;
    ASSERT_TRUE(player.playlist()->pushFileSource(audio_files::qpath(folder.path() / "two.wav")));
    EXPECT_EQ(player.equalizerMode(), EqualizerType::Normal);
    player.play();
    Mix mix(player);

    // The 12 kHz level minus the 1.5 kHz level in dB. As a difference it does not depend on the
    // volume or on any gain that both tones share.
    auto const spread = [](std::vector<float> const& sound) {
        auto const left = signal_tools::channel(sound, 0);
        return audio_files::decibels(signal_tools::magnitudeAt(left, 12000)) -
               audio_files::decibels(signal_tools::magnitudeAt(left, 1500));
    };
    double const normal = spread(mix.listen(16384, 4096));
    EXPECT_NEAR(normal, 0.0, 0.5);

    QSignalSpy changed(&player, &IPlayer::equalizerModeChanged);
    player.setEqualizerMode(EqualizerType::Rock);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(player.equalizerMode(), EqualizerType::Rock);
    EXPECT_EQ(PlayerValues().stored("equalizer_mode"), QVariant(1));
    // Past the equaliser's frame of delay and its start from the history it held.
    double const rock = spread(mix.listen(16384, 8192));
    EXPECT_NEAR(rock - normal, 12.0, 1.5);

    // Setting the mode it already has must not signal again, so the count stays at 1.
    player.setEqualizerMode(EqualizerType::Rock);
    EXPECT_EQ(changed.count(), 1);
    player.setEqualizerMode(EqualizerType::Normal);
    EXPECT_NEAR(spread(mix.listen(16384, 4096)), normal, 0.5);
}

TEST_F(PlayerTest, LoopingModesDecideWhatFollowsTheEndOfTheLastItem)
{
    QString const first = tone("first.wav", 440, 0.4);
    QString const last = tone("last.ogg", 660, 0.4);
    for (int const mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Player player;
        // The player of the previous round left its playlist in the store, and this one starts
        // with it. Identifiers may then not begin at 0, which is why they are read from the list.
        player.playlist()->clear();
        ASSERT_TRUE(player.playlist()->pushFileSource(first));
        ASSERT_TRUE(player.playlist()->pushFileSource(last));
        int const lastId = player.playlist()->identifierByIndex(1);
        player.setLoopingMode(static_cast<IPlayer::LoopingMode>(mode));
        // Activating also starts playback. It comes before the log is made, so the log holds only
        // what the end of the item brings about.
        player.activateItem(lastId);
        EventLog log(player);
        QSignalSpy positions(&player, &IPlayer::playbackPositionChanged);
        Mix mix(player);

        switch (mode) {
        case 0:
            // Without looping the player pauses at the end, keeps the last item active and goes
            // back to position 0, and it signals that position as well.
            ASSERT_TRUE(audio_files::pumpUntil([&] { return player.isPaused(); }, [&] { mix.read(); }));
            EXPECT_EQ(log.events, (std::vector<std::string>{"stopped"}));
            EXPECT_EQ(player.activatedItem(), lastId);
            EXPECT_EQ(player.playbackPosition(), 0.0f);
            EXPECT_EQ(positions.last().at(0).toFloat(), 0.0f);
            break;
        case 1:
            ASSERT_TRUE(audio_files::pumpUntil([&] { return log.countPrefix("activated") > 0; }, [&] { mix.read(); }));
            // The list wraps to its first item, whose identifier is one lower. There is no
            // "stopped" or "played", since playback runs on through the change.
            EXPECT_EQ(log.events, (std::vector<std::string>{"activated " + std::to_string(lastId - 1)}));
            EXPECT_FALSE(player.isPaused());
            EXPECT_NEAR(frequencyOf(mix.listen(4096, 2048)), 440.0, 5.0);
            break;
        case 2: {
            // The position climbs to the end and starts again.
            bool ended = false;
            ASSERT_TRUE(audio_files::pumpUntil(
                [&] {
                    // `ended` remembers that the end was reached. Without it the check for a low
                    // position would already hold in the first pass, before anything had looped.
                    ended = ended || player.playbackPosition() >= 1.0f;
                    return ended && player.playbackPosition() < 0.5f && player.playbackPosition() > 0.0f;
                },
                [&] { mix.read(); }));
            // Repeating an item is neither a new activation nor a change of playback, so nothing
            // is logged.
            EXPECT_TRUE(log.events.empty());
            EXPECT_EQ(player.activatedItem(), lastId);
            EXPECT_FALSE(player.isPaused());
            EXPECT_NEAR(frequencyOf(mix.listen(4096, 2048)), 660.0, 5.0);
            break;
        }
        }
    }
}

TEST_F(PlayerTest, NextLoopingModeCyclesAndEachChangeIsStoredOnce)
{
    Player player;
    QSignalSpy changed(&player, &IPlayer::loopingModeChanged);
    std::vector<int> seen;
    // The mode starts at 0, so four steps give 1, 2, 0 and 1. The last one equals LoopList, which
    // the second half of the test depends on.
    for (int i = 0; i < 4; ++i) {
        player.setNextLoopingMode();
        seen.push_back(player.loopingMode());
        EXPECT_EQ(PlayerValues().stored("looping_mode"), QVariant(seen.back()));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(changed.count(), 4);

    // Equal values neither signal nor write.
    PlayerValues().remove("looping_mode");
    // With the keys deleted, any write would bring one back, so a key still missing at the end
    // proves that setting an equal value stores nothing.
    PlayerValues().remove("volume");
    PlayerValues().remove("is_muted");
    PlayerValues().remove("shuffle");
    QSignalSpy volume(&player, &IPlayer::volumeChanged);
    QSignalSpy muted(&player, &IPlayer::muteModeChanged);
    QSignalSpy shuffled(&player, &IPlayer::shuffleChanged);
    player.setLoopingMode(IPlayer::LoopList);
    player.setVolume(0.5f);
    player.unmute();
    player.disableShuffle();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(volume.count() + muted.count() + shuffled.count(), 0);
    for (char const* key : {"looping_mode", "volume", "is_muted", "shuffle"}) {
        EXPECT_FALSE(PlayerValues().stored(key)) << key;
    }
}

TEST_F(PlayerTest, ShuffledPlayGoesThroughEveryItemOncePerRound)
{
    Player player;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(
            player.playlist()->pushFileSource(tone(("t" + std::to_string(i) + ".wav").c_str(), 300 + 100 * i, 0.25)));
    }
    player.setLoopingMode(IPlayer::LoopList);
    player.enableShuffle();
    EXPECT_EQ(PlayerValues().stored("shuffle"), QVariant(true));
    // Taken before play() and after shuffling is on: this is the order that playback has to
    // follow, and it must stay the same over all rounds.
    std::vector<int> const order = player.playlist()->identifiers(true);
    std::vector<int> played;
    QObject::connect(&player, &IPlayer::itemActivated, [&](int id) { played.push_back(id); });
    Mix mix(player);
    player.play();
    ASSERT_TRUE(
        audio_files::pumpUntil([&] { return played.size() >= 13; }, [&] { mix.read(); }, std::chrono::seconds(30)));

    // Whatever item starts, the rest follow the shuffled order round and round.
    auto const start = std::find(order.begin(), order.end(), played[0]) - order.begin();
    // Thirteen activations are two full rounds of six and the start of a third, so the step from
    // the end of the order to its beginning is covered twice.
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i], order[(start + i) % order.size()]) << i;
    }
    // Takes the windows 0 to 5 and 6 to 11; the thirteenth entry fills no round. Six different
    // identifiers in a window mean that nothing was repeated or left out.
    for (std::size_t round = 0; round + 6 <= played.size(); round += 6) {
        std::set<int> const once(played.begin() + round, played.begin() + round + 6);
        EXPECT_EQ(once.size(), 6u);
    }

    // By hand, backwards through the same order.
    int const now = player.activatedItem();
    player.previous();
    auto const at = std::find(order.begin(), order.end(), now) - order.begin();
    // The size is added before 1 is taken off because the arithmetic is unsigned. For at = 0 it
    // gives (0 + 6 - 1) % 6 = 5, the last item.
    EXPECT_EQ(player.activatedItem(), order[(at + order.size() - 1) % order.size()]);
}

TEST_F(PlayerTest, ItemsThatCannotPlayAreMarkedAndSkipped)
{
    // One byte repeated 20000 times has the name of an mp3 but cannot be decoded. The playlist
    // accepts it all the same; the failure shows only when its turn comes.
    test_support::writeFile(folder.path() / "noise.mp3", std::string(20000, '\x5a'));
    QString const a = tone("a.wav", 440, 0.3);
    QString const b = tone("b.ogg", 660, 0.3);
    struct Case
    {
        char const* name;
        // Puts the bad item at index 1, between two good ones, so that playback has to get past
        // it.
        std::function<void(Playlist&)> insertBad;
    };
    std::vector<Case> const cases = {
        {"radio", [](Playlist& list) { list.insertRadioSource(QStringLiteral("radio.example.org/live"), 1); }},
        {"undecodable file",
         [&](Playlist& list) {
             ASSERT_TRUE(list.insertFileSource(audio_files::qpath(folder.path() / "noise.mp3"), 1));
         }},
        {"missing file",
         [&](Playlist& list) {
             ASSERT_TRUE(list.insertFileSource(audio_files::qpath(folder.path() / "gone.mp3"), 1));
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        Playlist& list = *player.playlist();
        list.clear();
        ASSERT_TRUE(list.pushFileSource(a));
        ASSERT_TRUE(list.pushFileSource(b));
        c.insertBad(list);
        std::vector<int> const ids = list.identifiers(false);
        ASSERT_EQ(ids.size(), 3u);
        player.setLoopingMode(IPlayer::LoopList);
        EventLog log(player);
        Mix mix(player);
        player.activateItem(ids[0]);
        // Through the list twice.
        ASSERT_TRUE(audio_files::pumpUntil([&] { return log.countPrefix("activated") >= 5; }, [&] { mix.read(); }));
        auto const activated = [](int id) { return "activated " + std::to_string(id); };
        // In the first round the bad item is activated, stops playback and is marked, and the next
        // good item then reports "played" again. The second round steps from the first item
        // straight to the third, with no stop and no second "invalid".
        EXPECT_EQ(log.events, (std::vector<std::string>{activated(ids[0]), "played", activated(ids[1]), "stopped",
                                                        "invalid " + std::to_string(ids[1]), activated(ids[2]),
                                                        "played", activated(ids[0]), activated(ids[2])}));
        EXPECT_TRUE(player.isMarkedAsInvalid(ids[1]));
        EXPECT_FALSE(player.isMarkedAsInvalid(ids[0]));
        // Going by hand skips it too.
        player.previous();
        EXPECT_EQ(player.activatedItem(), ids[0]);
        player.next();
        EXPECT_EQ(player.activatedItem(), ids[2]);
        // A deleted item loses its mark.
        list.deleteItem(ids[1]);
        EXPECT_FALSE(player.isMarkedAsInvalid(ids[1]));
    }
}

TEST_F(PlayerTest, WhenEveryItemIsInvalidAnAdvanceChangesNothing)
{
    Player player;
    player.playlist()->pushRadioSource(QStringLiteral("http://radio.example.org/one"));
    player.playlist()->pushRadioSource(QStringLiteral("http://radio.example.org/two"));
    player.setLoopingMode(IPlayer::LoopList);
    EventLog log(player);
    Mix mix(player);
    player.play();
    ASSERT_TRUE(audio_files::pumpUntil([&] { return log.count("invalid 1") == 1; }, [&] { mix.read(); }));
    // Time for more ticks, which must not come.
    audio_files::pumpUntil([] { return false; }, [&] { mix.read(); }, std::chrono::milliseconds(500));
    // Both items are tried once and then it ends. With LoopList an advance that ignored the marks
    // would go round the two items for ever.
    EXPECT_EQ(log.events, (std::vector<std::string>{"activated 0", "played", "stopped", "invalid 0", "activated 1",
                                                    "played", "stopped", "invalid 1"}));
    EXPECT_EQ(player.activatedItem(), 1);
    player.next();
    // Neither direction finds an item to go to, so the active one stays and the log keeps its
    // eight entries.
    player.previous();
    EXPECT_EQ(player.activatedItem(), 1);
    EXPECT_EQ(log.events.size(), 8u);
    // A radio item is never paused, so play() does nothing more.
    EXPECT_FALSE(player.isPaused());
}

TEST_F(PlayerTest, VolumeScalesAndMuteSilencesWhatTheMeterStillMeasures)
{
    Player player;
    ASSERT_TRUE(player.playlist()->pushFileSource(tone("a.wav", 1000, 5.0, 0.5)));
    Mix mix(player);
    QSignalSpy volume(&player, &IPlayer::volumeChanged);
    // The file peaks at 0.5, so a volume of 0.8 should give 0.5 * 0.8 = 0.4 at the output.
    player.setVolume(0.8f);
    EXPECT_EQ(volume.count(), 1);
    EXPECT_EQ(PlayerValues().stored("volume"), QVariant(0.8f));
    player.play();
    std::vector<float> const loud = mix.listen(8192, 4096);
    EXPECT_NEAR(audio_files::peak(loud), 0.4, 0.01);
    // The meter's 48 dB scale: a peak of 0.5 shows as 1 - 6.02 / 48, times the volume.
    double const level = (1.0 + audio_files::decibels(0.5) / 48.0) * 0.8;
    // Works out as (1 - 0.125) * 0.8, about 0.70. The volume counts in this value, muting does
    // not, as the same check after mute() shows.
    EXPECT_NEAR(player.energy(), level, 0.03);

    QSignalSpy muted(&player, &IPlayer::muteModeChanged);
    player.mute();
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(PlayerValues().stored("is_muted"), QVariant(true));
    for (int i = 0; i < 20; ++i) {
        mix.read();
        ASSERT_TRUE(audio_files::allZero(mix.block.data(), mix.block.size()));
    }
    EXPECT_NEAR(player.energy(), level, 0.03);
    // The player is already muted, so this call sends nothing: the two signals are those of the
    // first mute() and of unmute().
    player.mute();
    player.unmute();
    EXPECT_EQ(muted.count(), 2);
    // A read of no frames writes nothing, and takes nothing from the item.
    std::vector<float> untouched(16, 7.0f);
    // The vector keeps its 7s only if nothing is written; a player that filled in silence here
    // would turn them to 0.
    player.readAudio(untouched.data(), 0);
    EXPECT_EQ(untouched, std::vector<float>(16, 7.0f));
    EXPECT_NEAR(audio_files::peak(mix.listen(4096)), 0.4, 0.01);
}

TEST_F(PlayerTest, DeletingThePlaylistLeavesNothingActiveAndIsRemembered)
{
    Player player;
    QString const a = tone("a.wav", 440, 2.0);
    ASSERT_TRUE(player.playlist()->pushFileSource(a));
    player.play();
    QSignalSpy deleted(&player, &IPlayer::playlistDeleted);
    QSignalSpy created(&player, &IPlayer::playlistCreated);
    // Refused while there is a playlist: it returns false, and `created` counts only the later
    // call that succeeds.
    EXPECT_FALSE(player.createPlaylist());
    player.deletePlaylist();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(player.playlist(), nullptr);
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_FALSE(player.activatedItemInfo());
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(PlayerValues().stored("have_playlist"), QVariant(false));
    EXPECT_EQ(PlayerValues().stored("activated_source_index"), QVariant(-1));
    // An empty list is stored as the bare M3U header line, so the deleted items are gone from the
    // store too.
    EXPECT_EQ(PlayerValues().stored("playlist"), QVariant(QByteArray("#EXTM3U\n")));
    // Without a playlist the controls do nothing.
    player.play();
    player.next();
    // With a playlist an identifier it does not hold throws; without one the call is ignored.
    player.activateItem(0);
    EXPECT_EQ(player.activatedItem(), -1);
    Mix mix(player);
    mix.read();
    EXPECT_TRUE(audio_files::allZero(mix.block.data(), mix.block.size()));

    // Has to run before createPlaylist() below, which stores "have_playlist" as true again.
    test_support::runChild("NoPlaylistAfterRestart");

    EXPECT_TRUE(player.createPlaylist());
    EXPECT_EQ(created.count(), 1);
    ASSERT_NE(player.playlist(), nullptr);
    EXPECT_TRUE(player.playlist()->empty());
    EXPECT_EQ(PlayerValues().stored("have_playlist"), QVariant(true));
}

// The DISABLED_ prefix keeps it out of an ordinary run, where nothing has prepared the store. The
// Child tests also do without the PlayerTest fixture, because its SetUp() would delete the very
// values they are meant to find.
TEST(Child, DISABLED_NoPlaylistAfterRestart)
{
    Player player;
    EXPECT_EQ(player.playlist(), nullptr);
    EXPECT_EQ(player.activatedItem(), -1);
}

// The values the first start leaves, which the second start must come back with.
struct Resumed
{
    // Parent and child use the same constant, so the float read back from the store can be
    // compared with ==, although 0.3 has no exact binary form.
    static constexpr float volume = 0.3f;
};

TEST_F(PlayerTest, NextStartResumesTheSameItemInTheSameState)
{
    {
        // The inner scope destroys this player before the values are checked and the children
        // start, so they see the state that a finished session leaves.
        Player player;
        for (auto const& [name, frequency] : std::vector<std::pair<char const*, double>>{
                 {"0.wav", 400}, {"1.wav", 500}, {"2.wav", 600}, {"3.wav", 700}}) {
            ASSERT_TRUE(player.playlist()->pushFileSource(tone(name, frequency, 3.0)));
        }
        player.setLoopingMode(IPlayer::LoopItem);
        player.enableShuffle();
        player.setVolume(Resumed::volume);
        player.mute();
        player.setEqualizerMode(EqualizerType::Jazz);
        player.setEqualizerModeList({EqualizerType::Rock, EqualizerType::Speech});
        // Identifiers count from 0 here, so 2 is "2.wav" with its 600 Hz tone, which the child
        // recognises by ear as well as by path.
        player.activateItem(2);
        player.pause();
        player.play();
    }
    PlayerValues values;
    EXPECT_EQ(values.stored("looping_mode"), QVariant(2));
    EXPECT_EQ(values.stored("shuffle"), QVariant(true));
    EXPECT_EQ(values.stored("is_paused"), QVariant(false));
    EXPECT_EQ(values.stored("volume"), QVariant(Resumed::volume));
    EXPECT_EQ(values.stored("is_muted"), QVariant(true));
    EXPECT_EQ(values.stored("activated_source_index"), QVariant(2));
    EXPECT_EQ(values.stored("equalizer_mode"), QVariant(8));
    EXPECT_EQ(values.stored("equalizer_mode_list"), QVariant(QVariantList{1, 17}));
    // The playlist the player starts with is not a change: "have_playlist" keeps its default.
    EXPECT_FALSE(values.stored("have_playlist"));
    // The child cannot know the temporary folder of this process, so it gets the path in an
    // environment variable to build the expected location.
    test_support::runChild("ResumedPlaying", {{"VZ_TEST_FOLDER", audio_files::qpath(folder.path())}});

    // Paused, and pointing past the end of the list.
    values.set("is_paused", true);
    test_support::runChild("ResumedPaused");
    // The list holds identifiers 0 to 3, so 9 names nothing. 40, -2 and 18 lie outside the
    // equaliser modes 0 to 17, while 3 is a valid one.
    values.set("activated_source_index", 9);
    values.set("is_paused", false);
    values.set("equalizer_mode", 40);
    values.set("equalizer_mode_list", QVariantList{3, -2, 18});
    test_support::runChild("ResumedWithNothingThere");
}

TEST(Child, DISABLED_ResumedPlaying)
{
    Player player;
    EXPECT_EQ(player.loopingMode(), IPlayer::LoopItem);
    EXPECT_TRUE(player.shuffle());
    EXPECT_EQ(player.volume(), Resumed::volume);
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(player.equalizerMode(), EqualizerType::Jazz);
    EXPECT_EQ(player.equalizerModeList(), (std::list<EqualizerType>{EqualizerType::Rock, EqualizerType::Speech}));
    ASSERT_NE(player.playlist(), nullptr);
    // The files come back from the stored playlist; this process has pushed none itself.
    EXPECT_EQ(player.playlist()->count(), 4);
    EXPECT_EQ(player.activatedItem(), 2);
    EXPECT_FALSE(player.isPaused());
    ASSERT_TRUE(player.activatedItemInfo());
    EXPECT_EQ(player.activatedItemInfo()->location, QDir(qEnvironmentVariable("VZ_TEST_FOLDER")).filePath("2.wav"));
    // It is the third file that sounds, once unmuted (the Jazz preset leaves 600 Hz alone).
    player.unmute();
    Mix mix(player);
    std::vector<float> const sound = mix.listen(8192, 4096);
    EXPECT_NEAR(audio_files::dominantFrequency(sound, 200, 2000), 600.0, 5.0);
}

TEST(Child, DISABLED_ResumedPaused)
{
    Player player;
    EXPECT_EQ(player.activatedItem(), 2);
    EXPECT_TRUE(player.isPaused());
    Mix mix(player);
    // Unmuted first, so the silence below can come only from the pause and not from the stored
    // mute.
    player.unmute();
    for (int i = 0; i < 20; ++i) {
        mix.read();
        ASSERT_TRUE(audio_files::allZero(mix.block.data(), mix.block.size()));
    }
}

TEST(Child, DISABLED_ResumedWithNothingThere)
{
    Player player;
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_FALSE(player.activatedItemInfo());
    // The store says not paused, but with no item to play the player has to report itself paused.
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.playlist()->count(), 4);
    EXPECT_EQ(player.equalizerMode(), EqualizerType::Normal);
    // An invalid entry becomes Normal instead of being dropped, so the list keeps its length of
    // three and the valid entry its place.
    EXPECT_EQ(player.equalizerModeList(),
              (std::list<EqualizerType>{EqualizerType::Grunge, EqualizerType::Normal, EqualizerType::Normal}));
    // The rest as stored.
    EXPECT_EQ(player.loopingMode(), IPlayer::LoopItem);
    EXPECT_EQ(player.volume(), Resumed::volume);
}

} // namespace player_test

VZ_USE_TEST_MAIN(core_application);
